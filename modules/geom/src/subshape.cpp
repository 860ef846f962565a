/*
 * Answers questions about a body's faces, edges and vertices by zero-based index: their kernel
 * shapes, a description of each face's surface and each edge's curve, points along an edge, and
 * which sub-shapes lie in or hold which others. Every index is a position in one of the body's
 * indexed maps from subshapeMaps, whose own numbering starts at 1, so lookups use index + 1 and
 * results subtract 1. Kernel work runs inside occt::guarded, which gives an error result, or
 * occt::guardedOr, which gives an empty list. Degenerate edges are left out of downward lists and
 * refused by the edge queries.
 */
#include "torv/geom/subshape.hpp"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"
#include "subshape_internal.hpp"
#include "subshape_maps.hpp"

namespace torv::geom {
namespace {

using core::refused;
using occt::toVector;

constexpr const char* kPointEdge = "the edge is a point (a cone's apex, a sphere's pole)";

const TopTools_IndexedMapOfShape& mapOf(const Body& body, TopAbs_ShapeEnum type) {
  return subshapeMaps(body).of(type);
}

// Valid zero-based indexes run from 0 to Extent() - 1; callers then read map(index + 1).
bool inMap(const TopTools_IndexedMapOfShape& map, int index) { return index >= 0 && index < map.Extent(); }

// A degenerate edge has a place in the edge map but collapses to a point, so lists of edges skip
// it.
bool isDegenerate(const TopoDS_Shape& shape) {
  return shape.ShapeType() == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(shape));
}

// Positions of the sub-shapes of `wanted` inside one sub-shape of the body.
std::vector<int> downward(const Body& body, TopAbs_ShapeEnum ownType, int index, TopAbs_ShapeEnum wanted) {
  // A face's wires can meet the same edge twice (a seam) and a vertex is met once per edge through
  // it, so sorting and unique list each index once. FindIndex gives 0 for a shape not in the map,
  // which is then dropped.
  return occt::guardedOr(std::vector<int>(), [&] {
    const TopTools_IndexedMapOfShape& own = mapOf(body, ownType);
    if (!inMap(own, index)) return std::vector<int>();
    const TopTools_IndexedMapOfShape& all = mapOf(body, wanted);
    std::vector<int> found;
    for (TopExp_Explorer it(own(index + 1), wanted); it.More(); it.Next()) {
      if (isDegenerate(it.Current())) continue;
      const int at = all.FindIndex(it.Current());
      if (at > 0) found.push_back(at - 1);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  });
}

// Positions of the candidates of `wanted` that hold one sub-shape of the body.
std::vector<int> upward(const Body& body, TopAbs_ShapeEnum ownType, int index, TopAbs_ShapeEnum wanted) {
  // The holder lists come ready-made from the shared maps; an out-of-range index gives an empty
  // list rather than an error.
  return occt::guardedOr(std::vector<int>(), [&] {
    const std::vector<std::vector<int>>& holders = subshapeMaps(body).holders(ownType, wanted);
    if (index < 0 || index >= int(holders.size())) return std::vector<int>();
    return holders[index];
  });
}

// An indirect gp_Ax3 has X × Y opposite its main direction, so the surface normal points against
// that axis.
bool leftHanded(const gp_Ax3& axes) { return !axes.Direct(); }

void place(FaceGeometry& g, SurfaceKind kind, const gp_Pnt& origin, math::Vector3 axis, double radius = 0) {
  g.surface = kind;
  g.origin = toVector(origin);
  g.axis = axis;
  g.radius = radius;
}

// For a plane, the normal is the axis direction flipped once for left-handed axes and once for a
// reversed face, so two flips cancel. For curved kinds, inward holds when exactly one of the two
// holds. For example, a reversed face on right-handed cylinder axes gives inward true, while
// reversed on left-handed axes gives false. Planes and other kinds leave inward as it was.
void describeSurface(const BRepAdaptor_Surface& s, bool reversed, FaceGeometry& g) {
  bool curved = true;
  bool axesLeft = false;
  switch (s.GetType()) {
    case GeomAbs_Plane: {
      const gp_Pln plane = s.Plane();
      gp_Dir normal = plane.Axis().Direction();
      if (leftHanded(plane.Position())) normal.Reverse();
      if (reversed) normal.Reverse();
      place(g, SurfaceKind::plane, plane.Location(), toVector(normal));
      curved = false;
      break;
    }
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = s.Cylinder();
      place(g, SurfaceKind::cylinder, c.Location(), toVector(c.Axis().Direction()), c.Radius());
      axesLeft = leftHanded(c.Position());
      break;
    }
    case GeomAbs_Cone: {
      const gp_Cone c = s.Cone();
      place(g, SurfaceKind::cone, c.Location(), toVector(c.Axis().Direction()), c.RefRadius());
      // The kernel's semi-angle may be negative; the stored half-angle is its magnitude.
      g.halfAngle = std::fabs(c.SemiAngle());
      axesLeft = leftHanded(c.Position());
      break;
    }
    case GeomAbs_Sphere: {
      const gp_Sphere c = s.Sphere();
      // A sphere has no axis, so its axis stays the zero vector.
      place(g, SurfaceKind::sphere, c.Location(), {}, c.Radius());
      axesLeft = leftHanded(c.Position());
      break;
    }
    case GeomAbs_Torus: {
      const gp_Torus c = s.Torus();
      place(g, SurfaceKind::torus, c.Location(), toVector(c.Axis().Direction()), c.MajorRadius());
      g.minorRadius = c.MinorRadius();
      axesLeft = leftHanded(c.Position());
      break;
    }
    default:
      g.surface = SurfaceKind::other;
      curved = false;
      break;
  }
  if (curved) g.inward = reversed != axesLeft;
}

core::Result<TopoDS_Edge> properEdge(const Body& body, int edge) {
  auto shape = subshapeOf(body, {SubshapeRef::edge, edge});
  if (core::isError(shape)) return core::errorOf(shape);
  const TopoDS_Edge e = TopoDS::Edge(core::valueOf(shape));
  if (BRep_Tool::Degenerated(e)) return refused(kPointEdge);
  return e;
}

// The curve of an edge with the edge's direction and arc length.
struct EdgeRun {
  BRepAdaptor_Curve curve;
  bool reversed = false;
  double length = 0;
  explicit EdgeRun(const TopoDS_Edge& e)
      : curve(e), reversed(e.Orientation() == TopAbs_REVERSED), length(GCPnts_AbscissaPoint::Length(curve)) {}
};

// `t` is a fraction of arc length from the edge's start in its own direction. On a reversed edge
// that start is the last parameter, so t = 0.25 becomes 0.75 of the length from the first
// parameter. If the solver fails, the parameter is interpolated linearly instead; a zero-length
// curve gives the first parameter.
double parameterAt(const EdgeRun& run, double t) {
  const double first = run.curve.FirstParameter(), last = run.curve.LastParameter();
  if (t <= 0) return run.reversed ? last : first;
  if (t >= 1) return run.reversed ? first : last;
  if (run.length <= 0) return first;
  const double along = run.reversed ? 1 - t : t;
  GCPnts_AbscissaPoint solver(run.curve, run.length * along, first);
  return solver.IsDone() ? solver.Parameter() : first + (last - first) * along;
}

CurvePoint pointAlong(const EdgeRun& run, double t) {
  t = std::clamp(t, 0.0, 1.0);
  gp_Pnt p;
  gp_Vec d;
  run.curve.D1(parameterAt(run, t), p, d);
  // The tangent is turned to follow the edge's direction. A derivative of near-zero size gives a
  // zero tangent rather than a division by it.
  if (run.reversed) d.Reverse();
  const double size = d.Magnitude();
  return {toVector(p), size > 1e-300 ? toVector(d) / size : math::Vector3{}};
}

// It relies on g.start already being set, since a line's centre is copied from it. The axis of a
// circle or ellipse is flipped for a reversed edge.
void describeCurve(const EdgeRun& run, EdgeGeometry& g) {
  const auto placeConic = [&](const gp_Ax1& axis, const gp_Pnt& centre) {
    g.center = toVector(centre);
    g.axis = toVector(axis.Direction()) * (run.reversed ? -1.0 : 1.0);
  };
  switch (run.curve.GetType()) {
    case GeomAbs_Line:
      g.curve = CurveKind::line;
      g.center = g.start;
      g.axis = pointAlong(run, 0).tangent;
      break;
    case GeomAbs_Circle: {
      const gp_Circ c = run.curve.Circle();
      g.curve = CurveKind::circle;
      placeConic(c.Axis(), c.Location());
      g.radius = c.Radius();
      break;
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = run.curve.Ellipse();
      g.curve = CurveKind::ellipse;
      placeConic(e.Axis(), e.Location());
      g.radius = e.MajorRadius();
      g.minorRadius = e.MinorRadius();
      break;
    }
    default: g.curve = CurveKind::other; break;
  }
}

}  // namespace

