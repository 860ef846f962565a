// Small sketches as a user draws them, roughly, then dimensions: what the
// solve makes of them, how much freedom is left, and what each constraint
// one could add next would do. Expected geometry is worked out by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "system_fixtures.hpp"
#include "torv/sketch/constraint_effect.hpp"
#include "torv/sketch/drag.hpp"
#include "torv/sketch/freedom.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using Effect = ConstraintEffect::Effect;
using fixture::kPi;

using fixture::positionOf;

// Lines 1 to 4 round a rectangle drawn a little askew, square at its corners.
Draft squareCornered() {
  // Drawn slightly askew with its corners already meeting, so the solve has to change only the
  // directions and sizes of the sides.
  Draft d{Line{{0, 0}, {38, 1}}, Line{{38, 1}, {39, 22}}, Line{{39, 22}, {-1, 19}}, Line{{-1, 19}, {0, 0}}};
  for (std::uint64_t i = 1; i <= 4; ++i) d.with(K::coincident, {at(i, R::end), at(i % 4 + 1, R::start)}, {});
  // The sides alternate horizontal and vertical, one direction equation each.
  d.with(K::horizontal, {}, {1}).with(K::vertical, {}, {2}).with(K::horizontal, {}, {3}).with(K::vertical, {}, {4});
  return d;
}

// The rectangle with corner 1 fixed at the origin.
Draft placedRectangle() {
  Draft d = squareCornered();
  d.with(K::fix, {at(1, R::start)}, {});
  return d;
}

// The placed rectangle, 40 wide and 20 high.
Draft rectangle() {
  Draft d = placedRectangle();
  d.with(K::horizontalDistance, {at(1, R::start), at(1, R::end)}, {}, 40);
  d.with(K::verticalDistance, {at(2, R::start), at(2, R::end)}, {}, 20);
  return d;
}

// A slot: line 1 along the bottom, arc 2 on the right, line 3 along the top,
// arc 4 on the left, each end on the next, the lines tangent to both arcs.
Draft slot() {
  // Drawn with radius 5 and centres 20 apart; the dimensions below change these to radius 6 and
  // centres 30 apart.
  Draft d{Line{{-10, -5}, {10, -5}}, Arc{{10, 0}, 5, -kPi / 2, kPi / 2}, Line{{10, 5}, {-10, 5}},
          Arc{{-10, 0}, 5, kPi / 2, 3 * kPi / 2}};
  d.with(K::coincident, {at(1, R::end), at(2, R::start)}, {});
  d.with(K::coincident, {at(2, R::end), at(3, R::start)}, {});
  d.with(K::coincident, {at(3, R::end), at(4, R::start)}, {});
  d.with(K::coincident, {at(4, R::end), at(1, R::start)}, {});
  for (const auto& [line, arc] : {std::pair{1, 2}, {1, 4}, {3, 2}, {3, 4}}) d.with(K::tangent, {}, {std::uint64_t(line), std::uint64_t(arc)});
  // Fixing arc 2's centre at (10, 0) and the 30 distance put arc 4's centre at (−20, 0). Radius 6
  // on both arcs then puts the lines at y = ±6.
  d.with(K::horizontal, {}, {1}).with(K::fix, {at(2, R::center)}, {}).with(K::equal, {}, {2, 4});
  d.with(K::radius, {}, {2}, 6);
  d.with(K::horizontalDistance, {at(4, R::center), at(2, R::center)}, {}, 30);
  return d;
}

// Lines 1 to 3 round a triangle A B C, A fixed, AB horizontal and 10 long,
// BC 10 long and the angle at A 60 degrees: an equilateral triangle.
Draft triangle() {
  // Drawn near the triangle but not on it: B at (9, 0.5) and C at (4, 7).
  Draft d{Line{{0, 0}, {9, 0.5}}, Line{{9, 0.5}, {4, 7}}, Line{{4, 7}, {0, 0}}};
  for (std::uint64_t i = 1; i <= 3; ++i) d.with(K::coincident, {at(i, R::end), at(i % 3 + 1, R::start)}, {});
  d.with(K::fix, {at(1, R::start)}, {}).with(K::horizontal, {}, {1});
  d.with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 10);
  d.with(K::distance, {at(2, R::start), at(2, R::end)}, {}, 10);
  d.with(K::angle, {at(1, R::start), at(1, R::end), at(2, R::end)}, {}, kPi / 3);
  return d;
}

