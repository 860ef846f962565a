/*
 * Checks how edgeCurve describes the curve under one edge of a body built from OCCT geometry. The
 * cases are full circles against arcs, periodic and trimmed B-splines with their knots, poles and
 * weights, elliptical arcs with their parameters, and an edge carrying a location. The helpers
 * wrap a bare edge as a Body and build a six-pole cubic. Each test can then compare the returned
 * description with points evaluated directly on the source curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Trsf.hxx>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/geom/edge_curve.hpp"

namespace torv::geom {
namespace {

using testing::expectError;
using testing::expectNear;
using testing::expectValue;

constexpr double kPi = std::numbers::pi;

// The edge shape alone becomes the body, so the body has a single edge at index 0.
Body edgeBody(const TopoDS_Shape& edge) { return Body(edge); }

// A cubic through six poles round the origin, periodic or clamped, with
// optional weights.
Handle(Geom_BSplineCurve) cubic(bool periodic, bool rational) {
  TColgp_Array1OfPnt poles(1, 6);
  // The poles sit at 60-degree steps on a circle of radius 5 about the z axis, alternating between
  // z = 0 and z = 1.
  for (int i = 0; i < 6; ++i) poles(i + 1) = gp_Pnt(5 * std::cos(i * kPi / 3), 5 * std::sin(i * kPi / 3), i % 2);
  TColStd_Array1OfReal weights(1, 6);
  // Poles with even 1-based indices get weight 2 and the others get 1. The weights are used only
  // when rational is set.
  for (int i = 1; i <= 6; ++i) weights(i) = i % 2 == 0 ? 2 : 1;
  if (periodic) {
    TColStd_Array1OfReal knots(1, 7);
    TColStd_Array1OfInteger mults(1, 7);
    // Seven knots, 0 to 6, each of multiplicity 1, close the six poles into a periodic cubic whose
    // parameter runs over [0, 6].
    for (int i = 1; i <= 7; ++i) knots(i) = i - 1, mults(i) = 1;
    return rational ? new Geom_BSplineCurve(poles, weights, knots, mults, 3, true)
                    : new Geom_BSplineCurve(poles, knots, mults, 3, true);
  }
  TColStd_Array1OfReal knots(1, 3);
  TColStd_Array1OfInteger mults(1, 3);
  knots(1) = 0, knots(2) = 1, knots(3) = 2;
  // Multiplicities of 4 at both ends (degree + 1) clamp the cubic. They sum to 4 + 2 + 4 = 10 =
  // poles + degree + 1, which gives a parameter range of [0, 2].
  mults(1) = 4, mults(2) = 2, mults(3) = 4;
  return rational ? new Geom_BSplineCurve(poles, weights, knots, mults, 3)
                  : new Geom_BSplineCurve(poles, knots, mults, 3);
}

// Evaluates the source curve in its own untransformed coordinates; this is the reference for poles
// and ends.
math::Vector3 pointAt(const Handle(Geom_BSplineCurve)& c, double t) { return occt::toVector(c->Value(t)); }

TEST(EdgeCurve, AFullCircleIsACircleAndAShorterOneAnArc) {
  const gp_Circ circle(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 4);
  const EdgeCurve full = expectValue(edgeCurve(edgeBody(BRepBuilderAPI_MakeEdge(circle).Edge()), 0));
  EXPECT_EQ(full.kind, EdgeCurve::Circle);
  expectNear(full.start, full.end);
  expectNear(full.center, {1, 2, 3});
  // For a full circle, arcStart is expected to stay at the zero vector rather than lie on the
  // curve.
  expectNear(full.arcStart, {0, 0, 0});

  const EdgeCurve arc =
      expectValue(edgeCurve(edgeBody(BRepBuilderAPI_MakeEdge(circle, 0, 2 * kPi - 2e-9).Edge()), 0));
  EXPECT_EQ(arc.kind, EdgeCurve::Arc);
  EXPECT_NEAR(arc.radius, 4, 1e-12);
  expectNear(arc.arcStart, arc.start);
  expectNear(arc.arcEnd, arc.end);
}

TEST(EdgeCurve, APeriodicSplineComesBackOpenWithAFullKnotList) {
  const Handle(Geom_BSplineCurve) periodic = cubic(true, false);
  const EdgeCurve e = expectValue(edgeCurve(edgeBody(BRepBuilderAPI_MakeEdge(periodic).Edge()), 0));
  // A B-spline edge is reported as Sampled, with the exact spline kept alongside the polyline.
  EXPECT_EQ(e.kind, EdgeCurve::Sampled);
  ASSERT_TRUE(e.spline.has_value());
  const EdgeCurve::Spline& s = *e.spline;
  EXPECT_EQ(s.degree, 3);
  // The knots come in flat form, one entry per multiplicity, so a cubic has poles + degree + 1 =
  // poles + 4 of them.
  EXPECT_EQ(s.knots.size(), s.poles.size() + 4);
  // The periodic cubic was built without weights, so none are returned.
  EXPECT_TRUE(s.weights.empty());
  // The open form keeps the periodic knots' spacing past the ends (it is not
  // clamped); its domain, from knot `degree` to the degree-th from last, is
  // the edge's range.
  ASSERT_GE(s.knots.size(), 8u);
  EXPECT_NEAR(s.knots[3], 0, 1e-9);
  // With degree 3, the domain [knots[3], knots[size - 4]] must equal the periodic range [0, 6].
  EXPECT_NEAR(s.knots[s.knots.size() - 4], 6, 1e-9);
  // Closed: the ends meet, and the polyline runs from one to the other.
  expectNear(e.start, e.end);
  ASSERT_GT(e.points.size(), 10u);
  expectNear(e.points.front(), e.start);
  expectNear(e.points.back(), e.end);
}

TEST(EdgeCurve, AnEdgeOnPartOfASplineGivesThatPartsPoles) {
  const Handle(Geom_BSplineCurve) whole = cubic(false, true);
  // Trimming the clamped rational cubic to [0.5, 1.5] must yield a segment whose own knot vector
  // spans exactly that subrange.
  const EdgeCurve e = expectValue(edgeCurve(edgeBody(BRepBuilderAPI_MakeEdge(whole, 0.5, 1.5).Edge()), 0));
  ASSERT_TRUE(e.spline.has_value());
  const EdgeCurve::Spline& s = *e.spline;
  EXPECT_NEAR(s.knots.front(), 0.5, 1e-9);
  EXPECT_NEAR(s.knots.back(), 1.5, 1e-9);
  EXPECT_EQ(s.knots.size(), s.poles.size() + 4);
  // The source curve was rational, so one weight per pole is kept.
  ASSERT_EQ(s.weights.size(), s.poles.size());
  // A clamped segment starts and ends on its end poles.
  expectNear(s.poles.front(), pointAt(whole, 0.5));
  expectNear(s.poles.back(), pointAt(whole, 1.5));
  expectNear(e.start, pointAt(whole, 0.5));
}

TEST(EdgeCurve, AnEllipticalArcKeepsItsOwnNormalInTheEllipse) {
  // An ellipse in the y-z plane, so its normal is the x axis.
  const gp_Elips ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0)), 6, 2);
  // The range [0.25, 2] is less than a full turn. The edge is reported as Sampled, with the exact
  // ellipse kept alongside.
  const EdgeCurve e = expectValue(edgeCurve(edgeBody(BRepBuilderAPI_MakeEdge(ellipse, 0.25, 2).Edge()), 0));
  EXPECT_EQ(e.kind, EdgeCurve::Sampled);
  // The edge-level normal is (0, 0, 1) even though the ellipse lies in the y-z plane; only
  // el.normal gives the ellipse's own plane.
  expectNear(e.normal, {0, 0, 1});
  ASSERT_TRUE(e.ellipse.has_value());
  const EdgeCurve::Ellipse& el = *e.ellipse;
  expectNear(el.normal, {1, 0, 0});
  expectNear(el.majorAxis, {0, 6, 0});
  // The ratio is the minor radius over the major radius: 2 / 6.
  EXPECT_NEAR(el.ratio, 2.0 / 6, 1e-12);
  EXPECT_NEAR(el.startParameter, 0.25, 1e-12);
  EXPECT_NEAR(el.endParameter, 2, 1e-12);
  // The documented parametrisation gives the edge's own ends.
  const auto at = [&](double t) {
    // The point at parameter t is the centre, plus cos t times the major axis, plus sin t times
    // the minor axis. The minor axis is ratio times the normal crossed with the major axis:
    // (1,0,0) × (0,6,0) = (0,0,6), scaled by 1/3 to (0,0,2).
    return el.center + std::cos(t) * el.majorAxis + std::sin(t) * el.ratio * math::cross(el.normal, el.majorAxis);
  };
  expectNear(at(el.startParameter), e.start);
  expectNear(at(el.endParameter), e.end);
  EXPECT_GT(e.points.size(), 2u);
  EXPECT_FALSE(e.spline.has_value());
}

TEST(EdgeCurve, AMovedEdgeIsDescribedWhereItLies) {
  gp_Trsf shift;
  shift.SetTranslation(gp_Vec(10, 0, 0));
  // The shift is held in the edge's location rather than in its curve, so edgeCurve has to apply
  // it itself.
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(cubic(false, false)).Edge().Moved(TopLoc_Location(shift));
  const EdgeCurve e = expectValue(edgeCurve(edgeBody(edge), 0));
  ASSERT_TRUE(e.spline.has_value());
  // The first pole of the clamped cubic is its start point (5, 0, 0), so it must come back as (15,
  // 0, 0).
  expectNear(e.spline->poles.front(), pointAt(cubic(false, false), 0) + math::Vector3{10, 0, 0});
  expectNear(e.start, e.spline->poles.front());
  // The body has only edge 0, so index 1 is refused.
  expectError(edgeCurve(edgeBody(edge), 1), core::code::refused, "no such edge");
}

}  // namespace
}  // namespace torv::geom
