/*
 * Exercises circular and rectangular pattern edits, which add copies of chosen entities. The count
 * includes the original. Each copy is tied back by an equal constraint, and a line's copy gets a
 * parallel only where no copied constraint already fixes its direction. The cases check copy
 * placement, the constraints reported in Made, and the refusals. Refusals include counts outside 2
 * to 1000, non-finite input, spans outside a whole turn, and instances that coincide. Every
 * refusal must leave sketchText unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/pattern_edits.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::storedConstraint;
using edit_fixture::expectConstraintsMet;
using edit_fixture::expectEditRefused;
using edit_fixture::expectPointNear;
using edit_fixture::geometryOf;
using edit_fixture::kindsOf;
using edit_fixture::okValue;
using edit_fixture::sketchText;
using K = ConstraintKind;

// A local name for π, used in the angle tables below.
constexpr double kPatternTestPi = std::numbers::pi;

// A circle of radius 1 at (10, 0): id 1.
Sketch circleOnXAxis() {
  // As the first entity, the circle gets id 1, which every case below passes as its selection.
  Sketch s;
  (void)s.addEntity(Circle{{10, 0}, 1}, false);
  return s;
}

std::vector<math::Vector2> centresOf(const Sketch& s, const std::vector<std::uint64_t>& ids) {
  std::vector<math::Vector2> centres;
  for (std::uint64_t id : ids) centres.push_back(geometryOf<Circle>(s, id).center);
  return centres;
}

TEST(PatternCircular, SpreadsCopiesOverTheAngleOrEvenlyRoundAWholeTurn) {
  const struct {
    int count;
    double angle;
    // Count includes the original. A span below a whole turn is split into count − 1 gaps, so the
    // last copy lands at the angle. A whole turn is split into count gaps, so no copy falls back
    // on the original. The third case shows a span 0.5e-9 past a whole turn still counts as one.
    std::vector<double> at;  // the copies' angles
  } cases[] = {
      {4, kPatternTestPi / 2, {kPatternTestPi / 6, kPatternTestPi / 3, kPatternTestPi / 2}},
      {4, 2 * kPatternTestPi, {kPatternTestPi / 2, kPatternTestPi, 1.5 * kPatternTestPi}},
      {4, 2 * kPatternTestPi + 0.5e-9, {kPatternTestPi / 2, kPatternTestPi, 1.5 * kPatternTestPi}},
      {3, -kPatternTestPi / 2, {-kPatternTestPi / 4, -kPatternTestPi / 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Sketch s = circleOnXAxis();
    // Turning about the origin, the original centre (10, 0) sits at radius 10 and angle 0.
    Made made = okValue(patternCircular(s, {1}, {0, 0}, c.count, c.angle));
    const auto centres = centresOf(s, made.entities);
    ASSERT_EQ(centres.size(), c.at.size());
    for (std::size_t i = 0; i < centres.size(); ++i)
      expectPointNear(centres[i], Circle{{0, 0}, 10}.pointAt(c.at[i]), "copy", 1e-7);
    // One equal per copy ties its radius to the original's.
    EXPECT_EQ(kindsOf(s, made.constraints), std::vector<K>(c.at.size(), K::equal));
    expectConstraintsMet(s);
  }
}

TEST(PatternCircular, TurnedLinesAreHeldEqualButNotParallel) {
  Sketch s;
  const std::uint64_t line = okValue(s.addEntity(Line{{5, 0}, {8, 0}}, false));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {line}));
  // Two instances over π/2: the single copy is turned a quarter, so (8, 0) lands at (0, 8).
  Made made = okValue(patternCircular(s, {line}, {0, 0}, 2, kPatternTestPi / 2));
  expectPointNear(geometryOf<Line>(s, made.entities[0]).end, {0, 8}, "turned a quarter");
  // The horizontal constraint no longer holds for the turned copy, and a parallel would contradict
  // the turn, so only equal is added.
  EXPECT_EQ(kindsOf(s, made.constraints), std::vector<K>{K::equal}) << "no horizontal, no parallel";
}

TEST(PatternRectangular, CopiesRowByRowInTheOrderChosen) {
  Sketch s = circleOnXAxis();
  const std::uint64_t line = okValue(s.addEntity(Line{{0, 0}, {0, 2}}, false));
  // Two instances along (5, 0) times two along (0, 3) make four; the three copies of two entities
  // give six.
  Made made = okValue(patternRectangular(s, {line, 1}, {5, 0}, 2, {0, 3}, 2));
  ASSERT_EQ(made.entities.size(), 6u);
  const math::Vector2 moves[] = {{5, 0}, {0, 3}, {5, 3}};
  // Copies come instance by instance, (5,0), (0,3), (5,3), and within each in the order chosen,
  // line before circle.
  for (int k = 0; k < 3; ++k) {
    expectPointNear(geometryOf<Line>(s, made.entities[2 * k]).start, moves[k], "line copy");
    expectPointNear(geometryOf<Circle>(s, made.entities[2 * k + 1]).center, math::Vector2{10, 0} + moves[k], "circle copy");
  }
  // The line had no constraint fixing its direction, so its copy is held parallel.
  EXPECT_EQ(kindsOf(s, made.constraints).front(), K::parallel);
  expectConstraintsMet(s);
}

TEST(PatternRectangular, AParallelIsAddedOnlyWhereItHoldsSomething) {
  Sketch s;
  const std::uint64_t free = okValue(s.addEntity(Line{{0, 0}, {1, 1}}, false));
  const std::uint64_t level = okValue(s.addEntity(Line{{0, 5}, {4, 5}}, false));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {level}));
  // With a second count of 1 and an empty step, this is a single row of two: one copy of each
  // line.
  Made made = okValue(patternRectangular(s, {free, level}, {10, 0}, 2, {}, 1));
  // The level line's copied horizontal already fixes its copy's direction, so only the free line
  // gets a parallel.
  EXPECT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::horizontal, K::parallel, K::equal, K::equal}));
  EXPECT_EQ(storedConstraint(s, made.constraints[1]).entities, (std::vector<std::uint64_t>{free, made.entities[0]}));
}

// The angle limit has a small allowance: 2π + 0.5e-9 was accepted above, but 2π + 2e-9 and −0.5e-9
// are refused. For rectangles, 41·25 = 1025 is over the limit. A count of 2 with a zero step makes
// coincident instances, as does a count of 3 along step with a second count of 2 and no second
// step. Two negative counts are refused even though their product is 4.
TEST(Pattern, CountsAndSpacingsAreChecked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const math::Vector2 none{}, step{1, 0};
  const struct {
    std::function<core::Result<Made>(Sketch&)> make;
    const char* says;
  } cases[] = {
      {[&](Sketch& s) { return patternCircular(s, {1}, {nan, 0}, 3, 1); }, "a pattern's centre and angle must be finite numbers"},
      {[&](Sketch& s) { return patternCircular(s, {1}, {0, 0}, 3, nan); }, "a pattern's centre and angle must be finite numbers"},
      {[](Sketch& s) { return patternCircular(s, {1}, {0, 0}, 1, 1); }, "a pattern needs at least two of what it repeats"},
      {[](Sketch& s) { return patternCircular(s, {1}, {0, 0}, 1001, 1); }, "a pattern has at most 1000 instances"},
      {[](Sketch& s) { return patternCircular(s, {1}, {0, 0}, 3, 2 * kPatternTestPi + 2e-9); },
       "a pattern round a point is spread over more than nothing and no more than a whole turn"},
      {[](Sketch& s) { return patternCircular(s, {1}, {0, 0}, 3, -0.5e-9); },
       "a pattern round a point is spread over more than nothing and no more than a whole turn"},
      {[](Sketch& s) { return patternCircular(s, {}, {0, 0}, 3, 1); }, "nothing was chosen"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, {nan, 0}, 2, none, 1); }, "a pattern's spacing must be finite numbers"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, step, 3, none, 2); }, "a pattern's instances must be some way apart"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, none, 2, step, 1); }, "a pattern's instances must be some way apart"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, step, 41, step, 25); }, "a pattern has at most 1000 instances"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, step, 0, step, 5); }, "a pattern needs at least two of what it repeats"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, step, 1, step, 1); }, "a pattern needs at least two of what it repeats"},
      {[&](Sketch& s) { return patternRectangular(s, {1}, step, -2, step, -2); }, "a pattern needs at least two of what it repeats"},
      {[&](Sketch& s) { return patternRectangular(s, {1, 7}, step, 2, step, 1); }, "the sketch has no such entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Sketch s = circleOnXAxis();
    const std::string before = sketchText(s);
    // The sketch text is taken before each call, so any partial change by a refused edit would
    // show.
    expectEditRefused(c.make(s), c.says);
    EXPECT_EQ(sketchText(s), before);
  }
}

TEST(Pattern, AThousandInstancesAreAccepted) {
  Sketch s;
  const std::uint64_t point = okValue(s.addEntity(Point{{0, 0}}, false));
  // 1000 instances include the original, so 999 copies are added.
  EXPECT_EQ(okValue(patternCircular(s, {point}, {1, 0}, 1000, 1)).entities.size(), 999u);
  Sketch t;
  (void)t.addEntity(Point{{0, 0}}, false);
  // t and u reuse the id from s, which assumes each fresh sketch gives its first entity the same
  // id. 40·25 is exactly the limit.
  EXPECT_EQ(okValue(patternRectangular(t, {point}, {1, 0}, 40, {0, 1}, 25)).entities.size(), 999u);
  Sketch u;
  (void)u.addEntity(Point{{0, 0}}, false);
  // An empty second step is accepted when its count is 1: three instances along x give two copies.
  EXPECT_EQ(okValue(patternRectangular(u, {point}, {1, 0}, 3, {}, 1)).entities.size(), 2u);
}

}  // namespace
}  // namespace torv::kest::sketch
