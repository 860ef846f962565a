/*
 * Keeps the drawing's annotation scale list and its saved named views.
 */
#include <optional>
#include <string>

#include "torv/core/ascii_case.hpp"
#include "torv/engine/annotation_scale.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::engine {

bool AnnotationScaleList::add(std::string_view name, double paperUnits, double drawingUnits) {
  // Rejects an empty name and units that are zero, negative or NaN; the negated comparison makes
  // NaN fail.
  if (name.empty() || !(paperUnits > 0) || !(drawingUnits > 0)) return false;
  for (AnnotationScale& scale : *this) {
    // A scale whose name matches ignoring ASCII case is updated in place and keeps its original
    // spelling. Otherwise the new scale is appended.
    if (!core::sameIgnoringAsciiCase(scale.name, name)) continue;
    scale.paperUnits = paperUnits;
    scale.drawingUnits = drawingUnits;
    return true;
  }
  push_back({std::string(name), paperUnits, drawingUnits});
  return true;
}

void Drawing::setNamedView(const std::string& name, math::Vector2 centre, double zoom,
                           const ViewOrientation& orientation, double width, double height) {
  const SavedView view{centre.x, centre.y, zoom, orientation, width, height};
  const auto found = namedViews.find(name);
  // Saving a view identical to the stored one does not count as a modification.
  if (found != namedViews.end() && found->second == view) return;
  namedViews[name] = view;
  ++modificationCount;
}

std::optional<SavedView> Drawing::namedView(const std::string& name) const {
  const auto found = namedViews.find(name);
  if (found == namedViews.end()) return std::nullopt;
  return found->second;
}

}  // namespace torv::engine
