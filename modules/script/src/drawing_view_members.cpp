/*
 * Adds and changes a design's views on a drawing file for the design's script members. Each entry
 * opens the drawing through CallDrawing, finds its parent or target view by name, computes curves
 * from the design with drawing::computeView, attaches a ViewLink stamped with the design's current
 * stamp, and saves. Derived views (projected, section, detail, auxiliary) all end in placeChild,
 * which puts each one on its parent's sheet under the parent's link. The save is always the last
 * step, so a call refused earlier leaves the file on disk as it was.
 */
#include "drawing_view_members.hpp"

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "conversions.hpp"
#include "drawing_calls.hpp"
#include "drawing_readers.hpp"
#include "path_text.hpp"
#include "torv/drawing/derived_views.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/drawing/view_updates.hpp"
#include "torv/model/design_file.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;
namespace fs = std::filesystem;
using math::Vector2;

namespace {

// One refusal message, shared by the twoNumbers calls in addDesignView and sectionDesignView.
const char* const whereTheViewGoes = "Where the view goes is two numbers: (x, y) on the sheet, in mm.";

// ISO drawings project in first angle, ASME ones in third.
drawing::Projection projectionOf(drawing::Standard standard) {
  return standard == drawing::Standard::asme ? drawing::Projection::thirdAngle : drawing::Projection::firstAngle;
}

void checkScale(double scale) {
  // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) raiseScriptError("A view's scale is more than nothing.");
}

// Exactly two items, each read as a number (the binding's cast error
// otherwise); `refusal` when the length is not two.
Vector2 twoNumbers(const py::handle& value, const char* refusal) {
  // PySequence_Size can fail with a Python error already set; it is cleared so that the script
  // error raised next is the only one pending.
  if (!PySequence_Check(value.ptr()) || PySequence_Size(value.ptr()) != 2) {
    if (PyErr_Occurred()) PyErr_Clear();
    raiseScriptError(refusal);
  }
  const auto items = py::reinterpret_borrow<py::sequence>(value);
  return {items[0].cast<double>(), items[1].cast<double>()};
}

// The design's file relative to the drawing's folder, "/" between its
// parts; as it is when no relative path comes out; empty without a file.
std::string linkedDesignPath(const fs::path& design, const fs::path& drawingPath) {
  if (design.empty()) return {};
  std::error_code error;
  // The error_code overloads never throw. The base is the drawing's folder: a design at
  // /w/parts/a.des with a drawing at /w/drawings/a.dwg gives ../parts/a.des.
  const fs::path relative = fs::relative(design, fs::absolute(drawingPath, error).parent_path(), error);
  return genericPathText(error || relative.empty() ? design : relative);
}

std::vector<std::uint64_t> componentIdsArg(const py::object& value) {
  std::vector<std::uint64_t> ids;
  if (value.is_none()) return ids;
  // Each item must cast to PyComponent; any other item ends the call with pybind11's cast error.
  for (auto item : py::iter(value)) ids.push_back(item.cast<const PyComponent&>().id.value);
  return ids;
}

// The half-width of a view's curves at true size; none counts 0.
double halfWidth(const math::Bounds2& bounds) { return bounds.isEmpty() ? 0.0 : bounds.size().x / 2; }

// Computes the child, stamps the parent's link for it and places it on the
// parent's sheet; saves.
std::string placeChild(const model::Design& design, CallDrawing& opened, const drawing::PlacedView& parent,
                       const std::string& name, const drawing::ViewDefinition& definition,
                       drawing::ViewCurves curves, Vector2 position) {
  // The child takes a copy of the parent's link, so it points at the same design, with the
  // design's current stamp.
  drawing::ViewLink link = stampedViewLink(design, parent.link);
  (void)script::valueOf(
      drawing::placeView(opened.file(), parent.sheet, name, definition, std::move(curves), position, std::move(link)));
  opened.save();
  return name;
}

drawing::Boundary cropFrom(const drawing::PlacedView& view, const py::object& crop) {
  const auto dict = crop.cast<py::dict>();
  // A centre is required. radius is checked before size, so when both are given the crop is a
  // circle.
  if (!dict.contains("center")) raiseScriptError("A crop needs its center=(x, y) on the sheet.");
  const Vector2 centre = sheetPointArg(dict["center"], "A crop's centre");
  if (dict.contains("radius")) return drawing::circleOn(view, centre, dict["radius"].cast<double>());
  if (dict.contains("size")) return drawing::rectangleOn(view, centre, sheetPointArg(dict["size"], "A crop's size"));
  raiseScriptError("A crop is a circle (radius) or a rectangle (size=(w, h)).");
}

std::vector<drawing::Break> breaksFrom(const drawing::PlacedView& view, const py::object& breaks) {
  std::vector<drawing::Break> out;
  for (auto item : py::iter(breaks)) {
    const py::sequence piece(py::reinterpret_borrow<py::object>(item));
    if (py::len(piece) < 2) {
      raiseScriptError("A break is (from, to) or (from, to, gap): two points on the sheet and the gap in mm.");
    }
    // The gap defaults to 8 mm when the piece has only two items; any items after the third are
    // not read.
    const double gap = py::len(piece) > 2 ? piece[2].cast<double>() : 8.0;
    const Vector2 from = sheetPointArg(piece[0], "A break's end");
    const Vector2 to = sheetPointArg(piece[1], "A break's end");
    out.push_back(script::valueOf(drawing::breakOn(view, from, to, gap)));
  }
  return out;
}

std::vector<drawing::BreakOut> breakOutsFrom(const model::Design& design, const drawing::PlacedView& view,
                                             const py::object& breakOuts) {
  std::vector<drawing::BreakOut> out;
  for (auto item : py::iter(breakOuts)) {
    const py::sequence piece(py::reinterpret_borrow<py::object>(item));
    if (py::len(piece) != 2) {
      raiseScriptError("A break-out is (outline, depth): points on the sheet and a depth in the model's units.");
    }
    std::vector<Vector2> outline;
    for (auto point : py::iter(py::object(piece[0]))) outline.push_back(sheetPointArg(point, "A break-out's point"));
    // The depth is multiplied by lengthFactor(design) before drawing::breakOutOn sees it; the
    // outline's points stay in sheet mm.
    const double depth = piece[1].cast<double>() * lengthFactor(design);
    out.push_back(script::valueOf(drawing::breakOutOn(view, outline, depth)));
  }
  return out;
}

}  // namespace