// A circle of radius 3 tangent to two fixed lines along the axes.
Draft circleInCorner() {
  // Both lines are fixed whole, so only the circle's centre and radius can move: 3 unknowns
  // against 2 tangencies and 1 radius.
  Draft d{Line{{0, 0}, {20, 0}}, Line{{0, 0}, {0, 20}}, Circle{{4, 5}, 2}};
  d.with(K::fix, {}, {1}).with(K::fix, {}, {2});
  d.with(K::tangent, {}, {1, 3}).with(K::tangent, {}, {2, 3}).with(K::radius, {}, {3}, 3);
  return d;
}

// A spline through three points, its start fixed and its end held level
// with it, 20 to the right.
Draft levelSpline() {
  Sketch s;
  // The spline goes in through a Sketch, which is then handed to the draft. A failing addEntity
  // fails the calling test, but the helper still returns.
  EXPECT_FALSE(core::isError(s.addEntity(Spline{{{0, 0}, {5, 3}, {12, 1}}, true, {}}, false)));
  Draft d{};
  d.sketch = s;
  // Here horizontal ties two points, the start and the end, to the same y rather than a whole
  // line.
  d.with(K::fix, {at(1, R::start)}, {}).with(K::horizontal, {at(1, R::start), at(1, R::end)}, {});
  d.with(K::horizontalDistance, {at(1, R::start), at(1, R::end)}, {}, 20);
  return d;
}

// A point together with the place the solve must put it.
struct Corner {
  PointRef point;
  math::Vector2 want;
};

TEST(SketchScenario, SolvesToTheGeometryWorkedOutByHand) {
  // The height of an equilateral triangle with side 10, 5√3.
  const double h = 10 * std::sqrt(3.0) / 2;
  const struct {
    const char* name;
    Sketch sketch;
    std::vector<Corner> corners;
    std::int32_t variables;
    // For the rectangle these counts match 16 line coordinates less the 2 fixed, giving 14,
    // against 8 coincidence, 4 direction and 2 dimension equations. The spline is the one case
    // with more variables (4) than equations (2).
    std::int32_t equations;
  } cases[] = {
      {"a rectangle", rectangle().sketch,
       {{at(1, R::start), {0, 0}}, {at(2, R::start), {40, 0}}, {at(3, R::start), {40, 20}}, {at(4, R::start), {0, 20}}},
       14, 14},
      {"a slot", slot().sketch,
       {{at(1, R::start), {-20, -6}}, {at(1, R::end), {10, -6}}, {at(3, R::start), {10, 6}}, {at(3, R::end), {-20, 6}},
        {at(4, R::center), {-20, 0}}, {at(2, R::center), {10, 0}}},
       16, 16},
      {"a triangle", triangle().sketch, {{at(1, R::end), {10, 0}}, {at(2, R::end), {5, h}}}, 10, 10},
      {"a circle in a corner", circleInCorner().sketch, {{at(3, R::center), {3, 3}}}, 3, 3},
      {"a spline", levelSpline().sketch, {{at(1, R::start), {0, 0}}, {at(1, R::end), {20, 0}}}, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sketch s = c.sketch;
    const SolveReport r = solve(s, {});
    ASSERT_TRUE(r.solved) << r.message;
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(r.unsolved.empty());
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.groups, 1);
    // All of a sketch's entities form one connected group, and that group has to move from its
    // drawn place.
    EXPECT_EQ(r.groupsMoved, 1);
    EXPECT_GT(r.steps, 0);
    EXPECT_LE(r.largestResidual, scaledTolerance(s, 1e-11));
    EXPECT_EQ(r.variables, c.variables);
    EXPECT_EQ(r.equations, c.equations);
    for (const auto& corner : c.corners) expectNear(positionOf(s, corner.point), corner.want, 1e-9);
    // Solving what is solved moves nothing.
    const SolveReport again = solve(s, {});
    EXPECT_TRUE(again.solved);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.groupsMoved, 0);
  }
}

