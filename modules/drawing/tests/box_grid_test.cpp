/*
 * Tests BoxGrid, which finds the boxes that hold a point, against testing every box in turn. Both
 * are expected to return indices in index order and to count points on a border as inside. The
 * cases cover borders and corners shared between cells, boxes larger than the grid, empty, NaN and
 * infinite boxes, and points given as NaN. A visitor test checks that anyHolding stops early, and
 * a seeded random sweep compares the two over many layouts.
 */
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "view/box_grid.hpp"

namespace torv::kest::drawing::detail {
namespace {

using math::Bounds2;
using math::Vector2;
using Indices = std::vector<std::size_t>;

// What testing every box gives.
Indices everyHolding(const std::vector<Bounds2>& boxes, Vector2 point) {
  // Indices come out in index order, the order holding is expected to match.
  Indices found;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].contains(point)) found.push_back(i);
  }
  return found;
}

Bounds2 box(double x0, double y0, double x1, double y1) { return Bounds2{{x0, y0}, {x1, y1}}; }

// An n x n spread of unit boxes, row by row, fills a grid of unit cells from
// (0, 0) to (n, n), so their corners lie on the cells' borders.
std::vector<Bounds2> unitBoxes(int n = 4) {
  std::vector<Bounds2> boxes;
  for (int row = 0; row < n; ++row) {
    for (int column = 0; column < n; ++column) boxes.push_back(box(column, row, column + 1, row + 1));
  }
  return boxes;
}

TEST(BoxGrid, FindsExactlyTheBoxesHoldingAPoint) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Bounds2> withLarge = unitBoxes();
  // The large box goes in at index 5, so the unit boxes from there on move up by one.
  withLarge.insert(withLarge.begin() + 5, box(-100, -100, 100, 100));
  // Over every one of its grid's 11 x 11 cells.
  std::vector<Bounds2> covered = unitBoxes(10);
  covered.insert(covered.begin() + 37, box(0, 0, 10, 10));
  std::vector<Bounds2> withEmpty = unitBoxes();
  // A default Bounds2 at index 0 holds nothing, so the unit boxes start at index 1.
  withEmpty.insert(withEmpty.begin(), Bounds2{});
  withEmpty.push_back(box(nan, 0, 1, 1));
  std::vector<Bounds2> spike = unitBoxes();
  // A box of zero width reaching infinity both ways along y.
  spike.push_back(box(1.5, -inf, 1.5, inf));
  const struct {
    const char* what;
    std::vector<Bounds2> boxes;
    Vector2 point;
    Indices holding;
  } cases[] = {
      {"inside one box", unitBoxes(), {0.5, 0.5}, {0}},
      {"on a border between two cells", unitBoxes(), {1, 0.5}, {0, 1}},
      {"on a corner of four cells", unitBoxes(), {2, 2}, {5, 6, 9, 10}},
      {"on the grid's far corner", unitBoxes(), {4, 4}, {15}},
      {"on the grid's near corner", unitBoxes(), {0, 0}, {0}},
      {"just outside the grid", unitBoxes(), {4.000001, 2}, {}},
      {"far outside the grid", unitBoxes(), {-50, 80}, {}},
      {"a box larger than the grid, in index order", withLarge, {2.5, 0.5}, {2, 5}},
      {"only the box larger than the grid", withLarge, {-99, 99}, {5}},
      {"a box over the whole grid, before a later one", covered, {7.5, 7.5}, {37, 78}},
      {"a box over the whole grid, after an earlier one", covered, {2.5, 3.5}, {32, 37}},
      {"no boxes", {}, {0, 0}, {}},
      {"empty and NaN boxes hold nothing", withEmpty, {0.5, 0.5}, {1}},
      {"a point with a NaN", unitBoxes(), {nan, 0.5}, {}},
      {"all boxes in one point, at it", {box(3, 3, 3, 3), box(3, 3, 3, 3)}, {3, 3}, {0, 1}},
      {"all boxes in one point, beside it", {box(3, 3, 3, 3), box(3, 3, 3, 3)}, {3, 3.0000001}, {}},
      {"boxes along a line", {box(0, 1, 2, 1), box(2, 1, 5, 1)}, {2, 1}, {0, 1}},
      {"a box reaching infinity", spike, {1.5, 1e300}, {16}},
      {"a box reaching infinity, inside the grid", spike, {1.5, 3.5}, {13, 16}},
  };
  // Each case is checked both against its listed indices and against the brute-force answer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BoxGrid grid(c.boxes);
    EXPECT_EQ(grid.holding(c.point), c.holding);
    EXPECT_EQ(grid.holding(c.point), everyHolding(c.boxes, c.point));
  }
}

TEST(BoxGrid, StopsAtTheFirstBoxTheVisitorTakes) {
  std::vector<Bounds2> boxes = unitBoxes();
  boxes.push_back(box(-100, -100, 100, 100));
  const BoxGrid grid(boxes);
  Indices seen;
  // The boxes holding (1, 1) are 0, 1, 4, 5 and the large box 16. Visiting in index order stops at
  // 4, so 5 and 16 are never seen.
  EXPECT_TRUE(grid.anyHolding({1, 1}, [&](std::size_t index) {
    seen.push_back(index);
    return index == 4;
  }));
  EXPECT_EQ(seen, (Indices{0, 1, 4}));
  EXPECT_FALSE(grid.anyHolding({1, 1}, [](std::size_t) { return false; }));
  // A default grid has no boxes, so the visitor is never called.
  EXPECT_FALSE(BoxGrid().anyHolding({0, 0}, [](std::size_t) { return true; }));
}

// Random boxes of every size, many of them sharing borders, and points drawn
// on those borders as often as between them.
TEST(BoxGrid, AgreesWithTestingEveryBoxOnARandomSweep) {
  // A fixed seed makes every run draw the same boxes and points.
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  std::uniform_int_distribution<int> extent(0, 20);
  std::uniform_int_distribution<int> large(0, 30);
  for (int round = 0; round < 20; ++round) {
    std::vector<Bounds2> boxes;
    // From 1 box up to 476 in the last round.
    const int count = 1 + round * 25;
    for (int i = 0; i < count; ++i) {
      const double x = coordinate(random) * 0.5;
      const double y = coordinate(random) * 0.5;
      // About one box in 31 is grown 60 times, giving boxes far larger than the rest.
      const double grow = large(random) == 0 ? 60 : 1;
      boxes.push_back(box(x, y, x + extent(random) * 0.25 * grow, y + extent(random) * 0.25 * grow));
    }
    const BoxGrid grid(boxes);
    for (int p = 0; p < 400; ++p) {
      // Corners fall on steps of 0.5, extents on steps of 0.25 and points on steps of 0.75, so
      // many points land exactly on box borders.
      const Vector2 point{coordinate(random) * 0.75, coordinate(random) * 0.75};
      ASSERT_EQ(grid.holding(point), everyHolding(boxes, point)) << "round " << round << " at " << point.x << ", "
                                                                 << point.y;
    }
  }
}

}  // namespace
}  // namespace torv::kest::drawing::detail
