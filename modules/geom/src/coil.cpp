/*
 * Sweeps a planar profile along a helix about an axis that lies in the profile's plane.
 * makeCoilTraced refuses a bad axis, pitch, turn count or loops before any kernel work, then runs
 * coil inside a guard. coil checks that the axis lies in the plane and finds the profile point
 * farthest from the axis, which sets the radius. It refuses a profile taller along the axis than
 * the pitch, builds the helix through the farthest point and sweeps the loops along it. Every face
 * record from the sweep has its path piece set to -1.
 */
#include "torv/geom/coil.hpp"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>

#include "occt_bridge.hpp"
#include "profile_internal.hpp"
#include "sweep_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kWord = "COIL";
constexpr double kOffAxisPlane = 1e-7;  // |cos| between normal and axis
// How far the axis point may sit from the profile's plane, measured along the plane's normal.
constexpr double kOffAxisPoint = 1e-6;
constexpr double kOnAxis = 1e-7;
// Stops rounding from starting an extra turn: turns 3.0000000001 gives ceil(2.9999999991) = 3
// edges, not a fourth edge that is almost zero in length.
constexpr double kTurnSlack = 1e-9;
// Each turn is one helix edge of the sweep path; a count from a damaged or
// hostile design beyond this would run for hours (and overflow the edge count).
constexpr double kMostTurns = 10000;
// Segments per edge, so 33 points are sampled on each edge from its first to its last parameter.
constexpr int kHeightSamples = 32;

struct Axis {
  math::Vector3 point;
  math::Vector3 direction;  // unit
};

// Removes the component along the axis; the direction must be unit for this to be a distance.
double axisDistance(const Axis& axis, const math::Vector3& p) {
  const math::Vector3 d = p - axis.point;
  return (d - dot(d, axis.direction) * axis.direction).length();
}

// Only the loops' listed points and each piece's start are taken, so curve points between them do
// not count toward the radius.
std::vector<math::Vector3> profilePoints(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops) {
  std::vector<math::Vector3> points;
  for (const ProfileLoop& loop : loops) {
    for (const math::Vector2& p : loop.points) points.push_back(occt::toVector(modelPoint(axes, p)));
    for (const ProfilePiece& piece : loop.pieces) points.push_back(occt::toVector(modelPoint(axes, piece.start)));
  }
  return points;
}

// The spread of the profile along the axis, sampled on its wires; none when
// a loop makes no wire.
std::optional<double> heightAlong(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, const Axis& axis) {
  double lowest = INFINITY, highest = -INFINITY;
  for (const ProfileLoop& loop : loops) {
    const std::optional<TopoDS_Wire> wire = loopWire(axes, loop, nullptr, 0);
    if (!wire) return std::nullopt;
    for (TopExp_Explorer it(*wire, TopAbs_EDGE); it.More(); it.Next()) {
      BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
      const double first = curve.FirstParameter(), last = curve.LastParameter();
      for (int i = 0; i <= kHeightSamples; ++i) {
        const math::Vector3 p = occt::toVector(curve.Value(first + i * (last - first) / kHeightSamples));
        const double h = dot(p - axis.point, axis.direction);
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
      }
    }
  }
  return highest - lowest;
}

// One edge per started turn, on the cylinder through `far` about the axis;
// in the cylinder's (angle, height) plane the helix is a straight line.
core::Result<TopoDS_Wire> helix(const Axis& axis, const math::Vector3& far, double radius, double pitch,
                                double turns, bool leftHand, PathEdges& edges) {
  // The foot of `far` on the axis is the cylinder's origin, and its X direction points at `far`.
  // Angle 0 therefore lies at that profile point, and the helix starts there.
  const math::Vector3 base = axis.point + dot(far - axis.point, axis.direction) * axis.direction;
  // `far` is more than the on-axis tolerance from the axis, so Xc exists.
  const gp_Ax3 place(occt::toPnt(base), gp_Dir(axis.direction.x, axis.direction.y, axis.direction.z),
                     gp_Dir(gp_Vec(occt::toPnt(base), occt::toPnt(far))));
  Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(place, radius);
  // One turn is ±2π in angle and one pitch in height. The line's unit direction makes one turn a
  // parameter length of sqrt(angle² + pitch²). Edge i spans [i, min(turns, i + 1)] times that
  // length, so turns 2.5 gives 3 edges, and the last of them is a half turn.
  const double angle = leftHand ? -2 * M_PI : 2 * M_PI;
  const double length = std::sqrt(angle * angle + pitch * pitch);
  Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(angle / length, pitch / length));
  const int count = static_cast<int>(std::ceil(turns - kTurnSlack));
  BRepBuilderAPI_MakeWire wire;
  for (int i = 0; i < count; ++i) {
    TopoDS_Edge edge =
        BRepBuilderAPI_MakeEdge(line, cylinder, i * length, std::min<double>(turns, i + 1) * length).Edge();
    // An edge made on a surface from a 2D line has only its curve on the surface; this adds the 3D
    // curve.
    BRepLib::BuildCurves3d(edge);
    wire.Add(edge);
    edges.emplace_back(edge, 0);
  }
  if (!wire.IsDone()) return occt::kernelError(kWord, "no helix");
  return wire.Wire();
}

