/*
 * Builds the work-point feature type and computes its point. workPointType declares a method
 * choice, the shared inputs, distance and position. computeWorkPoint calls workPointFrom, which
 * dispatches on the method string to one function per method. Each function reads the inputs it
 * needs through the shared readers, checks their counts, and returns a point or a refusal. The
 * point is then stored on the context.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "sweep_common.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/subshape.hpp"
#include "work_common.hpp"

namespace torv::kest::features {
namespace {

using detail::methodTakes;
using detail::refused;
using math::Vector3;
using model::AxisLine;
using model::FacePlane;
using model::RegenContext;

core::Result<Vector3> vertexPointOf(RegenContext& c) {
  auto points = detail::inputPoints(c);
  if (core::isError(points)) return core::errorOf(points);
  // Exactly one entry across corners and places is accepted.
  if (core::valueOf(points).size() != 1) return methodTakes(c, "one point");
  return core::valueOf(points).front();
}

core::Result<Vector3> centerPoint(RegenContext& c) {
  const char* needs = "one circular or elliptical edge, or one spherical or toroidal face";
  auto edges = c.inputSubshapes("edges");
  if (core::isError(edges)) return core::errorOf(edges);
  auto faces = c.inputSubshapes("faces");
  if (core::isError(faces)) return core::errorOf(faces);
  // The edge and face counts are summed, so one edge and one face together are also refused.
  if (core::valueOf(edges).size() + core::valueOf(faces).size() != 1) return methodTakes(c, needs);
  if (!core::valueOf(faces).empty()) {
    const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
    auto described = geom::faceGeometry(face.shape, face.index);
    if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
    const geom::SurfaceKind kind = core::valueOf(described).surface;
    if (kind != geom::SurfaceKind::sphere && kind != geom::SurfaceKind::torus) return methodTakes(c, needs);
    // Sphere and torus faces both report their center as the face origin.
    return core::valueOf(described).origin;
  }
  const RegenContext::FoundSubshape& edge = core::valueOf(edges).front();
  auto described = geom::edgeGeometry(edge.shape, edge.index);
  if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
  const geom::CurveKind kind = core::valueOf(described).curve;
  if (kind != geom::CurveKind::circle && kind != geom::CurveKind::ellipse) return methodTakes(c, needs);
  return core::valueOf(described).center;
}

core::Result<Vector3> threePlanePoint(RegenContext& c) {
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  const std::vector<FacePlane>& p = core::valueOf(planes);
  if (p.size() != 3) return methodTakes(c, "three planes or flat faces");
  const Vector3& n1 = p[0].normal;
  const Vector3& n2 = p[1].normal;
  const Vector3& n3 = p[2].normal;
  // The triple product of the normals. It is near zero when two planes are parallel or all three
  // share a line.
  const double y = math::dot(n1, math::cross(n2, n3));
  if (std::abs(y) < 1e-9) return refused(c, "the three planes do not meet in one point");
  // Cramer's rule for the three plane equations n·x = n·origin. Example: x=1, y=2 and z=3 with
  // axis normals give y=1 and the point (1,2,3).
  return (math::cross(n2, n3) * math::dot(n1, p[0].origin) + math::cross(n3, n1) * math::dot(n2, p[1].origin) +
          math::cross(n1, n2) * math::dot(n3, p[2].origin)) /
         y;
}

core::Result<Vector3> twoEdgePoint(RegenContext& c) {
  auto lines = detail::inputAxes(c);
  if (core::isError(lines)) return core::errorOf(lines);
  const std::vector<AxisLine>& l = core::valueOf(lines);
  if (l.size() != 2) return methodTakes(c, "two straight edges");
  const Vector3 n = math::cross(l[0].direction, l[1].direction);
  if (n.length() < 1e-9) return refused(c, "the two edges are parallel: they meet nowhere");
  const Vector3 w = l[1].origin - l[0].origin;
  // Lines more than 1e-7 apart across their common normal are skew and do not meet.
  if (std::abs(math::dot(w, n.normalized())) > 1e-7) return refused(c, "the two edges do not meet");
  // The parameter along the first line comes from a cross-product ratio. Example: the x axis and a
  // y-direction line through (3,5,0) give n=(0,0,1) and 3, so the point is (3,0,0).
  return l[0].origin + l[0].direction * (math::dot(math::cross(w, l[1].direction), n) / math::dot(n, n));
}

core::Result<Vector3> edgePlanePoint(RegenContext& c) {
  auto lines = detail::inputAxes(c);
  if (core::isError(lines)) return core::errorOf(lines);
  auto planes = detail::inputPlanes(c);
  if (core::isError(planes)) return core::errorOf(planes);
  // One line and one plane are required; axis objects count as lines here as well.
  if (core::valueOf(lines).size() != 1 || core::valueOf(planes).size() != 1)
    return methodTakes(c, "one straight edge and one plane or flat face");
  const AxisLine& line = core::valueOf(lines).front();
  const FacePlane& plane = core::valueOf(planes).front();
  const double q = math::dot(line.direction, plane.normal);
  // Example: a line through the origin along z and the plane z=7 with normal (0,0,1) give (0,0,7).
  if (std::abs(q) < 1e-9) return refused(c, "the edge is parallel to the plane: it meets it nowhere");
  // The line counts as endless: the point may lie beyond the edge's ends.
  return line.origin + line.direction * (math::dot(plane.origin - line.origin, plane.normal) / q);
}

// The fraction along the edge by "distance" when it has a value, else by
// "position".
core::Result<double> fractionAlong(RegenContext& c, const RegenContext::FoundSubshape& edge) {
  // When both distance and position are set, the distance wins. The returned fraction may
  // overshoot by 1e-12, which the caller clamps.
  if (std::optional<params::Quantity> distance = c.optionalValue("distance")) {
    auto described = geom::edgeGeometry(edge.shape, edge.index);
    if (core::isError(described)) return detail::fromKernel(c, core::errorOf(described));
    const double length = core::valueOf(described).length;
    if (length > 0) {
      // Example: 5 mm on a 20 mm edge gives 0.25.
      const double t = distance->value / length;
      if (t >= -1e-12 && t <= 1.000000000001) return t;
    }
    return refused(c, detail::labelOf(c, "distance") + ": the edge ends before that");
  }
  auto position = c.value("position");
  // A missing or unreadable position is reported as a need for either input.
  if (core::isError(position))
    return refused(c, "Along edge takes a " + detail::labelOf(c, "distance") + " or a " + detail::labelOf(c, "position"));
  const double t = core::valueOf(position).value;
  if (t < -1e-12 || t > 1.000000000001)
    return refused(c, detail::labelOf(c, "position") + " is from 0 (the edge's start) to 1 (its end)");
  return t;
}

core::Result<Vector3> alongEdgePoint(RegenContext& c) {
  auto edges = c.inputSubshapes("edges");
  if (core::isError(edges)) return core::errorOf(edges);
  if (core::valueOf(edges).size() != 1) return methodTakes(c, "one edge");
  const RegenContext::FoundSubshape& edge = core::valueOf(edges).front();
  auto t = fractionAlong(c, edge);
  if (core::isError(t)) return core::errorOf(t);
  // The clamp absorbs the small tolerance allowed past either end.
  auto at = geom::pointOnEdge(edge.shape, edge.index, std::clamp(core::valueOf(t), 0.0, 1.0));
  if (core::isError(at)) return detail::fromKernel(c, core::errorOf(at));
  return core::valueOf(at).point;
}

}  // namespace

// Unlike the work plane, no applyWhen ties distance or position to a method, and no manipulators
// are set.
model::FeatureType workPointType() {
  model::FeatureType t;
  t.key = "work_point";
  t.label = "Work point";
  t.description = "A point made from other geometry. It follows what it was made from.";
  t.objectKind = model::ObjectKind::pointFeature;
  t.inputs.push_back(
      model::choiceInput("method", "Method",
                         {{"vertex", "Vertex"},
                          {"center", "Center"},
                          {"three_planes", "Three planes"},
                          {"two_edges", "Two edges"},
                          {"edge_plane", "Edge and plane"},
                          {"along_edge", "Along edge"}},
                         "")
          .withHelp("vertex: at one corner (or place). center: of one circular or elliptical edge, or one spherical "
                    "or toroidal face. three_planes: where three planes or flat faces meet. two_edges: where two "
                    "straight edges meet. edge_plane: where a straight edge meets a plane or flat face. along_edge: "
                    "on one edge, a distance from its start or at a position from 0 to 1 along it."));
  for (model::FeatureInput& input : detail::workInputs()) t.inputs.push_back(std::move(input));
  t.inputs.push_back(model::valueInput("distance", "Distance", params::kLength, "")
                         .asOptional()
                         .withHelp("Along edge: how far from the edge's start."));
  t.inputs.push_back(model::valueInput("position", "Position", params::kNumber, "")
                         .asOptional()
                         .withHelp("Along edge: 0 at the edge's start, 1 at its end."));
  t.compute = computeWorkPoint;
  return t;
}

// Checks keys one at a time; any unmatched key falls to along-edge.
core::Result<Vector3> workPointFrom(RegenContext& context) {
  const std::string method = context.choice("method");
  if (method == "vertex") return vertexPointOf(context);
  if (method == "center") return centerPoint(context);
  if (method == "three_planes") return threePlanePoint(context);
  if (method == "two_edges") return twoEdgePoint(context);
  if (method == "edge_plane") return edgePlanePoint(context);
  return alongEdgePoint(context);
}

core::Result<bool> computeWorkPoint(RegenContext& context) {
  auto point = workPointFrom(context);
  if (core::isError(point)) return core::errorOf(point);
  context.setWorkPoint(core::valueOf(point));
  return true;
}

}  // namespace torv::kest::features
