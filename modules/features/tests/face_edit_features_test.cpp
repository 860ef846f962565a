/*
 * Exercises the offset_faces, delete_faces, move_faces and replace_face features on FinishBench,
 * which builds bodies from boxes and names their faces and edges by direction and, where given, a
 * point. Each test either adds a feature with its arguments, or stores an input afterwards and
 * reruns it. It then checks the edited body's bounds and volume, or the refusal message. Refusal
 * tests also confirm the body keeps its 1000 mm³. Notched cubes provide faces whose deletion has a
 * full cube to heal back to.
 */
#include <cmath>
#include <numbers>
#include <string>

#include "finishing_fixtures.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/boolean.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectBox;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::FinishBench;
using testing::Ids;
using testing::Names;
using testing::ok;
using testing::volumeOf;

// The up direction picks the top face of a box. The two indices pick origin geometry through
// b.origin: one is used as the XY plane, the other as the z direction.
constexpr Vector3 kFaceEditUp{0, 0, 1};
constexpr int kFaceEditXY = 0;
constexpr int kFaceEditZAxis = 5;

// A 10 mm cube from `corner` with a 2 mm cube cut from its top far corner.
geom::Body faceEditNotchedCube(Vector3 corner) {
  // The 4 mm box starts at corner + 8, so it overlaps the cube only in a 2 mm cube: 1000 − 8 = 992
  // mm³.
  auto cut = geom::subtract(box(corner, 10), {box(corner + Vector3{8, 8, 8}, 4)}, {});
  return ok(cut).body;
}

// The three faces the notch left, on body `b`.
Names faceEditNotchFaces(FinishBench& bench, BodyId b, Vector3 corner) {
  // The notch's inner corner lies on each of its three faces, which singles them out from the
  // cube's outer faces with the same normals.
  const Vector3 inner = corner + Vector3{8, 8, 8};
  return {bench.faceName(b, {1, 0, 0}, inner), bench.faceName(b, {0, 1, 0}, inner),
          bench.faceName(b, kFaceEditUp, inner)};
}

TEST(PressPull, PushesTheTopFaceAlongItsNormalKeepingTheBody) {
  const struct {
    const char* distance;
    double top, volume;
  } cases[] = {{"5 mm", 15, 1500}, {"-3 mm", 7, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    FinishBench b;
    const BodyId cube = b.body(box({0, 0, 0}, 10));
    const FeatureId f = b.add("offset_faces", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                               {"distance", std::string(c.distance)}});
    expectFeatureOk(b.run(f));
    ASSERT_TRUE(b.has(cube));
    expectBox(b.shapeOf(cube).bounds(), {0, 0, 0}, {10, 10, c.top});
    EXPECT_NEAR(volumeOf(b.shapeOf(cube)), c.volume, 1e-6);
  }
}

TEST(PressPull, ADistanceOfZeroIsRefusedAndTheBodyKept) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId f =
      b.add("offset_faces", {{"faces", Names{b.faceName(cube, kFaceEditUp)}}, {"distance", std::string("0 mm")}});
  // Refused, the body keeps its 1000 mm³.
  expectFeatureRefused(b, b.run(f), core::code::refused, "Press Pull: Distance must not be zero");
  EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 1000, 1e-6);
}

TEST(DeleteFace, FacesOfTwoBodiesAreHealedEachOnItsOwnBody) {
  FinishBench b;
  const BodyId first = b.body(faceEditNotchedCube({0, 0, 0}));
  const BodyId second = b.body(faceEditNotchedCube({20, 0, 0}));
  // The second body's faces come first in the list, so the feature gets the bodies' faces in an
  // order other than the bodies' own.
  Names picked = faceEditNotchFaces(b, second, {20, 0, 0});
  for (const model::SubshapeName& n : faceEditNotchFaces(b, first, {0, 0, 0})) picked.push_back(n);
  // 992 confirms the notch exists before deletion; afterwards each cube fills back to 1000 mm³ and
  // stays in its own place.
  ASSERT_NEAR(volumeOf(b.shapeOf(first)), 992, 1e-6);
  const FeatureId f = b.add("delete_faces", {{"faces", picked}});
  picked.push_back(picked.front());  // stored twice, deleted once
  // Storing the list after add and then rerunning hands the duplicate to the computation as it
  // stands.
  b.store(f, "faces", picked);
  expectFeatureOk(b.rerun(f));
  EXPECT_NEAR(volumeOf(b.shapeOf(first)), 1000, 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(second)), 1000, 1e-6);
  expectBox(b.shapeOf(second).bounds(), {20, 0, 0}, {30, 10, 10});
}

TEST(DeleteFace, UnsetFacesAreRefused) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId f = b.add("delete_faces", {{"faces", Names{b.faceName(cube, kFaceEditUp)}}});
  // An empty stored value counts as an unset input and is refused as such.
  b.store(f, "faces", model::FeatureInputValue{});
  expectFeatureRefused(b, b.rerun(f), core::code::refused, "Delete Face: Faces is not set");
}

