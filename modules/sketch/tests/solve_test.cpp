#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "system_fixtures.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using fixture::kPi;

using fixture::positionOf;

// Every entity's points where they were.
void expectSameGeometry(const Sketch& got, const Sketch& was) {
  ASSERT_EQ(got.entities.size(), was.entities.size());
  for (const auto& e : was.entities) {
    for (const auto& ref : was.pointsOf(e.id)) expectNear(positionOf(got, ref), positionOf(was, ref), 0);
  }
}

TEST(Solve, ASketchWithoutConstraintsSettlesNoGroup) {
  Sketch s = sketchOf({Point{{1, 2}}, Line{{0, 0}, {3, 4}}});
  const Sketch before = s;
  const SolveReport r = solve(s, {});
  EXPECT_TRUE(r.solved);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(r.groups, 0);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.variables, 6);
  EXPECT_EQ(r.equations, 0);
  expectSameGeometry(s, before);
}

TEST(Solve, ADistanceFarFromItsValueIsMet) {
  Sketch s = Draft{Point{{0, 0}}, Point{{10, 0}}}.with(K::distance, {at(1), at(2)}, {}, 100).sketch;
  const SolveReport r = solve(s, {});
  ASSERT_TRUE(r.solved) << r.message;
  EXPECT_NEAR(math::distance(positionOf(s, at(1)), positionOf(s, at(2))), 100, 1e-9);
  EXPECT_EQ(r.groups, 1);
  EXPECT_EQ(r.groupsMoved, 1);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.variables, 4);
  EXPECT_EQ(r.equations, 1);
  EXPECT_GT(r.steps, 0);
  EXPECT_TRUE(r.unsolved.empty());
}