TEST(SketchScenario, TheSlotKeepsItsArcsAndTheCircleItsRadius) {
  Sketch s = slot().sketch;
  ASSERT_TRUE(solve(s, {}).solved);
  for (const std::uint64_t arc : {2u, 4u}) {
    const Arc& a = std::get<Arc>(s.findEntity(arc)->geometry);
    // Each arc keeps a half turn, end − start = π, between its ends on the lines at y = ±6.
    EXPECT_NEAR(a.radius, 6, 1e-9);
    EXPECT_NEAR(a.end - a.start, kPi, 1e-9);
  }
  Sketch c = circleInCorner().sketch;
  ASSERT_TRUE(solve(c, {}).solved);
  EXPECT_NEAR(std::get<Circle>(c.findEntity(3)->geometry).radius, 3, 1e-9);
}

TEST(SketchScenario, FreedomCountsMatchHandCounts) {
  // The slot keeps only its coincidences and tangencies, with no fix, horizontal, equal or
  // dimensions.
  Draft slotWithoutEqual{Line{{-10, -5}, {10, -5}}, Arc{{10, 0}, 5, -kPi / 2, kPi / 2}, Line{{10, 5}, {-10, 5}},
                         Arc{{-10, 0}, 5, kPi / 2, 3 * kPi / 2}};
  slotWithoutEqual.with(K::coincident, {at(1, R::end), at(2, R::start)}, {})
      .with(K::coincident, {at(2, R::end), at(3, R::start)}, {})
      .with(K::coincident, {at(3, R::end), at(4, R::start)}, {})
      .with(K::coincident, {at(4, R::end), at(1, R::start)}, {});
  for (const auto& [line, arc] : {std::pair{1, 2}, {1, 4}, {3, 2}, {3, 4}}) {
    slotWithoutEqual.with(K::tangent, {}, {std::uint64_t(line), std::uint64_t(arc)});
  }
  const struct {
    const char* name;
    Sketch sketch;
    std::int32_t total;
    std::vector<std::uint64_t> free;
  } cases[] = {
      // 16 variables less 8 corners less 4 directions: place 2, width, height.
      {"an undimensioned rectangle", squareCornered().sketch, 4, {1, 2, 3, 4}},
      {"a dimensioned rectangle", rectangle().sketch, 0, {}},
      // Two centres and two radii; the lines are the common tangents.
      {"a bare slot", slotWithoutEqual.sketch, 6, {1, 2, 3, 4}},
      {"a dimensioned slot", slot().sketch, 0, {}},
      {"a dimensioned triangle", triangle().sketch, 0, {}},
      {"a circle in a corner", circleInCorner().sketch, 0, {}},
      // The end keeps nothing free; the middle point keeps both coordinates.
      {"a spline with a fixed end", levelSpline().sketch, 2, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Freedom f = analyseFreedom(c.sketch);
    EXPECT_EQ(f.total, c.total);
    EXPECT_EQ(f.freeEntities, c.free);
    EXPECT_EQ(f.groups, 1);
  }
}

TEST(SketchScenario, EachNextConstraintIsJudgedAsAUserExpects) {
  Sketch rect = rectangle().sketch;
  Sketch slotted = slot().sketch;
  Sketch tri = triangle().sketch;
  Sketch corner = Draft{Line{{0, 0}, {20, 0}}, Line{{0, 0}, {0, 20}}, Circle{{3, 3}, 3}, Line{{0, 6}, {20, 6}},
                        Line{{0, 7}, {20, 7}}}
                      .with(K::fix, {}, {1})
                      .with(K::fix, {}, {2})
                      .with(K::fix, {}, {4})
                      .with(K::fix, {}, {5})
                      .with(K::tangent, {}, {1, 3})
                      .with(K::tangent, {}, {2, 3})
                      .with(K::radius, {}, {3}, 3)
                      .sketch;
  Sketch spline = levelSpline().sketch;
  // The other sketches are solved first, so each judgement starts from geometry that meets their
  // constraints.
  for (Sketch* s : {&rect, &slotted, &tri, &spline}) ASSERT_TRUE(solve(*s, {}).solved);
  const struct {
    const char* name;
    const Sketch& sketch;
    Constraint c;
    Effect effect;
  } cases[] = {
      {"rectangle: opposite sides parallel", rect, constraintOf(K::parallel, {}, {1, 3}), Effect::redundant},
      {"rectangle: adjacent sides perpendicular", rect, constraintOf(K::perpendicular, {}, {1, 2}), Effect::redundant},
      {"rectangle: a diagonal dimension", rect, constraintOf(K::distance, {at(1, R::start), at(2, R::end)}, {}, 50),
       Effect::redundant},
      {"rectangle: the bottom made vertical", rect, constraintOf(K::vertical, {}, {1}), Effect::contradicts},
      {"rectangle: equal sides", rect, constraintOf(K::equal, {}, {1, 2}), Effect::contradicts},
      {"slot: the top made horizontal", slotted, constraintOf(K::horizontal, {}, {3}), Effect::redundant},
      {"slot: the arcs concentric", slotted, constraintOf(K::concentric, {}, {2, 4}), Effect::contradicts},
      {"triangle: a third side of 10", tri, constraintOf(K::distance, {at(3, R::start), at(3, R::end)}, {}, 10),
       Effect::redundant},
      {"triangle: the second side made vertical", tri, constraintOf(K::vertical, {}, {2}), Effect::contradicts},
      {"circle: tangent to a line it touches", corner, constraintOf(K::tangent, {}, {4, 3}), Effect::redundant},
      {"circle: tangent to a line it misses", corner, constraintOf(K::tangent, {}, {5, 3}), Effect::contradicts},
      {"spline: its middle point fixed", spline, constraintOf(K::fix, {at(1, R::node, 1)}, {}), Effect::adds},
      {"spline: its middle point level", spline, constraintOf(K::horizontal, {at(1, R::start), at(1, R::node, 1)}, {}),
       Effect::adds},
      {"spline: its end made vertical", spline, constraintOf(K::vertical, {at(1, R::start), at(1, R::end)}, {}),
       Effect::contradicts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ConstraintEffect e = classifyConstraint(c.sketch, c.c);
    EXPECT_EQ(e.effect, c.effect);
    // through is empty exactly when the effect is adds; redundant and contradicting judgements
    // name the constraints behind them.
    EXPECT_EQ(e.through.empty(), c.effect == Effect::adds);
  }
}

TEST(SketchScenario, ImpliedConstraintsNameWhatImpliesThem) {
  Sketch rect = rectangle().sketch;
  ASSERT_TRUE(solve(rect, {}).solved);
  // Both horizontals, and nothing that only places or sizes the rectangle.
  const ConstraintEffect e = classifyConstraint(rect, constraintOf(K::parallel, {}, {1, 3}));
  EXPECT_EQ(e.through, (std::vector<std::uint64_t>{rect.constraints[4].id, rect.constraints[6].id}));
}

TEST(SketchScenario, AConsistentExtraDimensionStillSolves) {
  Draft d = rectangle();
  // √(40² + 20²) = √2000 ≈ 44.72 is the diagonal the rectangle already has, so this dimension
  // removes no freedom.
  d.with(K::distance, {at(1, R::start), at(2, R::end)}, {}, std::sqrt(40.0 * 40 + 20 * 20));
  const SolveReport r = solve(d.sketch, {});
  ASSERT_TRUE(r.solved) << r.message;
  expectNear(positionOf(d.sketch, at(3, R::start)), {40, 20}, 1e-9);
  EXPECT_EQ(analyseFreedom(d.sketch).total, 0);
}

TEST(SketchScenario, AContradictoryDimensionFailsAndKeepsTheDrawing) {
  Draft d = rectangle();
  // 50 against a diagonal of about 44.72 cannot be met.
  d.with(K::distance, {at(1, R::start), at(2, R::end)}, {}, 50);
  const Sketch before = d.sketch;
  const SolveReport r = solve(d.sketch, {});
  EXPECT_FALSE(r.solved);
  EXPECT_EQ(r.message, "The constraints cannot all be met at once.");
  EXPECT_FALSE(r.unsolved.empty());
  EXPECT_GT(r.largestResidual, 1e-3);
  EXPECT_FALSE(r.changed);
  for (std::size_t i = 0; i < before.entities.size(); ++i) {
    const Line& got = std::get<Line>(d.sketch.entities[i].geometry);
    const Line& was = std::get<Line>(before.entities[i].geometry);
    // The tolerance is 0: a failed solve must leave every coordinate exactly as it was.
    expectNear(got.start, was.start, 0);
    expectNear(got.end, was.end, 0);
  }
}

TEST(SketchScenario, DraggingACornerStretchesTheRectangle) {
  Sketch s = placedRectangle().sketch;
  // Only corner 1 is fixed and no size is set, so the rectangle stretches to put corner 3 on the
  // target: width 50, height 30.
  const DragReport r = drag(s, at(3, R::start), {50, 30}, DragOptions{});
  EXPECT_TRUE(r.moved);
  EXPECT_TRUE(r.reached);
  EXPECT_EQ(r.missedBy, 0);
  EXPECT_EQ(r.message, "");
  // The fixed corner must not move at all, hence the tolerance of 0.
  expectNear(positionOf(s, at(1, R::start)), {0, 0}, 0);
  expectNear(positionOf(s, at(2, R::start)), {50, 0}, 1e-8);
  expectNear(positionOf(s, at(3, R::start)), {50, 30}, 1e-8);
  expectNear(positionOf(s, at(4, R::start)), {0, 30}, 1e-8);
}

TEST(SketchScenario, AFullyDimensionedSketchDoesNotFollowTheMouse) {
  Sketch s = triangle().sketch;
  // Solved first, the triangle holds its exact shape before the drag.
  ASSERT_TRUE(solve(s, {}).solved);
  const Sketch before = s;
  const DragReport r = drag(s, at(2, R::end), {8, 12}, DragOptions{});
  EXPECT_FALSE(r.reached);
  // missedBy is the distance from where C stays, (5, 5√3), to the target (8, 12).
  EXPECT_NEAR(r.missedBy, math::distance(math::Vector2{5, 10 * std::sqrt(3.0) / 2}, math::Vector2{8, 12}), 1e-6);
  expectNear(positionOf(s, at(2, R::end)), positionOf(before, at(2, R::end)), 1e-9);
}

TEST(SketchScenario, DraggingTheSplinesMiddleLeavesItsEndsHeld) {
  Sketch s = levelSpline().sketch;
  // levelSpline is not solved first. The drag alone must bring the middle node to (7, −4) while
  // the start stays at (0, 0) and the end settles at (20, 0).
  const DragReport r = drag(s, at(1, R::node, 1), {7, -4}, DragOptions{});
  EXPECT_TRUE(r.reached);
  expectNear(positionOf(s, at(1, R::node, 1)), {7, -4}, 1e-8);
  expectNear(positionOf(s, at(1, R::start)), {0, 0}, 0);
  expectNear(positionOf(s, at(1, R::end)), {20, 0}, 1e-9);
}

}  // namespace
}  // namespace torv::kest::sketch
