// The tight bounds of a body. The kernel's optimal box is exact only for
// faces whose boundary is the border of their parameter rectangle; other
// faces get their edges' boxes plus the interior extremes of the surface,
// found by a coarse grid and a Newton search for stationary coordinates.
// Hyperbolic and parabolic edges, which the kernel boxes short, are boxed by
// their closed forms.
//
// Notation: (u, v) surface parameters; S the surface point; Su, Sv, Suu, Svv,
// Suv its derivatives; c the coordinate (0 x, 1 y, 2 z) being maximised or
// minimised.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Iterator.hxx>

#include "body_impl.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

struct UvBox {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
};

UvBox uvBoundsOf(const TopoDS_Face& face) {
  UvBox b;
  BRepTools::UVBounds(face, b.umin, b.umax, b.vmin, b.vmax);
  return b;
}

int wireCount(const TopoDS_Face& face) {
  int wires = 0;
  for (TopoDS_Iterator it(face); it.More(); it.Next()) {
    if (it.Value().ShapeType() == TopAbs_WIRE) ++wires;
  }
  return wires;
}

bool edgeOnRectangleSide(const TopoDS_Edge& edge, const TopoDS_Face& face, const UvBox& b) {
  double first = 0, last = 0;
  const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
  if (curve.IsNull()) return false;
  const double tolU = 1e-7 * std::max(b.umax - b.umin, 1.0);
  const double tolV = 1e-7 * std::max(b.vmax - b.vmin, 1.0);
  const std::array<gp_Pnt2d, 3> p = {curve->Value(first), curve->Value((first + last) / 2),
                                     curve->Value(last)};
  auto all = [&](auto near) { return std::all_of(p.begin(), p.end(), near); };
  return all([&](const gp_Pnt2d& q) { return std::fabs(q.X() - b.umin) < tolU; }) ||
         all([&](const gp_Pnt2d& q) { return std::fabs(q.X() - b.umax) < tolU; }) ||
         all([&](const gp_Pnt2d& q) { return std::fabs(q.Y() - b.vmin) < tolV; }) ||
         all([&](const gp_Pnt2d& q) { return std::fabs(q.Y() - b.vmax) < tolV; });
}

// A face bounded exactly by the sides of its parameter rectangle.
bool isPatch(const TopoDS_Face& face) {
  if (wireCount(face) != 1) return false;
  const UvBox b = uvBoundsOf(face);
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
    if (!edgeOnRectangleSide(TopoDS::Edge(it.Current()), face, b)) return false;
  }
  return true;
}

double coordinate(const gp_XYZ& p, int c) { return p.Coord(c + 1); }

struct Sample {
  double u = 0, v = 0;
  bool found = false;
};

// Newton's method for a stationary point of coordinate c, from a sample.
void addStationaryPoint(const BRepAdaptor_Surface& surface, const BRepTopAdaptor_FClass2d& classifier,
                        const UvBox& b, int c, Sample s, Bnd_Box& box) {
  const double du = b.umax - b.umin, dv = b.vmax - b.vmin;
  double u = s.u, v = s.v;
  for (int iteration = 0; iteration < 30; ++iteration) {
    gp_Pnt p;
    gp_Vec su, sv, suu, svv, suv;
    surface.D2(u, v, p, su, sv, suu, svv, suv);
    const double gu = coordinate(su.XYZ(), c), gv = coordinate(sv.XYZ(), c);
    if (std::hypot(gu, gv) < 1e-10 * std::max({su.Magnitude(), sv.Magnitude(), 1e-12})) {
      const bool inside = u >= b.umin && u <= b.umax && v >= b.vmin && v <= b.vmax;
      if (inside && classifier.Perform(gp_Pnt2d(u, v)) != TopAbs_OUT) box.Add(surface.Value(u, v));
      return;
    }
    const double huu = coordinate(suu.XYZ(), c), hvv = coordinate(svv.XYZ(), c);
    const double huv = coordinate(suv.XYZ(), c);
    const double det = huu * hvv - huv * huv;
    if (std::fabs(det) < 1e-18) return;
    u -= (hvv * gu - huv * gv) / det;
    if (u < b.umin - du || u > b.umax + du) return;
    v -= (huu * gv - huv * gu) / det;
    if (v < b.vmin - dv || v > b.vmax + dv) return;
  }
}

// Grid samples of greatest +x, -x, +y, -y, +z, -z (in that order).
std::array<Sample, 6> extremeSamples(const BRepAdaptor_Surface& surface,
                                     const BRepTopAdaptor_FClass2d& classifier, const UvBox& b) {
  std::array<Sample, 6> best;
  std::array<double, 6> value{};
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 16; ++j) {
      const double u = b.umin + (i / 16.0) * (b.umax - b.umin);
      const double v = b.vmin + (j / 16.0) * (b.vmax - b.vmin);
      if (classifier.Perform(gp_Pnt2d(u, v)) == TopAbs_OUT) continue;
      const gp_XYZ p = surface.Value(u, v).XYZ();
      for (int d = 0; d < 6; ++d) {
        const double score = (d % 2 == 0 ? 1 : -1) * coordinate(p, d / 2);
        if (!best[d].found || score > value[d]) best[d] = {u, v, true}, value[d] = score;
      }
    }
  }
  return best;
}