TEST(Solve, AFarDimensionWithAFixedEndKeepsItsDirection) {
  // The ramp keeps each stage near the last, so the point moves out along the line.
  Sketch s = Draft{Point{{0, 0}}, Point{{1, 1}}}
                 .with(K::fix, {at(1)}, {})
                 .with(K::distance, {at(1), at(2)}, {}, 1000)
                 .sketch;
  const SolveReport r = solve(s, {});
  ASSERT_TRUE(r.solved) << r.message;
  const math::Vector2 p = positionOf(s, at(2));
  EXPECT_NEAR(p.x, 1000 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(p.y, 1000 / std::sqrt(2.0), 1e-6);
  expectNear(positionOf(s, at(1)), {0, 0}, 0);
}

TEST(Solve, ARelationAlreadyMetChangesNothing) {
  Sketch s = Draft{Line{{0, 1}, {5, 1}}}.with(K::horizontal, {}, {1}).sketch;
  const SolveReport r = solve(s, {});
  EXPECT_TRUE(r.solved);
  EXPECT_EQ(r.groups, 1);
  EXPECT_EQ(r.groupsMoved, 0);
  EXPECT_EQ(r.steps, 0);
  EXPECT_FALSE(r.changed);
}

TEST(Solve, ALineSqueezedToAPointIsRefusedAndTheSketchKept) {
  Sketch s = Draft{Line{{0, 0}, {4, 0}}, Point{{2, 3}}}
                 .with(K::coincident, {at(1, R::start), at(2)}, {})
                 .with(K::coincident, {at(1, R::end), at(2)}, {})
                 .sketch;
  const Sketch before = s;
  const SolveReport r = solve(s, {});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The constraints would leave a line with no length.");
  EXPECT_FALSE(r.changed);
  expectSameGeometry(s, before);
}

TEST(Solve, SplinePointsMadeToMeetAreRefusedByKind) {
  for (const bool fit : {true, false}) {
    SCOPED_TRACE(fit ? "fit" : "control points");
    Spline spline{{{0, 0}, {4, 1}}, fit, {}};
    if (fit) spline.parameters = {0, 1};
    Sketch s = Draft{spline, Point{{2, 3}}}
                   .with(K::coincident, {at(1, R::start), at(2)}, {})
                   .with(K::coincident, {at(1, R::end), at(2)}, {})
                   .sketch;
    const SolveReport r = solve(s, {});
    EXPECT_FALSE(r.solved);
    EXPECT_EQ(r.message, fit ? "The constraints would put two of a spline's points in one place."
                             : "The constraints would leave a spline with no length.");
  }
}

TEST(Solve, AnUnmetGroupListsItsConstraintsFarthestFirst) {
  // The point is held by its fix, so the distance cannot be met.
  Sketch s = Draft{Point{{0, 0}}, Point{{3, 0}}, Point{{20, 0}}, Point{{21, 0}}}
                 .with(K::fix, {at(1)}, {})
                 .with(K::fix, {at(2)}, {})
                 .with(K::distance, {at(1), at(2)}, {}, 5)
                 .with(K::distance, {at(3), at(4)}, {}, 2)
                 .sketch;
  const Sketch before = s;
  const SolveReport r = solve(s, {});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The constraints cannot all be met: everything they refer to is fixed.");
  EXPECT_EQ(r.unsolved, (std::vector<std::uint64_t>{s.constraints[2].id}));
  EXPECT_NEAR(r.largestResidual, 2, 1e-12);
  expectSameGeometry(s, before);
}

TEST(Solve, AStepLimitTooSmallIsNamedInTheMessage) {
  Sketch s = Draft{Point{{0, 0}}, Point{{10, 0}}}.with(K::distance, {at(1), at(2)}, {}, 11).sketch;
  SolveOptions options;
  options.maxSteps = 0;
  const SolveReport r = solve(s, options);
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The sketch could not be solved: the constraints were not met after 0 steps.");
  EXPECT_EQ(r.unsolved, (std::vector<std::uint64_t>{s.constraints[0].id}));
}

TEST(Solve, ADrivenDimensionTakesItsMeasureEvenWhenNothingMoves) {
  Sketch s = Draft{Point{{0, 0}}, Point{{3, 4}}}.with(K::distance, {at(1), at(2)}, {}, 0, true).sketch;
  s.constraints[0].value = 42;
  const SolveReport r = solve(s, {});
  EXPECT_TRUE(r.solved);
  EXPECT_FALSE(r.changed);
  EXPECT_EQ(r.groups, 0);
  EXPECT_NEAR(s.constraints[0].value, 5, 1e-12);
}

TEST(Solve, AnArcDrivenToAWholeTurnStaysOneTurn) {
  Sketch s = Draft{Arc{{0, 0}, 1, 0, kPi}}
                 .with(K::fix, {at(1, R::center)}, {})
                 .with(K::radius, {}, {1}, 1)
                 .with(K::arcLength, {}, {1}, 2 * kPi)
                 .sketch;
  const SolveReport r = solve(s, {});
  ASSERT_TRUE(r.solved) << r.message;
  const Arc& arc = std::get<Arc>(s.entities[0].geometry);
  EXPECT_LE(arc.end - arc.start, 2 * kPi);
  EXPECT_NEAR(arc.end - arc.start, 2 * kPi, 1e-9);
  EXPECT_GE(arc.start, 0);
  EXPECT_LT(arc.start, 2 * kPi);
}

TEST(Solve, AnAngleSettledOnItsOtherRootIsRefused) {
  // Line 2 starts 200 degrees from line 1: the nearer root of the 30 degree
  // equation is 210 degrees, which measures 150.
  const double turn = 200 * kPi / 180;
  Sketch s = Draft{Line{{0, 0}, {1, 0}}, Line{{0, 0}, {std::cos(turn), std::sin(turn)}}}
                 .with(K::fix, {}, {1})
                 .with(K::fix, {at(2, R::start)}, {})
                 .with(K::distance, {at(2, R::start), at(2, R::end)}, {}, 1)
                 .with(K::angle, {}, {1, 2}, kPi / 6)
                 .sketch;
  const Sketch before = s;
  SolveOptions options;
  options.stepDimensions = false;
  const SolveReport r = solve(s, options);
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The constraints cannot all be met at once.");
  ASSERT_FALSE(r.unsolved.empty());
  EXPECT_EQ(r.unsolved.front(), s.constraints[3].id);
  expectSameGeometry(s, before);
}

TEST(Solve, ToleranceGrowsWithTheSketchAboveAMetre) {
  EXPECT_EQ(scaledTolerance(Sketch{}, 1e-11), 1e-11);
  EXPECT_EQ(scaledTolerance(sketchOf({Line{{0, 0}, {3, 4}}}), 1e-11), 1e-11);
  EXPECT_NEAR(scaledTolerance(sketchOf({Line{{0, 0}, {3000, 4000}}}), 1e-11), 5e-11, 1e-24);
}

}  // namespace
}  // namespace torv::kest::sketch
