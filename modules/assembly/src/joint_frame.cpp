/*
 * Resolves a joint origin into a frame and carries it out to the assembly. `jointOriginFrame`
 * builds the frame in the coordinates of the component the origin lies on, from a fixed frame, a
 * design point, or one or two picked subshapes. Picks are resolved by name against the holder
 * component found by walking the origin's occurrence path. Most snaps end in `frameFromPointAndZ`,
 * which derives x and y from the chosen z. `jointSideFrame` then multiplies in each placement on
 * the origin's path.
 */
#include "torv/assembly/joint_frame.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "torv/core/error.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

using math::Vector3;
using model::JointOriginKind;

// Parallel to within about 1e-9 of a turn of the axis.
constexpr double kParallel = 0.999999999;

template <class T>
core::Error failure(const core::Result<T>& result) {
  // Keeps the geometry error's message but turns it into a refusal.
  return core::refused(core::errorOf(result).message);
}

// The component the origin's picks lie on: each occurrence of the path that
// the design still has steps one component down.
model::ComponentId holderOf(const model::Design& design, model::ComponentId component,
                            const model::JointOrigin& origin) {
  model::ComponentId holder = component;
  for (model::OccurrenceId id : origin.path) {
    // An occurrence the design no longer has is skipped, leaving the holder where it was.
    if (const model::Occurrence* occurrence = design.findOccurrence(id)) holder = occurrence->component;
  }
  return holder;
}

// A circle's axis, turned to the normal of a flat face that holds the edge
// and faces along it, so a hole's rim points out of its face whichever way
// the circle runs.
core::Result<JointFrame> centreFrame(const ResolvedPick& pick) {
  const auto edge = geom::edgeGeometry(*pick.body, pick.index);
  if (core::isError(edge)) return failure(edge);
  const geom::EdgeGeometry& curve = core::valueOf(edge);
  if (curve.curve != geom::CurveKind::circle && curve.curve != geom::CurveKind::ellipse) {
    return core::refused("its edge is not round: it has no centre (snap to its middle instead)");
  }
  const Vector3 axis = curve.axis.normalized();
  Vector3 z = curve.axis;
  // Only the first flat face whose normal lies along the circle's axis is used. Without one, z
  // stays the circle's own axis, in the direction the circle runs.
  for (int face : geom::edgeFaces(*pick.body, pick.index)) {
    const auto plane = geom::faceGeometry(*pick.body, face);
    if (core::isError(plane) || core::valueOf(plane).surface != geom::SurfaceKind::plane) continue;
    const Vector3 normal = core::valueOf(plane).axis;
    if (std::abs(math::dot(axis, normal.normalized())) > kParallel) {
      z = normal;
      break;
    }
  }
  return frameFromPointAndZ(curve.center, z);
}

core::Result<JointFrame> middleFrame(const ResolvedPick& pick) {
  // Z runs along the edge's tangent at its middle parameter.
  const auto place = geom::pointOnEdge(*pick.body, pick.index, 0.5);
  if (core::isError(place)) return failure(place);
  return frameFromPointAndZ(core::valueOf(place).point, core::valueOf(place).tangent);
}

core::Result<JointFrame> faceCentreFrame(const ResolvedPick& pick) {
  const auto measured = geom::faceGeometry(*pick.body, pick.index);
  if (core::isError(measured)) return failure(measured);
  const geom::FaceGeometry& face = core::valueOf(measured);
  switch (face.surface) {
    case geom::SurfaceKind::plane:
      return frameFromPointAndZ(face.centroid, face.axis);
    case geom::SurfaceKind::cylinder:
    case geom::SurfaceKind::cone: {
      // Projects the centroid onto the axis line, so the origin sits on the axis level with the
      // face's centroid.
      const Vector3 onAxis = face.origin + face.axis * math::dot(face.centroid - face.origin, face.axis);
      return frameFromPointAndZ(onAxis, face.axis);
    }
    case geom::SurfaceKind::sphere:
      // A sphere gives its centre, with z along world z.
      return frameFromPointAndZ(face.origin, {0, 0, 1});
    default:
      return frameFromPointAndZ(face.centroid, {0, 0, 1});
  }
}

core::Result<JointFrame> vertexFrame(const ResolvedPick& pick) {
  const auto point = geom::vertexPoint(*pick.body, pick.index);
  if (core::isError(point)) return failure(point);
  return frameFromPointAndZ(core::valueOf(point), {0, 0, 1});
}

