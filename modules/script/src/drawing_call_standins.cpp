/*
 * Opens and saves a drawing by the script's path text, checks that a view is placed, parses a
 * dimension kind and snaps the script's points to anchors in a view. Each refusal is raised as a
 * script error, carrying either the drawing core's message or its own wording, and only
 * saveDrawingAt writes.
 */
#include "drawing_call_standins.hpp"

#include "conversions.hpp"
#include "parameter_kind_and_folders.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

drawing::DrawingFile openDrawingAt(const std::string& path) {
  auto opened = drawing::DrawingFile::open(pathFromText(path));
  // The open yields either a file or a core::Error; the error's message is raised, otherwise the
  // file is moved out of the result.
  if (const auto* error = std::get_if<core::Error>(&opened)) raiseScriptError(error->message);
  return std::move(std::get<0>(opened));
}

void saveDrawingAt(const drawing::DrawingFile& file, const std::string& path) {
  (void)script::valueOf(file.save(pathFromText(path)));
}

void requirePlacedView(const drawing::DrawingFile& file, const std::string& view) {
  for (const auto& placed : drawing::viewsOf(file)) {
    if (placed.name == view) return;
  }
  raiseScriptError("The drawing has no view " + core::quoted(view) + ".");
}

drawing::DimKind dimKindOf(const std::string& kind) {
  const auto named = drawing::dimKindNamed(kind);
  if (!named) {
    raiseScriptError(core::quoted(kind) +
                     " is not a kind of dimension (horizontal, vertical, aligned, angular, radius, diameter, "
                     "ordinate_x, ordinate_y).");
  }
  return *named;
}

std::vector<drawing::Anchor> dimensionAnchorsOf(const drawing::DrawingFile& file, const std::string& view,
                                                drawing::DimKind kind, const py::handle& points) {
  using Role = drawing::Anchor::Role;
  std::vector<drawing::Anchor> anchors;
  for (const auto item : py::iter(points)) {
    const auto point = sheetPointArg(item, "A dimension's point");
    // Angular, radius and diameter dimensions take curves, so each point snaps only to a curve
    // within 3.0, and a miss raises at once.
    if (kind == drawing::DimKind::angular || kind == drawing::DimKind::radius || kind == drawing::DimKind::diameter) {
      anchors.push_back(script::valueOf(drawing::anchorNear(file, view, point, Role::curve, 3.0)));
      continue;
    }
    const auto end = drawing::anchorNear(file, view, point, Role::end, 3.0);
    const auto center = drawing::anchorNear(file, view, point, Role::center, 3.0);
    const auto inView = script::valueOf(drawing::inView(file, view, point));
    // Other kinds try both an end and a centre. If neither is found, the end's error is raised; if
    // only the end is missing, the centre is used.
    if (core::isError(end)) {
      if (core::isError(center)) (void)script::valueOf(end);
      anchors.push_back(core::valueOf(center));
      continue;
    }
    // With both found, the one nearer the point in view coordinates wins, and a tie goes to the
    // end. Example: an end 1.2 away and a centre 0.8 away give the centre.
    if (!core::isError(center) && math::distance(core::valueOf(end).at, inView) > math::distance(core::valueOf(center).at, inView)) {
      anchors.push_back(core::valueOf(center));
    } else {
      anchors.push_back(core::valueOf(end));
    }
  }
  return anchors;
}

}  // namespace torv::kest::script