core::Result<TopoDS_Shape> subshapeOf(const Body& body, SubshapeId id) {
  // Any kind that is neither face nor edge is looked up as a vertex.
  static constexpr const char* kNames[] = {"face", "edge", "vertex"};
  const int k = id.kind == SubshapeRef::face ? 0 : id.kind == SubshapeRef::edge ? 1 : 2;
  const TopAbs_ShapeEnum types[] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};
  const TopTools_IndexedMapOfShape& map = mapOf(body, types[k]);
  if (!inMap(map, id.index)) return refused(std::string("no such ") + kNames[k]);
  return map(id.index + 1);
}

core::Result<FaceGeometry> faceGeometry(const Body& body, int face) {
  return occt::guarded<FaceGeometry>("face geometry", [&]() -> core::Result<FaceGeometry> {
    auto shape = subshapeOf(body, {SubshapeRef::face, face});
    if (core::isError(shape)) return core::errorOf(shape);
    const TopoDS_Face f = TopoDS::Face(core::valueOf(shape));
    FaceGeometry g;
    // The analytic surface carries no face orientation, so the orientation is passed on
    // separately.
    describeSurface(BRepAdaptor_Surface(f, true), f.Orientation() == TopAbs_REVERSED, g);
    GProp_GProps props;
    // With neither flag set, the area is integrated over the exact surface rather than a
    // triangulation.
    BRepGProp::SurfaceProperties(f, props, false, false);
    g.area = props.Mass();
    g.centroid = toVector(props.CentreOfMass());
    return g;
  });
}

