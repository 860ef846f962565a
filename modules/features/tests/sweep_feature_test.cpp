/*
 * Tests for sweep paths and the sweep feature. sweepPathOf runs detail::sweepPath through a probe
 * feature's compute hook and reports how the pieces are ordered and oriented relative to an XZ
 * profile plane, or why they are refused. SweepBench then sweeps a radius 2 circle along drawn
 * lines and checks volumes, bounds and the messages for smoothness, scale, twist and off-plane
 * paths. The last test checks the sweep type's input order, a label and the condition on twist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "profile_fixture.hpp"
#include "profile_steps.hpp"
#include "torv/features/profile_features.hpp"

namespace torv::kest::features {
namespace {

using profiletest::expectProfileFailed;
using profiletest::expectProfileOk;
using profiletest::ProfileBench;
using model::FeatureId;
using testing::draw;
using testing::Ids;
using testing::volumeOf;

using SweepArgs = model::FeatureArguments;
using Vec2 = math::Vector2;

// The XZ plane through the origin: the profile plane the path tests use for
// paths drawn in the bench's XY sketch, so that y is the height above it.
model::SketchFrame sweepTestPlane() {
  model::SketchFrame plane;
  plane.origin = {0, 0, 0};
  plane.normal = {0, 1, 0};
  plane.x = {1, 0, 0};
  return plane;
}

// The path of lines drawn in the order given (and passed in that order),
// oriented for the XZ plane; the labels of the pieces, or the refusal.
struct SweepPathRun {
  std::vector<std::string> labels;
  std::vector<math::Vector3> starts;
  std::string refusal;
};

SweepPathRun sweepPathOf(const std::vector<std::pair<Vec2, Vec2>>& lines) {
  // Draws the lines into one sketch on a plain bench and runs a "probe" feature whose compute hook
  // calls detail::sweepPath with the XZ plane.
  testing::Bench b;
  const auto [sketch, ids] = b.sketch([&](sketch::Sketch& s) {
    Ids made;
    for (const auto& [from, to] : lines) made.push_back(draw(s, sketch::Line{from, to}));
    return made;
  });
  SweepPathRun out;
  // Both branches return true, so the refusal is recorded in out instead of failing through the
  // hook's result; out is captured by reference and filled during the run.
  b.compute = [&out](model::RegenContext& c) -> core::Result<bool> {
    auto path = detail::sweepPath(c, sweepTestPlane());
    if (core::isError(path)) {
      out.refusal = core::errorOf(path).message;
      return true;
    }
    for (const detail::Piece& p : core::valueOf(path)) {
      out.labels.push_back(p.label);
      out.starts.push_back(p.start);
    }
    return true;
  };
  b.run(b.add("probe", {{"path", ids}}));
  // A label equal to a line's decimal id becomes "line" plus its drawing index, so the
  // expectations do not depend on id values.
  for (std::string& label : out.labels) {
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (label == std::to_string(ids[i])) label = "line" + std::to_string(i);
  }
  return out;
}

TEST(SweepPath, AClosedPathStartsAtTheFirstPieceThatStartsInThePlane) {
  // A square standing on the plane, given from its top side.
  const SweepPathRun got = sweepPathOf({{{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}, {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}});
  EXPECT_EQ(got.refusal, "");
  EXPECT_EQ(got.labels, (std::vector<std::string>{"line2", "line3", "line0", "line1"}));
}

TEST(SweepPath, AClosedPathCrossingThePlaneBetweenEndsIsRefused) {
  // Every corner is at y = ±5, so the plane y = 0 is crossed in the middle of two pieces and no
  // piece ends on it.
  const SweepPathRun got = sweepPathOf({{{0, -5}, {10, -5}}, {{10, -5}, {10, 5}}, {{10, 5}, {0, 5}}, {{0, 5}, {0, -5}}});
  EXPECT_EQ(got.refusal, "Probe: Path: a closed path must have the end of one of its pieces in the profile's plane");
}

TEST(SweepPath, AnOpenPathDrawnTowardsThePlaneIsRunTheOtherWay) {
  // The path ends in the plane at (3, 0), so the pieces run in reverse: line1 from (3, 0, 0), then
  // line0 from (0, 10, 0).
  const SweepPathRun got = sweepPathOf({{{0, 20}, {0, 10}}, {{0, 10}, {3, 0}}});
  EXPECT_EQ(got.refusal, "");
  ASSERT_EQ(got.labels, (std::vector<std::string>{"line1", "line0"}));
  testing::expectNear(got.starts[0], {3, 0, 0}, "reversed first piece");
  testing::expectNear(got.starts[1], {0, 10, 0}, "reversed second piece");
}

TEST(SweepPath, AnOpenPathOffThePlaneAtBothEndsIsRefused) {
  // The single line spans y 5..20, so neither end lies on the plane.
  const SweepPathRun got = sweepPathOf({{{0, 5}, {0, 20}}});
  EXPECT_EQ(got.refusal, "Probe: Path: the path must start in the profile's plane");
  // Starting and ending in the plane: used as it is.
  const SweepPathRun both = sweepPathOf({{{0, 0}, {5, 5}}, {{5, 5}, {10, 0}}});
  EXPECT_EQ(both.labels, (std::vector<std::string>{"line0", "line1"}));
}

// A circle of radius 2 on XY swept along lines of an XZ sketch.
struct SweepBench : ProfileBench {
  // The profile: a circle of radius 2 in the bench's first sketch.
  FeatureId disc = sketch([](sketch::Sketch& s) { return Ids{draw(s, sketch::Circle{{0, 0}, 2})}; }).first;

  // Draws the path lines in a sketch on origin(1); emplace leaves any profile or path the caller
  // already put in more.
  FeatureId sweep(const std::vector<std::pair<Vec2, Vec2>>& lines, SweepArgs more = {}) {
    const Ids path = sketch(
                         [&](sketch::Sketch& s) {
                           Ids made;
                           for (const auto& [from, to] : lines) made.push_back(draw(s, sketch::Line{from, to}));
                           return made;
                         },
                         origin(1))
                         .second;
    more.emplace("profile", profiles(disc));
    more.emplace("path", path);
    return add("sweep", more);
  }
};

TEST(SweepFeature, AStraightPathMakesACylinderEitherWayItIsDrawn) {
  // The same segment drawn both ways must give a cylinder π * 2² * 20 = 80π that is 20 long with
  // one end at z = 0, so a path drawn towards the plane is reversed.
  for (const auto& line : {std::pair<Vec2, Vec2>{{0, 0}, {0, 20}}, std::pair<Vec2, Vec2>{{0, 20}, {0, 0}}}) {
    SweepBench b;
    expectProfileOk(b.run(b.sweep({line})));
    ASSERT_EQ(b.bodies().size(), 1u);
    EXPECT_NEAR(volumeOf(b.bodies().front()), 80 * M_PI, 1e-6);
    const math::Bounds3 box = b.bodies().front().bounds();
    EXPECT_NEAR(box.max.z - box.min.z, 20, 1e-6);
    EXPECT_NEAR(std::min(std::fabs(box.min.z), std::fabs(box.max.z)), 0, 1e-6);
  }
}

TEST(SweepFeature, TwistAndScaleNeedASmoothPath) {
  // The path turns a right-angle corner at (0, 10).
  const std::vector<std::pair<Vec2, Vec2>> corner{{{0, 0}, {0, 10}}, {{0, 10}, {10, 10}}};
  const struct {
    const char* says;  // empty: the sweep is made
    SweepArgs args;
  } cases[] = {
      {"Sweep: End scale must be more than zero", {{"scale", std::string("0")}}},
      {"Sweep: End scale must be more than zero", {{"scale", std::string("-1")}}},
      {"Sweep: End scale needs a path that runs on smoothly, without corners", {{"scale", std::string("1.5")}}},
      {"Sweep: Twist needs a path that runs on smoothly, without corners",
       {{"twist", std::string("30 deg")}, {"scale", std::string("1.5")}}},
      {"", {{"scale", std::string("1")}, {"twist", std::string("0 deg")}}},
      {"", {{"orientation", std::string("parallel")}, {"twist", std::string("30 deg")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    SweepBench b;
    const model::Feature& f = b.run(b.sweep(corner, c.args));
    if (*c.says) {
      expectProfileFailed(f, c.says);
    } else {
      expectProfileOk(f);
    }
  }
}

TEST(SweepFeature, APathOffTheProfilePlaneIsRefusedByItsLabel) {
  SweepBench b;
  // The path from y = 5 to 20 starts off the plane.
  expectProfileFailed(b.run(b.sweep({{{0, 5}, {0, 20}}})), "Sweep: Path: the path must start in the profile's plane");
  // The same as body edges: a box standing 5 mm above the plane.
  const FeatureId square = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 10, 10, 14, 14); }).first;
  // A box on a 4 mm square from z = 5 up to z = 15, whose vertical edges start off the profile's
  // plane.
  expectProfileOk(b.run(b.add("extrude", {{"profile", b.profiles(square)},
                                          {"start", std::string("offset")},
                                          {"start_offset", std::string("5 mm")},
                                          {"distance", std::string("10 mm")}})));
  const model::BodyId box = b.d().findComponent(b.d().root)->bodies.front();
  std::int32_t upright = -1;
  // Finds one of the box's vertical edges, checking at most its first 12 edges.
  for (std::int32_t e = 0; upright < 0 && e < 12; ++e) {
    const geom::EdgeGeometry g = testing::ok(geom::edgeGeometry(b.d().findBody(box)->shape, e));
    if (std::fabs(g.axis.z) > 0.5) upright = e;
  }
  ASSERT_GE(upright, 0);
  const FeatureId id = b.add(
      "sweep", {{"profile", b.profiles(b.disc)},
                {"path_edges", std::vector<model::SubshapeName>{testing::ok(b.d().nameSubshape(box, 1, upright))}}});
  // The same refusal, under the Path edges label.
  expectProfileFailed(b.run(id), "Sweep: Path edges: the path must start in the profile's plane");
}

TEST(SweepFeature, ARegionWithAHoleSweepsAsATube) {
  SweepBench b;
  const FeatureId ring = b.sketch([](sketch::Sketch& s) {
                            return Ids{draw(s, sketch::Circle{{0, 0}, 3}), draw(s, sketch::Circle{{0, 0}, 1})};
                          }).first;
  const sketch::Profiles all = testing::ok(b.d().sketchProfiles(ring));
  std::size_t holed = 0;
  while (holed < all.regions.size() && all.regions[holed].holes.empty()) ++holed;
  ASSERT_LT(holed, all.regions.size());
  const FeatureId id = b.sweep({{{0, 0}, {0, 10}}});
  // The profile is swapped for the ring after the sweep is added, so the same path is kept.
  b.d().feature(id)->inputs["profile"] = std::vector<model::ProfileRef>{testing::ok(b.d().profileRefOf(ring, holed))};
  expectProfileOk(b.run(id));
  // Ring area π(3² - 1²) = 8π over a 10 mm path gives 80π.
  EXPECT_NEAR(volumeOf(b.bodies().front()), 80 * M_PI, 1e-6);
}

TEST(SweepFeature, DeclarationOrderAndConditions) {
  const model::FeatureType type = sweepType();
  std::string order;
  for (const model::FeatureInput& i : type.inputs) order += i.key + " ";
  // The inputs in declaration order, each followed by a space.
  EXPECT_EQ(order, "profile path path_edges operation bodies assembly_only orientation twist scale ");
  EXPECT_EQ(type.input("scale")->label, "End scale");
  ASSERT_EQ(type.input("twist")->when.size(), 1u);
  // Twist applies only when the orientation is perpendicular.
  EXPECT_EQ(type.input("twist")->when[0].values, std::vector<std::string>{"perpendicular"});
}

}  // namespace
}  // namespace torv::kest::features
