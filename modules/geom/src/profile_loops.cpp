// Reading planar bodies back as profile loops.

#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"
#include "profile_internal.hpp"

namespace torv::geom {
namespace {

// Two face normals count as one plane when the angle between them is within kParallel of 0 or of
// pi, so faces whose normals point opposite ways are still accepted.
constexpr double kParallel = 1e-9;  // radians between normals of one plane
constexpr double kOnPlane = 1e-7;   // millimetres off the reference plane

using Loops = std::vector<ProfileLoop>;

// Returns the face's plane only when its adapted surface is of plane type; any other surface
// yields nullopt, and findCommonPlane then rejects the whole body.
std::optional<gp_Pln> facePlane(const TopoDS_Face& face) {
  BRepAdaptor_Surface surface(face, true);
  if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
  return surface.Plane();
}

// The first face found sets the reference plane, and each later face must be parallel or
// antiparallel to it and lie on it. A non-planar face, a tilted face, an offset face or a body
// with no faces yields nullopt. The result is the reference plane's (location, normal).
std::optional<std::pair<math::Vector3, math::Vector3>> findCommonPlane(const Body& body) {
  if (body.isEmpty()) return std::nullopt;
  std::optional<gp_Pln> reference;
  for (TopExp_Explorer it(body.shape(), TopAbs_FACE); it.More(); it.Next()) {
    const std::optional<gp_Pln> plane = facePlane(TopoDS::Face(it.Current()));
    if (!plane) return std::nullopt;
    if (!reference) {
      reference = plane;
      continue;
    }
    const gp_Dir n0 = reference->Axis().Direction();
    const double angle = plane->Axis().Direction().Angle(n0);
    if (angle > kParallel && angle < M_PI - kParallel) return std::nullopt;
    // The offset is the other plane's origin projected on the reference normal. For example,
    // origins 2e-7 apart along n0 exceed kOnPlane and reject the body, while a sideways shift
    // within the plane does not count.
    if (std::fabs(gp_Vec(reference->Location(), plane->Location()).Dot(gp_Vec(n0))) > kOnPlane) return std::nullopt;
  }
  if (!reference) return std::nullopt;
  return std::make_pair(occt::toVector(reference->Location()), occt::toVector(reference->Axis().Direction()));
}

// A placement with unit axes x, y and normal n. of() keeps only the two in-plane dot products, so
// a point off the plane maps to its foot on it.
struct Planar2 {
  gp_Pnt o;
  gp_Vec x, y, n;
  [[nodiscard]] math::Vector2 of(const gp_Pnt& p) const {
    const gp_Vec d(o, p);
    return {d.Dot(x), d.Dot(y)};
  }
};

// Appends the edge's start point and bulge; false for a curve that is
// neither a line nor a circle.
bool appendEdge(const Planar2& plane, const TopoDS_Edge& edge, ProfileLoop& loop) {
  BRepAdaptor_Curve curve(edge);
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  const bool reversed = edge.Orientation() == TopAbs_REVERSED;
  // A reversed edge is walked from its last parameter. Only start points are stored; the next
  // edge's start ends this segment, and the last segment closes back to the first point.
  loop.points.push_back(plane.of(curve.Value(reversed ? last : first)));
  if (curve.GetType() == GeomAbs_Line) {
    loop.bulges.push_back(0);
    return true;
  }
  if (curve.GetType() != GeomAbs_Circle) return false;
  const double span = std::fabs(last - first);
  // The bulge is positive when the circle's axis agrees with the plane normal (counterclockwise in
  // (u, v)), and the sign flips again for a reversed edge.
  const double sigma = (reversed ? -1.0 : 1.0) * (gp_Vec(curve.Circle().Axis().Direction()).Dot(plane.n) > 0 ? 1 : -1);
  // An arc of pi or more is split at its parameter midpoint into two arcs of bulge tan(span/8)
  // each. A full circle (span 2 pi) becomes two points with bulge tan(pi/4) = 1, that is two
  // semicircles. A quarter arc stays whole with bulge tan(pi/8) ≈ 0.414.
  if (span > M_PI - 1e-9) {
    loop.bulges.push_back(sigma * std::tan(span / 8));
    loop.points.push_back(plane.of(curve.Value((first + last) / 2)));
    loop.bulges.push_back(sigma * std::tan(span / 8));
  } else {
    loop.bulges.push_back(sigma * std::tan(span / 4));
  }
  return true;
}

bool appendWire(const Planar2& plane, const TopoDS_Wire& wire, const TopoDS_Face& face, Loops& loops) {
  ProfileLoop loop;
  for (BRepTools_WireExplorer it(wire, face); it.More(); it.Next()) {
    if (!appendEdge(plane, it.Current(), loop)) return false;
  }
  // A wire with fewer than two points is dropped but still counts as success.
  if (loop.points.size() >= 2) loops.push_back(std::move(loop));
  return true;
}

bool appendFace(const Planar2& plane, const TopoDS_Face& face, std::vector<Loops>& out) {
  Loops loops;
  // The outer wire is read first so it is loop 0 of each face. The other wires follow in explorer
  // order, with the outer one skipped by IsSame.
  const TopoDS_Wire outer = BRepTools::OuterWire(face);
  if (!outer.IsNull() && !appendWire(plane, outer, face, loops)) return false;
  for (TopExp_Explorer it(face, TopAbs_WIRE); it.More(); it.Next()) {
    if (it.Current().IsSame(outer)) continue;
    if (!appendWire(plane, TopoDS::Wire(it.Current()), face, loops)) return false;
  }
  // A face that yields no loops adds no entry, so entries match only faces that have loops.
  if (!loops.empty()) out.push_back(std::move(loops));
  return true;
}

// A bad frame or an empty body gives nullopt. Every face's edges are projected onto the frame's
// plane, and any edge that is neither a line nor a circle aborts the whole read.
std::optional<std::vector<Loops>> readLoops(const Body& body, const Frame& frame) {
  auto axes = occt::toAx2(frame);
  if (core::isError(axes) || body.isEmpty()) return std::nullopt;
  const gp_Ax2& a = core::valueOf(axes);
  const Planar2 plane{a.Location(), gp_Vec(a.XDirection()), gp_Vec(a.YDirection()), gp_Vec(a.Direction())};
  std::vector<Loops> out;
  for (TopExp_Explorer it(body.shape(), TopAbs_FACE); it.More(); it.Next()) {
    if (!appendFace(plane, TopoDS::Face(it.Current()), out)) return std::nullopt;
  }
  return out;
}

}  // namespace

// Runs findCommonPlane under occt::guardedOr with nullopt as the fallback value.
std::optional<std::pair<math::Vector3, math::Vector3>> commonPlane(const Body& body) {
  return occt::guardedOr<std::optional<std::pair<math::Vector3, math::Vector3>>>(
      std::nullopt, [&] { return findCommonPlane(body); });
}

std::optional<std::vector<std::vector<ProfileLoop>>> planarFaceLoops(const Body& body, const Frame& frame) {
  // Runs readLoops under occt::guardedOr with nullopt as the fallback value.
  return occt::guardedOr<std::optional<std::vector<Loops>>>(std::nullopt, [&] { return readLoops(body, frame); });
}

}  // namespace torv::geom
