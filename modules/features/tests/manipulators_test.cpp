/*
 * Tests the builders of drag handles (manipulators) for extrude, revolve and hole features.
 * handledType declares every input those builders read, all optional, with a compute that does
 * nothing. HandleBench sketches a rectangle from (2, 0) to (4, 2) plus a point at (7, 8).
 * handles() adds a "handled" feature with the given inputs and the rectangle's first profile, then
 * passes that feature to the builder under test. Tests check each handle's kind, key, origin,
 * direction and factor, and the inputs that yield no handle at all.
 */
#include <optional>

#include "fixtures.hpp"
#include "manipulators.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::FeatureArguments;
using model::FeatureId;
using model::Manipulator;
using model::ManipulatorKind;
using testing::Bench;
using testing::expectNear;
using testing::Ids;
using testing::ok;
using Profiles = std::vector<model::ProfileRef>;

// A type holding every input the handle functions read, all optional.
model::FeatureType handledType() {
  using model::InputOption;
  model::FeatureType t;
  t.key = "handled";
  t.label = "Handled";
  // "extent" defaults to "distance", while "direction" and "extent2" default to empty. This
  // default is why an unset extent behaves as a distance in the extrude test.
  t.inputs = {
      model::profileInput("profile", "Profile").asOptional().asMany(),
      model::choiceInput("direction", "Direction",
                         {{"one_side", "One side"}, {"two_sides", "Two sides"}, {"symmetric", "Symmetric"}}, "")
          .asOptional(),
      model::choiceInput("extent", "Extent", {{"to_face", "To face"}, {"distance", "Distance"}, {"angle", "Angle"}},
                         "distance")
          .asOptional(),
      model::choiceInput("extent2", "Extent 2", {{"distance", "Distance"}, {"angle", "Angle"}}, "").asOptional(),
      model::valueInput("distance", "Distance", params::kLength, "").asOptional(),
      model::valueInput("distance2", "Distance 2", params::kLength, "").asOptional(),
      model::valueInput("angle", "Angle", params::kAngle, "").asOptional(),
      model::valueInput("angle2", "Angle 2", params::kAngle, "").asOptional(),
      model::valueInput("depth", "Depth", params::kLength, "").asOptional(),
      model::objectInput("axis", "Axis",
                         {model::ObjectKind::originAxis, model::ObjectKind::axisFeature, model::ObjectKind::sketchEntity})
          .asOptional(),
      model::subshapeInput("axis_edge", "Axis edge", {model::SubshapeKind::edge}).asOptional(),
      model::objectInput("points", "Points", {model::ObjectKind::sketchEntity}).asOptional().asMany(),
      model::flagInput("flipped", "Flipped", false),
  };
  // The builders read only stored inputs, so compute has nothing to make.
  t.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  return t;
}

struct HandleBench : Bench {
  FeatureId sketchId;
  Ids drawn;  // the rectangle's four lines, then a point at (7, 8)
  HandleBench() {
    EXPECT_FALSE(core::isError(registry.add(handledType())));
    // drawn[0] to drawn[3] become the rectangle's lines and drawn[4] the point.
    std::tie(sketchId, drawn) = sketch([](sketch::Sketch& s) {
      Ids made = testing::rectangle(s, 2, 0, 4, 2);
      made.push_back(testing::draw(s, sketch::Point{{7, 8}}));
      return made;
    });
  }
  std::vector<Manipulator> handles(FeatureArguments inputs,
                                   std::vector<Manipulator> (*of)(const model::Design&, const model::Feature&)) {
    // Every feature built here gets the rectangle's region as its profile, which is where the
    // extrude and revolve handles sit.
    inputs.emplace("profile", Profiles{profile(sketchId, 0)});
    // The builder is given the feature as stored in the design after adding, not the raw
    // arguments.
    return of(d(), *d().feature(add("handled", inputs)));
  }
  Vector3 inside() {
    const sketch::Region region = ok(d().findProfile(profile(sketchId, 0)));
    // region.inside is a point in sketch coordinates, and sketchFrame lifts it to 3D.
    return ok(d().sketchFrame(sketchId)).pointAt(region.inside);
  }
};

void expectHandle(const Manipulator& h, ManipulatorKind kind, const std::string& key, Vector3 origin, Vector3 direction,
                  double factor) {
  SCOPED_TRACE(key);
  EXPECT_EQ(h.kind, kind);
  EXPECT_EQ(h.key, key);
  expectNear(h.origin, origin, "origin");
  expectNear(h.direction, direction, "direction");
  // The factor is compared exactly, not within a tolerance.
  EXPECT_EQ(h.factor, factor);
}