std::string addDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& sheet,
                          const std::string& name, const std::string& orientation, double scale, const py::object& at,
                          const std::string& style, const std::string& tangent, const py::object& component,
                          const std::string& exploded, const std::string& position) {
  const model::Design& design = designOf(self.ref);
  drawing::ViewDefinition definition;
  // orientationNamed gives a pair: the direction to the eye first, then the up direction.
  const auto axes = drawing::orientationNamed(orientation);
  if (!axes) {
    raiseScriptError("\"" + orientation +
                     "\" is not a view's orientation (front, back, top, bottom, left, right, iso, iso_ne, iso_nw, "
                     "iso_sw).");
  }
  definition.toEye = axes->first;
  definition.up = axes->second;
  checkScale(scale);
  definition.scale = scale;
  const auto named = drawing::styleNamed(style);
  if (!named) {
    raiseScriptError("\"" + style + "\" is not a view's style (visible, visible_hidden, shaded, shaded_edges).");
  }
  definition.style = *named;
  // Only the exact words "full" and "off" pass.
  if (tangent != "full" && tangent != "off") raiseScriptError("Tangent edges are \"full\" or \"off\".");
  definition.tangent = tangent == "off" ? drawing::TangentEdges::off : drawing::TangentEdges::full;
  drawing::ViewLink link;
  // With a component given, its id goes to both the definition and the link. The link also takes
  // the component's name when the design still finds it.
  if (!component.is_none()) {
    const auto id = component.cast<const PyComponent&>().id;
    definition.component = id.value;
    link.component = id.value;
    if (const auto* found = design.findComponent(id)) link.componentName = found->name;
  }
  definition.exploded = exploded;
  definition.position = position;

  // Orientation, scale, style and tangent are all checked before the drawing is opened or any view
  // is computed.
  CallDrawing opened = CallDrawing::open(drawingPath);
  auto curves = movedValueOf(drawing::computeView(design, definition));
  // The design's path is stored relative to the drawing's folder, so the pair can be moved
  // together.
  link.design = linkedDesignPath(self.ref->path, opened.path());
  link.designId = design.identifier;
  // The representation is the position when one is given, and the exploded name otherwise.
  link.representation = position.empty() ? exploded : position;
  // `at` is read only after the curves are computed. A bad `at` still ends the call before
  // anything is placed or saved.
  const Vector2 where = twoNumbers(at, whereTheViewGoes);
  link = stampedViewLink(design, std::move(link));
  (void)script::valueOf(
      drawing::placeView(opened.file(), sheet, name, definition, std::move(curves), where, std::move(link)));
  opened.save();
  return name;
}

