/*
 * Checks that an empty box grows to the tight box of added points and that adding an empty box
 * changes nothing. It also checks that boxes sharing only an edge intersect, while an empty box
 * intersects nothing, even after growing.
 */
#include <gtest/gtest.h>

#include "torv/math/bounds.hpp"

namespace torv::math {
namespace {

TEST(Bounds, DefaultIsEmptyAndAddingPointsGivesTheirTightBox) {
  Bounds3 b;
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(b.diagonal(), 0.0);
  b.add(Vector3{1, 2, 3});
  EXPECT_FALSE(b.isEmpty());
  b.add(Vector3{-1, 5, 0});
  EXPECT_EQ(b.min, (Vector3{-1, 2, 0}));
  EXPECT_EQ(b.max, (Vector3{1, 5, 3}));
  EXPECT_TRUE(b.contains({0, 3, 1}));
  EXPECT_FALSE(b.contains({0, 6, 1}));

  Bounds2 f;
  EXPECT_TRUE(f.isEmpty());
  EXPECT_TRUE(f.grown(1.0).isEmpty());
  f.add(Vector2{0, 0});
  // Merging an empty box leaves f as the single point (0,0).
  f.add(Bounds2{});
  EXPECT_EQ(f.min, (Vector2{0, 0}));
  EXPECT_EQ(f.max, (Vector2{0, 0}));
}

TEST(Bounds, BoxesThatTouchIntersectAndEmptyOnesNever) {
  Bounds2 a{{0, 0}, {1, 1}};
  Bounds2 b{{1, 0}, {2, 1}};
  Bounds2 c{{1.5, 0}, {2, 1}};
  EXPECT_TRUE(a.intersects(b));
  EXPECT_FALSE(a.intersects(c));
  EXPECT_FALSE(a.intersects(Bounds2{}));
  EXPECT_TRUE(a.grown(0.5).intersects(c));
}

}  // namespace
}  // namespace torv::math