TEST(Manipulators, ExtrudeHandlesFollowExtentAndDirection) {
  HandleBench b;
  const std::string mm = "5 mm";
  const Vector3 at = b.inside();
  auto extrude = [&](FeatureArguments in) { return b.handles(std::move(in), detail::extrudeManipulators); };

  const auto plain = extrude({{"distance", mm}});  // extent unset: the type's default, distance
  ASSERT_EQ(plain.size(), 1u);
  // On an XY sketch a plain extrude handle points along +z with factor 1.
  expectHandle(plain[0], ManipulatorKind::linear, "distance", at, {0, 0, 1}, 1);

  const auto symmetric = extrude({{"distance", mm}, {"direction", std::string("symmetric")}, {"flipped", true}});
  ASSERT_EQ(symmetric.size(), 1u);
  // Symmetric sets the factor to 0.5, and flipped turns the direction to -z.
  expectHandle(symmetric[0], ManipulatorKind::linear, "distance", at, {0, 0, -1}, 0.5);

  const auto two = extrude({{"distance", mm},
                            {"distance2", mm},
                            {"direction", std::string("two_sides")},
                            {"extent2", std::string("distance")}});
  ASSERT_EQ(two.size(), 2u);
  // The second side's handle, keyed distance2, points opposite the first, at -z with factor 1.
  expectHandle(two[1], ManipulatorKind::linear, "distance2", at, {0, 0, -1}, 1);

  // A to_face extent has no distance to drag, so no handle.
  EXPECT_TRUE(extrude({{"distance", mm}, {"extent", std::string("to_face")}}).empty());
  EXPECT_TRUE(extrude({}).empty());  // the distance holds no value
  // Added without a profile, the same feature yields no handle.
  EXPECT_TRUE(detail::extrudeManipulators(b.d(), *b.d().feature(b.add("handled", {{"distance", mm}}))).empty());
}

TEST(Manipulators, RevolveTurnsAboutItsAxisFromTheProfile) {
  HandleBench b;
  const Vector3 at = b.inside();
  auto revolve = [&](FeatureArguments in) {
    in.emplace("extent", std::string("angle"));
    in.emplace("angle", std::string("90 deg"));
    return b.handles(std::move(in), detail::revolveManipulators);
  };
  const std::uint64_t yAxis = b.origin(b.root(), 4);
  // The foot is the point on the y axis level with the profile's inside point.
  const Vector3 foot{0, at.y, 0};
  for (const std::uint64_t axis : {yAxis, b.drawn[3]}) {  // the origin axis, or the rectangle's left line
    const auto handles = revolve({{"axis", Ids{axis}}});
    ASSERT_EQ(handles.size(), 1u);
    // For the sketch line the base sits on x = 2 at the same height, and its direction is expected
    // to be -y, against the origin axis.
    const Vector3 base = axis == yAxis ? foot : Vector3{2, at.y, 0};
    EXPECT_NEAR(handles[0].direction.y, axis == yAxis ? 1.0 : -1.0, 1e-9);
    expectHandle(handles[0], ManipulatorKind::angular, "angle", base, handles[0].direction, 1);
    // The reference runs from the base to the profile's inside point: the arm the angle turns.
    expectNear(handles[0].reference, at - base, "reference");
  }
  EXPECT_TRUE(revolve({{"axis", Ids{b.drawn[4]}}}).empty());  // a point, not a line
  EXPECT_TRUE(revolve({}).empty());                          // only "axis" is read
}

TEST(Manipulators, HoleDepthPointsIntoTheMaterial) {
  HandleBench b;
  auto hole = [&](FeatureArguments in) {
    in.emplace("depth", std::string("3 mm"));
    return b.handles(std::move(in), detail::holeManipulators);
  };
  const auto down = hole({{"points", Ids{b.drawn[4]}}});
  ASSERT_EQ(down.size(), 1u);
  // A hole's depth handle starts at the sketch point (7, 8, 0) and points down, -z.
  expectHandle(down[0], ManipulatorKind::linear, "depth", {7, 8, 0}, {0, 0, -1}, 1);
  const auto up = hole({{"points", Ids{b.drawn[4]}}, {"flipped", true}});
  ASSERT_EQ(up.size(), 1u);
  expectNear(up[0].direction, {0, 0, 1}, "flipped");
  // A line given as the hole's point yields no handle.
  EXPECT_TRUE(hole({{"points", Ids{b.drawn[0]}}}).empty());  // a line
  // A to_face extent yields no depth handle either.
  EXPECT_TRUE(hole({{"points", Ids{b.drawn[4]}}, {"extent", std::string("to_face")}}).empty());
}

}  // namespace
}  // namespace torv::kest::features
