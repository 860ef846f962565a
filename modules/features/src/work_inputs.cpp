/*
 * Turns the six shared work-feature inputs into model-space geometry for the work plane, axis and
 * point. workInputs declares the inputs. inputPlanes, inputAxes and inputPoints each read two of
 * those inputs in a fixed order, so a method can index its results by position. Errors from the
 * context pass through unchanged. A face that is not flat, or an edge that is not straight, is
 * refused under that input's label. The geometry helpers that follow expect unit directions where
 * noted.
 */
#include <cmath>
#include <string>
#include <utility>

#include "sweep_common.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"
#include "work_common.hpp"

namespace torv::kest::features::detail {

using model::FacePlane;
using model::ObjectKind;
using model::SubshapeKind;

// Every input is optional and takes many entries, so the inputs accept any count. Each method
// checks how many it received and refuses through methodTakes.
std::vector<model::FeatureInput> workInputs() {
  // Appended to four of the help texts; "axis" and "places" carry their own wording instead.
  const char* suffix = " it is made from (the method says how many and what for).";
  return {
      model::objectInput("planes", "Planes", {ObjectKind::originPlane, ObjectKind::planeFeature})
          .asOptional()
          .asMany()
          .withHelp(std::string("Origin or work planes") + suffix),
      model::subshapeInput("faces", "Faces", {SubshapeKind::face})
          .asOptional()
          .asMany()
          .withHelp(std::string("Faces of bodies") + suffix),
      model::subshapeInput("edges", "Edges", {SubshapeKind::edge})
          .asOptional()
          .asMany()
          .withHelp(std::string("Edges of bodies") + suffix),
      model::objectInput("axis", "Axis", {ObjectKind::originAxis, ObjectKind::axisFeature, ObjectKind::sketchEntity})
          .asOptional()
          .asMany()
          .withHelp("Origin axes, work axes or lines of sketches, where a straight edge is asked."),
      model::subshapeInput("points", "Points", {SubshapeKind::vertex})
          .asOptional()
          .asMany()
          .withHelp(std::string("Corners of bodies") + suffix),
      model::objectInput("places", "Places", {ObjectKind::originPoint, ObjectKind::pointFeature, ObjectKind::sketchEntity})
          .asOptional()
          .asMany()
          .withHelp("The origin point, work points or points of sketches, where a corner is asked."),
  };
}

// Context planes come first, then faces, so with two planes and one face the face is at index 2. A
// face that facePlaneOf cannot turn into a plane ends the read with the faces label prefixed to
// the kernel's message.
core::Result<std::vector<FacePlane>> inputPlanes(RegenContext& context) {
  std::vector<FacePlane> planes;
  for (std::uint64_t id : context.ids("planes")) {
    auto plane = context.inputPlane(id, "planes");
    if (core::isError(plane)) return core::errorOf(plane);
    planes.push_back(core::valueOf(plane));
  }
  auto faces = context.inputSubshapes("faces");
  if (core::isError(faces)) return core::errorOf(faces);
  for (const RegenContext::FoundSubshape& face : core::valueOf(faces)) {
    auto plane = model::facePlaneOf(face.shape, face.index);
    if (core::isError(plane)) return refused(context, labelOf(context, "faces") + ": " + core::errorOf(plane).message);
    planes.push_back(core::valueOf(plane));
  }
  return planes;
}

// Edges go before axis objects. An edge line takes the edge's start as its origin and its
// normalized axis as its direction, so later code can treat every direction as unit length. Any
// curved edge refuses the whole list.
core::Result<std::vector<model::AxisLine>> inputAxes(RegenContext& context) {
  std::vector<model::AxisLine> lines;
  auto edges = context.inputSubshapes("edges");
  if (core::isError(edges)) return core::errorOf(edges);
  for (const RegenContext::FoundSubshape& edge : core::valueOf(edges)) {
    auto described = geom::edgeGeometry(edge.shape, edge.index);
    if (core::isError(described)) return fromKernel(context, core::errorOf(described));
    const geom::EdgeGeometry& g = core::valueOf(described);
    if (g.curve != geom::CurveKind::line) return refused(context, labelOf(context, "edges") + ": the edge is not straight");
    lines.push_back({g.start, g.axis.normalized()});
  }
  for (std::uint64_t id : context.ids("axis")) {
    auto axis = context.inputAxis(id, "axis");
    if (core::isError(axis)) return core::errorOf(axis);
    lines.push_back({core::valueOf(axis).origin, core::valueOf(axis).direction.normalized()});
  }
  return lines;
}

// Corners of "points" come first, then "places"; there is no shape check beyond the kernel lookup.
core::Result<std::vector<math::Vector3>> inputPoints(RegenContext& context) {
  std::vector<math::Vector3> points;
  auto corners = context.inputSubshapes("points");
  if (core::isError(corners)) return core::errorOf(corners);
  for (const RegenContext::FoundSubshape& corner : core::valueOf(corners)) {
    auto at = geom::vertexPoint(corner.shape, corner.index);
    if (core::isError(at)) return fromKernel(context, core::errorOf(at));
    points.push_back(core::valueOf(at));
  }
  for (std::uint64_t id : context.ids("places")) {
    auto at = context.inputPoint(id, "places");
    if (core::isError(at)) return core::errorOf(at);
    points.push_back(core::valueOf(at));
  }
  return points;
}

// d is the common direction, and below 1e-9 the normals count as parallel. v lies in the first
// plane, square to the line. p is the midpoint of both origins dropped onto the first plane, and t
// is how far along v the second plane is met. Example: z=0 at origin and x=4 at (4,0,0) gives
// direction (0,1,0), v=(1,0,0), p=(2,0,0), t=2, and the point (4,0,0).
std::optional<model::AxisLine> planesMeet(const FacePlane& first, const FacePlane& second) {
  const math::Vector3 d = math::cross(first.normal, second.normal);
  if (d.length() < 1e-9) return std::nullopt;
  const math::Vector3 direction = d.normalized();
  const math::Vector3 v = math::cross(direction, first.normal).normalized();
  const math::Vector3 mid = (first.origin + second.origin) * 0.5;
  const math::Vector3 p = mid - first.normal * math::dot(mid - first.origin, first.normal);
  const double t = math::dot(second.normal, second.origin - p) / math::dot(second.normal, v);
  return model::AxisLine{p + v * t, direction};
}

// Example: (0.6,-0.8,0) has no significant z, so y decides; it becomes (-0.6,0.8,0) and returns
// true. (0,0,1) is kept and returns false.
bool flipToPositive(math::Vector3& direction) {
  const double decides = std::abs(direction.z) > 1e-9   ? direction.z
                         : std::abs(direction.y) > 1e-9 ? direction.y
                                                        : direction.x;
  // A deciding component of exactly zero, as for a zero vector, leaves the direction unchanged.
  if (!(decides < 0)) return false;
  direction = -direction;
  return true;
}

// Subtracts the origin's part along the direction. Example: origin (3,4,0) with direction (1,0,0)
// gives (0,4,0).
math::Vector3 closestToOrigin(const model::AxisLine& line) {
  return line.origin - line.direction * math::dot(line.origin, line.direction);
}

// Rodrigues' rotation formula, with k assumed to be unit length. Example: w=(0,0,1), k=(1,0,0) and
// angle pi/2 give (0,-1,0).
math::Vector3 rotateAbout(const math::Vector3& w, const math::Vector3& k, double angle) {
  const double c = std::cos(angle);
  return w * c + math::cross(k, w) * std::sin(angle) + k * (math::dot(k, w) * (1 - c));
}

// Example: with "three_points" chosen, the option label gives "Three points takes three points".
core::Error methodTakes(const RegenContext& context, std::string_view needs) {
  const std::string chosen = context.choice("method");
  std::string label = chosen;
  const model::FeatureType* type = context.type();
  // Without a type, a method input or a matching option, the raw key stands as the label.
  if (const model::FeatureInput* method = type ? type->input("method") : nullptr)
    for (const model::InputOption& option : method->options)
      if (option.key == chosen) {
        label = option.label;
        break;
      }
  return refused(context, label + " takes " + std::string(needs));
}

}  // namespace torv::kest::features::detail
