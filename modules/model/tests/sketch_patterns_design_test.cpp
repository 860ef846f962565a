/*
 * Tests the design calls that add and remove sketch patterns. addRectangularSketchPattern and
 * addCircularSketchPattern take a spec of entity ids and expression texts, make the pattern's
 * parameters, store the pattern on the sketch feature and build its instances, then return the
 * pattern's index in the feature's patterns list. removeSketchPattern takes that index and undoes
 * the lot. Refusals are checked against a sketchState snapshot taken beforehand, so a refused call
 * must leave the sketch as it was.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using testing::sketchState;

// A design whose sketch holds a circle, a line and a point.
struct PatternDesignBench {
  Design d{sharedRegistry()};
  // The sketch sits on the root component's first origin entry, and the constructor's edit fills
  // in the three entity ids.
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  std::uint64_t circle = 0, line = 0, centre = 0;

  PatternDesignBench() {
    (void)ok(d.editSketch(sketch, [this](sketch::Sketch& s) -> core::Result<bool> {
      circle = ok(s.addEntity(sketch::Circle{{10, 0}, 1}, false));
      line = ok(s.addEntity(sketch::Line{{0, 5}, {2, 5}}, false));
      centre = ok(s.addEntity(sketch::Point{{0, 0}}, false));
      return true;
    }));
  }
  const Feature& feature() { return *d.feature(sketch); }
  const sketch::Sketch& stored() { return *d.findSketch(sketch); }
  RectangularPatternSpec row(std::vector<std::uint64_t> sources) {
    // Three copies 5 mm apart along x. The empty count2 and spacing2 texts mean there is no second
    // row.
    return {std::move(sources), "3", "5 mm", {1, 0}, "", "", {0, 1}};
  }
  CircularPatternSpec round(std::vector<std::uint64_t> sources) {
    // Four copies over a full turn about the point, which gives three instances.
    return {std::move(sources), {centre, sketch::PointRole::point, 0}, "4", "360 deg"};
  }
  const std::string& nameOf(std::uint64_t parameter) { return d.parameters.findById(parameter)->name; }
};

TEST(AddSketchPattern, MakesParametersAndInstancesThroughTheEditPath) {
  PatternDesignBench b;
  RectangularPatternSpec spec = b.row({b.circle});
  spec.direction = {3, 4};
  spec.direction2 = {0, 2};
  spec.count2 = "2";
  spec.spacing2 = "4 mm";
  // Directions are stored at unit length, so (3, 4) becomes (0.6, 0.8) and (0, 2) becomes (0, 1).
  // The four parameters are named d1 to d4 in slot order.
  EXPECT_EQ(ok(b.d.addRectangularSketchPattern(b.sketch, spec)), 0u);
  ASSERT_EQ(b.feature().patterns.size(), 1u);
  const SketchPattern& p = b.feature().patterns[0];
  expectNear(p.direction, {0.6, 0.8}, "direction");
  expectNear(p.direction2, {0, 1}, "direction2");
  EXPECT_EQ(b.nameOf(p.count), "d1");
  EXPECT_EQ(b.nameOf(p.spacing), "d2");
  EXPECT_EQ(b.nameOf(p.count2), "d3");
  EXPECT_EQ(b.nameOf(p.spacing2), "d4");
  EXPECT_EQ(b.d.parameters.findById(p.count)->dimension, params::kNumber);
  EXPECT_EQ(b.d.parameters.findById(p.spacing2)->dimension, params::kLength);
  EXPECT_EQ(b.d.parameters.findById(p.count)->kind, params::Parameter::model);
  ASSERT_EQ(p.made.size(), 5u);  // 3 × 2 less the sources
  const auto& second = std::get<sketch::Circle>(b.stored().findEntity(p.made[0][0])->geometry);
  // The first instance is the circle moved one spacing along the first direction: (10, 0) + 5 ×
  // (0.6, 0.8) = (13, 4).
  expectNear(second.center, {13, 4}, "second instance", 1e-9);

  // The second pattern on the feature gets index 1.
  const std::uint64_t round = ok(b.d.addCircularSketchPattern(b.sketch, b.round({b.line})));
  EXPECT_EQ(round, 1u);
  const SketchPattern& q = b.feature().patterns[1];
  EXPECT_EQ(q.kind, 1);
  EXPECT_EQ(b.d.parameters.findById(q.angle)->dimension, params::kAngle);
  EXPECT_EQ(q.made.size(), 3u);
  EXPECT_TRUE(b.stored().findEntity(q.made[2][0])->reference);
}

TEST(AddSketchPattern, ASecondRowNeedsBothNumbersBeforeAnythingElse) {
  PatternDesignBench b;
  RectangularPatternSpec countOnly = b.row({b.circle});
  countOnly.count2 = "2";
  RectangularPatternSpec spacingOnly = b.row({b.circle});
  spacingOnly.spacing2 = "2 mm";
  // Feature 999 does not exist, yet it gets the same refusal, so the spec is checked before the
  // feature is looked up.
  for (const RectangularPatternSpec& spec : {countOnly, spacingOnly})
    for (FeatureId id : {b.sketch, FeatureId(999)})
      expectRefusal(b.d.addRectangularSketchPattern(id, spec), core::code::refused,
                    "Pattern: a second row needs both its count and its spacing");
}

TEST(AddSketchPattern, RefusalsLeaveNoParameterPatternOrInstance) {
  PatternDesignBench b;
  // One pattern is made first so that its instance can be offered as a source and the names d1 and
  // d2 are already taken.
  const std::uint64_t first = ok(b.d.addRectangularSketchPattern(b.sketch, b.row({b.circle})));
  const std::uint64_t instance = b.feature().patterns[first].made[0][0];
  // Copies a valid spec on the line and breaks one field of it.
  auto spoiled = [&](void (*spoil)(RectangularPatternSpec&)) {
    RectangularPatternSpec spec = b.row({b.line});
    spoil(spec);
    return spec;
  };
  const struct {
    RectangularPatternSpec spec;
    std::string says;
  } cases[] = {
      {b.row({}), "\"Sketch1\": Pattern: nothing was chosen to repeat"},
      {b.row({b.line, 4242}), "\"Sketch1\": Pattern: the sketch has no such entity"},
      {b.row({b.line, b.centre, b.line}), "\"Sketch1\": Pattern: an entity was chosen twice"},
      {b.row({instance}),
       "\"Sketch1\": Pattern: an instance of a pattern cannot itself be repeated (repeat its original)"},
      {spoiled([](RectangularPatternSpec& s) { s.direction = {0, 0}; }), "\"Sketch1\": Pattern: a direction must be one"},
      {spoiled([](RectangularPatternSpec& s) { s.direction2 = {0, 0}; }), "\"Sketch1\": Pattern: a direction must be one"},
      {spoiled([](RectangularPatternSpec& s) { s.spacing = "5 kg"; }),
       "\"Sketch1\": Pattern: Spacing: this value needs a length, not a mass"},
      {spoiled([](RectangularPatternSpec& s) { s.count = "2.5"; }),
       "\"Sketch1\": Pattern: Count (d3) must be a whole number, 1 or more"},
  };
  // Each message starts with the sketch's name. The count case names d3, the name the new count
  // would have had, yet the snapshot must still match.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const testing::SketchState before = sketchState(b.d, b.sketch);
    expectRefusal(b.d.addRectangularSketchPattern(b.sketch, c.spec), core::code::refused, c.says);
    EXPECT_EQ(sketchState(b.d, b.sketch), before);
  }
  CircularPatternSpec nowhere = b.round({b.line});
  nowhere.about.entity = b.line;  // a line has no role "point"
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.addCircularSketchPattern(b.sketch, nowhere), core::code::refused,
                "\"Sketch1\": Pattern: the point to go round is not in the sketch");
  // A missing feature's message carries no sketch name.
  expectRefusal(b.d.addCircularSketchPattern(FeatureId(999), b.round({b.line})), core::code::refused,
                "no such feature");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

TEST(RemoveSketchPattern, TakesInstancesAndParametersAndShiftsLaterPatterns) {
  PatternDesignBench b;
  (void)ok(b.d.addRectangularSketchPattern(b.sketch, b.row({b.circle})));
  (void)ok(b.d.addCircularSketchPattern(b.sketch, b.round({b.line})));
  const SketchPattern gone = b.feature().patterns[0];
  const SketchPattern kept = b.feature().patterns[1];
  // The spacing reads the count: both are the pattern's own.
  (void)ok(b.d.parameters.setExpression(gone.spacing, b.nameOf(gone.count) + " * 1 mm"));
  // Removing index 0 takes the first pattern's instances and both its parameters, even though its
  // spacing reads its count, but leaves its source circle. The second pattern moves down to index
  // 0 with its instances as they were.
  EXPECT_TRUE(ok(b.d.removeSketchPattern(b.sketch, 0)));
  ASSERT_EQ(b.feature().patterns.size(), 1u);
  EXPECT_EQ(b.feature().patterns[0].made, kept.made);
  for (const auto& instance : gone.made) EXPECT_FALSE(b.stored().findEntity(instance[0]));
  EXPECT_TRUE(b.stored().findEntity(b.circle));
  EXPECT_FALSE(b.d.parameters.findById(gone.count));
  EXPECT_FALSE(b.d.parameters.findById(gone.spacing));
  EXPECT_TRUE(b.d.parameters.findById(kept.count));
}

TEST(RemoveSketchPattern, RefusesWhileSomethingOutsideReadsItsParameters) {
  PatternDesignBench b;
  (void)ok(b.d.addRectangularSketchPattern(b.sketch, b.row({b.circle})));
  const SketchPattern& p = b.feature().patterns[0];
  (void)ok(b.d.parameters.add(params::Parameter::user, "width", params::kNumber, b.nameOf(p.count) + " * 2", ""));
  (void)ok(b.d.parameters.add(params::Parameter::user, "depth", params::kNumber, b.nameOf(p.count) + " + 1", ""));
  const testing::SketchState before = sketchState(b.d, b.sketch);
  // Outside readers block removal, and the refusal lists every reader.
  expectRefusal(b.d.removeSketchPattern(b.sketch, 0), core::code::refused,
                "\"Sketch1\": the pattern's d1 is read by width, depth and cannot be deleted");
  // Only one pattern exists, so index 1 is past the end.
  expectRefusal(b.d.removeSketchPattern(b.sketch, 1), core::code::refused, "\"Sketch1\" has no such pattern");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

}  // namespace
}  // namespace torv::kest::model
