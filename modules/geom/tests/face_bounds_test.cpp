#include <gtest/gtest.h>

#include <cmath>

#include "torv/geom/boolean.hpp"
#include "torv/geom/face_bounds.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

// How far past the face its box may reach: the kernel's tolerance margins.
constexpr double kMargin = 1e-5;

// Each box holds the other once grown by the margin: equal within it.
bool sameWithin(const math::Bounds3& a, const math::Bounds3& b, double margin) {
  return a.grown(margin).contains(b.min) && a.grown(margin).contains(b.max) && b.grown(margin).contains(a.min) &&
         b.grown(margin).contains(a.max);
}

TEST(FaceBoxes, BoxEachFaceOfADrilledBlockInFaceOrder) {
  auto block = makeBox(Frame{}, 40, 20, 10);
  auto pin = makeCylinder(Frame{{30, 10, -1}, {0, 0, 1}, {1, 0, 0}}, 4, 12);
  const Body drilled = core::valueOf(subtract(core::valueOf(block), {core::valueOf(pin)}, {})).body;
  const auto boxes = faceBoxes(drilled);
  ASSERT_EQ(boxes.size(), static_cast<std::size_t>(drilled.faceCount()));
  const math::Bounds3 blockBox{{0, 0, 0}, {40, 20, 10}};
  int walls = 0;
  for (int face = 0; face < drilled.faceCount(); ++face) {
    const auto geometry = faceGeometry(drilled, face);
    ASSERT_FALSE(core::isError(geometry));
    const math::Bounds3& box = boxes[static_cast<std::size_t>(face)];
    // Every face's centroid lies in its box, and no box leaves the block.
    EXPECT_TRUE(box.contains(core::valueOf(geometry).centroid)) << face;
    EXPECT_TRUE(blockBox.grown(kMargin).contains(box.min) && blockBox.grown(kMargin).contains(box.max)) << face;
    if (core::valueOf(geometry).surface == SurfaceKind::cylinder) {
      ++walls;
      EXPECT_TRUE(sameWithin(box, math::Bounds3{{26, 6, 0}, {34, 14, 10}}, kMargin)) << box.min.x << " " << box.max.x;
    }
    if (core::valueOf(geometry).surface == SurfaceKind::plane && std::abs(core::valueOf(geometry).axis.x) > 0.5) {
      // An end of the block: flat across x.
      EXPECT_LT(box.max.x - box.min.x, kMargin) << face;
    }
  }
  EXPECT_EQ(walls, 1);
}

TEST(FaceBoxes, EmptyBodyHasNone) { EXPECT_TRUE(faceBoxes(Body{}).empty()); }

}  // namespace
}  // namespace torv::geom
