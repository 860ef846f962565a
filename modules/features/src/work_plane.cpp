/*
 * Builds the work-plane feature type and computes its plane. workPlaneType declares a method
 * choice, the shared inputs, distance, angle and a flip flag. computeWorkPlane calls
 * workPlaneFrom, which dispatches on the method string to one builder per method. Each builder
 * reads only the inputs it needs through the shared readers, checks their counts, and returns a
 * FacePlane or a refusal. The flip is applied after any method, and the result is stored on the
 * context.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "sweep_common.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"
#include "torv/params/quantity.hpp"
#include "manipulators.hpp"
#include "work_common.hpp"

namespace torv::kest::features {
namespace {

using detail::methodTakes;
using detail::refused;
using model::AxisLine;
using model::FacePlane;
using model::planeThrough;
using model::RegenContext;
using math::Vector3;

// Shifts the single plane along its own normal, so a negative distance moves it the other way.
// Example: origin (0,0,0), normal (0,0,1) and 5 mm give origin (0,0,5) with the same normal.
core::Result<FacePlane> offsetPlane(RegenContext& c) {
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  if (core::valueOf(planes).size() != 1) return methodTakes(c, "one plane or flat face");
  auto distance = c.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  FacePlane plane = core::valueOf(planes).front();
  plane.origin = plane.origin + plane.normal * core::valueOf(distance).value;
  return plane;
}

// Turns the plane's normal about the line's direction by the angle. Example: normal (0,0,1), a
// line along x and 90 degrees give normal (0,-1,0).
core::Result<FacePlane> anglePlane(RegenContext& c) {
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  auto lines = detail::inputAxes(c);
  if (core::isError(lines)) return core::errorOf(lines);
  if (core::valueOf(planes).size() != 1 || core::valueOf(lines).size() != 1)
    return methodTakes(c, "one plane or flat face, and one straight edge or axis to turn about");
  auto angle = c.value("angle");
  if (core::isError(angle)) return core::errorOf(angle);
  const FacePlane& plane = core::valueOf(planes).front();
  const AxisLine& line = core::valueOf(lines).front();
  // The line needs only to be parallel to the plane, not to lie in it, because the new plane
  // passes through the line itself.
  if (std::abs(math::dot(plane.normal, line.direction)) > 1e-9)
    return refused(c, "the edge or axis must be parallel to the plane it turns from");
  const Vector3 normal = detail::rotateAbout(plane.normal, line.direction, core::valueOf(angle).value);
  // The line's point nearest the origin serves as the plane's point, so the result does not depend
  // on where along the line its origin was stored.
  return planeThrough(detail::closestToOrigin(line), normal, true);
}

// The reference direction of a tangent plane without a point: square to the
// face's axis, from a given plane's normal when there is one, then turned.
core::Result<Vector3> tangentSide(RegenContext& c, const Vector3& k) {
  // With no plane given, the x direction of a plane square to k is the default reference.
  Vector3 u = planeThrough({}, k, true).x;
  const std::vector<std::uint64_t> planes = c.ids("planes");
  if (!planes.empty()) {
    auto plane = c.inputPlane(planes.front(), "planes");
    if (core::isError(plane)) return core::errorOf(plane);
    const Vector3 n = core::valueOf(plane).normal;
    // Removes the normal's part along k, keeping only the component square to the axis. A normal
    // parallel to k leaves nothing and is refused.
    u = n - k * math::dot(n, k);
    if (!(u.length() > 1e-9)) return refused(c, detail::labelOf(c, "planes") + ": the plane is square to the face's axis");
  }
  // The angle turns the reference about the axis. Only the first id of "planes" is read, and faces
  // here are not considered for the reference.
  if (std::optional<params::Quantity> angle = c.optionalValue("angle"))
    u = detail::rotateAbout(u.normalized(), k, angle->value);
  return u;
}

// Reads "faces" directly rather than through inputPlanes, because curved faces have no face plane.
// s is the radius change per unit along the axis, zero for a cylinder. The touching plane is
// placed on the face at axial height h, on the side u.
core::Result<FacePlane> tangentPlane(RegenContext& c) {
  const char* needs = "one cylindrical or conical face";
  auto faces = c.inputSubshapes("faces");
  if (core::isError(faces)) return core::errorOf(faces);
  if (core::valueOf(faces).size() != 1) return methodTakes(c, needs);
  const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
  auto described = geom::faceGeometry(face.shape, face.index);
  if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
  const geom::FaceGeometry& g = core::valueOf(described);
  const bool cone = g.surface == geom::SurfaceKind::cone;
  if (g.surface != geom::SurfaceKind::cylinder && !cone) return methodTakes(c, needs);
  Vector3 k = g.axis.normalized();
  double s = cone ? std::tan(g.halfAngle) : 0.0;
  // The axis is made to point a fixed way. Reversing it reverses how the radius grows along it, so
  // s changes sign with it.
  if (detail::flipToPositive(k)) s = -s;
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  Vector3 u;
  double h = 0;
  // Without a point the plane touches at height 0 on the reference side. With a point, the point's
  // axial height and its radial direction choose the place; only the first point is read, and any
  // planes or angle are ignored.
  if (core::valueOf(points).empty()) {
    auto side = tangentSide(c, k);
    if (core::isError(side)) return core::errorOf(side);
    u = core::valueOf(side);
  } else {
    const Vector3 w = core::valueOf(points).front() - g.origin;
    h = math::dot(k, w);
    u = w - k * h;
    if (!(u.length() > 1e-9)) return refused(c, detail::labelOf(c, "points") + ": the point is on the face's axis");
  }
  u = u.normalized();
  if (!cone) return planeThrough(g.origin + k * h + u * g.radius, u, true);
  // The cone's radius at height h. Example: radius 10 at the origin, half angle 45 degrees (s=1)
  // and h=-10 give rho=0, which is refused.
  const double rho = h * s + g.radius;
  if (!(rho > 1e-9)) return refused(c, "the point is beyond the cone's tip");
  // u - k s is square to the cone's generator k + u s, because their dot product is s - s = 0. It
  // is therefore the surface normal along that line.
  return planeThrough(g.origin + k * h + u * rho, (u - k * s).normalized(), true);
}

core::Result<FacePlane> midplane(RegenContext& c) {
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  if (core::valueOf(planes).size() != 2) return methodTakes(c, "two planes or flat faces");
  const FacePlane& a = core::valueOf(planes)[0];
  const FacePlane& b = core::valueOf(planes)[1];
  // Meeting planes give a plane through their common line with normal a.normal - b.normal.
  // Example: normals (0,0,1) and (1,0,0) give (-1,0,1), which lies at 45 degrees to both.
  if (std::optional<AxisLine> line = detail::planesMeet(a, b)) return planeThrough(line->origin, a.normal - b.normal, false);
  // Parallel planes give the plane halfway along a's normal. Example: z=0 and z=10 give origin z=5
  // with a's normal.
  return planeThrough(a.origin + a.normal * (math::dot(b.origin - a.origin, a.normal) / 2), a.normal, false);
}

core::Result<FacePlane> threePointPlane(RegenContext& c) {
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  const std::vector<Vector3>& p = core::valueOf(points);
  if (p.size() != 3) return methodTakes(c, "three points");
  // The normal follows the right-hand order of the points. Example: (0,0,0), (1,0,0), (0,1,0) give
  // (0,0,1). Repeated points also give a zero normal and are refused.
  const Vector3 n = math::cross(p[1] - p[0], p[2] - p[0]);
  if (!(n.length() > 1e-9)) return refused(c, "the three points are in one line");
  return planeThrough(p[0], n, true);
}

core::Result<FacePlane> twoEdgePlane(RegenContext& c) {
  auto lines = detail::inputAxes(c);
  if (core::isError(lines)) return core::errorOf(lines);
  const std::vector<AxisLine>& l = core::valueOf(lines);
  if (l.size() != 2) return methodTakes(c, "two straight edges");
  const Vector3 apart = l[1].origin - l[0].origin;
  Vector3 n = math::cross(l[0].direction, l[1].direction);
  // Parallel edges span a plane with the offset between them. If the offset is also parallel, the
  // edges are one line.
  if (n.length() < 1e-9) {
    n = math::cross(l[0].direction, apart);
    if (!(n.length() > 1e-9)) return refused(c, "the two edges are one line");
  } else if (std::abs(math::dot(apart, n.normalized())) > 1e-7) {
    return refused(c, "the two edges are not in one plane");
  }
  return planeThrough(l[0].origin, n, false);
}

// Puts the plane square to the edge's tangent at a distance along it. Example: a 20 mm edge and 5
// mm give t=0.25.
core::Result<FacePlane> alongPathPlane(RegenContext& c, const RegenContext::FoundSubshape& edge) {
  auto distance = c.value("distance");
  if (core::isError(distance)) return core::errorOf(distance);
  auto described = geom::edgeGeometry(edge.shape, edge.index);
  if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
  const double length = core::valueOf(described).length;
  if (length > 0) {
    const double t = core::valueOf(distance).value / length;
    // Small overshoot past either end is accepted and clamped. A zero length, or a negative or
    // overlong distance, is refused.
    if (t >= -1e-12 && t <= 1.000000000001) {
      auto at = geom::pointOnEdge(edge.shape, edge.index, std::clamp(t, 0.0, 1.0));
      if (core::isError(at)) return detail::fromKernel(c, core::errorOf(at));
      return planeThrough(core::valueOf(at).point, core::valueOf(at).tangent, true);
    }
  }
  return refused(c, detail::labelOf(c, "distance") + ": the path ends before that");
}

// The place on the edge nearest the point: a coarse walk, then a ternary
// search around the best coarse place.
core::Result<FacePlane> normalToCurvePlane(RegenContext& c, const RegenContext::FoundSubshape& edge) {
  // Only the first point is used, and its nearest place on the edge supplies only the tangent.
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  if (core::valueOf(points).size() != 1) return methodTakes(c, "one edge and one point");
  const Vector3 p = core::valueOf(points).front();
  // A kernel failure returns a huge distance, so a failed sample never becomes the best.
  auto distanceAt = [&](double x) {
    auto at = geom::pointOnEdge(edge.shape, edge.index, x);
    return core::isError(at) ? 1e300 : math::distance(core::valueOf(at).point, p);
  };
  double best = 0;
  double bestDistance = distanceAt(0);
  // The coarse walk takes 65 samples, 0 to 1 in steps of 1/64. This finds the right neighbourhood
  // when the distance has several dips.
  for (int i = 1; i <= 64; ++i) {
    const double x = i / 64.0;
    const double d = distanceAt(x);
    if (d < bestDistance) best = x, bestDistance = d;
  }
  // The bracket spans one coarse step on each side of the best sample, clipped to the edge's
  // range.
  double lo = std::max(0.0, best - 1.0 / 64);
  double hi = std::min(1.0, best + 1.0 / 64);
  // Each pass keeps two thirds of the bracket. Sixty passes shrink 2/64 to below 1e-12, assuming a
  // single dip inside the bracket.
  for (int i = 0; i < 60; ++i) {
    const double third = (hi - lo) / 3;
    const double a = lo + third;
    const double b = hi - third;
    if (distanceAt(a) < distanceAt(b))
      hi = b;
    else
      lo = a;
  }
  auto at = geom::pointOnEdge(edge.shape, edge.index, (lo + hi) / 2);
  if (core::isError(at)) return detail::fromKernel(c, core::errorOf(at));
  // The plane passes through the given point, not the curve point, and its normal is the curve's
  // tangent there.
  return planeThrough(p, core::valueOf(at).tangent, true);
}

// Reached for "normal_to_curve", "along_path" and any unmatched method key; only "along_path"
// selects the path branch.
core::Result<FacePlane> curvePlane(RegenContext& c, bool alongPath) {
  auto edges = c.inputSubshapes("edges");
  if (core::isError(edges)) return core::errorOf(edges);
  if (core::valueOf(edges).size() != 1) return methodTakes(c, alongPath ? "one edge, the path" : "one edge and one point");
  const RegenContext::FoundSubshape& edge = core::valueOf(edges).front();
  return alongPath ? alongPathPlane(c, edge) : normalToCurvePlane(c, edge);
}

}  // namespace

// The inputs are ordered as method, the six shared inputs, distance, angle, then flipped.
model::FeatureType workPlaneType() {
  model::FeatureType t;
  t.key = "work_plane";
  t.label = "Work plane";
  t.description =
      "A plane made from other geometry, for sketches to lie on and for features to end at. It follows what it was "
      "made from.";
  t.objectKind = model::ObjectKind::planeFeature;
  t.inputs.push_back(
      model::choiceInput("method", "Method",
                         {{"offset", "Offset"},
                          {"angle", "Angle"},
                          {"tangent", "Tangent"},
                          {"midplane", "Midplane"},
                          {"three_points", "Three points"},
                          {"two_edges", "Two edges"},
                          {"normal_to_curve", "Normal to curve"},
                          {"along_path", "Along path"}},
                         "")
          .withHelp("offset: planes or faces (one) + distance. angle: one plane or face, turned about an edge or axis "
                    "by angle. tangent: a cylindrical or conical face, toward a point, or at an angle from a plane's "
                    "normal. midplane: two planes or faces. three_points: three points or places. two_edges: two "
                    "straight edges or axes in one plane. normal_to_curve: one edge and one point. along_path: one "
                    "edge + distance along it."));
  for (model::FeatureInput& input : detail::workInputs()) t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                         .asOptional()
                         .withHelp("Offset: how far from the plane or face; Along path: how far along the edge."));
  t.inputs.push_back(
      model::valueInput("angle", "Angle", params::kAngle, "")
          .asOptional()
          .withHelp("At an angle: turned this far about the edge from the plane; Tangent: where round the face it "
                    "touches."));
  t.inputs.push_back(model::flagInput("flipped", "Flipped", false).withHelp("Its normal the other way."));
  // Ties each value input to the methods that read it: distance to offset and along_path, and
  // angle to angle and tangent.
  t.applyWhen({"distance"}, "method", {"offset", "along_path"});
  t.applyWhen({"angle"}, "method", {"angle", "tangent"});
  t.compute = computeWorkPlane;
  t.manipulators = detail::workPlaneManipulators;
  return t;
}

// Checks keys one at a time; whatever is left over goes to curvePlane.
core::Result<FacePlane> workPlaneFrom(RegenContext& context) {
  const std::string method = context.choice("method");
  if (method == "offset") return offsetPlane(context);
  if (method == "angle") return anglePlane(context);
  if (method == "tangent") return tangentPlane(context);
  if (method == "midplane") return midplane(context);
  if (method == "three_points") return threePointPlane(context);
  if (method == "two_edges") return twoEdgePlane(context);
  return curvePlane(context, method == "along_path");
}

core::Result<bool> computeWorkPlane(RegenContext& context) {
  auto plane = workPlaneFrom(context);
  if (core::isError(plane)) return core::errorOf(plane);
  FacePlane made = core::valueOf(plane);
  // Only the normal is negated; the plane's point stays where the method put it.
  if (context.flag("flipped")) made.normal = -made.normal;
  context.setWorkPlane(made);
  return true;
}

}  // namespace torv::kest::features
