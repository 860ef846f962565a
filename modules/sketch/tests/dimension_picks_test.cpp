/*
 * Checks how a set of picks (whole entities or single points) plus the spot where the dimension is
 * placed becomes one dimension constraint. Each test builds a small sketch, calls
 * dimensionFromPicks and reads the kind, option, value and referenced points of the result. When
 * the picks form no dimension, it reads the refusal message instead.
 */
#include <gtest/gtest.h>

#include "edit_fixtures.hpp"
#include "torv/sketch/dimension_picks.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::expectEditRefused;
using edit_fixture::okValue;
using math::Vector2;
using K = ConstraintKind;
using R = PointRole;

// The refusal text expected whenever the picks match none of the allowed combinations.
constexpr const char* kPickNoDimension =
    "a dimension is of a line, a circle or an arc; of two points, a point and a line, two lines, or a point and a "
    "circle; or of three points (an angle)";

std::uint64_t pickTestAdd(Sketch& s, Entity g, bool construction = false) {
  return okValue(s.addEntity(std::move(g), construction));
}

// The bool tells a point pick from an entity pick: an entity pick carries only the id, a point
// pick only the reference.
DimensionPick entityPick(std::uint64_t id) { return {{}, false, id}; }
DimensionPick pointPick(std::uint64_t id, R role) { return {{id, role, 0}, true, 0}; }

TEST(DimensionFromPicks, ALineAloneByWhereTheDimensionIsPut) {
  Sketch s;
  const auto slanted = pickTestAdd(s, Line{{0, 0}, {10, 5}});
  const auto level = pickTestAdd(s, Line{{0, -10}, {10, -10}});
  struct Case {
    std::uint64_t line;
    Vector2 at;
    K kind;
  };
  // For the slanted line the placement picks the kind. Straight above gives its horizontal extent,
  // off to the side its vertical extent, and diagonally off its true length. The level line gives
  // a plain distance.
  for (const Case& c : {Case{slanted, {5, 20}, K::horizontalDistance}, Case{slanted, {20, 2}, K::verticalDistance},
                        Case{slanted, {20, 20}, K::distance}, Case{level, {5, 0}, K::distance}}) {
    const Constraint got = okValue(dimensionFromPicks(s, {entityPick(c.line)}, c.at));
    EXPECT_EQ(got.kind, c.kind) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(got.points, (std::vector<PointRef>{{c.line, R::start, 0}, {c.line, R::end, 0}}));
  }
  // The level line spans x = 0 to x = 10.
  EXPECT_DOUBLE_EQ(okValue(dimensionFromPicks(s, {entityPick(level)}, {5, 0})).value, 10);
}

TEST(DimensionFromPicks, PointAndLineAcrossAConstructionLineIsADiameter) {
  Sketch s;
  const auto axis = pickTestAdd(s, Line{{0, 0}, {10, 0}}, true);
  const auto edge = pickTestAdd(s, Line{{0, -20}, {10, -20}});
  const auto p = pickTestAdd(s, Point{{5, 3}});
  struct Case {
    std::uint64_t line;
    Vector2 at;
    K kind;
  };
  // The point sits above the construction axis. A placement on its own side measures the distance
  // to the line, while one across the axis gives a diameter. The ordinary edge gives a distance
  // from either side.
  for (const Case& c : {Case{axis, {5, 6}, K::lineDistance}, Case{axis, {5, -6}, K::linearDiameter},
                        Case{edge, {5, -30}, K::lineDistance}}) {
    const Constraint got = okValue(dimensionFromPicks(s, {entityPick(p), entityPick(c.line)}, c.at));
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.points, (std::vector<PointRef>{{p, R::point, 0}}));
  }
  const Constraint fromRef = okValue(dimensionFromPicks(s, {pointPick(p, R::point), entityPick(edge)}, {0, 0}));
  EXPECT_EQ(fromRef.kind, K::lineDistance);
  // The point is at y = 3 and the edge at y = −20, so the distance is 23.
  EXPECT_DOUBLE_EQ(fromRef.value, 23);
}