core::Result<JointFrame> betweenFacesFrame(const ResolvedPick& first, const ResolvedPick& second) {
  const auto a = geom::faceGeometry(*first.body, first.index);
  const auto b = geom::faceGeometry(*second.body, second.index);
  if (core::isError(a) || core::isError(b)) return core::refused("its faces cannot be measured");
  const geom::FaceGeometry& one = core::valueOf(a);
  const geom::FaceGeometry& two = core::valueOf(b);
  if (one.surface != geom::SurfaceKind::plane || two.surface != geom::SurfaceKind::plane ||
      std::abs(math::dot(one.axis, two.axis)) < kParallel) {
    return core::refused("midway between two faces needs two flat faces that face each other or the same way");
  }
  // Moves from the first face's centroid along its normal by half the signed gap to the second
  // face's plane. For example, centroids at z = 0 and z = 4 with normal +z give z = 2.
  const Vector3 origin = one.centroid + one.axis * (math::dot(two.centroid - one.centroid, one.axis) * 0.5);
  return frameFromPointAndZ(origin, one.axis);
}

// The middle of the shortest segment between the two infinite lines.
core::Result<JointFrame> edgesCrossingFrame(const ResolvedPick& first, const ResolvedPick& second) {
  const auto a = geom::edgeGeometry(*first.body, first.index);
  const auto b = geom::edgeGeometry(*second.body, second.index);
  if (core::isError(a) || core::isError(b) || core::valueOf(a).curve != geom::CurveKind::line ||
      core::valueOf(b).curve != geom::CurveKind::line) {
    return core::refused("where two edges cross needs two straight edges");
  }
  const Vector3 p1 = core::valueOf(a).start;
  const Vector3 d1 = core::valueOf(a).axis;
  const Vector3 p2 = core::valueOf(b).start;
  const Vector3 d2 = core::valueOf(b).axis;
  const Vector3 n = math::cross(d1, d2);
  // Edges that run parallel or opposite have no single closest pair, and `den` would be zero.
  if (n.length() < 1e-9) return core::refused("its two edges run the same way: they do not cross");
  const Vector3 w = p1 - p2;
  const double aa = math::dot(d1, d1);
  const double bb = math::dot(d1, d2);
  const double cc = math::dot(d2, d2);
  const double dd = math::dot(d1, w);
  const double ee = math::dot(d2, w);
  const double den = aa * cc - bb * bb;
  // These are the parameters of the closest points. For example, p1 = (0,0,0), d1 = (1,0,0), p2 =
  // (0,1,2), d2 = (0,1,0) give s = 0 and t = -1. The closest points are (0,0,0) and (0,0,2), so
  // the origin is (0,0,1) with z = (0,0,1).
  const double s = (bb * ee - cc * dd) / den;
  const double t = (aa * ee - bb * dd) / den;
  return frameFromPointAndZ(((p1 + d1 * s) + (p2 + d2 * t)) * 0.5, n);
}

// Taken as stored, even when its rotation is not orthonormal.
core::Result<JointFrame> fixedFrame(const model::JointOrigin& origin) {
  if (!origin.frame) return core::refused("its fixed frame is missing");
  const model::RigidFrame& f = *origin.frame;
  JointFrame frame;
  // The frame is read as rows of four values: column c is f[c], f[4 + c], f[8 + c], and column 3
  // is the origin.
  frame.origin = {f[3], f[7], f[11]};
  frame.x = {f[0], f[4], f[8]};
  frame.y = {f[1], f[5], f[9]};
  frame.z = {f[2], f[6], f[10]};
  return frame;
}

core::Result<JointFrame> pointFrame(const model::Design& design, const model::JointOrigin& origin) {
  const auto point = design.pointOf(origin.point);
  if (core::isError(point)) return core::refused("its point is not there: " + core::errorOf(point).message);
  // A point carries no direction, so z is world z.
  return frameFromPointAndZ(core::valueOf(point), {0, 0, 1});
}

