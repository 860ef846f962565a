/*
 * Tests for the design-level calls that add, set and describe sketch constraints and dimensions.
 * Each test builds a fresh ConstraintBench, makes one or more calls, and reads the results back
 * through the stored sketch and the design's parameter table. A driving dimension owns a parameter
 * in d.parameters whose value sets the geometry. A driven dimension has parameter 0 and a measured
 * value. Every refusal is checked twice: once for its exact message, and once by comparing a
 * sketchState snapshot taken before the call with one taken after, so a refused call must leave
 * both sketch and parameters as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using testing::sketchState;
using K = sketch::ConstraintKind;
using Role = sketch::PointRole;

// Sets only kind, points and entities. Every other Constraint field keeps its default, so a
// relation carries no value and is not marked driven unless a test sets that itself.
sketch::Constraint relation(K kind, std::vector<sketch::PointRef> points, std::vector<std::uint64_t> entities) {
  sketch::Constraint c;
  c.kind = kind;
  c.points = std::move(points);
  c.entities = std::move(entities);
  return c;
}

// Point references to a line's first and last points, always at index 0.
sketch::PointRef startOf(std::uint64_t e) { return {e, Role::start, 0}; }
sketch::PointRef endOf(std::uint64_t e) { return {e, Role::end, 0}; }

// A design with one sketch on the XY plane holding a line from (0, 0) to
// (10, 0) and a circle of radius 3 about (20, 0).
struct ConstraintBench {
  // Members are initialised in declaration order, so d exists before sketch's initialiser calls
  // into it. Reordering these fields would break the bench.
  Design d{sharedRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  // Zero until the constructor's edit returns the real ids.
  std::uint64_t line = 0;
  std::uint64_t circle = 0;

  // The entities are added inside editSketch rather than on a loose Sketch, so they take their ids
  // from the design's counter.
  ConstraintBench() {
    (void)ok(d.editSketch(sketch, [this](sketch::Sketch& s) -> core::Result<bool> {
      line = ok(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
      circle = ok(s.addEntity(sketch::Circle{{20, 0}, 3}, false));
      return true;
    }));
  }
  // Dereferences the lookup without a check, so it is only valid while the sketch feature exists.
  const sketch::Sketch& stored() const { return *d.findSketch(sketch); }
  // Both ends of the line held where they are.
  void fixLine() {
    (void)ok(d.addSketchConstraint(sketch, relation(K::fix, {startOf(line)}, {})));
    (void)ok(d.addSketchConstraint(sketch, relation(K::fix, {endOf(line)}, {})));
  }
  // A length dimension between the line's two ends, with no value of its own. addSketchDimension
  // supplies the value. addSketchConstraint refuses it as a dimension.
  sketch::Constraint lineLength() const { return relation(K::distance, {startOf(line), endOf(line)}, {}); }
  // Measures the stored geometry rather than reading a constraint's value, so tests can see
  // whether the solver actually moved the line.
  double length() const {
    const auto& l = std::get<sketch::Line>(stored().findEntity(line)->geometry);
    return math::distance(l.start, l.end);
  }
  // Follows the dimension's parameter id into the table to get the name, for example "d1".
  std::string parameterName(std::uint64_t dimension) const {
    return d.parameters.findById(stored().findConstraint(dimension)->parameter)->name;
  }
};

// Setting the counter to 300 makes the next id known in advance. The health check shows that a
// successful add resets the sketch feature to notComputed.
TEST(AddSketchConstraint, AddsThroughTheEditPath) {
  ConstraintBench b;
  b.d.ids.value = 300;
  const std::uint64_t id = ok(b.d.addSketchConstraint(b.sketch, relation(K::horizontal, {}, {b.line})));
  EXPECT_EQ(id, 300u);
  ASSERT_TRUE(b.stored().findConstraint(id));
  EXPECT_EQ(b.stored().findConstraint(id)->kind, K::horizontal);
  EXPECT_EQ(b.d.feature(b.sketch)->health, FeatureHealth::notComputed);
}

// With both ends fixed at (0, 0) and (10, 0), the line is already level. So horizontal is implied,
// vertical contradicts, and parallel to the level second line is implied. "Fix (2)" counts the two
// fix constraints that fixLine added.
TEST(AddSketchConstraint, RefusesDimensionsDuplicatesAndWhatTheSketchHas) {
  ConstraintBench b;
  b.fixLine();
  // A second line, held level, to find a redundant parallel through.
  std::uint64_t other = 0;
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    other = ok(s.addEntity(sketch::Line{{0, 5}, {10, 5}}, false));
    return true;
  }));
  (void)ok(b.d.addSketchConstraint(b.sketch, relation(K::horizontal, {}, {other})));
  // Each case pairs a constraint with the full message its refusal must carry.
  const struct {
    sketch::Constraint constraint;
    const char* says;
  } cases[] = {
      {b.lineLength(), "\"Sketch1\": Distance is a dimension: it is added with a value"},
      {relation(K::horizontal, {}, {other}), "\"Sketch1\": Horizontal: that is constrained so already"},
      {relation(K::horizontal, {}, {b.line}), "\"Sketch1\": Horizontal adds nothing: the sketch has it already, through Fix (2)"},
      {relation(K::parallel, {}, {b.line, other}),
       "\"Sketch1\": Parallel adds nothing: the sketch has it already, through Fix (2) and Horizontal"},
      {relation(K::vertical, {}, {b.line}), "\"Sketch1\": Vertical cannot be added: it contradicts Fix (2)"},
  };
  // A fresh snapshot per case, so each refusal is checked on its own for leaving the sketch and
  // the parameters untouched.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const testing::SketchState before = sketchState(b.d, b.sketch);
    expectRefusal(b.d.addSketchConstraint(b.sketch, c.constraint), core::code::refused, c.says);
    EXPECT_EQ(sketchState(b.d, b.sketch), before);
  }
  expectRefusal(b.d.addSketchConstraint(FeatureId(999), relation(K::horizontal, {}, {b.line})), core::code::refused,
                "no such feature");
}

// The first driving dimension gets d1, and 12 mm moves the line to length 12. A user parameter
// then takes d3, so the radius dimension gets d2, the smallest free number, not one past the
// highest. Its expression d1 / 4 gives 12 / 4 = 3, which is why the circle keeps radius 3.
TEST(AddSketchDimension, DrivingDimensionsGetTheSmallestFreeDName) {
  ConstraintBench b;
  const std::uint64_t first = ok(b.d.addSketchDimension(b.sketch, b.lineLength(), "12 mm", false));
  EXPECT_EQ(b.parameterName(first), "d1");
  EXPECT_NEAR(b.length(), 12, 1e-9);
  // The stored value equals the length, 12, for an expression given in millimetres.
  EXPECT_EQ(b.stored().findConstraint(first)->value, 12);
  EXPECT_FALSE(b.stored().findConstraint(first)->driven);

  (void)ok(b.d.parameters.add(params::Parameter::user, "d3", params::kLength, "1 mm", ""));
  sketch::Constraint radius = relation(K::radius, {}, {b.circle});
  const std::uint64_t second = ok(b.d.addSketchDimension(b.sketch, radius, "d1 / 4", false));
  EXPECT_EQ(b.parameterName(second), "d2");
  EXPECT_EQ(b.d.parameters.findByName("d2")->dimension, params::kLength);
  EXPECT_EQ(b.d.parameters.findByName("d2")->kind, params::Parameter::model);
  EXPECT_EQ(std::get<sketch::Circle>(b.stored().findEntity(b.circle)->geometry).radius, 3);
}

// The angle between the two lines gets a parameter whose dimension is an angle. Its stored value
// is 30 degrees in radians, pi / 6.
TEST(AddSketchDimension, AnAnglesParameterMeasuresAnAngle) {
  ConstraintBench b;
  std::uint64_t other = 0;
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    other = ok(s.addEntity(sketch::Line{{0, 0}, {5, 5}}, false));
    return true;
  }));
  const std::uint64_t angle = ok(b.d.addSketchDimension(b.sketch, relation(K::angle, {}, {b.line, other}), "30 deg", false));
  const params::Parameter* p = b.d.parameters.findById(b.stored().findConstraint(angle)->parameter);
  EXPECT_EQ(p->dimension, params::kAngle);
  EXPECT_NEAR(b.stored().findConstraint(angle)->value, std::numbers::pi / 6, 1e-12);
}

// A relation passed as a dimension is refused. A value of the wrong kind is refused with the
// table's message, minus the parameter name the table puts in front.
TEST(AddSketchDimension, RefusesWhatIsNoDimensionAndExpressionsTheTableRefuses) {
  ConstraintBench b;
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.addSketchDimension(b.sketch, relation(K::horizontal, {}, {b.line}), "1", false),
                core::code::refused, "\"Sketch1\": Horizontal is not a dimension");
  // The table names the parameter in front of its message; that name is cut.
  expectRefusal(b.d.addSketchDimension(b.sketch, b.lineLength(), "5 kg", false), core::code::refused,
                "\"Sketch1\": Distance: this value needs a length, not a mass");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// -4 mm passes the parameter table but fails the sketch edit. The unchanged snapshot shows that
// the parameter made for it was removed again.
TEST(AddSketchDimension, AFailedEditTakesItsParameterAway) {
  ConstraintBench b;
  const testing::SketchState before = sketchState(b.d, b.sketch);
  auto refused = b.d.addSketchDimension(b.sketch, b.lineLength(), "-4 mm", false);
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message.rfind("\"Sketch1\": Distance", 0), 0u) << core::errorOf(refused).message;
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// With both ends fixed, the length is already 10. A driving dimension is therefore refused, and
// the message points to the driven form.
TEST(AddSketchDimension, WhatTheSketchDeterminesIsRefusedOrAddedDriven) {
  ConstraintBench b;
  b.fixLine();
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.addSketchDimension(b.sketch, b.lineLength(), "10 mm", false), core::code::refused,
                "\"Sketch1\": Distance would over-constrain the sketch: what it measures is already set by Fix (2). "
                "It can be added as a driven dimension.");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);

  // Passing true adds the dimension as driven. "99 mm" is ignored, the value is measured as 10,
  // and no parameter is made, so the table stays empty.
  const std::uint64_t driven = ok(b.d.addSketchDimension(b.sketch, b.lineLength(), "99 mm", true));
  const sketch::Constraint* c = b.stored().findConstraint(driven);
  EXPECT_TRUE(c->driven);
  EXPECT_EQ(c->parameter, 0u);
  EXPECT_NEAR(c->value, 10, 1e-9);  // measured, the expression unused
  EXPECT_TRUE(b.d.parameters.parameters().empty());
}

// Only the start is fixed, so the end is free to move when d1 goes from 12 mm to 15 mm. The
// returned changes list just that parameter.
TEST(SetSketchDimension, MovesTheGeometryAndPutsTheOldExpressionBackWhenItCannot) {
  ConstraintBench b;
  (void)ok(b.d.addSketchConstraint(b.sketch, relation(K::fix, {startOf(b.line)}, {})));
  const std::uint64_t dimension = ok(b.d.addSketchDimension(b.sketch, b.lineLength(), "12 mm", false));
  const std::uint64_t parameter = b.stored().findConstraint(dimension)->parameter;
  const params::Changes changes = ok(b.d.setSketchDimension(b.sketch, dimension, "15 mm"));
  EXPECT_EQ(changes.changed, std::vector<std::uint64_t>{parameter});
  EXPECT_NEAR(b.length(), 15, 1e-9);

  const testing::SketchState before = sketchState(b.d, b.sketch);
  // -1 mm cannot be met. The message carries the parameter name before the constraint's, the
  // sketch stays as it was, and the expression is put back to "15 mm".
  auto refused = b.d.setSketchDimension(b.sketch, dimension, "-1 mm");
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message.rfind("\"Sketch1\": d1: Distance", 0), 0u) << core::errorOf(refused).message;
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
  EXPECT_EQ(b.d.parameters.findById(parameter)->expression.text(), "15 mm");
}

// Four ids with nothing to set: an unknown id, a relation, a driven dimension, and a dimension
// whose parameter has been removed from the table.
TEST(SetSketchDimension, RefusesWhatHasNoSettableValue) {
  ConstraintBench b;
  const std::uint64_t level = ok(b.d.addSketchConstraint(b.sketch, relation(K::horizontal, {}, {b.line})));
  sketch::Constraint measured = b.lineLength();
  measured.driven = true;
  // The constraint's own driven flag makes this a driven dimension even though the call passes
  // false. The empty expression is accepted.
  const std::uint64_t driven = ok(b.d.addSketchDimension(b.sketch, measured, "", false));
  const std::uint64_t orphan = ok(b.d.addSketchDimension(b.sketch, relation(K::radius, {}, {b.circle}), "3 mm", false));
  (void)ok(b.d.parameters.remove(b.stored().findConstraint(orphan)->parameter, {}));
  const struct {
    std::uint64_t id;
    const char* says;
  } cases[] = {
      {424242, "\"Sketch1\" has no such dimension"},
      {level, "\"Sketch1\": Horizontal has no value"},
      {driven, "\"Sketch1\": Distance: a driven dimension's value is what the geometry measures; it cannot be set"},
      {orphan, "\"Sketch1\": Radius has no parameter to set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const testing::SketchState before = sketchState(b.d, b.sketch);
    expectRefusal(b.d.setSketchDimension(b.sketch, c.id, "4 mm"), core::code::refused, c.says);
    EXPECT_EQ(sketchState(b.d, b.sketch), before);
  }
}

// While width reads d1 through "d1 * 2", making the dimension driven would delete d1, so it is
// refused. Once width is gone, d1 is deleted and the dimension's parameter becomes 0.
TEST(SetSketchDimensionDriven, DrivenDropsTheParameterUnlessItIsRead) {
  ConstraintBench b;
  const std::uint64_t dimension = ok(b.d.addSketchDimension(b.sketch, b.lineLength(), "12 mm", false));
  const std::uint64_t parameter = b.stored().findConstraint(dimension)->parameter;
  const std::uint64_t width = ok(b.d.parameters.add(params::Parameter::user, "width", params::kLength, "d1 * 2", ""));
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.setSketchDimensionDriven(b.sketch, dimension, true), core::code::refused,
                "\"Sketch1\": the dimension d1 is read by width and cannot be deleted");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);

  (void)ok(b.d.parameters.remove(width, {}));
  EXPECT_TRUE(ok(b.d.setSketchDimensionDriven(b.sketch, dimension, true)));
  EXPECT_TRUE(b.stored().findConstraint(dimension)->driven);
  EXPECT_EQ(b.stored().findConstraint(dimension)->parameter, 0u);
  EXPECT_FALSE(b.d.parameters.findById(parameter));
  // Asking again changes nothing.
  const testing::SketchState same = sketchState(b.d, b.sketch);
  EXPECT_TRUE(ok(b.d.setSketchDimensionDriven(b.sketch, dimension, true)));
  EXPECT_EQ(sketchState(b.d, b.sketch), same);
}

// The design is switched to inches and the line reshaped to 50.8 long. Turning the driven
// dimension into a driving one writes its measured length as an expression in the design's length
// unit. The value and the line both stay at 50.8.
TEST(SetSketchDimensionDriven, DrivingStartsAtTheMeasureInTheDesignsUnits) {
  ConstraintBench b;
  DesignSettings inches = b.d.settings;
  inches.units.length = params::inch();
  ASSERT_TRUE(ok(b.d.setUnits(inches)));
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) { return s.reshapeEntity(b.line, sketch::Line{{0, 0}, {50.8, 0}}); }));
  sketch::Constraint measured = b.lineLength();
  measured.driven = true;
  const std::uint64_t dimension = ok(b.d.addSketchDimension(b.sketch, measured, "", false));
  EXPECT_TRUE(ok(b.d.setSketchDimensionDriven(b.sketch, dimension, false)));
  const sketch::Constraint* c = b.stored().findConstraint(dimension);
  EXPECT_FALSE(c->driven);
  const params::Parameter* p = b.d.parameters.findById(c->parameter);
  ASSERT_TRUE(p);
  // The bare number written is read in inches, which the table spells out.
  EXPECT_EQ(p->expression.text(), "2 in");
  EXPECT_NEAR(p->value.value, 50.8, 1e-9);
  EXPECT_NEAR(b.length(), 50.8, 1e-9);
}

// fixLine added the start fix first, so constraints.front() is that Fix. The test checks two
// refusals: driving a length the fixes already set, and making a non-dimension driven.
TEST(SetSketchDimensionDriven, RefusesDrivingWhatTheSketchDeterminesAndRelations) {
  ConstraintBench b;
  b.fixLine();
  sketch::Constraint measured = b.lineLength();
  measured.driven = true;
  const std::uint64_t dimension = ok(b.d.addSketchDimension(b.sketch, measured, "", false));
  const std::uint64_t fix = b.stored().constraints.front().id;
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.setSketchDimensionDriven(b.sketch, dimension, false), core::code::refused,
                "\"Sketch1\": Distance would over-constrain the sketch: what it measures is already set by Fix (2). "
                "It stays a driven dimension.");
  expectRefusal(b.d.setSketchDimensionDriven(b.sketch, fix, true), core::code::refused,
                "\"Sketch1\": Fix is not a dimension: it cannot be driven");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// The line meets the upright line at (10, 0), and that line's top end sits on the circle's centre.
// Both joins are coincident, which gives "Coincident (2)" below.
TEST(DescribeConstraints, CountsRepeatsAndNamesParameters) {
  ConstraintBench b;
  std::uint64_t other = 0;
  (void)ok(b.d.editSketch(b.sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    other = ok(s.addEntity(sketch::Line{{10, 0}, {10, 8}}, false));
    return true;
  }));
  const std::uint64_t joined = ok(b.d.addSketchConstraint(b.sketch, relation(K::coincident, {endOf(b.line), startOf(other)}, {})));
  const std::uint64_t centred =
      ok(b.d.addSketchConstraint(b.sketch, relation(K::coincident, {endOf(other), {b.circle, Role::center, 0}}, {})));
  const std::uint64_t level = ok(b.d.addSketchConstraint(b.sketch, relation(K::horizontal, {}, {b.line})));
  const std::uint64_t upright = ok(b.d.addSketchConstraint(b.sketch, relation(K::vertical, {}, {other})));
  const std::uint64_t length = ok(b.d.addSketchDimension(b.sketch, b.lineLength(), "10 mm", false));
  (void)ok(b.d.parameters.rename(b.stored().findConstraint(length)->parameter, "width"));
  // Repeated kinds are counted in one entry at their first position, and unknown id 777 is
  // skipped. The dimension is named by its parameter, now "width", and the last two entries are
  // joined with "and".
  EXPECT_EQ(describeConstraints(b.d, b.sketch, {joined, level, 777, centred, length, upright}),
            "Coincident (2), Horizontal, Distance width and Vertical");
  EXPECT_EQ(describeConstraints(b.d, b.sketch, {level}), "Horizontal");
  // An empty list, only unknown ids, or an unknown feature each give the empty string.
  EXPECT_EQ(describeConstraints(b.d, b.sketch, {}), "");
  EXPECT_EQ(describeConstraints(b.d, b.sketch, {777}), "");
  EXPECT_EQ(describeConstraints(b.d, FeatureId(999), {level}), "");
}

}  // namespace
}  // namespace torv::kest::model
