/*
 * Checks the sketch model's fixed name tables and the Sketch's bookkeeping of points and ids.
 * Constraint kinds, entity kinds and point roles map by enum value to string keys, labels and
 * phrases; any value past the end of a table answers with that table's last row. pointsOf and
 * pointPosition list and locate each entity's points by role and index, and refuse with a message
 * any role a kind lacks. addEntity, insertEntity and insertConstraint share an id counter that
 * explicit ids push forward.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;
using namespace fixture;
using fixture::kPi;

TEST(SketchTables, KeysLabelsAndPhrasesAnswerForEveryValue) {
  EXPECT_EQ(constraintKey(ConstraintKind::pointOnCurve), "point_on_curve");
  EXPECT_EQ(constraintLabel(ConstraintKind::horizontalDistance), "Horizontal distance");
  EXPECT_EQ(constraintLabel(ConstraintKind::circleDistance), "Distance");
  // 30 lies past the 25 kinds, yet it still gets the last row's key and label.
  EXPECT_EQ(constraintKey(static_cast<ConstraintKind>(30)), "offset_distance");
  EXPECT_EQ(constraintLabel(static_cast<ConstraintKind>(30)), "Offset");
  // 7 lies past the last role, node, and reads as node.
  EXPECT_EQ(pointRoleKey(static_cast<PointRole>(7)), "node");
  EXPECT_EQ(pointRoleKey(PointRole::center), "center");
  EXPECT_EQ(entityKey(EntityKind::ellipticalArc), "elliptical_arc");
  EXPECT_EQ(kindPhrase(EntityKind::arc), "an arc");
  EXPECT_EQ(entityKey(static_cast<EntityKind>(9)), "spline");
  EXPECT_EQ(kindPhrase(static_cast<EntityKind>(9)), "a spline");
}

// Every row of the fixed tables, as saved sketches, scripts and messages read them.
TEST(SketchTables, EveryConstraintKindHasItsKeyLabelAndDimensionFlag) {
  // Row i gives the expected key, label and dimension flag for the ConstraintKind of value i. The
  // loop below depends on the rows being in value order.
  const struct {
    const char* key;
    const char* label;
    bool dimension;
  } rows[] = {
      {"coincident", "Coincident", false},
      {"point_on_curve", "Coincident", false},
      {"horizontal", "Horizontal", false},
      {"vertical", "Vertical", false},
      {"fix", "Fix", false},
      {"distance", "Distance", true},
      {"parallel", "Parallel", false},
      {"perpendicular", "Perpendicular", false},
      {"collinear", "Collinear", false},
      {"concentric", "Concentric", false},
      {"midpoint", "Midpoint", false},
      {"equal", "Equal", false},
      {"tangent", "Tangent", false},
      {"symmetric", "Symmetric", false},
      {"smooth", "Smooth", false},
      {"horizontal_distance", "Horizontal distance", true},
      {"vertical_distance", "Vertical distance", true},
      {"line_distance", "Distance", true},
      {"radius", "Radius", true},
      {"diameter", "Diameter", true},
      {"angle", "Angle", true},
      {"arc_length", "Arc length", true},
      {"circle_distance", "Distance", true},
      {"linear_diameter", "Linear diameter", true},
      {"offset_distance", "Offset", true},
  };
  const auto& all = allConstraintKinds();
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t value = 0; value < std::size(rows); ++value) {
    SCOPED_TRACE(rows[value].key);
    auto kind = static_cast<ConstraintKind>(value);
    // allConstraintKinds must list the kinds in value order, so all[i] has value i.
    EXPECT_EQ(all[value], kind);
    EXPECT_EQ(constraintKey(kind), rows[value].key);
    EXPECT_EQ(constraintLabel(kind), rows[value].label);
    EXPECT_EQ(isDimension(kind), rows[value].dimension);
    // Only value 20, angle, counts as an angle; arc length and the other dimensions do not.
    EXPECT_EQ(isAngle(kind), value == 20);
  }
  // 24 is the last valid value, offset_distance itself; 25, 30 and 1000 lie past the table and
  // fall back to its last row.
  for (std::int32_t past : {24, 25, 30, 1000}) {
    EXPECT_EQ(constraintKey(static_cast<ConstraintKind>(past)), "offset_distance");
    EXPECT_EQ(constraintLabel(static_cast<ConstraintKind>(past)), "Offset");
  }
}

TEST(SketchTables, EveryEntityKindAndPointRoleHasItsWords) {
  // Each kind's enum value must equal the index its geometry type takes in the Entity variant, so
  // a kind and a variant index convert both ways.
  const struct {
    EntityKind kind;
    std::size_t index;
    const char* key;
    const char* phrase;
  } rows[] = {
      {EntityKind::point, Entity(Point{}).index(), "point", "a point"},
      {EntityKind::line, Entity(Line{}).index(), "line", "a line"},
      {EntityKind::circle, Entity(Circle{}).index(), "circle", "a circle"},
      {EntityKind::arc, Entity(Arc{}).index(), "arc", "an arc"},
      {EntityKind::ellipse, Entity(Ellipse{}).index(), "ellipse", "an ellipse"},
      {EntityKind::ellipticalArc, Entity(EllipticalArc{}).index(), "elliptical_arc", "an elliptical arc"},
      {EntityKind::spline, Entity(Spline{}).index(), "spline", "a spline"},
  };
  for (std::size_t value = 0; value < std::size(rows); ++value) {
    SCOPED_TRACE(rows[value].key);
    EXPECT_EQ(static_cast<std::size_t>(rows[value].kind), value);
    EXPECT_EQ(rows[value].index, value);
    EXPECT_EQ(entityKey(rows[value].kind), rows[value].key);
    EXPECT_EQ(kindPhrase(rows[value].kind), rows[value].phrase);
  }
  // Values 0 to 4 are the defined roles; 7 lies past them and reads as node.
  const struct {
    std::int32_t role;
    const char* key;
  } roles[] = {{0, "point"}, {1, "start"}, {2, "end"}, {3, "center"}, {4, "node"}, {7, "node"}};
  for (const auto& r : roles) EXPECT_EQ(pointRoleKey(static_cast<PointRole>(r.role)), r.key);
}

TEST(SketchTables, EveryKindReadsBackFromItsKeyInValueOrder) {
  const auto& all = allConstraintKinds();
  ASSERT_EQ(all.size(), 25u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(all[i]), i);
    // Each key is compared with every earlier one, so any duplicate key fails the test and no key
    // can read back as two kinds.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(constraintKey(all[i]), constraintKey(all[j]));
  }
}

TEST(SketchTables, DimensionsAreDistanceAndEveryKindAfterSmooth) {
  EXPECT_TRUE(isDimension(ConstraintKind::distance));
  // lineDistance and circleDistance share the "Distance" label with distance and are dimensions
  // too.
  EXPECT_TRUE(isDimension(ConstraintKind::lineDistance));
  EXPECT_TRUE(isDimension(ConstraintKind::circleDistance));
  EXPECT_FALSE(isDimension(ConstraintKind::smooth));
  EXPECT_FALSE(isDimension(ConstraintKind::fix));
  EXPECT_TRUE(isAngle(ConstraintKind::angle));
  EXPECT_FALSE(isAngle(ConstraintKind::arcLength));
}

TEST(SketchPoints, EachKindListsItsPointsInOrder) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Spline{{{0, 0}, {1, 0}}, false, {}},
                       Spline{{{0, 0}, {1, 0}, {2, 1}, {3, 0}}, false, {}},
                       EllipticalArc{{0, 0}, 2, 1, 0, 0, 1}});
  using R = PointRole;
  // A two-point spline has only a start and an end. The four-point one below adds nodes 1 and 2
  // for its inner control points, indexed by their place in its list. The elliptical arc adds its
  // centre and nodes 0 and 1.
  EXPECT_EQ(s.pointsOf(1), (std::vector<PointRef>{{1, R::start}, {1, R::end}}));
  EXPECT_EQ(s.pointsOf(2), (std::vector<PointRef>{{2, R::start}, {2, R::end}}));
  EXPECT_EQ(s.pointsOf(3),
            (std::vector<PointRef>{{3, R::start}, {3, R::node, 1}, {3, R::node, 2}, {3, R::end}}));
  EXPECT_EQ(s.pointsOf(4), (std::vector<PointRef>{{4, R::start}, {4, R::end}, {4, R::center},
                                                  {4, R::node, 0}, {4, R::node, 1}}));
  // An unknown id gives an empty list, not an error.
  EXPECT_TRUE(s.pointsOf(99).empty());
}

TEST(SketchPoints, PositionsFollowTheGeometry) {
  Sketch s = sketchOf({Ellipse{{0, 0}, 2, 1, kPi / 2},
                       Spline{{{0, 0}, {1, 0}, {2, 1}, {3, 0}}, false, {}},
                       Arc{{1, 1}, 2, 0, kPi / 2}});
  // The ellipse's nodes 0 and 1 are the ends of its radius-2 and radius-1 axes after rotation: (2,
  // 0) and (0, 1) turned a quarter become (0, 2) and (−1, 0).
  expectNear(core::valueOf(s.pointPosition({1, PointRole::node, 0})), {0, 2});
  expectNear(core::valueOf(s.pointPosition({1, PointRole::node, 1})), {-1, 0});
  // Node 3 of the four-point spline is its last control point, in the same place as its end, and
  // is read back exactly.
  EXPECT_EQ(core::valueOf(s.pointPosition({2, PointRole::node, 3})), (Vector2{3, 0}));
  EXPECT_EQ(core::valueOf(s.pointPosition({2, PointRole::start})), (Vector2{0, 0}));
  // The arc about (1, 1) with radius 2 ends at π/2, so its end is (1 + 0, 1 + 2) = (1, 3).
  expectNear(core::valueOf(s.pointPosition({3, PointRole::end})), {1, 3});
}

TEST(SketchPoints, EllipticalArcPointsAreEllipsePointsAtTheirParameters) {
  // Radii 2 and 1 turned a quarter about (1, 1), from t = π/2 to t = π.
  Sketch s = sketchOf({EllipticalArc{{1, 1}, 2, 1, kPi / 2, kPi / 2, kPi}, Point{{4, 4}}});
  const struct {
    PointRef ref;
    Vector2 at;
  } cases[] = {
      {{1, PointRole::start}, {0, 1}},   // (0, 1) turned a quarter
      {{1, PointRole::end}, {1, -1}},    // (−2, 0) turned a quarter
      {{1, PointRole::center}, {1, 1}},
      {{1, PointRole::node, 0}, {1, 3}},
      {{1, PointRole::node, 1}, {0, 1}},
      {{2, PointRole::point}, {4, 4}},
  };
  // The elliptical arc's points sit on the full ellipse at the given parameters, so the tolerance
  // of 1e-14 allows only rounding.
  for (const auto& c : cases) expectNear(core::valueOf(s.pointPosition(c.ref)), c.at, 1e-14);
}

TEST(SketchPoints, PointsAKindDoesNotHaveAreRefused) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Circle{{0, 0}, 1}, Ellipse{{0, 0}, 2, 1, 0},
                       Spline{{{0, 0}, {1, 0}, {2, 1}, {3, 0}}, false, {}}, Point{{1, 1}},
                       Arc{{0, 0}, 1, 0, 1}, EllipticalArc{{0, 0}, 2, 1, 0, 0, 1}});
  // Each refusal comes back with the refused code and a message naming the kind with its article.
  // Roles other than node must have index 0, which is why the line's start with index 1 and the
  // spline's end with index 3 fail. Node indices below 0 or past the last one fail too.
  const struct {
    PointRef ref;
    const char* says;
  } cases[] = {
      {{9, PointRole::start}, "the sketch has no such entity"},
      {{1, PointRole::start, 1}, "a line has no such point"},
      {{1, PointRole::point}, "a line has no point of its own"},
      {{2, PointRole::start}, "a circle has no start"},
      {{2, PointRole::end}, "a circle has no end"},
      {{1, PointRole::center}, "a line has no centre"},
      {{3, PointRole::node, 2}, "an ellipse has no such point"},
      {{4, PointRole::node, 4}, "a spline has no such point"},
      {{4, PointRole::node, -1}, "a spline has no such point"},
      {{4, PointRole::point}, "a spline has no point of its own"},
      {{4, PointRole::center}, "a spline has no centre"},
      {{4, PointRole::end, 3}, "a spline has no such point"},
      {{3, PointRole::start}, "an ellipse has no start"},
      {{3, PointRole::node, -1}, "an ellipse has no such point"},
      {{2, PointRole::node, 0}, "a circle has no such point"},
      {{5, PointRole::start}, "a point has no start"},
      {{5, PointRole::point, 1}, "a point has no such point"},
      {{6, PointRole::node, 0}, "an arc has no such point"},
      {{6, PointRole::point}, "an arc has no point of its own"},
      {{7, PointRole::node, 2}, "an elliptical arc has no such point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto e = refusalOf(s.pointPosition(c.ref));
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
}

TEST(SketchIds, LoadedIdsPushTheOwnCounterPastThem) {
  Sketch s;
  // insertEntity keeps the id it is given and pushes the counter past it, so after loading 7 and
  // then 12 the next new id is 13.
  ASSERT_FALSE(core::isError(s.insertEntity({7, Point{{0, 0}}})));
  ASSERT_FALSE(core::isError(s.insertEntity({12, Point{{1, 0}}})));
  EXPECT_EQ(core::valueOf(s.addEntity(Point{{2, 0}}, false)), 13u);
}

TEST(SketchIds, AnIdLoadedAtTheTopOfTheRangeNeverMakesANewIdZero) {
  Sketch s;
  ASSERT_FALSE(core::isError(s.insertEntity({UINT64_MAX, Point{{0, 0}}})));
  // The counter wraps past the top; the next id is 1, not 0.
  EXPECT_EQ(core::valueOf(s.addEntity(Point{{1, 0}}, false)), 1u);
  // After the wrap the counter goes on from 1 as usual.
  EXPECT_EQ(core::valueOf(s.addEntity(Point{{2, 0}}, false)), 2u);
}

TEST(SketchIds, NewIdsSkipIdsThatConstraintsHold) {
  CountingIds source;
  Sketch s;
  // With ids drawn from an outside source, the sketch still refuses any id already in use,
  // including constraint ids.
  s.ids = &source;
  // Constraint id 3 fixes entity 1; inserting it reserves id 3.
  Constraint fix{3, ConstraintKind::fix, {}, {1}};
  ASSERT_FALSE(core::isError(s.insertEntity({1, Point{{0, 0}}})));
  ASSERT_FALSE(core::isError(s.insertConstraint(fix)));
  source.next = 2;  // a source that knows nothing of id 3 yet
  EXPECT_EQ(core::valueOf(s.addEntity(Point{{1, 0}}, false)), 2u);
  // The source offers 3 next, which the constraint holds, so the sketch takes 4.
  EXPECT_EQ(core::valueOf(s.addEntity(Point{{2, 0}}, false)), 4u);
  EXPECT_EQ(s.nextId, 4u);  // moved only by the reserved ids, not by new ones from the source
}

TEST(SketchLookups, ConstraintsOnAnEntityComeInStoredOrder) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Line{{0, 1}, {1, 2}}, Point{{5, 5}}});
  auto h = s.addConstraint({0, ConstraintKind::horizontal, {}, {1}});
  auto p = s.addConstraint({0, ConstraintKind::parallel, {}, {1, 2}});
  // addConstraint returns the id the stored constraint received; the lookups below compare against
  // those ids.
  auto c = s.addConstraint({0, ConstraintKind::coincident, {{3, PointRole::point}, {2, PointRole::end}}, {}});
  // Entity 2 is named directly by the parallel constraint and through a point by the coincident
  // one; both count, in the order they were added.
  auto on = s.constraintsOn(2);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0]->id, core::valueOf(p));
  EXPECT_EQ(on[1]->id, core::valueOf(c));
  EXPECT_EQ(s.constraintsOn(1).front()->id, core::valueOf(h));
  EXPECT_EQ(s.findConstraint(core::valueOf(c))->kind, ConstraintKind::coincident);
  // An unknown id returns nullptr rather than failing.
  EXPECT_EQ(s.findEntity(42), nullptr);
}

}  // namespace
}  // namespace torv::kest::sketch
