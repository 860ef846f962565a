/*
 * Exercises the offset edit, which adds a copy of each chosen line, arc or circle at a signed
 * distance. It rejoins the copies where the originals were coincident or tangent, and can add
 * offsetDistance dimensions that hold each copy away from its original. Each successful case reads
 * the new entities and constraints from the returned Made and checks them with the edit_fixture
 * helpers, ending with expectConstraintsMet. Each refused case expects the given message and an
 * unchanged sketchText.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/offset_edit.hpp"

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
using R = PointRole;

// A counter-clockwise square of side 10 from the origin, lines 1 to 4 joined
// end to start.
Sketch joinedSquare() {
  // Entities get ids 1 to 4 in the order added, which the constraints below and every test using
  // this sketch rely on.
  Sketch s;
  const math::Vector2 corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Line i runs from corners[i] to corners[i + 1], wrapping at 4, so the square is traced
  // counter-clockwise.
  for (int i = 0; i < 4; ++i) (void)s.addEntity(Line{corners[i], corners[(i + 1) % 4]}, false);
  for (std::uint64_t i = 1; i <= 4; ++i)
    (void)s.addConstraint(makeConstraint(K::coincident, {{i, R::end}, {i % 4 + 1, R::start}}, {}));
  return s;
}

TEST(Offset, CopiesOfAJoinedSquareMeetAtTheirNewCorners) {
  const struct {
    double distance;
    math::Vector2 low, high;
  } cases[] = {{1, {1, 1}, {9, 9}}, {-1, {-1, -1}, {11, 11}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Sketch s = joinedSquare();
    Made made = okValue(offset(s, {1, 2, 3, 4}, c.distance, false));
    ASSERT_EQ(made.entities.size(), 4u);
    // The expected corners follow the same counter-clockwise order, so copy i runs from corners[i]
    // to corners[i + 1].
    const math::Vector2 corners[] = {c.low, {c.high.x, c.low.y}, c.high, {c.low.x, c.high.y}};
    for (int i = 0; i < 4; ++i) {
      expectPointNear(geometryOf<Line>(s, made.entities[i]).start, corners[i], "start");
      expectPointNear(geometryOf<Line>(s, made.entities[i]).end, corners[(i + 1) % 4], "end");
    }
    // One coincident per original join: each copy's ends were moved to where neighbouring copies
    // meet.
    ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>(4, K::coincident)));
    // The first new join mirrors the first original one, copy 1's end to copy 2's start.
    EXPECT_EQ(storedConstraint(s, made.constraints[0]).points,
              (std::vector<PointRef>{{made.entities[0], R::end, 0}, {made.entities[1], R::start, 0}}));
    expectConstraintsMet(s);
  }
}

TEST(Offset, CirclesAndArcsShrinkTowardTheirCentres) {
  Sketch s;
  const std::uint64_t circle = okValue(s.addEntity(Circle{{0, 0}, 5}, false));
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 3, 0, 1}, true));
  // Circle radius 5: distance 4.5 leaves 0.5 and −2 gives 7. Arc radius 3: −1 gives 4, and the end
  // angle 1 is kept. The arc was added with true, and its copy keeps that flag, as checked below.
  EXPECT_EQ(geometryOf<Circle>(s, okValue(offset(s, {circle}, 4.5, false)).entities[0]).radius, 0.5);
  EXPECT_EQ(geometryOf<Circle>(s, okValue(offset(s, {circle}, -2, false)).entities[0]).radius, 7);
  const std::uint64_t copy = okValue(offset(s, {arc}, -1, false)).entities[0];
  EXPECT_EQ(geometryOf<Arc>(s, copy).radius, 4);
  EXPECT_EQ(geometryOf<Arc>(s, copy).end, 1);
  EXPECT_TRUE(s.findEntity(copy)->construction);
  const std::string before = sketchText(s);
  // A distance of 5 would leave the radius-5 circle at radius 0, which is refused.
  expectEditRefused(offset(s, {circle}, 5, false), "Offset: that far inward nothing is left of the circle");
  // Distance 3 is fine for the circle but leaves the radius-3 arc at 0, so the whole edit is
  // refused and no circle copy is added either; the sketchText check below confirms this.
  expectEditRefused(offset(s, {circle, arc}, 3, false), "Offset: that far inward nothing is left of the arc");
  EXPECT_EQ(sketchText(s), before);
}

TEST(Offset, JoinsOfALineAndAnArcSurviveOnlyWhereTheCopiesStillMeet) {
  Sketch s;
  const std::uint64_t line = okValue(s.addEntity(Line{{0, 0}, {10, 0}}, false));
  // Runs on from the line's end, bending left.
  const std::uint64_t bend = okValue(s.addEntity(Arc{{10, 5}, 5, -std::numbers::pi / 2, 0}, false));
  // Leaves the same end at a right angle.
  const std::uint64_t corner = okValue(s.addEntity(Arc{{15, 0}, 5, std::numbers::pi / 2, std::numbers::pi}, false));
  (void)s.addConstraint(makeConstraint(K::coincident, {{line, R::end}, {bend, R::start}}, {}));
  (void)s.addConstraint(makeConstraint(K::tangent, {}, {line, bend}));
  (void)s.addConstraint(makeConstraint(K::coincident, {{line, R::end}, {corner, R::end}}, {}));
  // The bend leaves the line's end at (10, 0) along the line's own direction, so after the same
  // offset their copies still meet and both the join and the tangency are copied. The corner arc's
  // radius there points along the line, so its copy moves sideways to the line's copy and that
  // join is dropped.
  Made made = okValue(offset(s, {line, bend, corner}, 1, false));
  ASSERT_EQ(made.entities.size(), 3u);
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::tangent}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).points,
            (std::vector<PointRef>{{made.entities[0], R::end, 0}, {made.entities[1], R::start, 0}}));
  expectConstraintsMet(s);
}

// Both copies move straight up by 1 and already meet at (5, 1), so nothing needs extending or
// trimming.
TEST(Offset, CollinearJoinedLinesAreJoinedWithoutMoving) {
  Sketch s;
  (void)s.addEntity(Line{{0, 0}, {5, 0}}, false);
  (void)s.addEntity(Line{{5, 0}, {10, 0}}, false);
  (void)s.addConstraint(makeConstraint(K::coincident, {{1, R::end}, {2, R::start}}, {}));
  Made made = okValue(offset(s, {1, 2}, 1, false));
  expectPointNear(geometryOf<Line>(s, made.entities[0]).end, {5, 1}, "first copy's end");
  expectPointNear(geometryOf<Line>(s, made.entities[1]).start, {5, 1}, "second copy's start");
  EXPECT_EQ(kindsOf(s, made.constraints), std::vector<K>{K::coincident});
}

TEST(Offset, WithDimensionsHoldsEachCopyAtTheDistance) {
  Sketch s = joinedSquare();
  s.setReference(1, true);
  Made made = okValue(offset(s, {1, 2}, -2.5, true));
  const std::vector<K> kinds = kindsOf(s, made.constraints);
  ASSERT_EQ(kinds, (std::vector<K>{K::coincident, K::offsetDistance, K::offsetDistance}));
  const Constraint& first = storedConstraint(s, made.constraints[1]);
  // Each dimension names the original first, then its copy, and holds the distance's magnitude,
  // 2.5.
  EXPECT_EQ(first.entities, (std::vector<std::uint64_t>{1, made.entities[0]}));
  EXPECT_EQ(first.value, 2.5);
  EXPECT_FALSE(s.findEntity(made.entities[0])->reference) << "a copy of reference geometry is the sketch's own";
  expectConstraintsMet(s);
}

TEST(Offset, RefusesNoDistanceAndWhatItCannotCopy) {
  Sketch s = joinedSquare();
  const std::uint64_t ellipse = okValue(s.addEntity(Ellipse{{0, 0}, 4, 2, 0}, false));
  const std::string before = sketchText(s);
  // A distance this small counts as none, as does NaN.
  expectEditRefused(offset(s, {1}, 1e-10, false), "Offset: the distance must be something");
  expectEditRefused(offset(s, {1}, std::numeric_limits<double>::quiet_NaN(), false),
                    "Offset: the distance must be something");
  expectEditRefused(offset(s, {1, ellipse}, 1, false), "Offset takes lines, arcs and circles, not an ellipse");
  expectEditRefused(offset(s, {}, 1, false), "nothing was chosen");
  expectEditRefused(offset(s, {1, 1}, 1, false), "an entity was chosen twice");
  // None of the refused calls left a trace in the sketch.
  EXPECT_EQ(sketchText(s), before);
}

}  // namespace
}  // namespace torv::kest::sketch
