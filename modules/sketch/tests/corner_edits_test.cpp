/*
 * Tests fillet and chamfer on two lines that meet at a corner. Each success test checks the new
 * entities, where the two lines were cut back or lengthened, and the constraints made, in order
 * and with the references they hold. It then checks that expectConstraintsMet passes. Each refusal
 * test checks the exact words and that the sketch text is unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/corner_edits.hpp"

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

// Two lines from the origin along the axes (ids 1 and 2), joined there.
Sketch axisCorner() {
  // The returned ids and results are dropped. The coincidence joining the two starts is what the
  // edits replace, leaving only their own four constraints.
  Sketch s;
  (void)s.addEntity(Line{{0, 0}, {10, 0}}, false);
  (void)s.addEntity(Line{{0, 0}, {0, 10}}, false);
  (void)s.addConstraint(makeConstraint(K::coincident, {{1, R::start}, {2, R::start}}, {}));
  return s;
}

TEST(Fillet, RoundsACornerWithAnArcJoinedAndTangentToBothLines) {
  Sketch s = axisCorner();
  Made made = okValue(fillet(s, 1, 2, 2));
  ASSERT_EQ(made.entities.size(), 1u);
  const std::uint64_t arc = made.entities[0];
  const Arc& a = geometryOf<Arc>(s, arc);
  expectPointNear(a.center, {2, 2}, "centre");
  EXPECT_NEAR(a.radius, 2, 1e-12);
  expectPointNear(Circle{a.center, a.radius}.pointAt(a.start), {0, 2}, "arc start");
  expectPointNear(Circle{a.center, a.radius}.pointAt(a.end), {2, 0}, "arc end");
  expectPointNear(geometryOf<Line>(s, 1).start, {2, 0}, "first line");
  expectPointNear(geometryOf<Line>(s, 1).end, {10, 0}, "first line's far end");
  expectPointNear(geometryOf<Line>(s, 2).start, {0, 2}, "second line");
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::coincident, K::tangent, K::tangent}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).points, (std::vector<PointRef>{{arc, R::end, 0}, {1, R::start, 0}}));
  EXPECT_EQ(storedConstraint(s, made.constraints[1]).points, (std::vector<PointRef>{{arc, R::start, 0}, {2, R::start, 0}}));
  EXPECT_EQ(storedConstraint(s, made.constraints[2]).entities, (std::vector<std::uint64_t>{1, arc}));
  EXPECT_EQ(s.constraints.size(), 4u) << "the joint at the old corner is gone";
  expectConstraintsMet(s);
}

// The lines cross at the origin at 45 degrees, so the touch points lie t = 1 / tan(pi/8), about
// 2.414, from it. across reaches -2, past the crossing, so its end moves in to (t, 0). slant
// starts at (3, 3), about 4.24 out, and is lengthened back to distance t. The arc turns through
// 3pi/4, what is left of a half turn after the 45 degree corner.
TEST(Fillet, MovesTheEndsNearerTheCrossingOfLinesThatStopShortOrRunPast) {
  Sketch s;
  const std::uint64_t across = okValue(s.addEntity(Line{{10, 0}, {-2, 0}}, false));
  const std::uint64_t slant = okValue(s.addEntity(Line{{3, 3}, {10, 10}}, false));
  Made made = okValue(fillet(s, across, slant, 1));
  const double t = 1 / std::tan(std::numbers::pi / 8);
  expectPointNear(geometryOf<Line>(s, across).start, {10, 0}, "far end stays");
  expectPointNear(geometryOf<Line>(s, across).end, {t, 0}, "run past: shortened");
  expectPointNear(geometryOf<Line>(s, slant).start, math::Vector2{1, 1} * (t / std::sqrt(2)), "stops short: lengthened");
  // The arc touches both lines at its ends.
  const Arc& a = geometryOf<Arc>(s, made.entities[0]);
  EXPECT_NEAR(a.center.y, 1, 1e-12);
  EXPECT_NEAR(std::fabs(a.center.x - a.center.y) / std::sqrt(2), 1, 1e-12);
  EXPECT_NEAR(a.end - a.start, 3 * std::numbers::pi / 4, 1e-12);
  expectConstraintsMet(s);
}

TEST(Fillet, RefusesWhatHasNoCornerToRound) {
  Sketch s = axisCorner();
  const std::uint64_t level = okValue(s.addEntity(Line{{0, 5}, {10, 5}}, false));
  const std::uint64_t onward = okValue(s.addEntity(Line{{20, 0}, {30, 0}}, false));
  const std::uint64_t circle = okValue(s.addEntity(Circle{{5, 5}, 1}, false));
  const std::uint64_t given = okValue(s.addEntity(Line{{0, 0}, {-5, -5}}, false));
  s.setReference(given, true);
  const std::string before = sketchText(s);
  // Each case gives the two ids, the radius and the exact refusal words.
  const struct {
    std::uint64_t first, second;
    double radius;
    const char* says;
  } cases[] = {
      {1, 2, 10, "Fillet: the radius is too large for these lines"},
      {1, 2, 0, "Fillet: the radius must be more than nothing"},
      {1, 2, -1, "Fillet: the radius must be more than nothing"},
      {1, 2, std::numeric_limits<double>::quiet_NaN(), "Fillet: the radius must be more than nothing"},
      {99, 99, 0, "Fillet: the radius must be more than nothing"},
      {1, 99, 1, "the sketch has no such entity"},
      {1, level, 1, "Fillet: the two lines run the same way and have no corner"},
      {1, onward, 1, "Fillet: the two lines run the same way and have no corner"},
      {1, 1, 1, "Fillet takes two lines that meet at a corner"},
      {1, circle, 1, "Fillet takes two lines that meet at a corner"},
      {1, given, 1, "Fillet: reference geometry is given from outside the sketch and cannot be changed in it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectEditRefused(fillet(s, c.first, c.second, c.radius), c.says);
  }
  // No refused fillet may leave any change in the sketch.
  EXPECT_EQ(sketchText(s), before);
}

TEST(Chamfer, CutsTheCornerAndLeavesAPointWhereTheLinesWouldMeet) {
  Sketch s = axisCorner();
  Made made = okValue(chamfer(s, 1, 2, 3));
  ASSERT_EQ(made.entities.size(), 2u);
  const std::uint64_t cut = made.entities[0], mark = made.entities[1];
  expectPointNear(geometryOf<Line>(s, cut).start, {3, 0}, "cut start");
  expectPointNear(geometryOf<Line>(s, cut).end, {0, 3}, "cut end");
  expectPointNear(geometryOf<Line>(s, 1).start, {3, 0}, "first line");
  expectPointNear(geometryOf<Line>(s, 2).start, {0, 3}, "second line");
  expectPointNear(geometryOf<Point>(s, mark).at, {0, 0}, "old corner");
  EXPECT_TRUE(s.findEntity(mark)->construction);
  EXPECT_FALSE(s.findEntity(cut)->construction);
  ASSERT_EQ(kindsOf(s, made.constraints),
            (std::vector<K>{K::coincident, K::coincident, K::pointOnCurve, K::pointOnCurve}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).points, (std::vector<PointRef>{{cut, R::start, 0}, {1, R::start, 0}}));
  EXPECT_EQ(storedConstraint(s, made.constraints[3]).entities, std::vector<std::uint64_t>{2});
  EXPECT_EQ(s.constraints.size(), 4u) << "the joint at the old corner is gone";
  expectConstraintsMet(s);
}

// A distance of 10 equals each line's length and is refused as too large. 1e-10 counts as nothing,
// and the same line twice has no corner.
TEST(Chamfer, RefusesADistanceThatDoesNotFit) {
  Sketch s = axisCorner();
  const std::string before = sketchText(s);
  expectEditRefused(chamfer(s, 1, 2, 10), "Chamfer: the distance is too large for these lines");
  expectEditRefused(chamfer(s, 1, 2, 1e-10), "Chamfer: the distance must be more than nothing");
  expectEditRefused(chamfer(s, 2, 2, 1), "Chamfer takes two lines that meet at a corner");
  EXPECT_EQ(sketchText(s), before);
}

}  // namespace
}  // namespace torv::kest::sketch
