/*
 * Reads script arguments into anchors on a view's curves, and writes a drawing's dimensions and
 * view-update reports back as Python values. Sheet points become anchors through
 * drawing::anchorNear within anchorReach; the dimension's kind chooses between the whole curve and
 * an end or centre. A symbol stores its anchor plus an offset measured on the sheet. A dimension's
 * place is stored relative to the view of its first anchor and is turned back into sheet
 * millimetres when listed. A failed drawing result goes through script::valueOf, which ends the
 * call as an error.
 */
#include "drawing_readers.hpp"

#include <cmath>
#include <utility>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "path_text.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/drawing/view_links.hpp"
#include "torv/model/design_file.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;
using drawing::Anchor;
using drawing::DimKind;

namespace {

// The eight kinds in value order, so the first equal word wins.
constexpr DimKind dimensionKinds[] = {DimKind::horizontal, DimKind::vertical, DimKind::aligned,  DimKind::angular,
                                      DimKind::radius,     DimKind::diameter, DimKind::ordinateX, DimKind::ordinateY};

// Angular, radius and diameter dimensions measure a curve as a whole, so their points anchor to
// the curve itself rather than to an end or a centre.
bool takesWholeCurve(DimKind kind) {
  return kind == DimKind::angular || kind == DimKind::radius || kind == DimKind::diameter;
}

// An end or a round curve's centre, whichever lies strictly nearer the
// point; an end wins a tie.
Anchor endOrCentre(const drawing::DrawingFile& file, const std::string& view, math::Vector2 sheetPoint) {
  // Both lookups run before either result is checked, so a point that is near only an end, or only
  // a centre, still anchors.
  const auto end = drawing::anchorNear(file, view, sheetPoint, Anchor::Role::end, anchorReach);
  const auto centre = drawing::anchorNear(file, view, sheetPoint, Anchor::Role::center, anchorReach);
  // Distances are compared in the view's coordinates, where anchor positions are held, not in
  // sheet millimetres.
  const math::Vector2 p = script::valueOf(drawing::inView(file, view, sheetPoint));
  // With no centre found, the end is used. If the end lookup also failed, its failure is the one
  // handed to script::valueOf.
  if (core::isError(centre)) return script::valueOf(end);
  if (core::isError(end)) return core::valueOf(centre);
  const Anchor& e = core::valueOf(end);
  const Anchor& c = core::valueOf(centre);
  // The test is strict less-than: at equal distances, say 1.5 to each, the end is returned.
  return math::distance(p, c.at) < math::distance(p, e.at) ? c : e;
}

// Rounds to a millionth first, so 12.34567891 becomes 12.345679, then passes the result through
// params::roundTo15Digits.
double roundedValue(double value) { return params::roundTo15Digits(std::round(value * 1e6) / 1e6); }

// The dimension's place on the sheet; its place as stored when its view
// cannot be found.
math::Vector2 sheetPlaceOf(const drawing::DrawingFile& file, const drawing::DimensionSpec& spec) {
  // A dimension with no anchors has no view, and its stored place is taken as a sheet place.
  if (spec.anchors.empty()) return spec.place;
  for (const auto& view : drawing::viewsOf(file)) {
    // The stored place is in view units relative to the view. A view at (100, 50) with scale 2 and
    // place (10, 5) lists at (120, 60). The first view whose name matches is used.
    if (view.name == spec.anchors.front().view) return view.position + spec.place * view.definition.scale;
  }
  return spec.place;
}

}  // namespace

DimKind dimensionKindFrom(const std::string& text) {
  // The match against drawing::dimKindKey is exact, so the case must agree. With no match, the
  // error lists all eight accepted words.
  for (DimKind kind : dimensionKinds) {
    if (drawing::dimKindKey(kind) == text) return kind;
  }
  raiseScriptError("\"" + text +
                   "\" is not a kind of dimension (horizontal, vertical, aligned, angular, radius, diameter, "
                   "ordinate_x, ordinate_y).");
}