TEST(DimensionFromPicks, CirclesArcsAndTheFarSide) {
  Sketch s;
  const auto circle = pickTestAdd(s, Circle{{0, 0}, 4});
  const auto arc = pickTestAdd(s, Arc{{20, 0}, 3, 0, 1});
  const auto p = pickTestAdd(s, Point{{1, 0}});
  const Constraint d = okValue(dimensionFromPicks(s, {entityPick(circle)}, {9, 9}));
  EXPECT_EQ(d.kind, K::diameter);
  EXPECT_DOUBLE_EQ(d.value, 8);
  EXPECT_EQ(okValue(dimensionFromPicks(s, {entityPick(arc)}, {9, 9})).kind, K::radius);
  // Placed across the centre from the point at (1, 0), the dimension measures to the circle's far
  // side, option 1. Placed on the point's side, it takes option 0.
  const Constraint far = okValue(dimensionFromPicks(s, {entityPick(p), entityPick(circle)}, {-3, 0}));
  EXPECT_EQ(far.kind, K::circleDistance);
  EXPECT_EQ(far.option, 1);
  EXPECT_EQ(okValue(dimensionFromPicks(s, {entityPick(p), entityPick(circle)}, {3, 0})).option, 0);
}

TEST(DimensionFromPicks, TwoLinesGiveTheAngleOfTheCornerOrTheirDistance) {
  Sketch s;
  const auto a = pickTestAdd(s, Line{{0, 0}, {1, 0}});
  const auto b = pickTestAdd(s, Line{{0, 0}, {0, 1}});
  const auto c = pickTestAdd(s, Line{{0, 5}, {3, 5}});
  struct Case {
    Vector2 at;
    int option;
  };
  // The lines meet at the origin along +x and +y, and each quadrant of the placement selects a
  // different one of the four angle options.
  for (const Case& k : {Case{{1, 1}, 0}, Case{{-1, 1}, 1}, Case{{1, -1}, 2}, Case{{-1, -1}, 3}}) {
    const Constraint got = okValue(dimensionFromPicks(s, {entityPick(a), entityPick(b)}, k.at));
    EXPECT_EQ(got.kind, K::angle);
    EXPECT_EQ(got.option, k.option);
    EXPECT_EQ(got.entities, (std::vector<std::uint64_t>{a, b}));
  }
  EXPECT_EQ(okValue(dimensionFromPicks(s, {entityPick(a), entityPick(c)}, {0, 2})).kind, K::lineDistance);
  const Constraint corner =
      okValue(dimensionFromPicks(s, {pointPick(a, R::start), pointPick(a, R::end), pointPick(b, R::end)}, {0, 0}));
  EXPECT_EQ(corner.kind, K::angle);
  EXPECT_EQ(corner.points.size(), 3u);
}

TEST(DimensionFromPicks, RefusesWhatIsNoDimension) {
  Sketch s;
  const auto line = pickTestAdd(s, Line{{0, 0}, {10, 0}});
  const auto circle = pickTestAdd(s, Circle{{0, 5}, 2});
  // A circle followed by a line is not an allowed pair, so it is refused just like an empty pick
  // list.
  expectEditRefused(dimensionFromPicks(s, {entityPick(circle), entityPick(line)}, {0, 0}), kPickNoDimension);
  expectEditRefused(dimensionFromPicks(s, {}, {0, 0}), kPickNoDimension);
  expectEditRefused(dimensionFromPicks(s, {entityPick(999)}, {0, 0}), "the sketch has no such entity");
  const auto missing = dimensionFromPicks(s, {pointPick(line, R::center), entityPick(line)}, {0, 0});
  ASSERT_TRUE(core::isError(missing));
  // A role the line does not have is refused with the same message the sketch gives when asked for
  // that point's position.
  EXPECT_EQ(core::errorOf(missing).message, core::errorOf(s.pointPosition({line, R::center, 0})).message);
}

}  // namespace
}  // namespace torv::kest::sketch
