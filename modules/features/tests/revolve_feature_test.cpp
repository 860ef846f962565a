/*
 * Checks the revolve feature by sketching a 5 by 10 rectangle beside a line on the y axis and
 * turning it about that line. The volume and z extent of the one resulting body are checked for
 * each angle and side setting. Other tests check which refusal wins when several inputs are bad,
 * how the axis inputs are validated, and the declared order of the inputs. Every case builds its
 * own RevolveBench or ProfileBench, so no run sees another run's features.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "profile_fixture.hpp"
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

using RevolveArgs = model::FeatureArguments;

// A 5 by 10 rectangle from x = 5 to 10 beside a sketch line on the y axis;
// turned about that line it sweeps a ring of volume 750 pi per whole turn.
struct RevolveBench : ProfileBench {
  // The sketch feature whose profiles every revolve() call turns.
  FeatureId ring;
  // Entity id of the y-axis line, read from the last id the sketch returns.
  std::uint64_t axisLine = 0;

  // The plane id goes straight to sketch(); the rectangle and line are drawn in that sketch's own
  // 2D coordinates.
  explicit RevolveBench(std::uint64_t plane = 0) {
    auto [id, ids] = sketch(
        [](sketch::Sketch& s) {
          Ids made = testing::rectangle(s, 5, 0, 10, 10);
          made.push_back(draw(s, sketch::Line{{0, 0}, {0, 10}}));
          return made;
        },
        plane);
    ring = id;
    axisLine = ids.back();
  }

  FeatureId revolve(RevolveArgs more) {
    // emplace leaves any profile or axis the case already set, so only the missing ones are
    // filled.
    more.emplace("profile", profiles(ring));
    more.emplace("axis", std::vector<std::uint64_t>{axisLine});
    return add("revolve", more);
  }
};

// By Pappus, area 50 times the path of the centroid at x = 7.5 (2 pi times 7.5, or 15 pi) gives
// 750 pi.
constexpr double kWholeRing = 750 * M_PI;

// A point at +x turned counter-clockwise about +y moves toward -z, so a 90 degree turn spans z
// from -10 to 0, the outer radius being 10.
TEST(RevolveFeature, AnglesAndSidesTurnTheRing) {
  const struct {
    const char* what;
    RevolveArgs args;
    // Fraction of a whole turn; the expected volume is this times kWholeRing.
    double share;  // of a whole turn
    // Expected z bounds of the body; plus or minus 10 means the ring reaches round both sides.
    double lowZ, highZ;
  } cases[] = {
      {"full, two sides read nothing more", {{"direction", std::string("two_sides")}}, 1, -10, 10},
      {"90 degrees counter-clockwise about +y", {{"extent", std::string("angle")}, {"angle", std::string("90 deg")}},
       0.25, -10, 0},
      {"-90 degrees turns clockwise", {{"extent", std::string("angle")}, {"angle", std::string("-90 deg")}},
       0.25, 0, 10},
      {"-90 degrees flipped turns counter-clockwise",
       {{"extent", std::string("angle")}, {"angle", std::string("-90 deg")}, {"flipped", true}}, 0.25, -10, 0},
      {"symmetric -180 degrees, a quarter each way",
       {{"extent", std::string("angle")}, {"angle", std::string("-180 deg")}, {"direction", std::string("symmetric")}},
       0.5, -10, 10},
      {"200 and 160 degrees make a whole turn",
       {{"extent", std::string("angle")}, {"angle", std::string("200 deg")},
        {"direction", std::string("two_sides")}, {"angle2", std::string("160 deg")}},
       1, -10, 10},
      {"exactly 360 degrees", {{"extent", std::string("angle")}, {"angle", std::string("360 deg")}}, 1, -10, 10},
  };
  // A fresh bench per case keeps one case's revolve out of the next case's body count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RevolveBench b;
    const FeatureId id = b.revolve(c.args);
    expectProfileOk(b.run(id));
    ASSERT_EQ(b.bodies().size(), 1u);
    // Symmetric -180 degrees gives 90 degrees each way, so share 0.5 and z from -10 to 10.
    EXPECT_NEAR(volumeOf(b.bodies().front()), c.share * kWholeRing, 1e-5);
    const math::Bounds3 box = b.bodies().front().bounds();
    EXPECT_NEAR(box.min.z, c.lowZ, 1e-6);
    EXPECT_NEAR(box.max.z, c.highZ, 1e-6);
  }
}

// 270 plus 100 is 370, so the sum check fails although each angle alone is below a full turn; 361
// trips the single-angle limit and 0 the lower bound. To next fails because a fresh bench holds no
// body for the profile to reach.
TEST(RevolveFeature, RefusalsComeInTheirOrder) {
  const struct {
    const char* says;
    RevolveArgs args;
  } cases[] = {
      {"Revolve: The two angles together are more than a full turn.",
       {{"extent", std::string("angle")}, {"angle", std::string("270 deg")},
        {"direction", std::string("two_sides")}, {"angle2", std::string("100 deg")}}},
      {"Revolve: An angle cannot be more than a full turn.",
       {{"extent", std::string("angle")}, {"angle", std::string("361 deg")}}},
      {"Revolve: The angle must be more than zero.", {{"extent", std::string("angle")}, {"angle", std::string("0 deg")}}},
      {"Revolve: To next needs a body ahead.", {{"extent", std::string("to_next")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    RevolveBench b;
    expectProfileFailed(b.run(b.revolve(c.args)), c.says);
  }
}

// Writing the stored input directly bypasses add(), giving an extent that is not one of the
// options; the to_next refusal shows such a value is run as to_next.
TEST(RevolveFeature, AnUnknownStoredExtentTurnsToTheNextBody) {
  RevolveBench b;
  const FeatureId id = b.revolve({});
  b.d().feature(id)->inputs["extent"] = std::string("most_of_it");
  expectProfileFailed(b.run(id), "Revolve: To next needs a body ahead.");
}

TEST(RevolveFeature, TheAxisIsCheckedBeforeTheTargets) {
  RevolveBench b;
  const FeatureId base = b.revolve({});
  expectProfileOk(b.run(base));
  // The ring from the first run is the root component's first body.
  const model::BodyId body = b.d().findComponent(b.d().root)->bodies.front();
  // A round edge of the ring: its name as the axis edge.
  std::int32_t round = -1;
  // Scans edge indices upward until one is a circle; an error from edgeGeometry past the last edge
  // stops the test.
  for (std::int32_t e = 0; round < 0; ++e) {
    auto g = geom::edgeGeometry(b.d().findBody(body)->shape, e);
    ASSERT_FALSE(core::isError(g));
    if (core::valueOf(g).curve == geom::CurveKind::circle) round = e;
  }
  const model::SubshapeName edge = testing::ok(b.d().nameSubshape(body, 1, round));
  // The edge is round, yet the expected refusal is the duplicate one, so having both Axis and Axis
  // edge set is caught before the edge's shape is looked at.
  const FeatureId twice = b.revolve({{"axis_edge", std::vector<model::SubshapeName>{edge}}});
  expectProfileFailed(b.run(twice), "Revolve: the axis is given twice: as Axis and as Axis edge");
  // Built without revolve(), so only axis_edge is set and the round edge itself is refused.
  const FeatureId curved = b.add("revolve", {{"profile", b.profiles(b.ring)},
                                             {"axis_edge", std::vector<model::SubshapeName>{edge}}});
  expectProfileFailed(b.run(curved), "Revolve: Axis edge: the edge is not straight");
  const FeatureId none = b.add("revolve", {{"profile", b.profiles(b.ring)}});
  expectProfileFailed(b.run(none), "Revolve: Axis is not set");
}

// The axis is an origin axis while the sketch plane is lifted by height, so the check must
// tolerate tiny offsets but reject real ones.
TEST(RevolveFeature, TheAxisMustLieInTheProfilesPlane) {
  const struct {
    double height;
    int originAxis;  // 3 x, 4 y, 5 z
    bool passes;
  } cases[] = {
      {0, 4, true},            // the y axis in the XY plane
      {5e-8, 4, true},         // within 1e-7 mm of the plane
      {0.001, 4, false},       // standing off the plane
      {0, 5, false},           // square to the plane
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    ProfileBench at;
    // Height 0 sketches on origin(0); otherwise on a plane at that height from planeAt.
    const std::uint64_t on = c.height == 0 ? at.origin(0) : at.planeAt(c.height).value;
    const FeatureId ring =
        at.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 10, 10); }, on).first;
    const FeatureId id = at.add("revolve", {{"profile", at.profiles(ring)},
                                            {"axis", std::vector<std::uint64_t>{at.origin(c.originAxis)}}});
    if (c.passes) {
      expectProfileOk(at.run(id));
    } else {
      expectProfileFailed(at.run(id), "Revolve: the axis must lie in the profile's plane");
    }
  }
}

// The key string lists every input in declaration order, each followed by one space, hence the
// trailing space.
TEST(RevolveFeature, DeclarationOrderAndConditions) {
  const model::FeatureType type = revolveType();
  std::string order;
  for (const model::FeatureInput& i : type.inputs) order += i.key + " ";
  EXPECT_EQ(order,
            "profile axis axis_edge operation bodies assembly_only direction flipped extent angle to_face to_plane "
            "extent2 angle2 to_face2 to_plane2 ");
  ASSERT_EQ(type.input("extent2")->options.size(), 3u);
  EXPECT_EQ(type.input("extent2")->options.front().key, "angle");
  // An empty when means the axis input is always offered.
  EXPECT_TRUE(type.input("axis")->when.empty());
}

}  // namespace
}  // namespace torv::kest::features