std::string projectDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& parentName,
                              const std::string& where, const std::string& name, double gap) {
  const model::Design& design = designOf(self.ref);
  CallDrawing opened = CallDrawing::open(drawingPath);
  const drawing::PlacedView parent = viewNamed(opened.file(), parentName);
  const auto child = script::valueOf(drawing::projectedFrom(parent.definition, parent.name, parent.position,
                                                            parent.bounds, where,
                                                            projectionOf(opened.file().standard()), gap));
  auto curves = movedValueOf(drawing::computeView(design, child.definition));
  const Vector2 position = drawing::placeInLine(parent, where, curves.bounds, gap);
  return placeChild(design, opened, parent, name, child.definition, std::move(curves), position);
}

std::string sectionDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& parentName,
                              const py::object& line, const std::string& name, const std::string& label, bool flip,
                              const py::object& notSectioned, const py::object& sectioned, bool byMaterial,
                              double gap, const py::object& at) {
  const model::Design& design = designOf(self.ref);
  CallDrawing opened = CallDrawing::open(drawingPath);
  const drawing::PlacedView parent = viewNamed(opened.file(), parentName);
  std::vector<Vector2> points;
  for (auto item : py::iter(line)) {
    points.push_back(twoNumbers(item, "A cutting line is points (x, y) on the sheet, in mm."));
  }
  // With no label given, drawing::nextLabel takes the file's next one, and the section is then
  // named "Section " with that label.
  const std::string taken = label.empty() ? drawing::nextLabel(opened.file()) : label;
  const drawing::Projection projection = projectionOf(opened.file().standard());
  auto child = script::valueOf(drawing::sectionFrom(parent, points, flip, taken, projection, gap));
  // Section settings are copied only when sectionFrom gave the definition a section part.
  if (child.definition.section) {
    child.definition.section->notSectioned = componentIdsArg(notSectioned);
    child.definition.section->sectioned = componentIdsArg(sectioned);
    child.definition.section->byMaterial = byMaterial;
  }
  auto curves = movedValueOf(drawing::computeView(design, child.definition));
  // With no `at`, the view goes beside the parent, on the side the projection and gap decide.
  const Vector2 position = at.is_none()
                               ? drawing::placeBeside(parent, child.definition, curves.bounds, projection, gap)
                               : twoNumbers(at, whereTheViewGoes);
  const std::string childName = name.empty() ? "Section " + taken : name;
  return placeChild(design, opened, parent, childName, child.definition, std::move(curves), position);
}

std::string detailDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& parentName,
                             const py::object& center, const py::object& radius, const py::object& size, double scale,
                             const py::object& at, const std::string& name, const std::string& label) {
  const model::Design& design = designOf(self.ref);
  CallDrawing opened = CallDrawing::open(drawingPath);
  const drawing::PlacedView parent = viewNamed(opened.file(), parentName);
  const Vector2 centre = sheetPointArg(center, "A detail's centre");
  // Exactly one of radius and size must be given: both or neither ends the call.
  if (radius.is_none() == size.is_none()) {
    raiseScriptError(
        "A detail's boundary is a circle (radius=) or a rectangle (size=(w, h)): give one of them.");
  }
  const drawing::Boundary boundary =
      radius.is_none() ? drawing::rectangleOn(parent, centre, sheetPointArg(size, "A detail's size"))
                       : drawing::circleOn(parent, centre, radius.cast<double>());
  const std::string taken = label.empty() ? drawing::nextLabel(opened.file()) : label;
  const auto definition = script::valueOf(drawing::detailFrom(parent, boundary, scale, taken));
  auto curves = movedValueOf(drawing::computeView(design, definition));
  // Parent at (100, 150), parent curves 60 wide at scale 1, detail curves 40 wide at scale 2: x =
  // 100 + 30 + 20 + 40 = 190, y = 150.
  const Vector2 position =
      at.is_none() ? Vector2{parent.position.x + halfWidth(parent.bounds) * parent.definition.scale + 20 +
                                 halfWidth(curves.bounds) * scale,
                             parent.position.y}
                   : sheetPointArg(at, "Where the view goes");
  const std::string childName = name.empty() ? "Detail " + taken : name;
  return placeChild(design, opened, parent, childName, definition, std::move(curves), position);
}

