/*
 * Builds a solid or a sheet by revolving profile loops about an axis, and records which profile
 * piece or cap each face came from. makeRevolvedTraced checks the inputs and runs revolved under
 * occt::guarded. revolved refuses an axis along the plane normal, builds the profile (a face of
 * all loops for a solid, a wire of the first loop for a sheet), checks that it stays on one side
 * of the axis, turns it by the start angle and sweeps it. Solids pass through validSolid before
 * faces are traced. Sheets go through surfaceOf, which also orients them and lists their free
 * boundary edges.
 */
#include "torv/geom/revolve.hpp"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "occt_bridge.hpp"
#include "profile_sweep_internal.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kRevolveWord = "REVOLVE";
constexpr double kRevolveTiny = 1e-12;
constexpr double kRevolveParallel = 1e-9;
// Start angles within 1e-15 of zero skip the extra rotation.
constexpr double kNoStart = 1e-15;
// Below this an angle is a partial turn; deliberately not 2 pi itself.
constexpr double kRevolveFullTurn = 6.283185307178586;

struct Profile {
  TopoDS_Shape shape;
  std::vector<PieceEdge> pieceEdges;
};

// A solid's profile is the face of all loops, with face errors passed on. A sheet uses only the
// first loop's wire, recorded as loop 0.
core::Result<Profile> profileOf(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, bool solid) {
  Profile p;
  if (solid) {
    auto face = profileFace(axes, loops, &p.pieceEdges);
    if (core::isError(face)) return core::errorOf(face);
    p.shape = core::valueOf(face);
    return p;
  }
  const std::optional<TopoDS_Wire> wire = loopWire(axes, loops.front(), &p.pieceEdges, 0);
  if (!wire) return refused("the profile is too small");
  p.shape = *wire;
  return p;
}

// Samples every profile edge at 65 parameters: the profile must keep to one
// side of the axis without lying on it.
bool onOneSide(const TopoDS_Shape& shape, const gp_Pnt& a, const gp_Dir& axis, const gp_Dir& normal) {
  // w is perpendicular to the axis within the profile plane, so w·d is a signed side distance. The
  // bounds start at 0: samples in [2, 7] give [0, 7] and pass, and touching the axis at one point
  // is allowed. All samples within ±u means the profile lies on the axis and is refused. u scales
  // with the farthest sample, at least 1e-9.
  const gp_Vec w = gp_Vec(axis).Crossed(gp_Vec(normal));
  double lowest = 0, highest = 0, reach = 0;
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
    BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    for (int i = 0; i <= 64; ++i) {
      const gp_Vec d(a, curve.Value(first + (last - first) * i / 64));
      lowest = std::min(lowest, w.Dot(d));
      highest = std::max(highest, w.Dot(d));
      reach = std::max(reach, d.Magnitude());
    }
  }
  const double u = std::max(reach, 1.0) * 1e-9;
  const bool bothSides = lowest < -u && highest > u;
  const bool onAxis = lowest >= -u && highest <= u;
  return !bothSides && !onAxis;
}

void turn(Profile& p, const gp_Ax1& axis, double angle) {
  gp_Trsf rotation;
  rotation.SetRotation(axis, angle);
  // The PieceEdge points get the same rotation so that midpoint matching in faceOrigins still
  // finds the turned edges.
  p.shape = BRepBuilderAPI_Transform(p.shape, rotation, true).Shape();
  for (PieceEdge& e : p.pieceEdges) e.point.Transform(rotation);
}

// The sheet faces the way the revolution swept a circle or ellipse profile
// edge outwards; otherwise the other way.
bool keepsOrientation(const TopoDS_Shape& wire, const gp_Pnt& a, const gp_Dir& axis) {
  TopExp_Explorer it(wire, TopAbs_EDGE);
  if (!it.More()) return false;
  const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
  BRepAdaptor_Curve curve(edge);
  gp_Pnt centre;
  if (curve.GetType() == GeomAbs_Circle) {
    centre = curve.Circle().Location();
  } else if (curve.GetType() == GeomAbs_Ellipse) {
    centre = curve.Ellipse().Location();
  } else {
    return false;
  }
  gp_Pnt p;
  gp_Vec t;
  curve.D1((curve.FirstParameter() + curve.LastParameter()) / 2, p, t);
  if (edge.Orientation() == TopAbs_REVERSED) t.Reverse();
  const gp_Vec v = gp_Vec(axis).Crossed(gp_Vec(a, p)).Crossed(t);
  return v.Dot(gp_Vec(centre, p)) >= 0;
}

