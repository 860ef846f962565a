// What a body is split by, made to the body's size: sheets on planes and on
// flat faces, the tool bodies as they stand, and sheets swept from sketch
// curves right through the body's box.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "body_operation_steps.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/model/sketch_projection.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::features::detail {
namespace {

using math::Vector2;
using math::Vector3;

// Every face of a made sheet carries the one tag; edges carry none.
Tool taggedSheet(geom::Body sheet, const std::string& tag) {
  // One tag list per face, all the same, so every face of the sheet is named after the feature's
  // cut.
  model::Naming naming;
  naming.faces.assign(static_cast<std::size_t>(sheet.faceCount()), model::TagList{tag});
  return Tool{std::move(sheet), std::move(naming)};
}

geom::EllipseArc2 ellipseData(Vector2 centre, double rx, double ry, double rotation) {
  geom::EllipseArc2 e;
  e.center = centre;
  // The kernel measures from the major axis: a quarter turn on when the own
  // y radius is the larger.
  const double theta = rx >= ry ? rotation : rotation + std::numbers::pi / 2;
  e.majorAxis = Vector2{std::cos(theta), std::sin(theta)} * std::max(rx, ry);
  e.ratio = std::min(rx, ry) / std::max(rx, ry);
  return e;
}

// The lowest and highest reach of the box's corners along the normal from
// the sketch's origin, its own plane always within.
std::pair<double, double> reachAlong(const math::Bounds3& box, const Vector3& origin, const Vector3& normal) {
  // Starting both ends at 0 keeps the sketch's own plane in the range even when the box lies
  // wholly to one side; an empty box gives {0, 0}.
  double lo = 0, hi = 0;
  if (box.isEmpty()) return {lo, hi};
  // Bits 0, 1 and 2 of the corner number choose max over min for x, y and z, so all eight corners
  // are visited once.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 c{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                    corner & 4 ? box.max.z : box.min.z};
    const double s = math::dot(c - origin, normal);
    lo = std::min(lo, s);
    hi = std::max(hi, s);
  }
  return {lo, hi};
}

core::Result<bool> addPlaneSheets(RegenContext& context, const geom::Body& body, std::vector<CuttingPlane>& planes,
                                  const std::string& tag, std::vector<Tool>& tools) {
  // Picked planes are listed first, then flat tool faces; this is the order of the side signatures
  // that sort the pieces.
  for (std::uint64_t id : context.ids("planes")) {
    auto plane = context.inputPlane(id, "planes");
    if (core::isError(plane)) return core::errorOf(plane);
    planes.emplace_back(core::valueOf(plane).origin, core::valueOf(plane).normal);
  }
  auto faces = context.inputSubshapes("tool_faces");
  if (core::isError(faces)) return core::errorOf(faces);
  for (const RegenContext::FoundSubshape& face : core::valueOf(faces)) {
    auto plane = model::facePlaneOf(face.shape, face.index);
    // Any failure to find the face's plane is reported as a face that is not flat.
    if (core::isError(plane)) {
      return refused(context,
                     labelOf(context, "tool_faces") + ": a face to split by must be flat (its plane is what cuts)");
    }
    planes.emplace_back(core::valueOf(plane).origin, core::valueOf(plane).normal);
  }
  // One sheet per plane, in the same order as planes, each made for this body by planeSheet.
  for (const CuttingPlane& plane : planes) {
    auto sheet = geom::planeSheet(body, plane.first, plane.second);
    if (core::isError(sheet)) return fromKernel(context, core::errorOf(sheet));
    tools.push_back(taggedSheet(std::move(core::valueOf(sheet)), tag));
  }
  return true;
}

core::Result<bool> addCurveSheets(RegenContext& context, const geom::Body& body, const std::string& tag,
                                  std::vector<Tool>& tools) {
  // One box for every curve, taken from the body being split.
  const math::Bounds3 box = body.bounds();
  for (std::uint64_t id : context.ids("curves")) {
    auto entity = context.inputEntity(id, "curves");
    if (core::isError(entity)) return core::errorOf(entity);
    const RegenContext::InputEntity& found = core::valueOf(entity);
    const std::optional<geom::ProfileLoop> loop = curveLoop(found.entity.geometry);
    // Any entity that curveLoop turns down is refused here.
    if (!loop) return refused(context, labelOf(context, "curves") + ": a point cuts nothing");
    const model::SketchFrame& f = found.sketch.frame;
    const auto [lo, hi] = reachAlong(box, f.origin, f.normal);
    // From 1 mm below the lowest corner to 1 mm beyond the highest.
    const geom::Frame start{f.origin + f.normal * (lo - 1), f.normal, f.x};
    auto sheet = geom::makeExtrudedSurface(start, *loop, f.normal * (hi - lo + 2), 0);
    if (core::isError(sheet)) return fromKernel(context, core::errorOf(sheet));
    tools.push_back(taggedSheet(std::move(core::valueOf(sheet)), tag));
  }
  return true;
}

}  // namespace