std::string auxiliaryDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& parentName,
                                const py::object& edge, bool flip, const std::string& name, double gap,
                                const py::object& at) {
  const model::Design& design = designOf(self.ref);
  CallDrawing opened = CallDrawing::open(drawingPath);
  const drawing::PlacedView parent = viewNamed(opened.file(), parentName);
  // The edge is checked for exactly two items before either end is read, clearing any Python error
  // left by PySequence_Size.
  if (!PySequence_Check(edge.ptr()) || PySequence_Size(edge.ptr()) != 2) {
    if (PyErr_Occurred()) PyErr_Clear();
    raiseScriptError("An auxiliary view's edge is two points (x, y) on the sheet, in mm.");
  }
  const auto ends = py::reinterpret_borrow<py::sequence>(edge);
  const Vector2 second = sheetPointArg(ends[1], "An edge's end");
  const Vector2 first = sheetPointArg(ends[0], "An edge's end");
  const auto definition = script::valueOf(drawing::auxiliaryFrom(parent, first, second, flip));
  auto curves = movedValueOf(drawing::computeView(design, definition));
  const Vector2 position =
      at.is_none()
          ? drawing::placeBeside(parent, definition, curves.bounds, projectionOf(opened.file().standard()), gap)
          : sheetPointArg(at, "Where the view goes");
  // With no name given, every auxiliary view is named "Auxiliary".
  const std::string childName = name.empty() ? "Auxiliary" : name;
  return placeChild(design, opened, parent, childName, definition, std::move(curves), position);
}

void changeDesignView(const PyDesign& self, const std::string& drawingPath, const std::string& viewName,
                      const py::object& crop, const py::object& breaks, const py::object& breakOuts,
                      const py::object& scale) {
  const model::Design& design = designOf(self.ref);
  CallDrawing opened = CallDrawing::open(drawingPath);
  const drawing::PlacedView view = viewNamed(opened.file(), viewName);
  drawing::ViewDefinition definition = view.definition;
  // The bool test must come before any dict cast. True is refused, and False removes the crop.
  if (py::isinstance<py::bool_>(crop)) {
    if (crop.cast<bool>()) raiseScriptError("crop is a dict {center, radius | size}, or False to take the crop away.");
    definition.crop.reset();
  } else if (!crop.is_none()) {
    definition.crop = cropFrom(view, crop);
  }
  // None leaves the breaks as they were, while an empty list removes them all; break-outs are
  // handled the same way.
  if (!breaks.is_none()) definition.breaks = breaksFrom(view, breaks);
  if (!breakOuts.is_none()) definition.breakOuts = breakOutsFrom(design, view, breakOuts);
  if (!scale.is_none()) {
    const double value = scale.cast<double>();
    checkScale(value);
    definition.scale = value;
  }
  auto curves = movedValueOf(drawing::computeView(design, definition));
  // The design's current stamp goes with the changed view, so a later update sees that the view
  // matches this state of the design.
  const std::string stamp = script::valueOf(model::stampOf(design));
  (void)script::valueOf(drawing::changeView(opened.file(), viewName, definition, std::move(curves), stamp));
  opened.save();
}

py::dict updateDrawingFromDesign(const PyDesign& self, const std::string& drawingPath, bool everything) {
  CallDrawing opened = CallDrawing::open(drawingPath);
  const model::Design& design = designOf(self.ref);
  const auto report = script::valueOf(drawing::updateViewsFrom(opened.file(), design, everything));
  // The file is saved only when at least one view was updated; the report is returned either way.
  if (!report.updated.empty()) opened.save();
  return drawingUpdateDict(report);
}

}  // namespace torv::kest::script
