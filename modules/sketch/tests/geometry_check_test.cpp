/*
 * Tests checkGeometry, which either refuses an entity with a refused-coded error whose message
 * names its kind and fault, or accepts it in a normal form: angles brought into one turn, arcs
 * kept counter-clockwise with the end above the start, radii left in their order, and fit-spline
 * parameters kept when valid or else rebuilt from chord lengths. The same rules are probed at
 * their edges with NaN, infinities and values near a double's limits. arcFromPoints and
 * arcThroughPoints, which build an arc from a centre and two ends or from three points, are
 * checked for what they give and what they refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/geometry_check.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;
using namespace fixture;
using fixture::kPi;
// Non-finite inputs; each kind must refuse them in its own message.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Records a test failure with the refusal message when the geometry is refused, and then returns a
// default T so the test goes on reading fields instead of stopping at valueOf. T must be the kind
// the accepted entity holds, or std::get throws.
template <class T>
T accepted(Entity e) {
  auto r = checkGeometry(std::move(e));
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? T{} : std::get<T>(core::valueOf(r));
}

TEST(GeometryCheck, BadGeometryIsRefusedWithItsKindsMessage) {
  const struct {
    Entity geometry;
    const char* says;
  } cases[] = {
      {Point{{kNan, 0}}, "a point's position must be finite numbers"},
      {Line{{0, 0}, {kInf, 0}}, "a line's ends must be finite numbers"},
      {Line{{0, 0}, {5e-10, 0}}, "a line needs two different ends"},
      {Circle{{0, kNan}, 1}, "a circle's centre and radius must be finite numbers"},
      {Circle{{0, 0}, -1}, "a circle's radius must be more than nothing"},
      {Arc{{0, 0}, 1, 0, kInf}, "an arc's centre, radius and angles must be finite numbers"},
      {Arc{{0, 0}, 0, 0, 1}, "an arc's radius must be more than nothing"},
      {Arc{{0, 0}, 1, 2, 2}, "an arc needs a start and an end that differ (a whole turn is a circle)"},
      {Ellipse{{0, 0}, 1, 1, kNan}, "an ellipse's centre, radii and rotation must be finite numbers"},
      {Ellipse{{0, 0}, 1, 1e-10, 0}, "an ellipse's radii must be more than nothing"},
      {EllipticalArc{{0, 0}, 2, 1, 0, 0, kNan},
       "an elliptical arc's centre, radii, rotation and angles must be finite numbers"},
      {EllipticalArc{{0, 0}, 0, 1, 0, 0, 1}, "an elliptical arc's radii must be more than nothing"},
      {EllipticalArc{{0, 0}, 2, 1, 0, 1, 1},
       "an elliptical arc needs a start and an end that differ (a whole turn is an ellipse)"},
      {Spline{{{0, 0}}, false, {}}, "a spline needs at least two points"},
      {Spline{{{0, 0}, {1, kNan}}, false, {}}, "a spline's points must be finite numbers"},
      {Spline{{{1, 1}, {1, 1}}, false, {}}, "a spline's points must not all be in one place"},
      {Spline{{{1, 1}, {1, 1}}, true, {}}, "a spline's points must not all be in one place"},
      {Spline{{{0, 0}, {0, 0}, {1, 0}}, true, {}},
       "a spline through points needs each point away from the one before"},
      // The last step is lost beside the first: the parameters would not rise.
      {Spline{{{0, 0}, {1e300, 0}, {1e300, 1e-3}}, true, {}},
       "a spline through points needs each point away from the one before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Every refusal carries the refused code, not only a message.
    auto e = refusalOf(checkGeometry(c.geometry));
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
}

// Each start is moved into one turn and the end is moved by the same whole turns, then kept above
// the start: -π/2 and π/2 both gain 2π, giving 3π/2 and 5π/2; an end of 0.5 below a start of 1
// gains a turn, giving 0.5 + 2π.
TEST(GeometryCheck, ArcsAreStoredCounterClockwiseFromANormalStart) {
  const struct {
    double start, end, wantStart, wantEnd;
  } cases[] = {
      {-kPi / 2, kPi / 2, 3 * kPi / 2, 5 * kPi / 2},
      {1, 0.5, 1, 0.5 + 2 * kPi},
      {1, 1 + 2 * kPi, 1, 1 + 2 * kPi},     // a whole turn stays one
      {1, 1 + 6 * kPi, 1, 1 + 2 * kPi},     // whole turns become one
      {7, 8, 7 - 2 * kPi, 8 - 2 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto arc = accepted<Arc>(Arc{{0, 0}, 1, c.start, c.end});
    EXPECT_NEAR(arc.start, c.wantStart, 1e-12);
    EXPECT_NEAR(arc.end, c.wantEnd, 1e-12);
  }
}

// The end minus the start overflows to infinity here, so the sweep cannot come from that
// difference; the start is still normalised and the sweep stays positive and no more than a turn.
TEST(GeometryCheck, AnglesTooFarApartToSubtractStillGiveAFiniteArc) {
  auto arc = accepted<Arc>(Arc{{0, 0}, 1, -1e308, 1e308});
  EXPECT_NEAR(arc.start, normaliseAngle(-1e308), 1e-15);
  EXPECT_GT(arc.end - arc.start, 0);
  EXPECT_LE(arc.end - arc.start, 2 * kPi);
  // The end keeps its direction, read within one turn as every angle here is.
  EXPECT_NEAR(std::cos(arc.end), std::cos(normaliseAngle(1e308)), 1e-12);
  EXPECT_NEAR(std::sin(arc.end), std::sin(normaliseAngle(1e308)), 1e-12);
}

// A rotation of -π/2 becomes 3π/2. -1e-300 becomes exactly 0 and 2π becomes 0, so no angle is
// stored as a whole turn. The elliptical arc's -1..1 becomes 2π - 1 .. 2π + 1, the end kept above
// the start.
TEST(GeometryCheck, AnglesAreNormalisedIntoOneTurn) {
  EXPECT_NEAR(accepted<Ellipse>(Ellipse{{0, 0}, 1, 2, -kPi / 2}).rotation, 3 * kPi / 2, 1e-15);
  EXPECT_EQ(normaliseAngle(-1e-300), 0.0);
  EXPECT_EQ(normaliseAngle(2 * kPi), 0.0);
  auto arc = accepted<EllipticalArc>(EllipticalArc{{0, 0}, 2, 1, 7, -1, 1});
  EXPECT_NEAR(arc.rotation, 7 - 2 * kPi, 1e-15);
  EXPECT_NEAR(arc.start, 2 * kPi - 1, 1e-15);
  EXPECT_NEAR(arc.end, 2 * kPi + 1, 1e-15);
  // A sweep of only 1e-13 rad gives false and leaves the end exactly as given.
  double s = 1, e = 1 + 1e-13;
  EXPECT_FALSE(normaliseSweep(s, e));
  EXPECT_EQ(e, 1 + 1e-13);
}

TEST(GeometryCheck, TheShortestLineAcceptedIsOneNanometreLong) {
  EXPECT_FALSE(core::isError(checkGeometry(Line{{0, 0}, {1e-9, 0}})));
  // Radii 1 and 3 are not swapped, so radius_x stays the smaller one.
  auto e = accepted<Ellipse>(Ellipse{{0, 0}, 1, 3, 0});
  EXPECT_EQ(e.radius_x, 1);  // radii keep their order
}

// Chords from (0,0) to (3,0) to (3,4) are 3 and 4, 7 in all, so the middle parameter is 3/7. Given
// {0, 0.5, 1} is kept; {0, 0.5, 0.9} does not end at 1 and is rebuilt from chords.
TEST(GeometryCheck, FitSplinesKeepValidParametersAndElseTakeChordLengths) {
  const std::vector<Vector2> points{{0, 0}, {3, 0}, {3, 4}};
  EXPECT_EQ(accepted<Spline>(Spline{points, true, {}}).parameters, (std::vector<double>{0, 3.0 / 7.0, 1}));
  EXPECT_EQ(accepted<Spline>(Spline{points, true, {0, 0.5, 1}}).parameters, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(accepted<Spline>(Spline{points, true, {0, 0.5, 0.9}}).parameters,
            (std::vector<double>{0, 3.0 / 7.0, 1}));
  // A spline that is not fit through points accepts repeated points, and its parameters are
  // cleared.
  auto toward = accepted<Spline>(Spline{{{0, 0}, {0, 0}, {1, 0}}, false, {0, 0.5, 1}});
  EXPECT_TRUE(toward.parameters.empty());
}

// Distances between these points overflow a double; the parameters must
// still be finite and rising.
TEST(GeometryCheck, FitSplinesThroughFarPointsGetRisingFiniteParameters) {
  // In the first case the chords are 1e308 and 2e308, which overflows; the middle still comes out
  // 1e308 / 3e308 = 1/3, so the ratio of lengths is kept. In the second both chords are about
  // 1e308, giving 0.5.
  const struct {
    std::vector<Vector2> points;
    double middle;
  } cases[] = {
      {{{0, 0}, {1e308, 0}, {-1e308, 0}}, 1.0 / 3.0},
      {{{33.5, 33.5}, {33.5, 1e308}, {10, -11}}, 0.5},
  };
  for (const auto& c : cases) {
    const auto s = accepted<Spline>(Spline{c.points, true, {}});
    ASSERT_EQ(s.parameters.size(), 3u);
    EXPECT_EQ(s.parameters[0], 0.0);
    EXPECT_NEAR(s.parameters[1], c.middle, 1e-15);
    EXPECT_EQ(s.parameters[2], 1.0);
    // The built parameters pass the same validity test used to decide whether given ones are kept.
    EXPECT_TRUE(Spline::hasValidParameters(s.parameters, 3));
  }
}

// Centre (1,1), start (3,1): radius 2 and start angle 0. The end (1,-5) lies 6 away, yet the
// radius stays 2, and its angle atan2(-6, 0) = -π/2 is left below the start, not normalised.
TEST(ArcFromPoints, RadiusComesFromTheStartAndAnglesAreLeftAsFound) {
  auto arc = core::valueOf(arcFromPoints({1, 1}, {3, 1}, {1, -5}));
  EXPECT_EQ(arc.radius, 2);
  EXPECT_EQ(arc.start, 0);
  EXPECT_NEAR(arc.end, -kPi / 2, 1e-15);
  // An end 1e-10 from the centre counts as at it. Ends at (1,0) and (2,0) lie in one direction, so
  // start and end angles match and the arc is refused as a whole turn.
  const struct {
    Vector2 center, start, end;
    const char* says;
  } cases[] = {
      {{0, 0}, {1, kNan}, {0, 1}, "an arc's centre and ends must be finite numbers"},
      {{0, 0}, {0, 0}, {0, 1}, "an arc's ends must not be at its centre"},
      {{0, 0}, {1, 0}, {0, 1e-10}, "an arc's ends must not be at its centre"},
      {{0, 0}, {1, 0}, {2, 0}, "an arc needs a start and an end that differ (a whole turn is a circle)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(refusalOf(arcFromPoints(c.center, c.start, c.end)).message, c.says);
  }
}

// Through (1,0), (0,1), (-1,0) in either order the arc runs 0 to π about the origin, always
// through the middle point; reversing the outer points does not flip it.
TEST(ArcThroughPoints, EitherOrderGivesTheCounterClockwiseArcThroughTheMiddle) {
  for (auto [a, b] : {std::pair<Vector2, Vector2>{{1, 0}, {-1, 0}}, {{-1, 0}, {1, 0}}}) {
    auto arc = core::valueOf(arcThroughPoints(a, {0, 1}, b));
    expectNear(arc.center, {0, 0}, 1e-15);
    EXPECT_NEAR(arc.radius, 1, 1e-15);
    EXPECT_NEAR(arc.start, 0, 1e-15);
    EXPECT_NEAR(arc.end, kPi, 1e-15);
  }
  // A middle point 1e-13 off the line through the others counts as in line.
  const struct {
    Vector2 p1, p2, p3;
    const char* says;
  } cases[] = {
      {{0, 0}, {kInf, 1}, {2, 0}, "an arc's points must be finite numbers"},
      {{0, 0}, {0, 0}, {2, 0}, "an arc through three points needs three different points"},
      {{0, 0}, {1, 1e-13}, {2, 0}, "an arc through three points needs points that are not in a line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(refusalOf(arcThroughPoints(c.p1, c.p2, c.p3)).message, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::sketch