std::optional<geom::ProfileLoop> curveLoop(const sketch::Entity& entity) {
  geom::ProfileLoop loop;
  // Loops stay open unless a circle or a whole ellipse closes them.
  loop.open = true;
  if (const auto* line = std::get_if<sketch::Line>(&entity)) {
    loop.points = {line->start, line->end};
  } else if (const auto* circle = std::get_if<sketch::Circle>(&entity)) {
    // Two half circles.
    loop.points = {circle->center + Vector2{circle->radius, 0}, circle->center - Vector2{circle->radius, 0}};
    // A bulge of 1 is tan of a half turn over four, so each point carries a half circle to the
    // other.
    loop.bulges = {1, 1};
    loop.open = false;
  } else if (const auto* arc = std::get_if<sketch::Arc>(&entity)) {
    const sketch::Circle round{arc->center, arc->radius};
    loop.points = {round.pointAt(arc->start), round.pointAt(arc->end)};
    // The bulge is tan of a quarter of the sweep: 0 to a quarter turn gives tan(pi/8), about
    // 0.414; the second bulge is 0 since the loop is open.
    loop.bulges = {std::tan((arc->end - arc->start) / 4), 0};
  } else if (const auto* ellipse = std::get_if<sketch::Ellipse>(&entity)) {
    geom::EllipseArc2 whole = ellipseData(ellipse->center, ellipse->radius_x, ellipse->radius_y, ellipse->rotation);
    whole.startAngle = 0;
    whole.endAngle = 2 * std::numbers::pi;
    loop.ellipse = whole;
    loop.open = false;
  } else if (const auto* part = std::get_if<sketch::EllipticalArc>(&entity)) {
    geom::EllipseArc2 arc = ellipseData(part->center, part->radius_x, part->radius_y, part->rotation);
    // The quarter turn ellipseData adds is taken off the angles, so they count from the major
    // axis: rx = 1, ry = 2 and start pi/2 become 0.
    const double shift = part->radius_x < part->radius_y ? std::numbers::pi / 2 : 0;
    arc.startAngle = part->start - shift;
    arc.endAngle = part->end - shift;
    loop.ellipse = arc;
  } else if (const auto* spline = std::get_if<sketch::Spline>(&entity)) {
    const math::Spline2 form = sketch::toBSpline(*spline);
    // The sketch spline is converted to B-spline form and passed on as degree, knots and poles.
    loop.spline = geom::BSpline2{.degree = form.degree, .knots = form.knots, .poles = form.controlPoints};
  } else {
    // Any other entity kind has no loop.
    return std::nullopt;
  }
  return loop;
}

core::Result<std::vector<Tool>> splitTools(RegenContext& context, const geom::Body& body,
                                           std::vector<CuttingPlane>& planes) {
  // One tag for every sheet this feature makes, so all their faces share a name; tool bodies keep
  // their own naming.
  const std::string tag = model::numberedTag(context.feature().id, "cut");
  // Cleared so that planes holds only this body's planes, matching the sheets made below.
  planes.clear();
  std::vector<Tool> tools;
  // Tools are gathered in a fixed order: plane and face sheets, then tool bodies, then curve
  // sheets.
  auto sheets = addPlaneSheets(context, body, planes, tag, tools);
  if (core::isError(sheets)) return core::errorOf(sheets);
  if (!context.ids("tool_bodies").empty()) {
    // Only read: they stay in the design as they are.
    auto given = context.inputBodies("tool_bodies");
    if (core::isError(given)) return core::errorOf(given);
    for (const RegenContext::InputBody& tool : core::valueOf(given)) tools.push_back(Tool{tool.shape, tool.naming});
  }
  auto curves = addCurveSheets(context, body, tag, tools);
  if (core::isError(curves)) return core::errorOf(curves);
  // Refused only when all four inputs give nothing; any one of them is enough.
  if (tools.empty()) {
    return refused(context, "none of " + labelOf(context, "planes") + ", " + labelOf(context, "tool_faces") + ", " +
                                labelOf(context, "tool_bodies") + " and " + labelOf(context, "curves") + " is set");
  }
  return tools;
}

}  // namespace torv::kest::features::detail
