/*
 * Lists the views placed on the drawing's sheets. Every entity of a named layout that carries an
 * application record of kind "view" becomes a PlacedView, with its sheet, its name and the link
 * back to the model. The record's definition text is parsed as JSON to give the style and scale.
 */
#include "torv/drawing/placed_view.hpp"

#include <nlohmann/json.hpp>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"

namespace torv::kest::drawing {
namespace {

// Any other or empty name falls back to the plain visible style.
ViewStyle viewStyleNamed(const std::string& name) {
  if (name == "visible_hidden") return ViewStyle::visibleHidden;
  if (name == "shaded") return ViewStyle::shaded;
  if (name == "shaded_edges") return ViewStyle::shadedEdges;
  return ViewStyle::visible;
}

// The stored JSON text; members missing or of another type keep their defaults.
ViewDefinition viewDefinitionOf(const std::string& text) {
  ViewDefinition definition;
  // The third argument turns off exceptions, so bad text yields a discarded value and every
  // default is kept.
  const auto json = nlohmann::json::parse(text, nullptr, false, false);
  if (json.is_discarded() || !json.is_object()) return definition;
  if (const auto it = json.find("style"); it != json.end() && it->is_string()) {
    definition.style = viewStyleNamed(it->get<std::string>());
  }
  if (const auto it = json.find("scale"); it != json.end() && it->is_number()) definition.scale = it->get<double>();
  return definition;
}

}  // namespace

bool isShaded(ViewStyle style) noexcept { return style == ViewStyle::shaded || style == ViewStyle::shadedEdges; }

// Layouts that cannot be found by name, and entities without a view record, are skipped. The order
// follows sheetNames, then the entities within each layout. A record with no name gives an empty
// name.
std::vector<PlacedView> viewsOf(const DrawingFile& file) {
  std::vector<PlacedView> views;
  const auto& layouts = file.drawing().layouts;
  for (const std::string& sheet : sheetNames(layouts)) {
    const auto* layout = layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record) continue;
      auto link = detail::viewLinkOf(*record);
      if (!link) continue;
      PlacedView view;
      view.name = record->text("name").value_or("");
      view.sheet = layout->name;
      view.definition = viewDefinitionOf(link->definition);
      view.link = std::move(*link);
      views.push_back(std::move(view));
    }
  }
  return views;
}

}  // namespace torv::kest::drawing