// Where coordinate c of a conic is stationary, if anywhere.
// Hyperbola O + a cosh(t) X + b sinh(t) Y: a X.c sinh t + b Y.c cosh t = 0,
// so tanh t = -b Y.c / (a X.c), which has a root only when |b Y.c| < |a X.c|.
std::optional<double> stationaryParameter(const gp_Hypr& h, int c) {
  const double ax = h.MajorRadius() * coordinate(h.Position().XDirection().XYZ(), c);
  const double by = h.MinorRadius() * coordinate(h.Position().YDirection().XYZ(), c);
  if (!(std::fabs(by) < std::fabs(ax))) return std::nullopt;
  return std::atanh(-by / ax);
}

// Parabola O + t²/(4f) X + t Y: t X.c / (2f) + Y.c = 0.
std::optional<double> stationaryParameter(const gp_Parab& p, int c) {
  const double x = coordinate(p.Position().XDirection().XYZ(), c);
  if (x == 0) return std::nullopt;
  return -2 * p.Focal() * coordinate(p.Position().YDirection().XYZ(), c) / x;
}

// An arc boxed exactly: each coordinate is extreme at an end or where it is
// stationary.
template <class Conic>
void addConicArc(const Conic& conic, double first, double last, Bnd_Box& box) {
  box.Add(ElCLib::Value(first, conic));
  box.Add(ElCLib::Value(last, conic));
  for (int c = 0; c < 3; ++c) {
    const std::optional<double> t = stationaryParameter(conic, c);
    if (t && *t > first && *t < last) box.Add(ElCLib::Value(*t, conic));
  }
}

// The kernel's optimal box of a hyperbolic or parabolic arc can fall short of
// the arc by a good part of a millimetre, so these are boxed by their closed
// forms. False for every other edge.
bool addHyperbolicOrParabolicEdge(const TopoDS_Edge& edge, Bnd_Box& box) {
  TopLoc_Location location;
  double first = 0, last = 0;
  const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
  if (curve.IsNull() || Precision::IsInfinite(first) || Precision::IsInfinite(last)) return false;
  const GeomAdaptor_Curve adaptor(curve, first, last);
  const gp_Trsf place = location.Transformation();
  switch (adaptor.GetType()) {
    case GeomAbs_Hyperbola: addConicArc(adaptor.Hyperbola().Transformed(place), first, last, box); return true;
    case GeomAbs_Parabola: addConicArc(adaptor.Parabola().Transformed(place), first, last, box); return true;
    default: return false;
  }
}

// The kernel boxes a degenerated edge (a pole) by its vertex enlarged by the
// vertex tolerance even when told to leave tolerances out; its vertex point
// is all it holds.
void addEdge(const TopoDS_Edge& edge, Bnd_Box& box) {
  if (BRep_Tool::Degenerated(edge)) {
    for (TopExp_Explorer it(edge, TopAbs_VERTEX); it.More(); it.Next()) {
      box.Add(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
    }
    return;
  }
  if (!addHyperbolicOrParabolicEdge(edge, box)) BRepBndLib::AddOptimal(edge, box, false, false);
}

// A shape without faces: its edges, and its vertices outside any edge.
void addEdgesAndVertices(const TopoDS_Shape& shape, Bnd_Box& box) {
  for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) addEdge(TopoDS::Edge(it.Current()), box);
  for (TopExp_Explorer it(shape, TopAbs_VERTEX, TopAbs_EDGE); it.More(); it.Next()) {
    box.Add(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
  }
}

void addTrimmedFace(const TopoDS_Face& face, Bnd_Box& box) {
  for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) addEdge(TopoDS::Edge(it.Current()), box);
  const BRepAdaptor_Surface surface(face, true);
  if (surface.GetType() == GeomAbs_Plane) return;
  const UvBox b = uvBoundsOf(face);
  if (b.umax <= b.umin || b.vmax <= b.vmin) return;
  const BRepTopAdaptor_FClass2d classifier(face, 1e-9);
  const std::array<Sample, 6> samples = extremeSamples(surface, classifier, b);
  for (int d = 0; d < 6; ++d) {
    if (samples[d].found) addStationaryPoint(surface, classifier, b, d / 2, samples[d], box);
  }
}

math::Bounds3 tightBounds(const TopoDS_Shape& shape) {
  Bnd_Box box;
  bool anyFace = false;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    anyFace = true;
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    if (isPatch(face)) BRepBndLib::AddOptimal(face, box, false, false);
    else addTrimmedFace(face, box);
  }
  if (!anyFace) addEdgesAndVertices(shape, box);
  if (box.IsVoid()) return {};
  math::Bounds3 bounds;
  box.Get(bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y, bounds.max.z);
  return bounds;
}

}  // namespace

math::Bounds3 Body::bounds() const {
  if (isEmpty()) return {};
  return occt::guardedOr(math::Bounds3{}, [&] { return tightBounds(impl_->shape); });
}

}  // namespace torv::geom