core::Result<ProfileSweep> coil(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, const Axis& axis,
                                double pitch, double turns, bool leftHand) {
  // The axis lies in the plane when its direction is nearly perpendicular to the normal and its
  // point is within kOffAxisPoint of the plane.
  const gp_Vec normal(axes.Direction());
  const math::Vector3 n = occt::toVector(normal);
  if (std::fabs(dot(n, axis.direction)) > kOffAxisPlane ||
      std::fabs(dot(n, axis.point - occt::toVector(axes.Location()))) > kOffAxisPoint) {
    return refused("the axis must lie in the profile's plane");
  }
  const std::vector<math::Vector3> points = profilePoints(axes, loops);
  if (points.empty()) return refused("a coil's profile must be of lines and arcs");
  // The strictly greater test keeps the earliest point when two are equally far.
  size_t farthest = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    if (axisDistance(axis, points[i]) > axisDistance(axis, points[farthest])) farthest = i;
  }
  const double radius = axisDistance(axis, points[farthest]);
  // The negated test also refuses a NaN radius.
  if (!(radius > kOnAxis)) return refused("the profile lies on the axis");
  const std::optional<double> height = heightAlong(axes, loops, axis);
  if (!height) return refused("a profile loop is open or too small");
  // With pitch 5, a profile 5 tall along the axis is refused; neighbouring turns would touch or
  // overlap.
  if (*height > pitch - 1e-7) {
    return refused("the turns run into one another: the pitch must be more than the profile's height along the axis");
  }
  PathEdges edges;
  auto wire = helix(axis, points[farthest], radius, pitch, turns, leftHand, edges);
  if (core::isError(wire)) return core::errorOf(wire);
  const gp_Dir binormal(axis.direction.x, axis.direction.y, axis.direction.z);
  auto swept = sweptOn(axes, loops, core::valueOf(wire), edges, 1, points[farthest], {}, true, &binormal);
  if (core::isError(swept)) return swept;
  // No face is tied to one turn's edge of the path.
  for (FaceOrigin& f : core::valueOf(swept).faces) f.pathPiece = -1;
  return swept;
}

}  // namespace

// All refusals happen before the guard, and the negated comparisons also catch NaN. The cap allows
// exactly 10000 turns and refuses 10000.5.
core::Result<ProfileSweep> makeCoilTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                          const math::Vector3& axisPoint, const math::Vector3& axisDirection,
                                          double pitch, double turns, bool leftHand) {
  if (loops.empty()) return refused("a coil needs a profile");
  if (!(axisDirection.length() > 1e-12) || !math::isFinite(axisDirection) || !math::isFinite(axisPoint)) {
    return refused("the axis has no direction");
  }
  if (!(pitch > 1e-9) || !std::isfinite(pitch)) return refused("a coil's pitch must be more than zero");
  if (!(turns > 1e-9) || !std::isfinite(turns)) return refused("a coil must turn");
  if (turns > kMostTurns) return refused("a coil makes at most 10000 turns");
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  if (!allFinite(loops)) return refused("a profile loop is open or too small");
  // Divided rather than normalized(): a direction between 1e-12 and the
  // vector type's zero length is still a direction here.
  const Axis axis{axisPoint, axisDirection / axisDirection.length()};
  return occt::guarded<ProfileSweep>(
      kWord, [&] { return coil(core::valueOf(axes), loops, axis, pitch, turns, leftHand); });
}

}  // namespace torv::geom
