/*
 * Checks the extrude feature on a bench that sketches a 20 mm square, so any run 10 mm long in
 * total gives 400 × 10 = 4000 mm³. Each test builds the arguments and lets ExtrudeBench add the
 * square's profile and the extrude. It then runs the feature through the bench and reads the
 * resulting bodies' volume and z-extent, or the refusal message. Later tests extrude a first body
 * so that a second feature has something to reach, join or cut. The last test reads the type's
 * declared options and inputs directly.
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

using ExtrudeArgs = model::FeatureArguments;

// A 20 mm square centred on the root's origin, and its extrusion with `more`.
struct ExtrudeBench : ProfileBench {
  // Built with each bench, so every ExtrudeBench holds its own square; the profiles of this sketch
  // are what extrude() hands the feature.
  FeatureId square = sketch([](sketch::Sketch& s) { return testing::rectangle(s, -10, -10, 10, 10); }).first;

  FeatureId extrude(ExtrudeArgs more) {
    // Each extrude on this bench takes the square as its profile, so callers pass only the other
    // inputs.
    more.emplace("profile", profiles(square));
    return add("extrude", more);
  }
};

TEST(ExtrudeFeature, SidesAndSignsPlaceTheBody) {
  // Each case's expected z-range. The length is always 10 mm in total, so the volume check is 4000
  // for all of them. Symmetric splits the 10 mm as 5 either side. Two sides puts 4 above and 6
  // below. An offset start of 3 shifts a 10 mm run to 3..13.
  const struct {
    const char* what;
    ExtrudeArgs args;
    double low, high;
  } cases[] = {
      {"negative one side", {{"distance", std::string("-10 mm")}}, -10, 0},
      {"negative and flipped", {{"distance", std::string("-10 mm")}, {"flipped", true}}, 0, 10},
      {"symmetric negative",
       {{"distance", std::string("-10 mm")}, {"direction", std::string("symmetric")}},
       -5,
       5},
      {"two sides",
       {{"distance", std::string("4 mm")},
        {"direction", std::string("two_sides")},
        {"distance2", std::string("6 mm")}},
       -6,
       4},
      {"offset start", {{"distance", std::string("10 mm")}, {"start", std::string("offset")},
                        {"start_offset", std::string("3 mm")}}, 3, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh bench per case, so no body from an earlier case is in the document when this one
    // runs.
    ExtrudeBench b;
    const FeatureId id = b.extrude(c.args);
    expectProfileOk(b.run(id));
    ASSERT_EQ(b.bodies().size(), 1u);
    const geom::Body body = b.bodies().front();
    EXPECT_NEAR(volumeOf(body), 4000, 1e-6);
    const math::Bounds3 box = body.bounds();
    EXPECT_NEAR(box.min.z, c.low, 1e-6);
    EXPECT_NEAR(box.max.z, c.high, 1e-6);
  }
}

TEST(ExtrudeFeature, ATaperNarrowsTheBodyGoingAway) {
  ExtrudeBench b;
  const FeatureId id = b.extrude({{"distance", std::string("5 mm")}, {"taper", std::string("10 deg")}});
  expectProfileOk(b.run(id));
  // The 10° taper moves each side in by 5 tan 10° ≈ 0.88 mm at the far end, so the top square is
  // about 20 − 1.76 = 18.24 mm across; h/3 (A1 + A2 + √(A1·A2)) gives the frustum's volume.
  const double inset = 5 * std::tan(10 * M_PI / 180);
  const double top = 20 - 2 * inset;
  // A frustum of two squares.
  EXPECT_NEAR(volumeOf(b.bodies().front()), 5.0 / 3 * (400 + top * top + 20 * top), 1e-5);
}

TEST(ExtrudeFeature, RefusalsNameTheInputs) {
  // The 1e-10 mm case shows that a distance that small counts as zero. The two-sided case shows
  // that a negative first distance is refused there, though a one-sided run accepts it. The
  // through-all and to-next cases run on a bench that has no body yet.
  const struct {
    const char* says;
    ExtrudeArgs args;
  } cases[] = {
      {"Extrude: The distance must be more than zero.", {{"distance", std::string("0 mm")}}},
      {"Extrude: The distance must be more than zero.", {{"distance", std::string("1e-10 mm")}}},
      {"Extrude: The distance must be more than zero.",
       {{"distance", std::string("-10 mm")},
        {"direction", std::string("two_sides")},
        {"distance2", std::string("5 mm")}}},
      {"Extrude: Through all needs a body to go through.", {{"extent", std::string("through_all")}}},
      {"Extrude: To next needs a body ahead.", {{"extent", std::string("to_next")}}},
      {"Extrude: The taper must be under 90 degrees.",
       {{"distance", std::string("5 mm")}, {"taper", std::string("-90 deg")}}},
      {"Extrude: neither To face nor To plane is set", {{"extent", std::string("to_face")}}},
      {"Extrude: A sweep that starts from a face has one side.",
       {{"distance", std::string("5 mm")},
        {"direction", std::string("symmetric")},
        {"start", std::string("from_face")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    ExtrudeBench b;
    ExtrudeArgs args = c.args;
    // Only the from-face case sets a start; giving it a start plane leaves the symmetric direction
    // as the input it is refused for.
    if (args.count("start")) args.emplace("start_plane", std::vector<std::uint64_t>{b.origin(0)});
    const FeatureId id = b.extrude(args);
    expectProfileFailed(b.run(id), c.says);
  }
}

TEST(ExtrudeFeature, BothToFaceAndToPlaneAreRefused) {
  ExtrudeBench b;
  const FeatureId base = b.extrude({{"distance", std::string("5 mm")}});
  expectProfileOk(b.run(base));
  // The first extrude's body in the root component supplies a face to name; with a plane also
  // given, the feature must refuse the pair rather than pick one.
  const model::BodyId body = b.d().findComponent(b.d().root)->bodies.front();
  const model::SubshapeName face = testing::ok(b.d().nameSubshape(body, 0, 0));
  const FeatureId id = b.extrude({{"extent", std::string("to_face")},
                                  {"to_face", std::vector<model::SubshapeName>{face}},
                                  {"to_plane", std::vector<std::uint64_t>{b.origin(0)}}});
  expectProfileFailed(b.run(id), "Extrude: both To face and To plane are set: give one of them");
}

TEST(ExtrudeFeature, EachSideEndsAtItsOwnPlane) {
  ExtrudeBench b;
  // Planes 7 mm above and 3 mm below the sketch plane; each side ends at its own, so the body
  // spans 10 mm and again holds 4000 mm³.
  const std::uint64_t high = b.planeAt(7).value, low = b.planeAt(-3).value;
  const FeatureId id = b.extrude({{"extent", std::string("to_face")},
                                  {"to_plane", std::vector<std::uint64_t>{high}},
                                  {"direction", std::string("two_sides")},
                                  {"extent2", std::string("to_face")},
                                  {"to_plane2", std::vector<std::uint64_t>{low}}});
  expectProfileOk(b.run(id));
  ASSERT_EQ(b.bodies().size(), 1u);
  const math::Bounds3 box = b.bodies().front().bounds();
  EXPECT_NEAR(box.min.z, -3, 1e-6);
  EXPECT_NEAR(box.max.z, 7, 1e-6);
  EXPECT_NEAR(volumeOf(b.bodies().front()), 4000, 1e-6);
}

TEST(ExtrudeFeature, AnUnsetExtentGoesThroughTheBodyAhead) {
  ExtrudeBench b;
  const FeatureId base = b.extrude({{"distance", std::string("8 mm")}});
  expectProfileOk(b.run(base));
  // A 4 mm square cut through all from the same sketch plane.
  const FeatureId small = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, -2, -2, 2, 2); }).first;
  const FeatureId cut = b.add("extrude", {{"profile", b.profiles(small)},
                                          {"operation", std::string("cut")}});
  // As a file from elsewhere may store it: a key that is none of the options.
  b.d().feature(cut)->inputs["extent"] = std::string("no_such_extent");
  // The unknown stored key runs as a cut through the body. The 8 mm base is 3200 mm³, and the 4 ×
  // 4 square cut through its full height removes 16 × 8 = 128.
  expectProfileOk(b.run(cut));
  ASSERT_EQ(b.bodies().size(), 1u);
  EXPECT_NEAR(volumeOf(b.bodies().front()), 3200 - 128, 1e-6);
}

TEST(ExtrudeFeature, AJoinAddsToTheBodyItMeets) {
  ExtrudeBench b;
  expectProfileOk(b.run(b.extrude({{"distance", std::string("10 mm")}})));
  // 10 mm upward gives 4000 mm³; joining 5 mm downward adds 400 × 5 = 2000 and leaves one body,
  // not two.
  const FeatureId join = b.extrude({{"distance", std::string("-5 mm")}, {"operation", std::string("join")}});
  expectProfileOk(b.run(join));
  ASSERT_EQ(b.bodies().size(), 1u);
  EXPECT_NEAR(volumeOf(b.bodies().front()), 6000, 1e-6);
}

TEST(ExtrudeFeature, ExtentOptionsAndDeclarationOrder) {
  std::vector<std::string> keys;
  // Options are compared as key=label pairs in the order they come back. Inputs are compared in
  // declaration order. The second visibility condition of distance2 depends on extent2.
  for (const model::InputOption& o : extentOptions()) keys.push_back(o.key + "=" + o.label);
  EXPECT_EQ(keys, (std::vector<std::string>{"distance=Distance", "to_face=To face", "to_next=To next",
                                            "through_all=Through all"}));
  const model::FeatureType type = extrudeType();
  std::string order;
  for (const model::FeatureInput& i : type.inputs) order += i.key + " ";
  EXPECT_EQ(order,
            "profile operation bodies assembly_only direction flipped start start_offset start_face start_plane "
            "extent distance to_face to_plane taper extent2 distance2 to_face2 to_plane2 taper2 ");
  EXPECT_EQ(type.input("start_offset")->help, "Start: Offset \xE2\x80\x94 how far from the profile's plane.");
  ASSERT_EQ(type.input("distance2")->when.size(), 2u);
  EXPECT_EQ(type.input("distance2")->when[1].by, "extent2");
}

}  // namespace
}  // namespace torv::kest::features
