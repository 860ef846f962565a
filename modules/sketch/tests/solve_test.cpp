/*
 * Checks solve on small sketches built with Draft or sketchOf, reading both its SolveReport
 * (success, message, group, variable and equation counts, steps, unsolved ids, residual) and the
 * geometry it leaves. The cases cover the paths that do nothing, far dimensions ramped in stages
 * planned by planStages, refusal of degenerate results with the sketch left exactly as it was, and
 * constraints naming things the sketch lacks. For those constraints, drag, analyseFreedom,
 * classifyConstraint and measureDimension must also answer without failing. Further cases cover
 * reference sketches that decide branches and the size-scaled tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solve_steps.hpp"
#include "system_fixtures.hpp"
#include "torv/sketch/constraint_effect.hpp"
#include "torv/sketch/drag.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/sketch/measure.hpp"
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
  // The count is asserted first so the per-point loop can look up every entity of was in got.
  ASSERT_EQ(got.entities.size(), was.entities.size());
  for (const auto& e : was.entities) {
    // The tolerance is 0: a refused or idle solve must leave each coordinate bit for bit as it
    // was, not merely close.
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
  // Two free points give 4 variables, and the single distance is 1 equation; moving the distance
  // from 10 to 100 takes at least one step.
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
  // The point starts in the direction (1, 1), so at distance 1000 both coordinates are 1000/√2; a
  // solve that cut across would leave that diagonal.
  EXPECT_NEAR(p.x, 1000 / std::sqrt(2.0), 1e-6);
  EXPECT_NEAR(p.y, 1000 / std::sqrt(2.0), 1e-6);
  expectNear(positionOf(s, at(1)), {0, 0}, 0);
}

TEST(Solve, ARelationAlreadyMetChangesNothing) {
  // The line already sits at y = 1, so the horizontal relation holds from the start.
  Sketch s = Draft{Line{{0, 1}, {5, 1}}}.with(K::horizontal, {}, {1}).sketch;
  const SolveReport r = solve(s, {});
  EXPECT_TRUE(r.solved);
  EXPECT_EQ(r.groups, 1);
  // The group is still counted, but it takes no steps and nothing is written back.
  EXPECT_EQ(r.groupsMoved, 0);
  EXPECT_EQ(r.steps, 0);
  EXPECT_FALSE(r.changed);
}

TEST(Solve, ALineSqueezedToAPointIsRefusedAndTheSketchKept) {
  // Tying both ends of the line to one point forces it to zero length; the message names the kind
  // of entity that degenerates.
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
    // A fit spline is given parameters that match its two points; the two forms are refused with
    // different messages.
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
  // The second pair alone could be met, yet the whole sketch stays unchanged: one group that fails
  // keeps every group from being written. The residual 2 is |5 − 3| for the held pair.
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
  // With zero steps allowed the distance cannot move from 10 to 11, and the message gives that
  // count.
  options.maxSteps = 0;
  const SolveReport r = solve(s, options);
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The sketch could not be solved: the constraints were not met after 0 steps.");
  EXPECT_EQ(r.unsolved, (std::vector<std::uint64_t>{s.constraints[0].id}));
}

TEST(Solve, ADrivenDimensionTakesItsMeasureEvenWhenNothingMoves) {
  // The final true makes the distance driven. It adds no group and moves nothing, but its stored
  // 42 is overwritten with the measured 5 of the 3-4-5 pair.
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
  // The sweep may reach a whole turn but must not pass it, and the start is brought into [0, 2π).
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
  // Stepping is turned off so the angle is settled in one go and lands on the wrong root.
  options.stepDimensions = false;
  const SolveReport r = solve(s, options);
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The constraints cannot all be met at once.");
  ASSERT_FALSE(r.unsolved.empty());
  // The angle constraint, the fourth one, is listed first among the unsolved.
  EXPECT_EQ(r.unsolved.front(), s.constraints[3].id);
  expectSameGeometry(s, before);
}

// The lists are public, so a constraint can name what the sketch does not
// hold. The solve fails with the constraint check's words and the sketch stays
// as it was; the other solver operations answer without reading outside the
// variables.
TEST(Solve, AConstraintNamingWhatTheSketchDoesNotHoldFailsTheSolve) {
  // Each case damages a copy of base in one way; says is the message that solve and drag must both
  // return.
  const struct {
    void (*spoil)(Sketch&);
    const char* says;
  } cases[] = {
      {[](Sketch& s) { s.constraints.push_back({50, K::horizontal, {}, {99}}); },
       "Horizontal: the sketch has no such entity"},
      {[](Sketch& s) { s.constraints.push_back({50, K::coincident, {at(99), at(1)}, {}}); },
       "Coincident: the sketch has no such entity"},
      {[](Sketch& s) { s.entities.erase(s.entities.begin()); }, "Distance: the sketch has no such entity"},
      {[](Sketch& s) { s.constraints.push_back({50, K::coincident, {at(3, R::node, 7), at(1)}, {}}); },
       "Coincident: a spline has no such point"},
      {[](Sketch& s) { s.constraints.push_back({50, K::coincident, {at(2, R::start), at(1)}, {}}); },
       "Coincident: a circle has no start"},
  };
  // Before any damage base is valid: the distance joins the point to the spline's start, and the
  // radius is set on the circle.
  const Sketch base = Draft{Point{{0, 0}}, Circle{{5, 0}, 1}, Spline{{{0, 3}, {1, 4}, {2, 3}}, true, {}}}
                          .with(K::distance, {at(1), at(3, R::start)}, {}, 4)
                          .with(K::radius, {}, {2}, 2)
                          .sketch;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Sketch s = base;
    c.spoil(s);
    const Sketch before = s;
    const SolveReport r = solve(s, {});
    EXPECT_FALSE(r.solved);
    EXPECT_EQ(r.message, c.says);
    expectSameGeometry(s, before);
    ASSERT_EQ(s.constraints.size(), before.constraints.size());
    // Constraint values are compared as well, so a failed solve does not update stored values
    // either.
    for (std::size_t i = 0; i < s.constraints.size(); ++i) EXPECT_EQ(s.constraints[i].value, before.constraints[i].value);
    // drag on a damaged sketch gives the same message and moves nothing.
    EXPECT_EQ(drag(s, s.entities.back().id, {0, 0}, {1, 1}, {}).message, c.says);
    expectSameGeometry(s, before);
    // After each kind of damage, analyseFreedom still answers and reports one group per remaining
    // entity.
    EXPECT_EQ(analyseFreedom(s).groups, static_cast<std::int32_t>(s.entities.size()));
    EXPECT_EQ(classifyConstraint(s, constraintOf(K::radius, {}, {2}, 3)).effect, ConstraintEffect::Effect::adds);
    // The circle's drawn radius of 1 is measured exactly, even though a radius constraint on it
    // asks for 2.
    EXPECT_NEAR(core::valueOf(measureDimension(s, constraintOf(K::radius, {}, {2}))), 1, 0);
  }
}

// The stages a group's solve plans: a ramp per far dimension, half the
// smaller of its ends per stage (π/12 for an angle), at most 32 stages, and
// one stage whenever a relation of the group is not met yet.
TEST(SolveStages, FarDimensionsAreRampedInAtMostThirtyTwoStages) {
  const double deg = kPi / 180;
  const struct {
    const char* name;
    Sketch sketch;
    std::int32_t stages;
    double from;
    double to;
  } cases[] = {
      {"10 to 100 in stages of 5", Draft{Point{{0, 0}}, Point{{10, 0}}}.with(K::distance, {at(1), at(2)}, {}, 100).sketch,
       18, 10, 100},
      {"1 to 1000, 1998 stages capped", Draft{Point{{0, 0}}, Point{{1, 0}}}.with(K::distance, {at(1), at(2)}, {}, 1000).sketch,
       32, 1, 1000},
      {"an angle from 30 to 140 degrees in stages of 15",
       Draft{Line{{0, 0}, {1, 0}}, Line{{0, 0}, {std::cos(30 * deg), std::sin(30 * deg)}}}
           .with(K::angle, {}, {1, 2}, 140 * deg)
           .sketch,
       8, 30 * deg, 140 * deg},
      {"a coincidence not met yet", Draft{Point{{0, 0}}, Point{{10, 0}}, Point{{0, 1}}}
                                        .with(K::distance, {at(1), at(2)}, {}, 100)
                                        .with(K::coincident, {at(1), at(3)}, {})
                                        .sketch,
       1, 10, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const System system(c.sketch, false);
    const Plan plan = planStages(system, groupsOf(system).front(), 1e-11);
    EXPECT_EQ(plan.stages, c.stages);
    ASSERT_EQ(plan.ramps.size(), 1u);
    EXPECT_EQ(plan.ramps[0].id, c.sketch.constraints[0].id);
    // from is measured from the geometry, so it is checked only to rounding; to is the
    // constraint's own value and must match exactly.
    EXPECT_NEAR(plan.ramps[0].from, c.from, 1e-12);
    EXPECT_EQ(plan.ramps[0].to, c.to);
  }
  // A distance already at its value needs no ramp and gets a single stage.
  const Sketch met = Draft{Point{{0, 0}}, Point{{10, 0}}}.with(K::distance, {at(1), at(2)}, {}, 10).sketch;
  const System system(met, false);
  const Plan plan = planStages(system, groupsOf(system).front(), 1e-11);
  EXPECT_EQ(plan.stages, 1);
  EXPECT_TRUE(plan.ramps.empty());
}

// An angle far from its value, solved in one settle, lands on the other root
// of its equation and is refused; stepped in stages it turns round to it.
TEST(Solve, AFarAngleSteppedInStagesReachesItsValue) {
  const double deg = kPi / 180;
  const Sketch drawn = Draft{Line{{0, 0}, {4, 0}}, Line{{0, 0}, {3 * std::cos(10 * deg), 3 * std::sin(10 * deg)}}}
                           .with(K::fix, {}, {1})
                           .with(K::fix, {at(2, R::start)}, {})
                           .with(K::distance, {at(2, R::start), at(2, R::end)}, {}, 3)
                           .with(K::angle, {}, {1, 2}, 170 * deg)
                           .sketch;
  Sketch stepped = drawn;
  const SolveReport r = solve(stepped, {});
  ASSERT_TRUE(r.solved) << r.message;
  // The stepped solve turns the line round to 170° with its length of 3 kept, so its end lies at
  // 3(cos 170°, sin 170°).
  EXPECT_NEAR(core::valueOf(measureDimension(stepped, stepped.constraints[3])), 170 * deg, 1e-9);
  expectNear(positionOf(stepped, at(2, R::end)), {3 * std::cos(170 * deg), 3 * std::sin(170 * deg)}, 1e-9);
  Sketch direct = drawn;
  SolveOptions once;
  once.stepDimensions = false;
  const SolveReport d = solve(direct, once);
  EXPECT_FALSE(d.solved);
  EXPECT_EQ(d.message, "The constraints cannot all be met at once.");
}

// Ramped in stages, these dimensions lead to a place from which the last
// settle cannot reach them; settled again from where the group started, they
// are met.
TEST(Solve, AFailedSettleAfterTheStagesIsRetriedFromTheStart) {
  const double deg = kPi / 180;
  Sketch s = Draft{Line{{-9, -9}, {9, -9}}, Line{{9, -9}, {8, 3}}, Line{{8, 3}, {-7, 10}}, Line{{-7, 10}, {-9, -9}}}
                 .with(K::coincident, {at(1, R::end), at(2, R::start)}, {})
                 .with(K::coincident, {at(2, R::end), at(3, R::start)}, {})
                 .with(K::coincident, {at(3, R::end), at(4, R::start)}, {})
                 .with(K::coincident, {at(4, R::end), at(1, R::start)}, {})
                 .with(K::fix, {}, {1})
                 .with(K::angle, {}, {1, 2}, 80 * deg, false, 1)
                 .with(K::angle, {}, {1, 3}, 90 * deg, false, 3)
                 .with(K::distance, {at(4, R::start), at(4, R::end)}, {}, 17)
                 .sketch;
  const SolveReport r = solve(s, {});
  ASSERT_TRUE(r.solved) << r.message;
  EXPECT_NEAR(core::valueOf(measureDimension(s, s.constraints[5])), 80 * deg, 1e-9);
  EXPECT_NEAR(core::valueOf(measureDimension(s, s.constraints[6])), 90 * deg, 1e-9);
  EXPECT_NEAR(core::valueOf(measureDimension(s, s.constraints[7])), 17, 1e-9);
}

// The reference's decisions are kept: a horizontal distance measured to the
// left in the sketch, but to the right in the reference, is met to the right.
TEST(Solve, AReferenceSketchKeepsItsBranches) {
  auto drawn = [](double x) {
    return Draft{Point{{0, 0}}, Point{{x, 0}}}
        .with(K::fix, {at(1)}, {})
        .with(K::horizontalDistance, {at(1), at(2)}, {}, 5)
        .sketch;
  };
  const Sketch right = drawn(3);
  Sketch left = drawn(-3);
  Sketch alone = left;
  // Without a reference the point keeps its side: it starts at −3 and is met at −5.
  ASSERT_TRUE(solve(alone, {}).solved);
  expectNear(positionOf(alone, at(2)), {-5, 0}, 1e-9);
  SolveOptions options;
  options.reference = &right;
  // Drawn at +3, the reference decides the side, so the same sketch is met at +5.
  ASSERT_TRUE(solve(left, options).solved);
  expectNear(positionOf(left, at(2)), {5, 0}, 1e-9);
  // A reference without the dimension decides nothing for it.
  Sketch other = drawn(-3);
  const Sketch bare = sketchOf({Point{{0, 0}}, Point{{3, 0}}});
  options.reference = &bare;
  ASSERT_TRUE(solve(other, options).solved);
  expectNear(positionOf(other, at(2)), {-5, 0}, 1e-9);
}

TEST(Solve, ToleranceGrowsWithTheSketchAboveAMetre) {
  EXPECT_EQ(scaledTolerance(Sketch{}, 1e-11), 1e-11);
  EXPECT_EQ(scaledTolerance(sketchOf({Line{{0, 0}, {3, 4}}}), 1e-11), 1e-11);
  EXPECT_NEAR(scaledTolerance(sketchOf({Line{{0, 0}, {3000, 4000}}}), 1e-11), 5e-11, 1e-24);
}

}  // namespace
}  // namespace torv::kest::sketch