std::vector<Anchor> dimensionAnchorsFrom(const drawing::DrawingFile& file, const std::string& view, DimKind kind,
                                         const py::handle& points) {
  std::vector<Anchor> anchors;
  for (auto item : py::iter(points)) {
    // Points are read and anchored one at a time, in order, so the first point that is not a sheet
    // point, or that anchors to nothing, ends the call.
    const math::Vector2 point = sheetPointArg(item, "A dimension's point");
    if (takesWholeCurve(kind)) {
      anchors.push_back(script::valueOf(drawing::anchorNear(file, view, point, Anchor::Role::curve, anchorReach)));
    } else {
      anchors.push_back(endOrCentre(file, view, point));
    }
  }
  return anchors;
}

void symbolAnchorFrom(const drawing::DrawingFile& file, drawing::SymbolSpec& attachment, const std::string& view,
                      const py::handle& point, const py::handle& where) {
  const drawing::PlacedView placed = viewNamed(file, view);
  const math::Vector2 sheetPoint = sheetPointArg(point, "A point on the curve");
  Anchor anchor = script::valueOf(drawing::anchorNear(file, view, sheetPoint, Anchor::Role::on, anchorReach));
  // The anchor is held in view units, so it is scaled and moved onto the sheet. A view at (100,
  // 100), scale 0.5, anchor (20, 10) gives (110, 105) on the sheet.
  const math::Vector2 anchorOnSheet = placed.position + anchor.at * placed.definition.scale;
  attachment.anchor = std::move(anchor);
  // The place is the offset on the sheet from the anchor. With `where` at (130, 120) and the
  // anchor at (110, 105) it is (20, 15); `where` None gives (0, 0).
  attachment.place = where.is_none() ? math::Vector2{0, 0}
                                     : sheetPointArg(where, "Where the symbol goes") - anchorOnSheet;
}

py::list dimensionList(const drawing::DrawingFile& file) {
  py::list list;
  for (const auto& dimension : drawing::dimensionsOf(file)) {
    const auto& spec = dimension.spec;
    const math::Vector2 place = sheetPlaceOf(file, spec);
    py::dict item;
    item["id"] = dimension.id;
    // The view is that of the first anchor, or an empty string when there is no anchor.
    item["view"] = spec.anchors.empty() ? std::string() : spec.anchors.front().view;
    item["place"] = py::make_tuple(params::roundTo15Digits(place.x), params::roundTo15Digits(place.y));
    item["kind"] = drawing::dimKindKey(spec.kind);
    item["value"] = roundedValue(dimension.value);
    item["text"] = spec.text;
    item["detached"] = dimension.detached;
    // parameter is None unless the dimension comes from the model, and from_model reports the same
    // presence as a bool.
    item["parameter"] = spec.model ? py::object(py::str(spec.model->parameter)) : py::object(py::none());
    item["from_model"] = spec.model.has_value();
    list.append(std::move(item));
  }
  return list;
}

drawing::PlacedView viewNamed(const drawing::DrawingFile& file, const std::string& name) {
  for (auto& view : drawing::viewsOf(file)) {
    // The first view with exactly that name is returned. When no view has the name, the error
    // below ends the call.
    if (view.name == name) return std::move(view);
  }
  raiseScriptError("The drawing has no view \"" + name + "\".");
}

drawing::ViewLink stampedViewLink(const model::Design& design, drawing::ViewLink link) {
  // Any stamp the link already held is replaced by the design's current one.
  link.stamp = script::valueOf(model::stampOf(design));
  return link;
}

py::dict drawingUpdateDict(const drawing::UpdateReport& report) {
  py::list left;
  for (const auto& status : report.left) {
    py::dict item;
    item["name"] = status.name;
    item["state"] = drawing::linkStateName(status.state);
    item["design"] = genericPathText(status.design);
    left.append(std::move(item));
  }
  py::list failed;
  // Each failure becomes a (name, reason) tuple, in the report's order.
  for (const auto& [name, reason] : report.failed) failed.append(py::make_tuple(name, reason));
  py::dict dict;
  dict["updated"] = py::cast(report.updated);
  dict["left"] = std::move(left);
  dict["failed"] = std::move(failed);
  return dict;
}

}  // namespace torv::kest::script
