/*
 * Tests for Design::editSketch, the one path through which a sketch's stored contents change. A
 * callback edits a working sketch whose id source is the design's counter. A false result, an
 * error, or a throw leaves the stored sketch object in place. After a successful callback, the
 * design re-reads dimension values from their parameters, refreshes or drops patterns and
 * projections, removes parameters that only deleted dimensions read, and refuses ids already used
 * elsewhere in the design. SketchBench supplies a sketch and a helper that builds a fully
 * constrained line whose length is driven by a new parameter.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using K = sketch::ConstraintKind;
using Role = sketch::PointRole;

// A design with one sketch on the XY plane.
struct SketchBench {
  // d is declared before sketch because sketch's initialiser uses it.
  Design d{sharedRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));

  // Dereferences without a check, so it is valid only while the sketch feature exists.
  const sketch::Sketch& stored() { return *d.findSketch(sketch); }
  core::Result<bool> edit(const SketchEdit& change) { return d.editSketch(sketch, change); }
  // A line from (0, 0) to (length, 0), held level, its length a dimension
  // driven by a new parameter of the expression; returns the dimension's id.
  std::uint64_t dimensionedLine(const char* expression, std::uint64_t& line) {
    // A model parameter with an empty name. The table gives it one, which tests read back later.
    const std::uint64_t parameter = ok(d.parameters.add(params::Parameter::model, "", params::kLength, expression, ""));
    // The parameter's value becomes the line's length. For "10 mm" that is 10.
    const double length = d.parameters.findById(parameter)->value.value;
    std::uint64_t dimension = 0;
    (void)ok(edit([&](sketch::Sketch& s) -> core::Result<bool> {
      line = ok(s.addEntity(sketch::Line{{0, 0}, {length, 0}}, false));
      (void)ok(s.addConstraint(sketch::Constraint{0, K::horizontal, {}, {line}}));
      (void)ok(s.addConstraint(sketch::Constraint{0, K::fix, {{line, Role::start, 0}}, {}}));
      // A Constraint made directly, with id 0 and length as its value. The start fix plus
      // horizontal plus this distance leave no freedom.
      dimension = ok(s.addConstraint(sketch::Constraint{0, K::distance, {{line, Role::start, 0}, {line, Role::end, 0}}, {}, length}));
      // Linking the dimension to the parameter is the callback's last step, and its result is the
      // edit's result.
      return s.setParameter(dimension, parameter);
    }));
    return dimension;
  }
  double lengthOf(std::uint64_t line) {
    const auto& l = std::get<sketch::Line>(stored().findEntity(line)->geometry);
    return math::distance(l.start, l.end);
  }
};

// A free function so that lambdas can return the sketch's Result directly.
core::Result<bool> removeEntity(sketch::Sketch& s, std::uint64_t id) { return s.removeEntity(id); }

// Health is set to ok first, so the reset to notComputed can be seen. During the edit the sketch's
// ids point at the design's counter, and the stored copy has null. The counter at 57 gives the
// line id 57 and moves on to 58.
TEST(EditSketch, NewIdsComeFromTheDesignsCounter) {
  SketchBench b;
  b.d.feature(b.sketch)->health = FeatureHealth::ok;
  b.d.ids.value = 57;
  std::uint64_t line = 0;
  const params::IdSource* during = nullptr;
  EXPECT_TRUE(ok(b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    during = s.ids;
    line = ok(s.addEntity(sketch::Line{{0, 0}, {1, 0}}, false));
    return true;
  })));
  EXPECT_EQ(line, 57u);
  EXPECT_EQ(b.d.ids.value, 58u);
  EXPECT_EQ(during, &b.d.ids);
  EXPECT_EQ(b.stored().ids, nullptr);
  EXPECT_EQ(b.d.feature(b.sketch)->health, FeatureHealth::notComputed);
  EXPECT_EQ(b.d.kindOf(line), ObjectKind::sketchEntity);
  // An inserted id pushes the counter past it.
  (void)ok(b.edit([](sketch::Sketch& s) { return s.insertEntity(sketch::EntityRecord{90, sketch::Point{{2, 2}}}); }));
  EXPECT_EQ(b.d.ids.value, 91u);
}

// Pointer equality shows that the stored sketch object itself is kept, not a copy of it. A throw
// from the callback propagates to the caller and still leaves the sketch and its null ids as
// before.
TEST(EditSketch, AFailedOrThrowingCallbackLeavesTheStoredSketch) {
  SketchBench b;
  const sketch::Sketch* before = &b.stored();
  expectRefusal(b.edit([](sketch::Sketch& s) { return removeEntity(s, 4242); }), core::code::refused,
                "\"Sketch1\": the sketch has no such entity");
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
  EXPECT_THROW((void)b.edit([](sketch::Sketch& s) -> core::Result<bool> {
    (void)s.addEntity(sketch::Point{{0, 0}}, false);
    throw std::runtime_error("callback gave up");
  }),
               std::runtime_error);
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
  EXPECT_EQ(before->ids, nullptr);
  expectRefusal(b.d.editSketch(FeatureId(999), [](sketch::Sketch&) { return core::Result<bool>(true); }),
                core::code::refused, "no such feature");
  FeatureId part = ok(b.d.addFeature("part", b.d.root, {}, ""));
  expectRefusal(b.d.editSketch(part, [](sketch::Sketch&) { return core::Result<bool>(true); }), core::code::refused,
                "\"Part1\" is not a sketch");
}

// Changing the expression alone does not move geometry. An empty edit makes the design re-read the
// parameter, so the value becomes 25 and the line follows.
TEST(EditSketch, DimensionsFollowTheirParameters) {
  SketchBench b;
  std::uint64_t line = 0;
  const std::uint64_t dimension = b.dimensionedLine("10 mm", line);
  EXPECT_NEAR(b.lengthOf(line), 10, 1e-9);
  const std::uint64_t parameter = b.stored().findConstraint(dimension)->parameter;
  (void)ok(b.d.parameters.setExpression(parameter, "25 mm"));
  EXPECT_TRUE(ok(b.edit([](sketch::Sketch&) { return core::Result<bool>(true); })));
  EXPECT_EQ(b.stored().findConstraint(dimension)->value, 25);
  EXPECT_NEAR(b.lengthOf(line), 25, 1e-9);

  const sketch::Sketch* before = &b.stored();
  (void)ok(b.d.parameters.setExpression(parameter, "-3 mm"));
  // -3 mm cannot be met. The edit is refused with the parameter name in front, and the stored
  // sketch is kept. The solve report, however, names the dimension as unsolved.
  auto refused = b.edit([](sketch::Sketch&) { return core::Result<bool>(true); });
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message.rfind("\"Sketch1\": " + b.d.parameters.findById(parameter)->name + ": Distance: ", 0), 0u)
      << core::errorOf(refused).message;
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
  sketch::SolveReport report = ok(b.d.sketchSolveReport(b.sketch));
  EXPECT_FALSE(report.solved);
  EXPECT_EQ(report.message, "The constraints cannot all be met at once.");
  EXPECT_EQ(report.unsolved, std::vector<std::uint64_t>{dimension});
}

// width reads d1, so deleting the line, and with it d1's dimension, is refused.
TEST(EditSketch, ParametersOfDeletedDimensionsGoUnlessReadElsewhere) {
  SketchBench b;
  std::uint64_t first = 0, second = 0;
  const std::uint64_t dimension = b.dimensionedLine("10 mm", first);
  const std::uint64_t d1 = b.stored().findConstraint(dimension)->parameter;
  const std::string d1Name = b.d.parameters.findById(d1)->name;
  const std::uint64_t width = ok(b.d.parameters.add(params::Parameter::user, "width", params::kLength, d1Name + " * 2", ""));
  const std::uint64_t line = first;
  expectRefusal(b.edit([&](sketch::Sketch& s) { return removeEntity(s, line); }), core::code::refused,
                "\"Sketch1\": the dimension " + d1Name + " is read by width and cannot be deleted");
  EXPECT_TRUE(b.d.parameters.findById(d1));

  // Once width is the parameter of a dimension deleted alongside, both go.
  const std::uint64_t other = b.dimensionedLine("20 mm", second);
  const std::uint64_t d2 = b.stored().findConstraint(other)->parameter;
  (void)ok(b.edit([&](sketch::Sketch& s) { return s.setParameter(other, width); }));
  EXPECT_FALSE(b.d.parameters.findById(d2));  // no dimension refers to it any more
  EXPECT_TRUE(ok(b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    (void)ok(s.removeEntity(first));
    return s.removeEntity(second);
  })));
  EXPECT_FALSE(b.d.parameters.findById(d1));
  EXPECT_FALSE(b.d.parameters.findById(width));
}

// With count 3, the refresh makes two copies beyond the source. The first copy takes the next id
// from the counter, and copies are reference geometry.
TEST(EditSketch, PatternsAreRefreshedAndDroppedWithTheirSources) {
  SketchBench b;
  std::uint64_t source = 0;
  (void)ok(b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    source = ok(s.addEntity(sketch::Circle{{0, 0}, 1}, false));
    return true;
  }));
  SketchPattern p;
  p.sources = {source};
  p.count = ok(b.d.parameters.add(params::Parameter::model, "n", params::kNumber, "3", ""));
  p.spacing = ok(b.d.parameters.add(params::Parameter::model, "gap", params::kLength, "5 mm", ""));
  b.d.feature(b.sketch)->patterns.push_back(p);
  const std::uint64_t next = b.d.ids.value;
  EXPECT_TRUE(ok(b.edit([](sketch::Sketch&) { return core::Result<bool>(true); })));
  const SketchPattern& refreshed = b.d.feature(b.sketch)->patterns[0];
  ASSERT_EQ(refreshed.made.size(), 2u);
  EXPECT_EQ(refreshed.made[0][0], next);
  EXPECT_TRUE(b.stored().findEntity(refreshed.made[1][0])->reference);

  (void)ok(b.d.parameters.setExpression(p.count, "2.5"));
  const sketch::Sketch* before = &b.stored();
  expectRefusal(b.edit([](sketch::Sketch&) { return core::Result<bool>(true); }), core::code::refused,
                "\"Sketch1\": Pattern: Count (n) must be a whole number, 1 or more");
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
  (void)ok(b.d.parameters.setExpression(p.count, "3"));

  // Removing the source drops the pattern, its copies and both of its parameters.
  EXPECT_TRUE(ok(b.edit([&](sketch::Sketch& s) { return removeEntity(s, source); })));
  EXPECT_TRUE(b.d.feature(b.sketch)->patterns.empty());
  EXPECT_TRUE(b.stored().entities.empty());
  EXPECT_FALSE(b.d.parameters.findById(p.count));
  EXPECT_FALSE(b.d.parameters.findById(p.spacing));
}

// An id taken by a body, or by another sketch's entity, is refused, and neither insert leaves an
// entity behind.
TEST(EditSketch, NewThingsMayNotTakeIdsInUse) {
  SketchBench b;
  const BodyId body = testing::addBody(b.d, b.d.root, testing::box(1));
  expectRefusal(b.edit([&](sketch::Sketch& s) {
    return s.insertEntity(sketch::EntityRecord{body.value, sketch::Point{{0, 0}}});
  }),
                core::code::refused, "\"Sketch1\": id " + std::to_string(body.value) + " is in use");
  FeatureId other = ok(b.d.addSketch(b.d.root, b.d.findComponent(b.d.root)->origin[1], ""));
  std::uint64_t theirs = 0;
  (void)ok(b.d.editSketch(other, [&](sketch::Sketch& s) -> core::Result<bool> {
    theirs = ok(s.addEntity(sketch::Point{{1, 1}}, false));
    return true;
  }));
  expectRefusal(b.edit([&](sketch::Sketch& s) { return s.insertEntity(sketch::EntityRecord{theirs, sketch::Point{{0, 0}}}); }),
                core::code::refused, "\"Sketch1\": id " + std::to_string(theirs) + " is in use");
  EXPECT_TRUE(b.stored().entities.empty());
}

// The section projection keeps only made[1]. The entity projection loses its only entity and is
// dropped.
TEST(EditSketch, ProjectionsKeepOnlyTheEntitiesLeft) {
  SketchBench b;
  std::vector<std::uint64_t> made;
  (void)ok(b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    for (int i = 0; i < 3; ++i) made.push_back(ok(s.addEntity(sketch::Point{{double(i), 0}}, false)));
    return true;
  }));
  Feature& f = *b.d.feature(b.sketch);
  f.projections.push_back(SketchProjection{ProjectionKind::section, {}, BodyId(1), 0, {made[0], made[1]}});
  f.projections.push_back(SketchProjection{ProjectionKind::entity, {}, {}, 5, {made[2]}});
  (void)ok(b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    (void)ok(s.removeEntity(made[0]));
    return s.removeEntity(made[2]);
  }));
  const auto& kept = b.d.feature(b.sketch)->projections;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].kind, ProjectionKind::section);
  EXPECT_EQ(kept[0].made, std::vector<std::uint64_t>{made[1]});
}

// A horizontal distance of 20 contradicts the fixed-length level line of 10. The solver's sentence
// becomes the refusal message, and the stored sketch is kept.
TEST(EditSketch, ContradictionsAreRefusedWithTheSolversWords) {
  SketchBench b;
  std::uint64_t line = 0;
  (void)b.dimensionedLine("10 mm", line);
  const sketch::Sketch* before = &b.stored();
  auto refused = b.edit([&](sketch::Sketch& s) -> core::Result<bool> {
    auto added = s.addConstraint(
        sketch::Constraint{0, K::horizontalDistance, {{line, Role::start, 0}, {line, Role::end, 0}}, {}, 20});
    if (core::isError(added)) return core::errorOf(added);
    return true;
  });
  expectRefusal(refused, core::code::refused, "\"Sketch1\": The constraints cannot all be met at once.");
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
}

// The dimensioned line has no freedom left, and a lone line encloses no profile region. None of
// the three queries replaces the stored sketch.
TEST(SketchQuestions, AnswerForSketchesOnly) {
  SketchBench b;
  std::uint64_t line = 0;
  (void)b.dimensionedLine("10 mm", line);
  const sketch::Sketch* before = &b.stored();
  sketch::SolveReport report = ok(b.d.sketchSolveReport(b.sketch));
  EXPECT_TRUE(report.solved);
  EXPECT_TRUE(report.unsolved.empty());
  EXPECT_EQ(ok(b.d.sketchFreedom(b.sketch)).total, 0);
  EXPECT_TRUE(ok(b.d.sketchProfiles(b.sketch)).regions.empty());
  EXPECT_EQ(b.d.findSketch(b.sketch), before);
  FeatureId part = ok(b.d.addFeature("part", b.d.root, {}, ""));
  expectRefusal(b.d.sketchFreedom(part), core::code::refused, "\"Part1\" is not a sketch");
  expectRefusal(b.d.sketchProfiles(part), core::code::refused, "\"Part1\" is not a sketch");
  expectRefusal(b.d.sketchSolveReport(part), core::code::refused, "\"Part1\" is not a sketch");
  expectRefusal(b.d.sketchFreedom(FeatureId(999)), core::code::refused, "no such feature");
}

}  // namespace
}  // namespace torv::kest::model
