/*
 * Checks the residual equations a System builds for each kind of constraint, row by row. Each row
 * builds a sketch through Draft, and checkCases reads the residuals of that sketch's last
 * constraint. It compares their values with numbers worked out by hand to 1e-12 and checks that
 * residualCount agrees with how many were built. Unless the row is marked not differentiable, it
 * also compares every partial with a central difference. The tests after the tables cover cases
 * that a single table row cannot: driven constraints, value overrides, signs and tangent cases
 * fixed when the System is built, smoothness scaling, held variables and a line of no length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "system_fixtures.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using fixture::kPi;

// One sketch per row; its last constraint is the one whose residuals are read.
struct ResidualCase {
  // Shown by SCOPED_TRACE, so a failed expectation names its row.
  const char* name;
  // A captureless lambda converts to this pointer, which keeps the tables plain const arrays; each
  // run builds the sketch afresh.
  Sketch (*make)();
  // Expected residual values in order. An empty list skips only the value check; the count check
  // and the partial check still run, as in the smooth spline-and-arc row.
  std::vector<double> want;
  // False where the equation freezes a quantity as a constant on purpose (the
  // normal of a point on a spline), so a difference quotient sees more.
  bool differentiable = true;
};

// Relation rows. Coincident points (1, 2) and (1, 5) give first minus second, (0, −3). A
// horizontal line from (0, 0) to (4, 1) gives start y minus end y, −1. Vertical points at x 1 and
// 3 give −2.
const ResidualCase relationCases[] = {
    {"coincident points", [] { return Draft{Point{{1, 2}}, Point{{1, 5}}}.with(K::coincident, {at(1), at(2)}, {}).sketch; },
     {0, -3}},
    {"horizontal line", [] { return Draft{Line{{0, 0}, {4, 1}}}.with(K::horizontal, {}, {1}).sketch; }, {-1}},
    {"vertical points", [] { return Draft{Point{{1, 0}}, Point{{3, 2}}}.with(K::vertical, {at(1), at(2)}, {}).sketch; },
     {-2}},
    {"parallel", [] { return Draft{Line{{0, 0}, {2, 0}}, Line{{0, 1}, {0, 4}}}.with(K::parallel, {}, {1, 2}).sketch; },
     {3}},
    {"perpendicular",
     [] { return Draft{Line{{0, 0}, {2, 0}}, Line{{1, 1}, {4, 5}}}.with(K::perpendicular, {}, {1, 2}).sketch; }, {3}},
    {"collinear",
     [] { return Draft{Line{{0, 0}, {4, 0}}, Line{{1, 2}, {3, -1}}}.with(K::collinear, {}, {1, 2}).sketch; }, {2, -1}},
    {"concentric",
     [] { return Draft{Circle{{1, 2}, 1}, Arc{{4, 6}, 2, 0, 1}}.with(K::concentric, {}, {1, 2}).sketch; }, {-3, -4}},
    {"midpoint of a line",
     [] { return Draft{Point{{1, 1}}, Line{{0, 0}, {4, 2}}}.with(K::midpoint, {at(1)}, {2}).sketch; }, {-1, 0}},
    {"midpoint of an arc",
     [] { return Draft{Point{{0.5, 0}}, Arc{{0, 0}, 2, 0, kPi}}.with(K::midpoint, {at(1)}, {2}).sketch; },
     {0.5, -2}},
    {"equal lines", [] { return Draft{Line{{0, 0}, {3, 4}}, Line{{0, 0}, {0, 2}}}.with(K::equal, {}, {1, 2}).sketch; },
     {3}},
    {"equal arcs compare radii only",
     [] { return Draft{Arc{{0, 0}, 2, 0, 1}, Arc{{5, 0}, 3.5, 2, 3}}.with(K::equal, {}, {1, 2}).sketch; }, {-1.5}},
    {"symmetric",
     [] {
       // The points (0, 1) and (2, 3) are not yet mirror images in the x axis; the row pins both
       // residuals at 2.
       return Draft{Point{{0, 1}}, Point{{2, 3}}, Line{{0, 0}, {4, 0}}}.with(K::symmetric, {at(1), at(2)}, {3}).sketch;
     },
     {2, 2}},
    {"point on a circle",
     [] { return Draft{Point{{3, 4}}, Circle{{0, 0}, 4}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; }, {1}},
    {"point on an arc's full circle",
     [] { return Draft{Point{{-3, 0}}, Arc{{0, 0}, 2, 0, 1}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; }, {1}},
    {"point on a line",
     [] { return Draft{Point{{1, 3}}, Line{{0, 0}, {2, 0}}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; }, {3}},
    {"point on a line drawn right to left",
     [] { return Draft{Point{{1, 3}}, Line{{2, 0}, {0, 0}}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; }, {-3}},
    {"collinear, the second line beside a line drawn downwards",
     [] {
       // The same kind as the collinear row above, with the first line running down the y axis, so
       // the second line's ends are measured across a vertical line.
       return Draft{Line{{0, 4}, {0, 0}}, Line{{1, 1}, {-2, 3}}}.with(K::collinear, {}, {1, 2}).sketch;
     },
     {1, -2}},
    {"point on an ellipse",
     [] { return Draft{Point{{0, 2}}, Ellipse{{0, 0}, 4, 1, 0}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; }, {1}},
    {"point on a turned ellipse",
     [] { return Draft{Point{{0, 3}}, Ellipse{{0, 0}, 1, 2, kPi / 2}}.with(K::pointOnCurve, {at(1)}, {2}).sketch; },
     {2}},
    {"point beside a spline",
     [] {
       // A two-point spline is the segment from (0, 0) to (2, 0), so the point (1, 3) gives 3.
       // This is the only row with differentiable false.
       return Draft{Point{{1, 3}}, Spline{{{0, 0}, {2, 0}}, false, {}}}.with(K::pointOnCurve, {at(1)}, {2}).sketch;
     },
     {3}, false},
    {"point past a spline's end",
     [] {
       // Past the end the residual is √2, the distance from (3, 1) to the end (2, 0), not the
       // height 1 above the spline's line.
       return Draft{Point{{3, 1}}, Spline{{{0, 0}, {2, 0}}, false, {}}}.with(K::pointOnCurve, {at(1)}, {2}).sketch;
     },
     {std::sqrt(2.0)}},
    {"fix of an arc's start",
     [] { return Draft{Arc{{0, 0}, 2, 0, kPi / 2}}.with(K::fix, {at(1, R::start)}, {}).sketch; }, {0, 0}},
};

// Each line-and-circle row gives 1, the centre's distance 3 from the line less the radius 2,
// whichever side the circle lies on and whichever way the line runs. Circles give the centre
// distance less the sum of radii when outside: 5 − 4 = 1. Inside they give the distance less the
// difference of radii: 2.5 − 2 = 0.5. In the row where 3 − 4 and 2 − 3 are equally far from zero,
// the outside form wins, giving −1.
const ResidualCase tangentCases[] = {
    {"line and circle on its left",
     [] { return Draft{Line{{0, 0}, {10, 0}}, Circle{{5, 3}, 2}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"line and circle on its right",
     [] { return Draft{Line{{0, 0}, {10, 0}}, Circle{{5, -3}, 2}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"line drawn right to left and circle above it",
     [] { return Draft{Line{{10, 0}, {0, 0}}, Circle{{5, 3}, 2}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"circle first, line second",
     [] { return Draft{Circle{{5, 3}, 2}, Line{{0, 0}, {10, 0}}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"arc below a line, no shared end",
     [] { return Draft{Line{{0, 0}, {10, 0}}, Arc{{5, -3}, 2, 0, 1}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"circles as far from inside as outside count as outside",
     [] { return Draft{Circle{{0, 0}, 3}, Circle{{3, 0}, 1}}.with(K::tangent, {}, {1, 2}).sketch; }, {-1}},
    {"circles touching outside",
     [] { return Draft{Circle{{0, 0}, 3}, Circle{{5, 0}, 1}}.with(K::tangent, {}, {1, 2}).sketch; }, {1}},
    {"circles touching inside",
     [] { return Draft{Circle{{0, 0}, 3}, Circle{{2.5, 0}, 1}}.with(K::tangent, {}, {1, 2}).sketch; }, {0.5}},
    {"circles touching inside, the second larger",
     [] { return Draft{Circle{{2.5, 0}, 1}, Circle{{0, 0}, 3}}.with(K::tangent, {}, {1, 2}).sketch; }, {0.5}},
    {"line and arc sharing an end",
     [] {
       // With the ends made coincident, the shared end rather than the side sets the equation;
       // SystemTangents.ASharedEndWinsOverTheSide checks which end is recorded.
       return Draft{Line{{2, 0}, {5, -4}}, Arc{{0, 0}, 2, 0, kPi / 2}}
           .with(K::coincident, {at(1, R::start), at(2, R::start)}, {})
           .with(K::tangent, {}, {1, 2})
           .sketch;
     },
     {1.2}},
    {"line starting at an arc's end",
     [] {
       // Here the line's start meets the arc's end rather than its start, so the arc's end is the
       // shared one.
       return Draft{Arc{{0, 0}, 2, 0, kPi / 2}, Line{{0, 2}, {3, 3}}}
           .with(K::coincident, {at(2, R::start), at(1, R::end)}, {})
           .with(K::tangent, {}, {1, 2})
           .sketch;
     },
     {2 / std::sqrt(10.0)}},
    {"arcs sharing an end",
     [] {
       // Both arcs start at (2, 0): the first is centred at the origin, the second at (4, 1) from
       // angle π.
       return Draft{Arc{{0, 0}, 2, 0, kPi / 2}, Arc{{4, 1}, 2, kPi, 1.5 * kPi}}
           .with(K::coincident, {at(1, R::start), at(2, R::start)}, {})
           .with(K::tangent, {}, {1, 2})
           .sketch;
     },
     {-1}},
    {"line end held on a circle",
     [] {
       // Gives the same 1.2 as the shared-end row, with the start held on a circle by pointOnCurve
       // instead of coincident with an arc's start.
       return Draft{Line{{2, 0}, {5, 4}}, Circle{{0, 0}, 2}}
           .with(K::pointOnCurve, {at(1, R::start)}, {2})
           .with(K::tangent, {}, {1, 2})
           .sketch;
     },
     {1.2}},
    {"line and ellipse",
     [] { return Draft{Line{{0, 0}, {4, 0}}, Ellipse{{0, 2}, 3, 2, 0}}.with(K::tangent, {}, {1, 2}).sketch; }, {0}},
    {"ellipse turned a quarter and line",
     [] { return Draft{Ellipse{{0, 5}, 3, 2, kPi / 2}, Line{{0, 0}, {4, 0}}}.with(K::tangent, {}, {1, 2}).sketch; },
     {2}},
    {"line end and spline start",
     [] {
       // Tangency given by two end points instead of two entities; the line ends at the spline's
       // first control point.
       return Draft{Line{{0, 0}, {2, 0}}, Spline{{{2, 0}, {3, 1}, {4, 0}}, false, {}}}
           .with(K::tangent, {at(1, R::end), at(2, R::start)}, {})
           .sketch;
     },
     {-std::sqrt(2.0)}},
    // The arc turned a quarter ends at (−1, 0) heading (0, −3); the line
    // leaves there along (2, 1), so its start's outward direction is (−2, −1).
    {"turned elliptical arc's end and line start",
     [] {
       return Draft{EllipticalArc{{0, 0}, 3, 1, kPi / 2, 0, kPi / 2}, Line{{-1, 0}, {1, 1}}}
           .with(K::tangent, {at(1, R::end), at(2, R::start)}, {})
           .sketch;
     },
     {-6 / std::sqrt(5.0)}},
    {"smooth spline and arc",
     [] {
       // No values are listed, so this row checks only the residual count and the partials of a
       // smooth constraint between a spline end and an arc start.
       return Draft{Spline{{{-3, 1}, {-1, 2}, {0, 0}, {2, 0}}, false, {}}, Arc{{2, 2}, 2, 1.5 * kPi, 0.2}}
           .with(K::smooth, {at(1, R::end), at(2, R::start)}, {})
           .sketch;
     },
     {}},
};

// Dimension rows give the measure less the value: points 3 apart held to 5 give −2. Directed
// distances keep the sign of the sketch as drawn, so points 4 apart right to left held to 4 give
// 0, and points 3 apart downwards held to 2 give 1.
const ResidualCase dimensionCases[] = {
    {"distance", [] { return Draft{Point{{0, 0}}, Point{{0, 3}}}.with(K::distance, {at(1), at(2)}, {}, 5).sketch; },
     {-2}},
    {"horizontal distance right to left",
     [] {
       return Draft{Point{{5, 0}}, Point{{1, 0}}}.with(K::horizontalDistance, {at(1), at(2)}, {}, 4).sketch;
     },
     {0}},
    {"vertical distance",
     [] { return Draft{Point{{0, 0}}, Point{{1, 3}}}.with(K::verticalDistance, {at(1), at(2)}, {}, 2).sketch; },
     {1}},
    {"distance of a point from a line",
     [] { return Draft{Point{{1, 3}}, Line{{0, 0}, {2, 0}}}.with(K::lineDistance, {at(1)}, {2}, 2).sketch; }, {1}},
    {"distance of a point right of a line",
     [] { return Draft{Point{{1, -3}}, Line{{0, 0}, {2, 0}}}.with(K::lineDistance, {at(1)}, {2}, 2).sketch; }, {1}},
    {"distance of a point from a line drawn right to left",
     [] { return Draft{Point{{1, 3}}, Line{{2, 0}, {0, 0}}}.with(K::lineDistance, {at(1)}, {2}, 2).sketch; }, {1}},
    {"vertical distance downwards",
     [] { return Draft{Point{{0, 3}}, Point{{1, 0}}}.with(K::verticalDistance, {at(1), at(2)}, {}, 2).sketch; },
     {1}},
    {"distance between lines",
     [] {
       // The second line's midpoint lies 2 above the first, so held to 1 it gives 1.
       return Draft{Line{{0, 0}, {4, 0}}, Line{{0, 3}, {4, 1}}}.with(K::lineDistance, {}, {1, 2}, 1).sketch;
     },
     {1}},
    {"radius", [] { return Draft{Circle{{0, 0}, 2}}.with(K::radius, {}, {1}, 3).sketch; }, {-1}},
    {"diameter", [] { return Draft{Arc{{0, 0}, 2.5, 0, 1}}.with(K::diameter, {}, {1}, 4).sketch; }, {1}},
    {"right angle of lines along x and y",
     [] {
       // Lines along x and y at the wanted right angle give 0, and so does the same angle turned
       // clockwise at 288.
       return Draft{Line{{0, 0}, {1, 0}}, Line{{0, 0}, {0, 2}}}.with(K::angle, {}, {1, 2}, kPi / 2).sketch;
     },
     {0}},
    {"right angle measured clockwise",
     [] {
       return Draft{Line{{0, 0}, {1, 0}}, Line{{0, 0}, {0, -2}}}.with(K::angle, {}, {1, 2}, kPi / 2).sketch;
     },
     {0}},
    {"angle with the second line reversed",
     [] {
       // Reversing the second line turns the drawn right angle clockwise, so the residual is
       // sin(−π/2 + π/3) = −0.5.
       return Draft{Line{{0, 0}, {1, 0}}, Line{{0, 0}, {0, 2}}}.with(K::angle, {}, {1, 2}, kPi / 3, false, 2).sketch;
     },
     {-0.5}},
    {"angle at a corner of three points",
     [] {
       // The corner is the first point: the rays to (1, 0) and (1, 1) make 45°, and held to 30°
       // they give sin(π/12).
       return Draft{Point{{0, 0}}, Point{{1, 0}}, Point{{1, 1}}}
           .with(K::angle, {at(1), at(2), at(3)}, {}, kPi / 6)
           .sketch;
     },
     {std::sin(kPi / 12)}},
    {"angle at a corner measured clockwise",
     [] {
       // The same corner turned clockwise gives the negative residual, sin(−π/12).
       return Draft{Point{{0, 0}}, Point{{1, 0}}, Point{{1, -1}}}
           .with(K::angle, {at(1), at(2), at(3)}, {}, kPi / 6)
           .sketch;
     },
     {std::sin(-kPi / 12)}},
    // Lines at 0 and 60 degrees driven to 45: as drawn (option 0) and with
    // both reversed (3) the angle is 60 counter-clockwise; with one reversed
    // (1, 2) it is 120 clockwise, and the sign keeps it clockwise.
    {"angle of lines, option 0",
     [] {
       return Draft{Line{{0, 0}, {2, 0}}, Line{{0, 0}, {1, std::sqrt(3.0)}}}
           .with(K::angle, {}, {1, 2}, kPi / 4, false, 0)
           .sketch;
     },
     {std::sin(kPi / 12)}},
    {"angle of lines, option 1",
     [] {
       return Draft{Line{{0, 0}, {2, 0}}, Line{{0, 0}, {1, std::sqrt(3.0)}}}
           .with(K::angle, {}, {1, 2}, kPi / 4, false, 1)
           .sketch;
     },
     {std::sin(-5 * kPi / 12)}},
    {"angle of lines, option 2",
     [] {
       return Draft{Line{{0, 0}, {2, 0}}, Line{{0, 0}, {1, std::sqrt(3.0)}}}
           .with(K::angle, {}, {1, 2}, kPi / 4, false, 2)
           .sketch;
     },
     {std::sin(-5 * kPi / 12)}},
    {"angle of lines, option 3",
     [] {
       return Draft{Line{{0, 0}, {2, 0}}, Line{{0, 0}, {1, std::sqrt(3.0)}}}
           .with(K::angle, {}, {1, 2}, kPi / 4, false, 3)
           .sketch;
     },
     {std::sin(kPi / 12)}},
    {"arc length", [] { return Draft{Arc{{0, 0}, 2, 0, kPi / 2}}.with(K::arcLength, {}, {1}, 3).sketch; },
     {kPi - 3}},
    {"distance to a circle's far side",
     [] {
       // With option 1 the far side is measured: 5 + 2 = 7, less 6, is 1. The near-side row gives
       // 5 − 2 − 2 = 1.
       return Draft{Point{{5, 0}}, Circle{{0, 0}, 2}}.with(K::circleDistance, {at(1)}, {2}, 6, false, 1).sketch;
     },
     {1}},
    {"distance to a circle's near side",
     [] { return Draft{Point{{5, 0}}, Circle{{0, 0}, 2}}.with(K::circleDistance, {at(1)}, {2}, 2).sketch; }, {1}},
    {"distance to a circle from inside",
     [] { return Draft{Point{{0.5, 0}}, Circle{{0, 0}, 2}}.with(K::circleDistance, {at(1)}, {2}, 1).sketch; },
     {0.5}},
    {"distance to a circle's far side from inside",
     [] {
       // From inside at 0.5, the far side is 2 + 0.5 = 2.5, less 2; the near-side row above gives
       // 2 − 0.5 − 1. Both are 0.5.
       return Draft{Point{{0.5, 0}}, Circle{{0, 0}, 2}}.with(K::circleDistance, {at(1)}, {2}, 2, false, 1).sketch;
     },
     {0.5}},
    {"linear diameter",
     [] { return Draft{Point{{0, 3}}, Line{{0, 0}, {4, 0}}}.with(K::linearDiameter, {at(1)}, {2}, 5).sketch; }, {1}},
    {"linear diameter from a point right of the centre line",
     [] { return Draft{Point{{0, -3}}, Line{{0, 0}, {4, 0}}}.with(K::linearDiameter, {at(1)}, {2}, 5).sketch; },
     {1}},
    {"offset of lines",
     [] {
       // Residuals are the cross term, 0 for parallel lines, then the second line's midpoint
       // distance less the value: 2 − 1. The row below, with the line on the right, also gives 1.
       return Draft{Line{{0, 0}, {4, 0}}, Line{{1, 2}, {3, 2}}}.with(K::offsetDistance, {}, {1, 2}, 1).sketch;
     },
     {0, 1}},
    {"offset of a line right of the first",
     [] {
       return Draft{Line{{0, 0}, {4, 0}}, Line{{1, -2}, {3, -2}}}.with(K::offsetDistance, {}, {1, 2}, 1).sketch;
     },
     {0, 1}},
    {"offset of a line not yet parallel",
     [] {
       // The second line runs along (−2, 1), giving a cross term of 1 against the first line's
       // direction. Its midpoint lies at height 2.5, and 2.5 − 1 = 1.5.
       return Draft{Line{{0, 0}, {4, 0}}, Line{{3, 2}, {1, 3}}}.with(K::offsetDistance, {}, {1, 2}, 1).sketch;
     },
     {1, 1.5}},
    {"offset of a smaller circle inside",
     [] { return Draft{Circle{{0, 0}, 3}, Circle{{1, 0}, 1}}.with(K::offsetDistance, {}, {1, 2}, 1.5).sketch; },
     {-1, 0, 0.5}},
    {"offset of arcs",
     [] {
       // Circle-type offsets give the centre difference, first minus second, then the larger
       // radius less the smaller, less the value. Here that is (0, −1) and 5 − 2 − 1 = 2. In both
       // circle rows it is 3 − 1 − 1.5 = 0.5, whichever circle is listed first.
       return Draft{Arc{{0, 0}, 2, 0, 1}, Arc{{0, 1}, 5, 2, 3}}.with(K::offsetDistance, {}, {1, 2}, 1).sketch;
     },
     {0, -1, 2}},
    {"offset of circles",
     [] { return Draft{Circle{{0, 0}, 1}, Circle{{1, 0}, 3}}.with(K::offsetDistance, {}, {1, 2}, 1.5).sketch; },
     {-1, 0, 0.5}},
};

// Runs every row between the two pointers; a failing row reports through its trace and moves on to
// the next.
void checkCases(const ResidualCase* first, const ResidualCase* last) {
  for (const ResidualCase* c = first; c != last; ++c) {
    SCOPED_TRACE(c->name);
    const Sketch sketch = c->make();
    // Every row must end with the constraint under test; earlier constraints only set up the
    // sketch.
    ASSERT_FALSE(sketch.constraints.empty());
    const Constraint& constraint = sketch.constraints.back();
    // Built with false, so a fix holds its variables instead of adding equations, as
    // SystemLayout.AFixOfALineEndHoldsItsTwoVariables shows.
    const System system(sketch, false);
    std::vector<numeric::Dual> residuals;
    system.residuals(constraint, residuals);
    // The solver sizes its matrices from the count without building residuals.
    EXPECT_EQ(system.residualCount(constraint), static_cast<std::int32_t>(residuals.size()));
    // Rows with no listed values still check the count and, where allowed, the partials.
    if (!c->want.empty()) {
      const auto got = valuesOf(residuals);
      ASSERT_EQ(got.size(), c->want.size());
      for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], c->want[k], 1e-12) << "residual " << k;
    }
    // Builds its own System from the sketch and checks the same constraint against central
    // differences.
    if (c->differentiable) expectPartialsMatchDifferences(sketch, constraint);
  }
}

TEST(SystemResiduals, RelationsHaveTheirAnalyticValuesAndExactPartials) {
  checkCases(std::begin(relationCases), std::end(relationCases));
}

TEST(SystemResiduals, TangentsAndSmoothnessHaveTheirAnalyticValuesAndExactPartials) {
  checkCases(std::begin(tangentCases), std::end(tangentCases));
}

TEST(SystemResiduals, DimensionsHaveTheirAnalyticValuesAndExactPartials) {
  checkCases(std::begin(dimensionCases), std::end(dimensionCases));
}

TEST(SystemResiduals, SmoothArcsThatContinueEachOtherMeetBothEquations) {
  // Smoothness is admitted at spline ends only; the equations themselves hold
  // for any two ends, so the constraint is placed without the checks.
  Sketch s = sketchOf({Arc{{0, 0}, 2, 0, kPi / 2}, Arc{{0, 0}, 2, kPi / 2, kPi}});
  // Pushed straight onto the list, skipping addConstraint and its checks.
  s.constraints.push_back(constraintOf(K::smooth, {at(1, R::end), at(2, R::start)}, {}));
  // Given an id by hand, because the System keys per-constraint data such as smoothScales by it,
  // as the smoothness-scaling test below reads at.
  s.constraints.back().id = 9;
  const System system(s, false);
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints.back(), r);
  // One arc ends at (0, 2) and the other starts there on the same circle, with the same heading
  // and curvature, so both residuals vanish.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].value, 0, 1e-12);
  EXPECT_NEAR(r[1].value, 0, 1e-12);
}

TEST(SystemResiduals, DrivenConstraintsHaveNone) {
  // Value 0 and driven true; a driven dimension is not an equation, so any value would do.
  Sketch s = Draft{Point{{0, 0}}, Point{{0, 3}}}.with(K::distance, {at(1), at(2)}, {}, 0, true).sketch;
  const System system(s, false);
  std::vector<numeric::Dual> r;
  // Driven constraints add nothing, so the vector stays empty.
  system.residuals(s.constraints.back(), r);
  EXPECT_TRUE(r.empty());
}

// The circle's radius is 2 against a stored value of 5. The override of 3, keyed by the
// constraint's id, is read instead, giving 2 − 3 = −1.
TEST(SystemResiduals, AnOverrideDrivesADimensionInsteadOfItsValue) {
  Sketch s = Draft{Circle{{0, 0}, 2}}.with(K::radius, {}, {1}, 5).sketch;
  System system(s, false);
  system.valueOverrides[s.constraints.back().id] = 3;
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints.back(), r);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, -1);
}

TEST(SystemResiduals, SignsStayAsBuiltWhenThePointsCrossOver) {
  Sketch s = Draft{Point{{5, 0}}, Point{{2, 0}}}.with(K::horizontalDistance, {at(1), at(2)}, {}, 3).sketch;
  System system(s, false);
  // Built with the second point left of the first, so the branch for this constraint is −1.
  EXPECT_EQ(system.branches.at(s.constraints.back().id), -1);
  // values[2] is the second point's x, since the first point holds indices 0 and 1.
  system.values[2] = 9;  // the second point now lies right of the first
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints.back(), r);
  ASSERT_EQ(r.size(), 1u);
  // The branch stays −1, so the measure is −(9 − 5) = −4 and the residual is −4 − 3.
  EXPECT_EQ(r[0].value, -4 - 3);
}

// The tangent's side and circle case are taken from the sketch as built; a
// circle pushed across the line, or out of the other, keeps them.
TEST(SystemResiduals, TangentCasesStayAsBuiltWhenTheCurvesCross) {
  // The line takes values 0 to 3 and the circle 4 to 6, so values[5] is the centre's y.
  const Sketch beside = Draft{Line{{0, 0}, {10, 0}}, Circle{{5, 3}, 2}}.with(K::tangent, {}, {1, 2}).sketch;
  System line(beside, false);
  line.values[5] = -3;  // the circle's centre now right of the line
  std::vector<numeric::Dual> r;
  line.residuals(beside.constraints.back(), r);
  // The side stays the left one chosen when built, so the signed distance −3 less the radius 2
  // gives −5.
  EXPECT_EQ(valuesOf(r), (std::vector<double>{-3 - 2}));

  const Sketch inside = Draft{Circle{{0, 0}, 3}, Circle{{2.5, 0}, 1}}.with(K::tangent, {}, {1, 2}).sketch;
  System circles(inside, false);
  // A branch of 1 marks the inside case for these circles.
  EXPECT_EQ(circles.branches.at(inside.constraints.back().id), 1);
  // The second circle's values start at 3, so this moves its centre x to 5.
  circles.values[3] = 5;  // the small circle now outside the large one
  r.clear();
  circles.residuals(inside.constraints.back(), r);
  // The inside form is kept: the distance 5 less 3 − 1 gives 3.
  EXPECT_EQ(valuesOf(r), (std::vector<double>{5 - (3 - 1)}));
}

// Arcs of radius 2 and 1 meeting at (0, 2) with one tangent: curvatures 1/2
// and −1 (the second's tangent turned to point out of it), the sum scaled by
// the square of the first arc's length, π.
TEST(SystemResiduals, SmoothnessScalesTheCurvatureGapByTheFirstCurvesLength) {
  Sketch s = sketchOf({Arc{{0, 0}, 2, 0, kPi / 2}, Arc{{0, 1}, 1, kPi / 2, kPi}});
  s.constraints.push_back(constraintOf(K::smooth, {at(1, R::end), at(2, R::start)}, {}));
  s.constraints.back().id = 9;
  const System system(s, false);
  // The first arc's length is 2 · π/2 = π.
  EXPECT_NEAR(system.smoothScales.at(9), kPi, 1e-12);
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints.back(), r);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].value, 0, 1e-12);
  EXPECT_NEAR(r[1].value, (0.5 - 1) * kPi * kPi, 1e-12);
  // The partials of the smoothness residuals, with their scale, also match central differences.
  expectPartialsMatchDifferences(s, s.constraints.back());
}

TEST(SystemResiduals, HeldEndsAddNoPartials) {
  // The fix of the line's end comes first, then the horizontal constraint, so their ids are 0 and
  // 1.
  Sketch s = Draft{Line{{0, 0}, {4, 1}}}.with(K::fix, {at(1, R::end)}, {}).with(K::horizontal, {}, {1}).sketch;
  const System system(s, false);
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints[0], r);
  EXPECT_TRUE(r.empty());  // the fix holds its variables and needs no equation
  system.residuals(s.constraints[1], r);
  ASSERT_EQ(r.size(), 1u);
  // Only the start's y, variable 1, carries a partial; the end's y, variable 3, is held by the
  // fix.
  ASSERT_EQ(r[0].count, 1);
  EXPECT_EQ(r[0].indexAt(0), 1);
}

// Pins the behaviour of a line whose ends meet: the residual comes out as a non-finite value
// rather than an error.
TEST(SystemResiduals, ALineOfNoLengthGivesResidualsThatAreNotFinite) {
  Sketch s = Draft{Line{{0, 0}, {2, 0}}, Line{{0, 1}, {0, 4}}}.with(K::parallel, {}, {1, 2}).sketch;
  System system(s, false);
  // values[2] is the first line's end x, so the end lands on the start at (0, 0).
  system.values[2] = 0;  // the first line's end onto its start
  std::vector<numeric::Dual> r;
  system.residuals(s.constraints.back(), r);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_FALSE(std::isfinite(r[0].value));
}

}  // namespace
}  // namespace torv::kest::sketch
