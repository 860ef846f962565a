#pragma once

#include <string>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::kest::drawing::detail {

// Calls visit(entity, record) for every sheet entity that carries a record,
// sheet by sheet in tab order and each sheet in draw order, until visit
// returns true; says whether it did.
template <class Visit>
bool anySheetRecord(const engine::Drawing& drawing, Visit&& visit) {
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    const engine::Layout* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = appRecordOf(*entity);
      if (record && visit(*entity, *record)) return true;
    }
  }
  return false;
}

}  // namespace torv::kest::drawing::detail