// A face-edit feature with stored inputs; what each case spoils, and the
// words it is refused with.
TEST(MoveFace, RefusesBadInputWithTheLabelsOfItsInputs) {
  const struct {
    const char* method;
    bool axis;
    const char* distance;
    const char* angle;
    const char* says;
  } cases[] = {
      {"rotate", true, "4 mm", "0 deg", "Move Face: Angle must not be zero"},
      {"rotate", false, "", "10 deg", "Move Face: Direction is not set"},
      {"translate", false, "4 mm", "", "Move Face: Direction is not set"},
      {"translate", true, "0 mm", "", "Move Face: Distance must not be zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    FinishBench b;
    const BodyId cube = b.body(box({0, 0, 0}, 10));
    model::FeatureArguments in{{"faces", Names{b.faceName(cube, kFaceEditUp)}}, {"method", std::string(c.method)}};
    // Inputs are added only when the case asks. The axis flag gives the z axis as direction, and
    // an empty string leaves distance or angle out.
    if (c.axis) in["direction"] = Ids{b.origin(b.root(), kFaceEditZAxis)};
    if (*c.distance) in["distance"] = std::string(c.distance);
    if (*c.angle) in["angle"] = std::string(c.angle);
    expectFeatureRefused(b, b.run(b.add("move_faces", in)), core::code::refused, c.says);
    EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 1000, 1e-6);
  }
}

TEST(MoveFace, AnUnsetMethodMovesAlongTheDirection) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId f = b.add("move_faces", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                           {"direction", Ids{b.origin(b.root(), kFaceEditZAxis)}},
                                           {"distance", std::string("-4 mm")}});
  // With the stored method cleared the face is translated: −4 mm along z brings the top to z = 6.
  b.store(f, "method", model::FeatureInputValue{});
  expectFeatureOk(b.rerun(f));
  expectBox(b.shapeOf(cube).bounds(), {0, 0, 0}, {10, 10, 6});
}

TEST(MoveFace, RotatesTheFaceAboutAStraightEdge) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId f = b.add("move_faces", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                           {"method", std::string("rotate")},
                                           {"direction_edge", Names{b.edgeName(cube, kFaceEditUp, {0, -1, 0})}},
                                           {"angle", std::string("5 deg")}});
  expectFeatureOk(b.run(f));
  // Hinged on its edge at y = 0, the top rises or sinks by 10 tan 5 degrees
  // at y = 10: a wedge of half that times the 10 x 10 base.
  const double wedge = 500 * std::tan(5 * std::numbers::pi / 180);
  // The absolute difference is checked because only the amount is fixed, not whether the top rises
  // or sinks: 500 tan 5° ≈ 43.7 mm³.
  EXPECT_NEAR(std::abs(volumeOf(b.shapeOf(cube)) - 1000), wedge, 1e-6);
  EXPECT_TRUE(b.shapeOf(cube).isValid());
}

TEST(ReplaceFace, BothTargetsAreRefused) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const BodyId other = b.body(box({20, 0, 0}, 10));
  const FeatureId f = b.add("replace_face", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                             {"with_face", Names{b.faceName(other, kFaceEditUp)}},
                                             {"with_plane", Ids{b.origin(b.root(), kFaceEditXY)}}});
  expectFeatureRefused(b, b.run(f), core::code::refused,
                       "Replace Face: both With face and With plane are set: give one of them");
}

TEST(ReplaceFace, TakesTheSurfaceOfAFaceOfAnotherBody) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  geom::Frame at;
  at.origin = {20, 0, 0};
  // A box 14 mm tall at x = 20 lends its top face's surface. The cube's top moves to z = 14, while
  // the tall box stays at 1400 mm³.
  const BodyId tall = b.body(ok(geom::makeBox(at, 10, 10, 14)));
  const FeatureId f = b.add("replace_face", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                             {"with_face", Names{b.faceName(tall, kFaceEditUp)}}});
  expectFeatureOk(b.run(f));
  expectBox(b.shapeOf(cube).bounds(), {0, 0, 0}, {10, 10, 14});
  EXPECT_NEAR(volumeOf(b.shapeOf(tall)), 1400, 1e-6);
}

TEST(ReplaceFace, TakesTheSurfaceOfAWorkPlane) {
  FinishBench b;
  // Adds the work plane type to the bench's registry before any work_plane feature is added; the
  // add must not fail.
  ASSERT_FALSE(core::isError(b.registry.add(workPlaneType())));
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId plane =
      b.add("work_plane", {{"planes", Ids{b.origin(b.root(), kFaceEditXY)}}, {"distance", std::string("15 mm")}});
  const FeatureId f = b.add("replace_face", {{"faces", Names{b.faceName(cube, kFaceEditUp)}},
                                             {"with_plane", Ids{plane.value}}});
  expectFeatureOk(b.run(f));
  expectBox(b.shapeOf(cube).bounds(), {0, 0, 0}, {10, 10, 15});
  EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 1500, 1e-6);
}

}  // namespace
}  // namespace torv::kest::features
