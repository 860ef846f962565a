/*
 * Checks refreshPatterns, which brings a sketch's pattern instances in line with each pattern
 * record and the design's parameters, and also checks SketchPattern::parameterIds. Each test
 * builds a PatternBench, adds patterns through its parameter helpers, refreshes, and compares the
 * ids in each pattern's made list with the sketch's entities. refresh yields true when the sketch
 * changed and false when nothing had to change, so a repeat refresh on unchanged input returns
 * false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/model/sketch_pattern.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// A sketch with a construction line (id 1) and a point (id 2), and a design
// whose parameters drive the patterns; instance ids count up from 1000.
struct PatternBench {
  Design design{sharedRegistry()};
  sketch::Sketch sketch;
  std::uint64_t nextInstance = 1000;
  // Reads this bench's own counter, so ids run 1000, 1001, ... across all refreshes on one bench
  // and none is handed out twice.
  std::function<std::uint64_t()> ids = [this] { return nextInstance++; };

  PatternBench() {
    (void)sketch.addEntity(sketch::Line{{0, 0}, {1, 0}}, true);
    (void)sketch.addEntity(sketch::Point{{0, 0}}, false);
  }
  std::uint64_t number(const char* name, const char* text) {
    return ok(design.parameters.add(params::Parameter::model, name, params::kNumber, text, ""));
  }
  std::uint64_t length(const char* name, const char* text) {
    return ok(design.parameters.add(params::Parameter::model, name, params::kLength, text, ""));
  }
  std::uint64_t angle(const char* name, const char* text) {
    return ok(design.parameters.add(params::Parameter::model, name, params::kAngle, text, ""));
  }
  // Directions are left at their defaults, which the first test shows run along x for the first
  // spacing and along y for the second.
  SketchPattern row(const char* count, const char* spacing) {
    SketchPattern p;
    p.sources = {1};
    p.count = number("n", count);
    p.spacing = length("gap", spacing);
    return p;
  }
  // Kind 1 is circular. The line starts at point 2, so each copy's end lies on the unit circle at
  // that copy's angle.
  SketchPattern round(const char* count, const char* spanned) {
    SketchPattern p;
    p.kind = 1;
    p.sources = {1};
    p.about = {2, sketch::PointRole::point, 0};
    p.count = number("n", count);
    p.angle = angle("span", spanned);
    return p;
  }
  core::Result<bool> refresh(std::vector<SketchPattern>& patterns) {
    return refreshPatterns(sketch, patterns, design.parameters, ids);
  }
  void set(std::uint64_t parameter, const char* text) { (void)ok(design.parameters.setExpression(parameter, text)); }
  const sketch::Line& lineOf(std::uint64_t id) { return std::get<sketch::Line>(sketch.findEntity(id)->geometry); }
};

TEST(RefreshPatterns, RectangularInstancesGoRowByRow) {
  PatternBench b;
  SketchPattern p = b.row("3", "10 mm");
  p.count2 = b.number("rows", "2");
  p.spacing2 = b.length("rowGap", "5 mm");
  std::vector<SketchPattern> patterns{p};
  EXPECT_TRUE(ok(b.refresh(patterns)));
  // 3 across by 2 rows give 6 places. The source's own place at (0, 0) is left out, which leaves 5
  // instances, first row first, with ids 1000 to 1004.
  const math::Vector2 starts[] = {{10, 0}, {20, 0}, {0, 5}, {10, 5}, {20, 5}};
  ASSERT_EQ(patterns[0].made.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_EQ(patterns[0].made[k].size(), 1u);
    const std::uint64_t id = patterns[0].made[k][0];
    EXPECT_EQ(id, 1000 + k);
    expectNear(b.lineOf(id).start, starts[k], "start");
    EXPECT_TRUE(b.sketch.findEntity(id)->reference);
    EXPECT_TRUE(b.sketch.findEntity(id)->construction);
  }
  EXPECT_FALSE(ok(b.refresh(patterns)));
}

TEST(RefreshPatterns, CountsAddAndDropInstances) {
  PatternBench b;
  std::vector<SketchPattern> patterns{b.row("6", "10 mm")};
  (void)ok(b.refresh(patterns));
  // These are ids 1003 and 1004. The constraint put on the fifth must go when that instance is
  // dropped.
  const std::uint64_t fourth = patterns[0].made[3][0];
  const std::uint64_t fifth = patterns[0].made[4][0];
  (void)ok(b.sketch.addConstraint(sketch::Constraint{0, sketch::ConstraintKind::horizontal, {}, {fifth}}));
  b.set(patterns[0].count, "4");
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_EQ(patterns[0].made.size(), 3u);
  EXPECT_FALSE(b.sketch.findEntity(fourth));
  EXPECT_FALSE(b.sketch.findEntity(fifth));
  EXPECT_TRUE(b.sketch.constraints.empty());
  // Growing back draws fresh ids 1005 and 1006 rather than reusing 1003 and 1004.
  b.set(patterns[0].count, "6");
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_EQ(patterns[0].made[3][0], 1005u);
  EXPECT_EQ(patterns[0].made[4][0], 1006u);
  // A count of 1 leaves only the source, so every instance goes.
  b.set(patterns[0].count, "1");
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_TRUE(patterns[0].made.empty());
  EXPECT_EQ(b.sketch.entities.size(), 2u);
}

TEST(RefreshPatterns, InstancesFollowTheirSourcesAndComeBackWhenDeleted) {
  PatternBench b;
  std::vector<SketchPattern> patterns{b.row("3", "10 mm")};
  (void)ok(b.refresh(patterns));
  const std::uint64_t first = patterns[0].made[0][0];
  const std::uint64_t second = patterns[0].made[1][0];
  (void)ok(b.sketch.reshapeEntity(1, sketch::Line{{0, 2}, {1, 2}}));
  (void)ok(b.sketch.removeEntity(second));
  // The surviving instance keeps id 1000 and follows the source to (10, 2). The deleted one is
  // made again with the next id, 1002.
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_EQ(patterns[0].made[0][0], first);
  expectNear(b.lineOf(first).start, {10, 2}, "moved instance");
  EXPECT_EQ(patterns[0].made[1][0], 1002u);
  expectNear(b.lineOf(1002).start, {20, 2}, "made again");
}

TEST(RefreshPatterns, CircularStepsSpanTheAngle) {
  // A full turn is cut into count steps, so the last copy stops a step short of the source: 6 over
  // 360 deg gives steps of 60 deg and the last copy at 300 deg. A partial span is cut into count -
  // 1 steps, so the last copy lands on its end: 4 over 90 deg gives steps of 30 deg and the last
  // copy at 90 deg. A negative span turns the other way.
  const struct {
    const char* count;
    const char* span;
    double firstAngle;
    std::size_t instances;
  } cases[] = {
      {"6", "360 deg", std::numbers::pi / 3, 5},
      {"6", "180 deg", std::numbers::pi / 5, 5},
      {"4", "90 deg", std::numbers::pi / 6, 3},
      {"6", "-360 deg", -std::numbers::pi / 3, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " over " + c.span);
    PatternBench b;
    std::vector<SketchPattern> patterns{b.round(c.count, c.span)};
    EXPECT_TRUE(ok(b.refresh(patterns)));
    ASSERT_EQ(patterns[0].made.size(), c.instances);
    const std::size_t last = c.instances - 1;
    const double turn = c.firstAngle * static_cast<double>(c.instances);
    expectNear(b.lineOf(patterns[0].made[0][0]).end, {std::cos(c.firstAngle), std::sin(c.firstAngle)}, "first", 1e-12);
    expectNear(b.lineOf(patterns[0].made[last][0]).end, {std::cos(turn), std::sin(turn)}, "last", 1e-12);
  }
}

// The arc's end angle of 6.5 lies past one full turn, yet its copies must still be found in place
// on the second refresh.
TEST(RefreshPatterns, ArcsInPlaceCountAsUnchanged) {
  PatternBench b;
  const std::uint64_t arc = ok(b.sketch.addEntity(sketch::Arc{{3, 0}, 1, 5, 6.5}, false));
  SketchPattern p = b.round("5", "360 deg");
  p.sources = {arc};
  std::vector<SketchPattern> patterns{p};
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_FALSE(ok(b.refresh(patterns)));
}

// Refusals name the count parameter n. A value a hair above a whole number counts as that number,
// so 2.0000000001 makes one instance.
TEST(RefreshPatterns, CountsMustBeWholeNumbersOfAtLeastOne) {
  for (const char* count : {"2.5", "0", "-3"}) {
    SCOPED_TRACE(count);
    PatternBench b;
    std::vector<SketchPattern> patterns{b.row(count, "10 mm")};
    expectRefusal(b.refresh(patterns), core::code::refused, "Pattern: Count (n) must be a whole number, 1 or more");
  }
  PatternBench b;
  std::vector<SketchPattern> patterns{b.row("2.0000000001", "10 mm")};
  EXPECT_TRUE(ok(b.refresh(patterns)));
  EXPECT_EQ(patterns[0].made.size(), 1u);
}

// The limit counts places, source included: 25 × 40 = 1000 passes and makes 999 instances, while
// 1001, 2 × 501 = 1002 and 1e300 are refused.
TEST(RefreshPatterns, AtMostAThousandInstances) {
  const struct {
    const char* count;
    const char* rows;
    bool accepted;
  } cases[] = {{"25", "40", true}, {"1001", "1", false}, {"2", "501", false}, {"1e300", "1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.count) + " x " + c.rows);
    PatternBench b;
    SketchPattern p = b.row(c.count, "1 mm");
    p.count2 = b.number("rows", c.rows);
    p.spacing2 = b.length("rowGap", "1 mm");
    std::vector<SketchPattern> patterns{p};
    auto r = b.refresh(patterns);
    if (c.accepted) {
      EXPECT_TRUE(ok(r));
      EXPECT_EQ(patterns[0].made.size(), 999u);
    } else {
      expectRefusal(r, core::code::refused, "Pattern: a pattern has at most 1000 instances");
    }
  }
}

TEST(RefreshPatterns, MissingThingsFailOrAreSkipped) {
  PatternBench b;
  std::vector<SketchPattern> patterns{b.row("3", "10 mm")};
  (void)ok(b.design.parameters.remove(patterns[0].count, {}));
  expectRefusal(b.refresh(patterns), core::code::notFound, "Pattern: Count: its parameter is no longer in the design");

  std::vector<SketchPattern> round{b.round("3", "90 deg")};
  (void)ok(b.sketch.removeEntity(2));
  expectRefusal(b.refresh(round), core::code::notFound, "Pattern: the point it goes round is no longer in the sketch");

  (void)ok(b.sketch.removeEntity(1));
  // With its only source gone too, the pattern is skipped without change even though its point is
  // still missing. An empty list also changes nothing.
  EXPECT_FALSE(ok(b.refresh(round)));
  EXPECT_TRUE(round[0].made.empty());
  std::vector<SketchPattern> none;
  EXPECT_FALSE(ok(b.refresh(none)));
}

TEST(SketchPattern, ParameterIdsInSlotOrder) {
  SketchPattern p;
  p.count = 5;
  p.spacing = 6;
  p.angle = 9;
  // Unset slots are left out. Set ones come in the order count, spacing, count2, spacing2, angle,
  // whatever order they were assigned in.
  EXPECT_EQ(p.parameterIds(), (std::vector<std::uint64_t>{5, 6, 9}));
  p.count2 = 7;
  p.spacing2 = 8;
  EXPECT_EQ(p.parameterIds(), (std::vector<std::uint64_t>{5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace torv::kest::model
