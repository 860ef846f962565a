/*
 * Tests the shape builders, each of which adds entities and constraints to a sketch and returns a
 * Made listing their ids in order. The expectations check entity kinds and construction flags,
 * where corners and arc ends land, the kinds and order of the added constraints, and that those
 * constraints are met by the placed geometry. A refusal must carry a message saying what is wrong
 * with the input and leave the sketch as it was, compared by sketchText or by an empty entity
 * list. Small helpers map ids to kinds or flags and build repeating constraint lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/shape_edits.hpp"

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

constexpr double kShapeTestPi = std::numbers::pi;

// Looks each id up with findEntity and dereferences the result, so every id must be in the sketch.
std::vector<EntityKind> entityKindsOf(const Sketch& s, const std::vector<std::uint64_t>& ids) {
  std::vector<EntityKind> kinds;
  for (std::uint64_t id : ids) kinds.push_back(kindOf(s.findEntity(id)->geometry));
  return kinds;
}

// Same lookup as entityKindsOf, reading the construction flag instead.
std::vector<bool> constructionOf(const Sketch& s, const std::vector<std::uint64_t>& ids) {
  std::vector<bool> flags;
  for (std::uint64_t id : ids) flags.push_back(s.findEntity(id)->construction);
  return flags;
}

std::vector<K> kindsRepeated(std::vector<K> kinds, int times, std::vector<K> head = {}, std::vector<K> tail = {}) {
  // Builds head, then kinds repeated times, then tail; e.g. ({a, b, c}, 5, {a, b}) gives a, b
  // followed by fifteen entries, 17 in all.
  for (int i = 0; i < times; ++i) head.insert(head.end(), kinds.begin(), kinds.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(Polygon, AnInscribedHexagonStartsAtTheCorner) {
  Sketch s;
  // Centre (0, 0), first corner (10, 0), six sides, inscribed: six lines then a construction
  // circle of radius 10 through the corners.
  Made made = okValue(polygon(s, {0, 0}, {10, 0}, 6, false));
  ASSERT_EQ(made.entities.size(), 7u);
  std::vector<EntityKind> sixLinesAndACircle(6, EntityKind::line);
  sixLinesAndACircle.push_back(EntityKind::circle);
  EXPECT_EQ(entityKindsOf(s, made.entities), sixLinesAndACircle);
  expectPointNear(geometryOf<Line>(s, made.entities[0]).start, {10, 0}, "first corner");
  // The second corner is 60° on: (10 cos 60°, 10 sin 60°) = (5, 8.66…).
  expectPointNear(geometryOf<Line>(s, made.entities[0]).end, {5, 8.660254037844386}, "second corner");
  EXPECT_EQ(geometryOf<Circle>(s, made.entities[6]).radius, 10);
  EXPECT_TRUE(s.findEntity(made.entities[6])->construction);
  const std::vector<K> kinds = kindsOf(s, made.constraints);
  // The first side gets a coincident and a pointOnCurve; each of the other five adds an equal as
  // well, 2 + 15 = 17 constraints.
  EXPECT_EQ(kinds, kindsRepeated({K::coincident, K::pointOnCurve, K::equal}, 5, {K::coincident, K::pointOnCurve}));
  // Index 4 is the first equal, tying side 2 to side 1.
  EXPECT_EQ(storedConstraint(s, made.constraints[4]).entities, (std::vector<std::uint64_t>{made.entities[0], made.entities[1]}));
  expectConstraintsMet(s);
}

TEST(Polygon, ACircumscribedHexagonHasTheGivenPointMidSide) {
  Sketch s;
  // With true the given point (10, 0) is the middle of a side, so the corners lie 10 / cos 30° ≈
  // 11.547 from the centre.
  Made made = okValue(polygon(s, {0, 0}, {10, 0}, 6, true));
  ASSERT_EQ(made.entities.size(), 8u);
  const Line& last = geometryOf<Line>(s, made.entities[5]);
  EXPECT_NEAR(last.start.x, 10, 1e-12);
  EXPECT_NEAR(last.end.x, 10, 1e-12) << "upright through (10, 0)";
  EXPECT_NEAR(last.start.length(), 11.547005383792516, 1e-12);
  EXPECT_EQ(geometryOf<Circle>(s, made.entities[6]).radius, 10);
  // Two circles follow the six lines: radius 10 touching the sides and radius 11.547 through the
  // corners.
  EXPECT_NEAR(geometryOf<Circle>(s, made.entities[7]).radius, 11.547005383792516, 1e-12);
  // One concentric for the two circles, then for each side a coincident, a pointOnCurve and a
  // tangent: 19 in all.
  EXPECT_EQ(kindsOf(s, made.constraints), kindsRepeated({K::coincident, K::pointOnCurve, K::tangent}, 6, {K::concentric}));
  expectConstraintsMet(s);
}

TEST(Polygon, HasFromThreeToSixtyFourSides) {
  Sketch s;
  EXPECT_EQ(okValue(polygon(s, {0, 0}, {1, 0}, 3, false)).entities.size(), 4u);
  // Both limits are accepted: 3 sides give 4 entities and 64 circumscribed sides give 66.
  EXPECT_EQ(okValue(polygon(s, {0, 0}, {1, 0}, 64, true)).entities.size(), 66u);
  const std::string before = sketchText(s);
  expectEditRefused(polygon(s, {0, 0}, {1, 0}, 2, false), "a polygon has from 3 to 64 sides");
  expectEditRefused(polygon(s, {0, 0}, {1, 0}, 65, false), "a polygon has from 3 to 64 sides");
  // With 2 sides and an infinite centre the finiteness message comes back, so finite numbers are
  // checked before the side count.
  expectEditRefused(polygon(s, {0, std::numeric_limits<double>::infinity()}, {1, 0}, 2, false),
                    "a polygon's centre and corner must be finite numbers");
  expectEditRefused(polygon(s, {1, 1}, {1, 1}, 5, false), "a polygon's corner must be away from its centre");
  // None of the refused calls changed the sketch.
  EXPECT_EQ(sketchText(s), before);
}

TEST(Slot, BetweenCentresRunsRoundCounterClockwise) {
  Sketch s;
  // Centres (0, 0) and (10, 0) with width 4, so the caps have radius 2.
  Made made = okValue(slotBetweenCentres(s, {0, 0}, {10, 0}, 4));
  ASSERT_EQ(made.entities.size(), 5u);
  EXPECT_EQ(entityKindsOf(s, made.entities), (std::vector<EntityKind>{EntityKind::line, EntityKind::arc, EntityKind::line,
                                                                      EntityKind::arc, EntityKind::line}));
  // The fifth entity, a line, is the only construction one.
  EXPECT_EQ(constructionOf(s, made.entities), (std::vector<bool>{false, false, false, false, true}));
  expectPointNear(geometryOf<Line>(s, made.entities[0]).start, {0, -2}, "first side");
  expectPointNear(geometryOf<Line>(s, made.entities[0]).end, {10, -2}, "first side's end");
  const Arc& capB = geometryOf<Arc>(s, made.entities[1]);
  expectPointNear(capB.center, {10, 0}, "cap at B");
  // The cap at B runs counter-clockwise from 1.5π, straight down, to 2.5π, straight up: the right
  // half of its circle.
  EXPECT_NEAR(capB.start, 1.5 * kShapeTestPi, 1e-12);
  EXPECT_NEAR(capB.end, 2.5 * kShapeTestPi, 1e-12);
  expectPointNear(geometryOf<Line>(s, made.entities[2]).start, {10, 2}, "second side");
  EXPECT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident, K::tangent, K::tangent,
                            K::tangent, K::tangent, K::equal, K::coincident, K::coincident}));
  // The last constraint puts the construction line's end on cap B's centre.
  EXPECT_EQ(storedConstraint(s, made.constraints[10]).points,
            (std::vector<PointRef>{{made.entities[4], R::end, 0}, {made.entities[1], R::center, 0}}));
  expectConstraintsMet(s);
}

TEST(Slot, BetweenEndsIsTheSlotBetweenItsCentres) {
  Sketch byEnds, byCentres;
  okValue(slotBetweenEnds(byEnds, {1, 1}, {1, 15}, 4));
  // Ends (1, 1) and (1, 15) with width 4 put the centres one radius, 2, inside the ends: (1, 3)
  // and (1, 13).
  okValue(slotBetweenCentres(byCentres, {1, 3}, {1, 13}, 4));
  EXPECT_EQ(sketchText(byEnds), sketchText(byCentres));
}

TEST(Slot, BentRoundACentreFollowsTheStartsCircle) {
  Sketch s;
  // An end a quarter turn clockwise of the start: three quarters counter-clockwise.
  Made made = okValue(arcSlot(s, {0, 0}, {10, 0}, {0, -3}, 2));
  ASSERT_EQ(made.entities.size(), 4u);
  const Arc& outer = geometryOf<Arc>(s, made.entities[0]);
  // Width 2 puts the outer arc one unit out, radius 11, and the inner arc one unit in, radius 9.
  EXPECT_EQ(outer.radius, 11);
  EXPECT_NEAR(outer.end - outer.start, 1.5 * kShapeTestPi, 1e-12);
  EXPECT_EQ(geometryOf<Arc>(s, made.entities[1]).radius, 9);
  expectPointNear(geometryOf<Arc>(s, made.entities[2]).center, {0, -10}, "cap at the end");
  expectPointNear(geometryOf<Arc>(s, made.entities[3]).center, {10, 0}, "cap at the start");
  EXPECT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident, K::tangent, K::tangent,
                            K::tangent, K::tangent, K::concentric}));
  expectConstraintsMet(s);
}

TEST(Slot, RefusalsNameWhatIsWrong) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row pairs a builder call with the exact message it must be refused with; a width of 1e-9
  // counts as nothing, and a straight slot whose length equals its width, 4 and 4, is refused.
  const struct {
    std::function<core::Result<Made>(Sketch&)> build;
    const char* says;
  } cases[] = {
      {[&](Sketch& s) { return slotBetweenCentres(s, {0, nan}, {1, 0}, 1); }, "a slot's centres and width must be finite numbers"},
      {[](Sketch& s) { return slotBetweenCentres(s, {1, 0}, {1, 0}, 1); }, "a slot needs two different centres"},
      {[](Sketch& s) { return slotBetweenCentres(s, {0, 0}, {1, 0}, 1e-9); }, "a slot's width must be more than nothing"},
      {[&](Sketch& s) { return slotBetweenEnds(s, {0, 0}, {1, 0}, nan); }, "a slot's ends and width must be finite numbers"},
      {[](Sketch& s) { return slotBetweenEnds(s, {0, 0}, {4, 0}, 4); }, "a slot must be longer than it is wide"},
      {[](Sketch& s) { return slotBetweenEnds(s, {0, 0}, {4, 0}, -1); }, "a slot's width must be more than nothing"},
      {[&](Sketch& s) { return arcSlot(s, {0, 0}, {nan, 0}, {0, 1}, 1); }, "a slot's points and width must be finite numbers"},
      {[](Sketch& s) { return arcSlot(s, {0, 0}, {5, 0}, {0, 0}, 1); }, "a slot's ends must be away from its centre"},
      {[](Sketch& s) { return arcSlot(s, {0, 0}, {5, 0}, {0, 5}, 0); }, "a slot's width must be more than nothing"},
      {[](Sketch& s) { return arcSlot(s, {0, 0}, {5, 0}, {0, 5}, 10 - 1e-9); },
       "a slot bent round a centre must be narrower than twice its radius"},
      {[](Sketch& s) { return arcSlot(s, {0, 0}, {5, 0}, {9, 0}, 1); },
       "a slot bent round a centre needs a start and an end that differ"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty sketch, which must stay empty after the refusal.
    SCOPED_TRACE(c.says);
    Sketch s;
    expectEditRefused(c.build(s), c.says);
    EXPECT_TRUE(s.entities.empty());
  }
  Sketch s;
  // Radius 5 makes twice the radius 10: 10 − 4e-9 is accepted while 10 − 1e-9 above is refused, so
  // the limit lies between them.
  EXPECT_EQ(okValue(arcSlot(s, {0, 0}, {5, 0}, {0, 5}, 10 - 4e-9)).entities.size(), 4u);
}

TEST(Rectangle, ByCornersIsTheSameWhicheverCornersAreGiven) {
  Sketch s;
  // Corners (0, 0) and (4, 3): the sides run bottom, right, top, left, counter-clockwise from the
  // corner with the lower x and lower y.
  Made made = okValue(rectangleByCorners(s, {0, 0}, {4, 3}));
  ASSERT_EQ(made.entities.size(), 4u);
  expectPointNear(geometryOf<Line>(s, made.entities[0]).end, {4, 0}, "bottom");
  expectPointNear(geometryOf<Line>(s, made.entities[1]).end, {4, 3}, "right");
  expectPointNear(geometryOf<Line>(s, made.entities[2]).end, {0, 3}, "top");
  expectPointNear(geometryOf<Line>(s, made.entities[3]).end, {0, 0}, "left");
  // Four coincidents close the loop, then horizontal and vertical alternate with the sides.
  EXPECT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident, K::horizontal, K::vertical,
                            K::horizontal, K::vertical}));
  expectConstraintsMet(s);
  // The other ways of giving opposite corners must give identical sketch text, so the corners'
  // order and choice do not matter.
  const std::pair<math::Vector2, math::Vector2> others[] = {{{4, 3}, {0, 0}}, {{0, 3}, {4, 0}}, {{4, 0}, {0, 3}}};
  for (const auto& [a, b] : others) {
    Sketch t;
    okValue(rectangleByCorners(t, a, b));
    EXPECT_EQ(sketchText(t), sketchText(s));
  }
}

TEST(Rectangle, AboutItsCentreAddsTheCentreAndADiagonal) {
  Sketch s;
  // Centre (1, 1) and corner (3, 2) mirror to the opposite corner (-1, 0), where the bottom side
  // starts.
  Made made = okValue(centreRectangle(s, {1, 1}, {3, 2}));
  ASSERT_EQ(made.entities.size(), 6u);
  expectPointNear(geometryOf<Line>(s, made.entities[0]).start, {-1, 0}, "bottom left");
  expectPointNear(geometryOf<Point>(s, made.entities[4]).at, {1, 1}, "centre");
  EXPECT_FALSE(s.findEntity(made.entities[4])->construction);
  expectPointNear(geometryOf<Line>(s, made.entities[5]).end, {3, 2}, "diagonal");
  EXPECT_TRUE(s.findEntity(made.entities[5])->construction);
  const std::vector<K> kinds = kindsOf(s, made.constraints);
  // Past the rectangle's own eight constraints come two coincidents and a midpoint for the added
  // point and diagonal.
  EXPECT_EQ(std::vector<K>(kinds.begin() + 8, kinds.end()), (std::vector<K>{K::coincident, K::coincident, K::midpoint}));
  expectConstraintsMet(s);
}

TEST(Rectangle, AtAnAngleRunsTheWayItsThirdPointSays) {
  Sketch s;
  // (1, -2) lies 2 below the first side, so the rectangle has height 2 and turns right, clockwise,
  // to (4, -2).
  Made made = okValue(threePointRectangle(s, {0, 0}, {4, 0}, {1, -2}));
  ASSERT_EQ(made.entities.size(), 4u);
  expectPointNear(geometryOf<Line>(s, made.entities[1]).end, {4, -2}, "second side turns right");
  expectPointNear(geometryOf<Line>(s, made.entities[2]).end, {0, -2}, "opposite side");
  EXPECT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::coincident, K::coincident, K::perpendicular, K::parallel,
                            K::parallel}));
  // The last constraint makes side 2 parallel to side 4.
  EXPECT_EQ(storedConstraint(s, made.constraints[6]).entities, (std::vector<std::uint64_t>{made.entities[1], made.entities[3]}));
  expectConstraintsMet(s);
  Sketch turned;
  // The first side (0, 0) to (3, 4) has length 5; (-4, 3) is 5 from its line on the left, so the
  // second side runs by (-4, 3) from (3, 4) to (-1, 7).
  Made left = okValue(threePointRectangle(turned, {0, 0}, {3, 4}, {-4, 3}));
  expectPointNear(geometryOf<Line>(turned, left.entities[1]).end, {-1, 7}, "counter-clockwise");
}

TEST(Rectangle, RefusalsNameWhatIsWrong) {
  const double inf = std::numeric_limits<double>::infinity();
  // (5, 0) shares y with (0, 0), so those corners differ only one way; (5, 5) lies on the line
  // through (0, 0) and (2, 2).
  const struct {
    std::function<core::Result<Made>(Sketch&)> build;
    const char* says;
  } cases[] = {
      {[&](Sketch& s) { return rectangleByCorners(s, {0, 0}, {inf, 1}); }, "a rectangle's corners must be finite numbers"},
      {[](Sketch& s) { return rectangleByCorners(s, {0, 0}, {5, 0}); }, "a rectangle needs two corners that differ both ways"},
      {[](Sketch& s) { return centreRectangle(s, {0, 0}, {5, 0}); }, "a rectangle needs two corners that differ both ways"},
      {[&](Sketch& s) { return centreRectangle(s, {inf, 0}, {5, 1}); }, "a rectangle's corners must be finite numbers"},
      {[&](Sketch& s) { return threePointRectangle(s, {0, 0}, {1, 0}, {0, -inf}); },
       "a rectangle's points must be finite numbers"},
      {[](Sketch& s) { return threePointRectangle(s, {2, 2}, {2, 2}, {0, 1}); },
       "a rectangle needs a first side with a length"},
      {[](Sketch& s) { return threePointRectangle(s, {0, 0}, {2, 2}, {5, 5}); },
       "a rectangle's third point must be off the line of its first side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Sketch s;
    expectEditRefused(c.build(s), c.says);
    // No refused call may leave an entity behind.
    EXPECT_TRUE(s.entities.empty());
  }
}

}  // namespace
}  // namespace torv::kest::sketch