core::Result<ProfileSweep> surfaceOf(const Profile& p, BRepPrimAPI_MakeRevol& revol, const gp_Pnt& a,
                                     const gp_Dir& axis, bool partial) {
  ProfileSweep result;
  const TopoDS_Shape& shape = revol.Shape();
  result.body = Body(keepsOrientation(p.shape, a, axis) ? shape : shape.Reversed());
  if (result.body.isEmpty()) return occt::kernelError(kRevolveWord, "no surface");
  result.faces = faceOrigins(result.body, p.shape, p.pieceEdges, revol, nullptr, partial);
  const Body& body = result.body;
  // Only edges with a single adjacent face are listed. First and last edge images are asked for
  // only in a partial turn.
  result.edges = boundaryEdgeRoles(body, TopoDS::Wire(p.shape), revol, partial,
                                   [&](int edge) { return edgeFaces(body, edge).size() == 1; });
  return result;
}

core::Result<ProfileSweep> revolved(const gp_Ax2& axes, const std::vector<ProfileLoop>& loops, const gp_Pnt& a,
                                    gp_Dir axis, double startAngle, double angle, bool solid) {
  const double tilt = axis.Angle(axes.Direction());
  // A tilt near 0 or pi puts the axis along the plane normal, which the check refuses.
  if (tilt <= kRevolveParallel || tilt >= M_PI - kRevolveParallel) {
    return refused("Axis of revolution is perpendicular to plane of revolve curve.");
  }
  auto profile = profileOf(axes, loops, solid);
  if (core::isError(profile)) return core::errorOf(profile);
  Profile& p = core::valueOf(profile);
  if (!onOneSide(p.shape, a, axis, axes.Direction())) return refused("The object should be on one side of the axis.");
  if (std::fabs(startAngle) > kNoStart) turn(p, gp_Ax1(a, axis), startAngle);
  // A negative angle becomes the same turn about the reversed axis: -90° about +Z equals +90°
  // about -Z.
  if (angle < 0) {
    axis.Reverse();
    angle = -angle;
  }
  const bool partial = angle < kRevolveFullTurn;
  BRepPrimAPI_MakeRevol revol = partial ? BRepPrimAPI_MakeRevol(p.shape, gp_Ax1(a, axis), angle, false)
                                        : BRepPrimAPI_MakeRevol(p.shape, gp_Ax1(a, axis), false);
  if (!solid) return surfaceOf(p, revol, a, axis, partial);
  auto body = validSolid(revol.Shape());
  if (core::isError(body)) return core::errorOf(body);
  ProfileSweep result;
  result.body = core::valueOf(body);
  // Caps are traced only for a partial turn, passing no later history.
  result.faces = faceOrigins(result.body, p.shape, p.pieceEdges, revol, nullptr, partial);
  return result;
}

}  // namespace

core::Result<ProfileSweep> makeRevolvedTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                              const math::Vector3& axisPoint, const math::Vector3& axisDirection,
                                              double startAngle, double angle, bool solid) {
  // An infinite axis would pass the length test and reach the kernel as NaN.
  if (loops.empty() || !(axisDirection.length() > kRevolveTiny) || !math::isFinite(axisDirection) ||
      !math::isFinite(axisPoint) || !std::isfinite(angle) || !std::isfinite(startAngle) ||
      !(std::fabs(angle) > kRevolveTiny)) {
    return refused("a revolution needs a profile, an axis and a non-zero angle");
  }
  auto axes = occt::toAx2(frame);
  if (core::isError(axes)) return core::errorOf(axes);
  // A surface is made of the first loop alone.
  if (solid ? !allFinite(loops) : !isFinite(loops.front())) {
    return refused(solid ? "a profile loop is open or too small" : "the profile is too small");
  }
  // The whole kernel work runs inside occt::guarded under the "REVOLVE" word.
  return occt::guarded<ProfileSweep>(kRevolveWord, [&] {
    const gp_Dir axis(axisDirection.x, axisDirection.y, axisDirection.z);
    return revolved(core::valueOf(axes), loops, occt::toPnt(axisPoint), axis, startAngle, angle, solid);
  });
}

}  // namespace torv::geom
