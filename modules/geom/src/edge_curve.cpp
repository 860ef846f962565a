/*
 * Copies one body edge into an EdgeCurve. The start and end points are read first, then describe
 * classifies the curve. Lines keep only their ends. Circles keep centre, normal and radius, and
 * are marked as a full circle or an arc by their parameter span. Every other curve is sampled into
 * points; ellipses and B-splines additionally keep an exact description over the edge's parameter
 * range.
 */
#include "torv/geom/edge_curve.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TopoDS.hxx>

#include "occt_bridge.hpp"
#include "subshape_maps.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Just short of 2 pi, so a full circle read back with rounding stays full.
constexpr double kFullCircle = 6.283185306179586;
constexpr double kParameterTolerance = 1e-9;

// Deflection grows with the chord but never goes below 0.001: ends 10 apart give 0.01. A closed
// curve, whose ends coincide, gets 0.001. The angle limit is 0.1 rad and at least 2 points are
// taken.
std::vector<math::Vector3> sampled(const BRepAdaptor_Curve& curve, const EdgeCurve& c) {
  const double deflection = std::max(0.001, 0.001 * math::distance(c.start, c.end));
  GCPnts_TangentialDeflection sampler(curve, 0.1, deflection, 2, kParameterTolerance, 1e-7);
  std::vector<math::Vector3> points;
  for (int i = 1; i <= sampler.NbPoints(); ++i) points.push_back(occt::toVector(sampler.Value(i)));
  return points;
}

EdgeCurve::Spline splineOf(const BRepAdaptor_Curve& curve, double first, double last) {
  // The spline is copied so that de-periodising and segmenting never alter the edge's own curve.
  Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(curve.BSpline()->Copy());
  // A periodic spline is made non-periodic so that its knots and poles come out as a flat, open
  // list.
  if (b->IsPeriodic()) b->SetNotPeriodic();
  // The spline is trimmed only when the edge uses less of it than its full range, beyond the
  // tolerance.
  if (first > b->FirstParameter() + kParameterTolerance || last < b->LastParameter() - kParameterTolerance) {
    b->Segment(first, last, kParameterTolerance);
  }
  EdgeCurve::Spline s;
  s.degree = b->Degree();
  // Knots are flattened by repeating each one by its multiplicity: knots 0 and 1, each with
  // multiplicity 4, give [0,0,0,0,1,1,1,1].
  for (int i = 1; i <= b->NbKnots(); ++i) s.knots.insert(s.knots.end(), b->Multiplicity(i), b->Knot(i));
  for (int i = 1; i <= b->NbPoles(); ++i) {
    s.poles.push_back(occt::toVector(b->Pole(i)));
    // Weights are present only for rational splines, one per pole; otherwise the list is empty.
    if (b->IsRational()) s.weights.push_back(b->Weight(i));
  }
  return s;
}

void describe(const BRepAdaptor_Curve& curve, EdgeCurve& c) {
  const double first = curve.FirstParameter(), last = curve.LastParameter();
  switch (curve.GetType()) {
    case GeomAbs_Line: c.kind = EdgeCurve::Line; return;
    case GeomAbs_Circle: {
      const gp_Circ circle = curve.Circle();
      c.center = occt::toVector(circle.Location());
      c.normal = occt::toVector(circle.Axis().Direction());
      c.radius = circle.Radius();
      c.kind = last - first >= kFullCircle ? EdgeCurve::Circle : EdgeCurve::Arc;
      // Arc ends reuse the edge's start and end, so edgeCurve must set those before calling
      // describe.
      if (c.kind == EdgeCurve::Arc) std::tie(c.arcStart, c.arcEnd) = std::make_pair(c.start, c.end);
      return;
    }
    default: break;
  }
  // Ellipses and splines fall through to here as well, so they always carry sample points.
  c.kind = EdgeCurve::Sampled;
  c.points = sampled(curve, c);
  if (curve.GetType() == GeomAbs_Ellipse) {
    const gp_Elips e = curve.Ellipse();
    // The ellipse stores centre, normal, the major axis scaled to the major radius, the
    // minor/major ratio, and the edge's parameter range.
    c.ellipse = EdgeCurve::Ellipse{occt::toVector(e.Location()), occt::toVector(e.Axis().Direction()),
                                   occt::toVector(gp_Vec(e.XAxis().Direction()) * e.MajorRadius()),
                                   e.MinorRadius() / e.MajorRadius(), first, last};
  } else if (curve.GetType() == GeomAbs_BSplineCurve) {
    c.spline = splineOf(curve, first, last);
  }
}

}  // namespace

core::Result<EdgeCurve> edgeCurve(const Body& body, int edge) {
  return occt::guarded<EdgeCurve>("edge copy", [&]() -> core::Result<EdgeCurve> {
    const TopTools_IndexedMapOfShape& edges = subshapeMaps(body).edges();
    // Edge indices are zero-based, while the kernel's map is 1-based.
    if (edge < 0 || edge >= edges.Extent()) return refused("no such edge");
    BRepAdaptor_Curve curve(TopoDS::Edge(edges(edge + 1)));
    EdgeCurve c;
    // The ends are set first because arcs copy them and the sampling deflection is computed from
    // them.
    c.start = occt::toVector(curve.Value(curve.FirstParameter()));
    c.end = occt::toVector(curve.Value(curve.LastParameter()));
    describe(curve, c);
    return c;
  });
}

}  // namespace torv::geom