// The kinds that take one or two picks, each pick resolved first.
core::Result<JointFrame> pickedFrame(const model::Design& design, model::ComponentId holder,
                                     const model::JointOrigin& origin) {
  const bool two = origin.snap == JointOriginKind::betweenFaces || origin.snap == JointOriginKind::edgesCrossing;
  const std::size_t needed = two ? 2 : 1;
  // Betweenfaces and edgescrossing need two picks; the others need one. Extra picks are ignored.
  if (origin.geometry.size() < needed) return core::refused("it has too few picks for its snap");
  std::vector<ResolvedPick> picks;
  for (std::size_t i = 0; i < needed; ++i) {
    auto pick = resolvePick(design, holder, origin.geometry[i]);
    // The first pick that cannot be resolved ends the call with its error.
    if (core::isError(pick)) return core::errorOf(pick);
    picks.push_back(core::valueOf(pick));
  }
  switch (origin.snap) {
    case JointOriginKind::centre:
      return centreFrame(picks[0]);
    case JointOriginKind::middle:
      return middleFrame(picks[0]);
    case JointOriginKind::faceCentre:
      return faceCentreFrame(picks[0]);
    case JointOriginKind::vertex:
      return vertexFrame(picks[0]);
    case JointOriginKind::betweenFaces:
      return betweenFacesFrame(picks[0], picks[1]);
    // Only the six pick-based kinds reach this function, so the default case is edgescrossing.
    default:
      return edgesCrossingFrame(picks[0], picks[1]);
  }
}

}  // namespace

math::Matrix4 JointFrame::matrix() const {
  math::Matrix4 m;
  // The axes and origin become columns 0–3 of rows 0–2.
  const Vector3 columns[] = {x, y, z, origin};
  for (int c = 0; c < 4; ++c) {
    m.at(0, c) = columns[c].x;
    m.at(1, c) = columns[c].y;
    m.at(2, c) = columns[c].z;
  }
  return m;
}

core::Result<ResolvedPick> resolvePick(const model::Design& design, model::ComponentId holder,
                                       const model::SubshapeName& name) {
  for (const auto& [bodyId, index] : design.findSubshapes(name)) {
    const model::DesignBody* body = design.findBody(bodyId);
    // Takes the first match that lies on a body of the holder component with a non-empty shape.
    // The pick points at that body's shape inside the design.
    if (body && body->component == holder && !body->shape.isEmpty()) return ResolvedPick{&body->shape, index};
  }
  return core::refused("its reference is lost: " + design.describeSubshape(name) + " is not there");
}

JointFrame frameFromPointAndZ(Vector3 origin, Vector3 zDirection) {
  JointFrame frame;
  frame.origin = origin;
  frame.z = zDirection.normalized();
  // Removes from world x its part along z. If z lies along world x, the rest is near zero and
  // world y is used instead. For example, z = (1,0,0) gives x = (0,1,0) and y = (0,0,1).
  Vector3 x = Vector3{1, 0, 0} - frame.z * frame.z.x;
  if (x.length() < 1e-6) x = Vector3{0, 1, 0} - frame.z * frame.z.y;
  frame.x = x.normalized();
  // Z × x keeps the frame right-handed.
  frame.y = math::cross(frame.z, frame.x);
  return frame;
}

core::Result<JointFrame> jointOriginFrame(const model::Design& design, model::ComponentId component,
                                          const model::JointOrigin& origin) {
  switch (origin.snap) {
    case JointOriginKind::origin:
      return JointFrame{};
    case JointOriginKind::fixed:
      return fixedFrame(origin);
    case JointOriginKind::point:
      return pointFrame(design, origin);
    case JointOriginKind::centre:
    case JointOriginKind::middle:
    case JointOriginKind::faceCentre:
    case JointOriginKind::vertex:
    case JointOriginKind::betweenFaces:
    case JointOriginKind::edgesCrossing:
      return pickedFrame(design, holderOf(design, component, origin), origin);
  }
  // Reached only for a snap value outside the listed kinds.
  return core::refused("it has no snap");
}

core::Result<JointFrame> jointSideFrame(const model::Design& design, const model::Joint& joint, int side) {
  // Side 1 selects `one`; any other value selects `two`.
  const model::JointOrigin& origin = side == 1 ? joint.one : joint.two;
  auto frame = jointOriginFrame(design, joint.component, origin);
  if (core::isError(frame)) return frame;
  math::Matrix4 m = core::valueOf(frame).matrix();
  const auto& path = origin.path;
  // Multiplies in the placements from the innermost occurrence outward. The first path entry is
  // placed relative to an empty outer occurrence. For a path [A, B], this applies placementOf(A,
  // B) and then placementOf({}, A). An empty path leaves the frame as it is.
  for (std::size_t i = path.size(); i >= 1; --i) {
    const model::OccurrenceId outer = i == 1 ? model::OccurrenceId{} : path[i - 2];
    m = design.placementOf(outer, path[i - 1]) * m;
  }
  JointFrame result;
  result.origin = {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
  result.x = {m.at(0, 0), m.at(1, 0), m.at(2, 0)};
  result.y = {m.at(0, 1), m.at(1, 1), m.at(2, 1)};
  result.z = {m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  return result;
}

}  // namespace torv::kest::assembly
