#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dxf_entities.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/table_style.hpp"

// ACAD_TABLE entities of the DXF reader.
namespace torv::io::dxf {

struct TableRead {
  std::unique_ptr<engine::TableEntity> entity;
  std::string styleHandle;  // 342
  bool noCellTextHeight = false;
};

// One cell block, from its group 171 to the next.
struct TableCellRecord {
  std::int32_t alignment = 4;
  bool merged = false;
  std::int32_t columnSpan = 1;
  std::int32_t rowSpan = 1;
  double textHeight = 0;
  std::string text;
  std::string valueText;
  std::string textStyle;
};

// The full form (any 342 or 343) or the compact one. Rejects the load, before
// anything is made, for a grid above the engine's cell limit.
[[nodiscard]] TableRead readTable(const std::vector<GroupCodePair>& pairs);

// The style's heights for the table and its title and header rows.
void applyTableStyleTextHeights(engine::TableEntity& table, const engine::TableStyle& style);

[[nodiscard]] std::unique_ptr<engine::Entity> buildTableKind(PendingEntity& record, bool inBlocks);

}  // namespace torv::io::dxf
