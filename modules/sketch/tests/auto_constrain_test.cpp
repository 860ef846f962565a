/*
 * Checks what autoConstrain finds in sketches drawn slightly off. Each test adds entities with
 * autoTestAdd, runs autoConstrain at a tolerance through autoKinds, and compares the kinds of the
 * constraints made, in the order they were made. autoKinds also expects no new entities.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "edit_fixtures.hpp"
#include "torv/sketch/auto_constrain.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::kindsOf;
using edit_fixture::okValue;
using K = ConstraintKind;

// Unwraps the result through okValue, so a refused add stops the test; returns the new entity's
// id.
std::uint64_t autoTestAdd(Sketch& s, Entity g) { return okValue(s.addEntity(std::move(g), false)); }

std::vector<K> autoKinds(Sketch& s, double tolerance) {
  const Made made = okValue(autoConstrain(s, tolerance));
  EXPECT_TRUE(made.entities.empty());
  return kindsOf(s, made.constraints);
}

// Each end lies within 0.0004 of its neighbour, inside the 0.001 tolerance, so all four corners
// meet. The expected list has levels and uprights but no parallel or perpendicular between sides.
TEST(AutoConstrain, ARectangleDrawnLooselyGetsMeetingsLevelsAndUprightsOnly) {
  Sketch s;
  autoTestAdd(s, Line{{0, 0}, {10, 0}});
  autoTestAdd(s, Line{{10.0003, 0.0004}, {10.0003, 5}});
  autoTestAdd(s, Line{{10, 5.0002}, {0, 5.0002}});
  autoTestAdd(s, Line{{0.0004, 5}, {0.0004, -0.0001}});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident,
                                                 K::horizontal, K::vertical, K::horizontal, K::vertical}));
}

// Three ends at the origin are joined by two coincidences, not three.
TEST(AutoConstrain, ThreeMeetingEndsNeedTwoCoincidences) {
  Sketch s;
  autoTestAdd(s, Line{{0, 0}, {10, 3}});
  autoTestAdd(s, Line{{0, 0}, {-4, 7}});
  autoTestAdd(s, Line{{0, 0}, {-5, -9}});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::coincident, K::coincident}));
}

// (5, 1) is the middle of the base from (0, 0) to (10, 2), so that end gets pointOnCurve on the
// base. (10, 2) is the base's own end, so that end gets a coincidence instead.
TEST(AutoConstrain, EndOnAMiddleIsOnTheCurveButEndOnAnEndIsNot) {
  Sketch s;
  const auto base = autoTestAdd(s, Line{{0, 0}, {10, 2}});
  autoTestAdd(s, Line{{5, 1}, {7, 9}});
  autoTestAdd(s, Line{{10, 2}, {13, 11}});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::coincident, K::pointOnCurve}));
  EXPECT_EQ(s.constraints.back().entities, std::vector<std::uint64_t>{base});
}

// Three circles on one centre get two concentric ties. Only the two circles of radius 3 are made
// equal.
TEST(AutoConstrain, CirclesAboutOneCentre) {
  Sketch s;
  autoTestAdd(s, Circle{{1, 1}, 3});
  autoTestAdd(s, Circle{{1, 1}, 3});
  autoTestAdd(s, Circle{{1, 1}, 5});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::concentric, K::concentric, K::equal}));
}

// The line lies 0.0005 above the unit circle's top at (0, 1). Starting at x = -10 it covers that
// touch point and is tangent; starting at x = 1 it ends before it and is only horizontal.
TEST(AutoConstrain, ALineTouchingACircleOnlyWhereItReaches) {
  Sketch s;
  autoTestAdd(s, Line{{-10, 1.0005}, {10, 1.0005}});
  autoTestAdd(s, Circle{{0, 0}, 1});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::horizontal, K::tangent}));
  Sketch shortLine;
  autoTestAdd(shortLine, Line{{1, 1.0005}, {10, 1.0005}});
  autoTestAdd(shortLine, Circle{{0, 0}, 1});
  EXPECT_EQ(autoKinds(shortLine, 0.001), std::vector<K>{K::horizontal});
}

// Radii 2 and 3 with centres 5.0002 apart touch from outside, since 2 + 3 = 5. The unit circle at
// (1, 0) lies 1 from the origin, which is 2 - 1, so it touches the first circle from inside.
TEST(AutoConstrain, CirclesTouchingFromOutsideAndInside) {
  Sketch s;
  autoTestAdd(s, Circle{{0, 0}, 2});
  autoTestAdd(s, Circle{{5.0002, 0}, 3});
  autoTestAdd(s, Circle{{1, 0}, 1});
  EXPECT_EQ(autoKinds(s, 0.001), (std::vector<K>{K::tangent, K::tangent}));
}

// a and b are both reference, so their shared end at (10, 1) gets nothing. Only b's end at (20,
// 5), where it meets c, is joined, with b named first.
TEST(AutoConstrain, TwoReferenceEntitiesAreNeverTiedToEachOther) {
  Sketch s;
  const auto a = autoTestAdd(s, Line{{0, 0}, {10, 1}});
  const auto b = autoTestAdd(s, Line{{10, 1}, {20, 5}});
  const auto c = autoTestAdd(s, Line{{20, 5}, {30, 3}});
  s.setReference(a, true);
  s.setReference(b, true);
  EXPECT_EQ(autoKinds(s, 0.001), std::vector<K>{K::coincident});
  EXPECT_EQ(s.constraints.back().points[0].entity, b);
  (void)c;
}

TEST(AutoConstrain, ManyLinesGetNoParallelOrSquare) {
  // Lines apart from each other, each at its own angle but for the first two.
  for (int count : {80, 81}) {
    Sketch s;
    for (int i = 0; i < count; ++i) {
      const math::Vector2 start{0, 3.0 * i};
      autoTestAdd(s, Line{start, start + math::Vector2::fromAngle(std::max(i, 1) * 0.017) * 2});
    }
    EXPECT_EQ(autoKinds(s, 0.001), count == 80 ? std::vector<K>{K::parallel} : std::vector<K>{}) << count;
  }
}

// With tolerance -1, the exact meeting at (10, 0) is found, and so are the exactly level and
// upright lines. The ends 0.0000001 apart near (10, 5) are not joined.
TEST(AutoConstrain, NegativeToleranceFindsOnlyExactFits) {
  Sketch s;
  autoTestAdd(s, Line{{0, 0}, {10, 0}});
  autoTestAdd(s, Line{{10, 0}, {10, 5.0000001}});
  autoTestAdd(s, Line{{10.0000001, 5}, {0, 6}});
  // Square follows from level and upright.
  EXPECT_EQ(autoKinds(s, -1), (std::vector<K>{K::coincident, K::horizontal, K::vertical}));
  Sketch empty;
  EXPECT_TRUE(autoKinds(empty, 0.001).empty());
}

}  // namespace
}  // namespace torv::kest::sketch
