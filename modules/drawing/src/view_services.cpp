#include "torv/drawing/view_services.hpp"

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {

core::Result<bool> changeView(DrawingFile& file, const std::string& name, const ViewDefinition&, const ViewCurves&,
                              const std::optional<std::string>& stamp) {
  engine::Drawing& drawing = file.drawing();
  for (auto& [layoutName, layout] : drawing.layouts.records) {
    for (const auto& entity : layout->entities()) {
      auto record = detail::appRecordOf(*entity);
      if (!record || record->kind != "view" || record->text("name") != name) continue;
      if (stamp) record->fields["stamp"] = *stamp;
      detail::writeAppRecord(drawing, *entity, *record);
      return true;
    }
  }
  return core::refused("the drawing has no view " + core::quoted(name));
}

core::Result<ShadedPicture> shadeView(const model::Design&, const PlacedView& view, int) {
  return core::refused("the view " + core::quoted(view.name) + " shows nothing to shade");
}

}  // namespace torv::kest::drawing
