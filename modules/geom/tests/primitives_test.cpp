/*
 * Checks the box, cylinder and sphere builders: where each body lies for negative sizes and placed
 * frames, that each comes out a valid solid with no tags or markers, and which refusal message
 * each bad size or frame gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fixtures.hpp"

namespace torv::geom {
namespace {

using namespace testing;

using testing::kInf;

TEST(Primitives, BoxExtendsAlongNegativeSizes) {
  const Body b = box(10, -20, 5);
  expectBounds(b.bounds(), {0, -20, 0}, {10, 0, 5});
  // The Frame arguments are origin, Z and X, so Y = Z × X is world Z. For box(2, 3, -4): local X
  // spans world y 1..3, local Y spans world z 1..4, and local Z runs from x 1 down to -3.
  const Frame tilted{{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};  // X along world Y, Y along world Z
  expectBounds(box(2, 3, -4, tilted).bounds(), {-3, 1, 1}, {1, 3, 4});
}

TEST(Primitives, CylinderWithNegativeHeightRunsDownFromTheOrigin) {
  const Body c = expectValue(makeCylinder(world, 2, -5));
  expectBounds(c.bounds(), {-2, -2, -5}, {2, 2, 0}, 1e-7);
  EXPECT_EQ(c.kind(), Body::Kind::solid);
  // One side face plus two end caps.
  EXPECT_EQ(c.faceCount(), 3);
}

TEST(Primitives, SphereIsCentredOnTheFrameOrigin) {
  const Body s = expectValue(makeSphere({{1, 1, 1}, {0, 0, 1}, {1, 0, 0}}, 2));
  expectBounds(s.bounds(), {-1, -1, -1}, {3, 3, 3}, 1e-7);
  EXPECT_TRUE(s.faceTags().empty());
  EXPECT_TRUE(s.edgeTags().empty());
}

TEST(Primitives, EveryPrimitiveIsAValidSolidWithoutTags) {
  for (const Body& b : {box(1, 2, 3), expectValue(makeCylinder(world, 1, 2)), expectValue(makeSphere(world, 1))}) {
    EXPECT_EQ(b.kind(), Body::Kind::solid);
    EXPECT_TRUE(b.isValid());
    EXPECT_TRUE(b.faceTags().empty());
    EXPECT_TRUE(b.edgeTags().empty());
    EXPECT_TRUE(b.markers().empty());
  }
}

TEST(Primitives, BadSizesAreRefusedWithTheOperationsOwnMessage) {
  const char* boxSays = "a box needs a non-zero length, width and height";
  const char* cylinderSays = "a cylinder needs a positive radius and a non-zero height";
  const char* sphereSays = "a sphere needs a positive radius";
  // A zero Z axis. The entries below that pair this frame with a bad size still get the size
  // message, so sizes are judged before the frame; 1e-9 counts as a zero length.
  const Frame noZ{{}, {0, 0, 0}, {1, 0, 0}};
  const struct {
    core::Result<Body> result;
    const char* says;
  } cases[] = {
      {makeBox(world, 1e-9, 1, 1), boxSays},        {makeBox(world, 1, kInf, 1), boxSays},
      {makeBox(noZ, 1, 1, NAN), boxSays},           {makeCylinder(world, 0, 5), cylinderSays},
      {makeCylinder(world, -1, 5), cylinderSays},   {makeCylinder(world, NAN, 5), cylinderSays},
      {makeCylinder(world, kInf, 5), cylinderSays}, {makeCylinder(world, 1, -kInf), cylinderSays},
      {makeSphere(world, 1e-9), sphereSays},        {makeSphere(noZ, kInf), sphereSays},
      {makeSphere(world, NAN), sphereSays},         {makeBox(noZ, 1, 1, 1), "frame Z axis is zero"},
      {makeCylinder({{}, {0, 0, 1}, {0, 0, 2}}, 1, 1), "frame X axis is parallel to Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(c.result, core::code::refused, c.says);
  }
}

}  // namespace
}  // namespace torv::geom