core::Result<EdgeGeometry> edgeGeometry(const Body& body, int edge) {
  return occt::guarded<EdgeGeometry>("edge geometry", [&]() -> core::Result<EdgeGeometry> {
    auto e = properEdge(body, edge);
    if (core::isError(e)) return core::errorOf(e);
    const EdgeRun run(core::valueOf(e));
    EdgeGeometry g;
    g.length = run.length;
    // Start must be filled before describeCurve, which reads it for lines.
    g.start = pointAlong(run, 0).point;
    g.end = pointAlong(run, 1).point;
    g.middle = pointAlong(run, 0.5).point;
    // The distance test also counts as closed an edge whose ends meet although its curve is not
    // closed.
    g.closed = run.curve.IsClosed() || math::distance(g.start, g.end) < 1e-9;
    describeCurve(run, g);
    return g;
  });
}

core::Result<CurvePoint> pointOnEdge(const Body& body, int edge, double fraction) {
  // NaN would pass through std::clamp unchanged, so it is refused before any kernel work.
  if (!std::isfinite(fraction)) return refused("the place along the edge is not a number");
  return occt::guarded<CurvePoint>("point on edge", [&]() -> core::Result<CurvePoint> {
    auto e = properEdge(body, edge);
    if (core::isError(e)) return core::errorOf(e);
    return pointAlong(EdgeRun(core::valueOf(e)), fraction);
  });
}

core::Result<math::Vector3> vertexPoint(const Body& body, int vertex) {
  return occt::guarded<math::Vector3>("vertex point", [&]() -> core::Result<math::Vector3> {
    auto shape = subshapeOf(body, {SubshapeRef::vertex, vertex});
    if (core::isError(shape)) return core::errorOf(shape);
    return toVector(BRep_Tool::Pnt(TopoDS::Vertex(core::valueOf(shape))));
  });
}

std::vector<int> faceEdges(const Body& body, int face) { return downward(body, TopAbs_FACE, face, TopAbs_EDGE); }
std::vector<int> faceVertices(const Body& body, int face) {
  return downward(body, TopAbs_FACE, face, TopAbs_VERTEX);
}
std::vector<int> edgeFaces(const Body& body, int edge) { return upward(body, TopAbs_EDGE, edge, TopAbs_FACE); }
std::vector<int> vertexEdges(const Body& body, int vertex) {
  return upward(body, TopAbs_VERTEX, vertex, TopAbs_EDGE);
}
std::vector<int> vertexFaces(const Body& body, int vertex) {
  return upward(body, TopAbs_VERTEX, vertex, TopAbs_FACE);
}

std::vector<int> edgeVertices(const Body& body, int edge) {
  return occt::guardedOr(std::vector<int>(), [&] {
    const TopTools_IndexedMapOfShape& edges = subshapeMaps(body).edges();
    if (!inMap(edges, edge)) return std::vector<int>();
    const TopTools_IndexedMapOfShape& vertices = subshapeMaps(body).vertices();
    TopoDS_Vertex first, last;
    // With orientation taken into account, first and last follow the edge's direction. A closed
    // edge gives the same vertex twice, and its index is then listed twice, and a missing (null)
    // vertex is skipped.
    TopExp::Vertices(TopoDS::Edge(edges(edge + 1)), first, last, true);
    std::vector<int> found;
    for (const TopoDS_Vertex& v : {first, last}) {
      const int at = v.IsNull() ? 0 : vertices.FindIndex(v);
      if (at > 0) found.push_back(at - 1);
    }
    return found;
  });
}

}  // namespace torv::geom
