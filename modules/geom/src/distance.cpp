/*
 * Measures distances and closest points between a body's subshapes and points, lines or planes,
 * using the kernel's shape-to-shape extrema. Each public entry runs inside occt::guarded, resolves
 * its subshape through subshapeOf and returns that error early if the lookup fails. Lines and
 * planes are not infinite shapes here: distanceToStandIn checks the direction and point, makes the
 * direction unit length, and builds a finite edge or square face whose half-size comes from
 * reachFrom, so it extends beyond the whole shape. Where the extrema report several solutions,
 * only the first is used.
 */
#include "torv/geom/distance.hpp"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "occt_bridge.hpp"
#include "subshape_internal.hpp"

namespace torv::geom {
namespace {

using core::refused;
using occt::toPnt;
using occt::toVector;

// The outward normal of a face at a point on it, or zero when undefined.
math::Vector3 normalAt(const TopoDS_Face& face, const gp_Pnt& point) {
  // The point may lie slightly off the surface, so it is projected onto the face's underlying
  // surface and the nearest projection's (u, v) is used.
  GeomAPI_ProjectPointOnSurf projection(point, BRep_Tool::Surface(face));
  if (!projection.IsDone() || projection.NbPoints() < 1) return {};
  double u = 0, v = 0;
  projection.LowerDistanceParameters(u, v);
  // First-derivative properties at tolerance 1e-9; at degenerate points the normal is undefined
  // and a zero vector is returned.
  BRepLProp_SLProps props(BRepAdaptor_Surface(face), u, v, 1, 1e-9);
  if (!props.IsNormalDefined()) return {};
  gp_Dir n = props.Normal();
  // The surface normal follows the surface's parametrisation, so a reversed face has its outward
  // side opposite and the normal is flipped.
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  return toVector(n);
}

// Minimum distance between two shapes, first solution; the caller guards.
core::Result<Separation> distanceToShape(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepExtrema_DistShapeShape extrema(a, b);
  // Both a failed run and a run with no solution become a kernel error rather than a zero
  // distance.
  if (!extrema.IsDone() || extrema.NbSolution() < 1) return occt::kernelError("distance", "no distance found");
  // Solution 1's first point lies on `a` and its second on `b`, matching the argument order.
  return Separation{extrema.Value(), toVector(extrema.PointOnShape1(1)), toVector(extrema.PointOnShape2(1))};
}

// Farther than any point of the shape from `from`, so a segment or square of
// this half-size stands in for an infinite line or plane.
double reachFrom(const TopoDS_Shape& shape, const math::Vector3& from) {
  Bnd_Box box;
  // Reach is the distance to the box centre plus the full box diagonal plus 1. For a box from
  // (0,0,0) to (2,0,0) seen from the origin: 1 + 2 + 1 = 4, while every point of the box is within
  // 2 of the origin.
  BRepBndLib::Add(shape, box);
  // A shape with no geometry has a void box, and 1 is used in that case.
  if (box.IsVoid()) return 1;
  const gp_Pnt low = box.CornerMin(), high = box.CornerMax();
  const math::Vector3 centre = (toVector(low) + toVector(high)) * 0.5;
  return math::distance(from, centre) + low.Distance(high) + 1;
}

template <class Build>
core::Result<Separation> distanceToStandIn(const Body& body, SubshapeId id, const math::Vector3& point,
                                           const math::Vector3& direction, const char* noDirection,
                                           const char* noPoint, Build build) {
  // Subshape errors and refusals are returned as results; kernel exceptions raised while building
  // or measuring are handled by guarded.
  return occt::guarded<Separation>("distance", [&]() -> core::Result<Separation> {
    auto shape = subshapeOf(body, id);
    if (core::isError(shape)) return core::errorOf(shape);
    // Written so that a direction that is not finite has none either.
    if (!math::isFinite(direction) || !(direction.length() >= 1e-12)) return refused(noDirection);
    // The point is checked after the direction, so a call where both are bad reports the
    // direction.
    if (!math::isFinite(point)) return refused(noPoint);
    // Not normalized(): that zeroes anything under its own, larger cut-off.
    const math::Vector3 d = direction.divided(direction.length());
    const double reach = reachFrom(core::valueOf(shape), point);
    return distanceToShape(core::valueOf(shape), build(gp_Dir(d.x, d.y, d.z), reach));
  });
}

}  // namespace

// Returns the nearest point, its distance and, only for faces, the outward normal there; a vertex
// is answered directly without running the extrema.
core::Result<ClosestPoint> closestPoint(const Body& body, SubshapeId id, const math::Vector3& point) {
  return occt::guarded<ClosestPoint>("closest point", [&]() -> core::Result<ClosestPoint> {
    auto shape = subshapeOf(body, id);
    if (core::isError(shape)) return core::errorOf(shape);
    if (!math::isFinite(point)) return refused("the point is not a number");
    const TopoDS_Shape& s = core::valueOf(shape);
    if (s.ShapeType() == TopAbs_VERTEX) {
      const math::Vector3 at = toVector(BRep_Tool::Pnt(TopoDS::Vertex(s)));
      // The vertex itself is the nearest point, so the distance is measured straight to it and the
      // normal stays zero.
      return ClosestPoint{at, {}, math::distance(at, point)};
    }
    // The query point becomes shape 1, so the nearest point on the subshape is PointOnShape2.
    BRepExtrema_DistShapeShape extrema(BRepBuilderAPI_MakeVertex(toPnt(point)).Shape(), s);
    if (!extrema.IsDone() || extrema.NbSolution() < 1) {
      return occt::kernelError("closest point", "no nearest point found");
    }
    const gp_Pnt nearest = extrema.PointOnShape2(1);
    ClosestPoint result{toVector(nearest), {}, extrema.Value()};
    // Edges, solids and other non-face shapes keep the zero normal.
    if (s.ShapeType() == TopAbs_FACE) result.normal = normalAt(TopoDS::Face(s), nearest);
    return result;
  });
}

// Both subshapes are resolved before measuring; the first lookup error is returned.
core::Result<Separation> distanceBetween(const Body& first, SubshapeId firstId, const Body& second,
                                         SubshapeId secondId) {
  return occt::guarded<Separation>("distance", [&]() -> core::Result<Separation> {
    auto a = subshapeOf(first, firstId);
    if (core::isError(a)) return core::errorOf(a);
    auto b = subshapeOf(second, secondId);
    if (core::isError(b)) return core::errorOf(b);
    return distanceToShape(core::valueOf(a), core::valueOf(b));
  });
}

core::Result<Separation> distanceToLine(const Body& body, SubshapeId id, const math::Vector3& point,
                                        const math::Vector3& direction) {
  return distanceToStandIn(body, id, point, direction, "the line has no direction", "the line's point is not a number",
                           [&](const gp_Dir& d, double reach) {
                             // An edge along the line from -reach to +reach about the point,
                             // 2·reach long in all.
                             return BRepBuilderAPI_MakeEdge(gp_Lin(toPnt(point), d), -reach, reach).Shape();
                           });
}

core::Result<Separation> distanceToPlane(const Body& body, SubshapeId id, const math::Vector3& point,
                                         const math::Vector3& normal) {
  return distanceToStandIn(body, id, point, normal, "the plane has no normal", "the plane's point is not a number",
                           [&](const gp_Dir& n, double reach) {
    // A square face on the plane, centred at the point, with each side 2·reach long.
    return BRepBuilderAPI_MakeFace(gp_Pln(toPnt(point), n), -reach, reach, -reach, reach).Shape();
  });
}

}  // namespace torv::geom
