/*
 * Checks that drawing with view.tileHoledFaces set gives the same visible and hidden lines and
 * arcs as drawing without it. The check runs for four drilled plates and for 184 view directions
 * around the whole sphere. Each plate is a box made by the primitives and drilled with subtract.
 * Each view is aimed at the plate's centre from one direction, and both results are put in a fixed
 * order before they are compared to 1e-9. Tangent edges are drawn in every run, and every fourth
 * direction also runs with them left out.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "holed_face_tiles.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/hidden_lines.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::expectValue;

// One through hole: its centre in the xy plane and its radius.
struct Hole {
  double x = 0;
  double y = 0;
  double radius = 0;
};

// A blank drilled through along z by the holes, from z = -1 to 20.
Body drilledThrough(const Body& blank, const std::vector<Hole>& holes) {
  // Each tool cylinder starts at z = -1 and is 21 tall, reaching z = 20, so it passes fully
  // through blanks 4 or 14 thick.
  std::vector<Body> tools;
  for (const Hole& h : holes) tools.push_back(expectValue(makeCylinder(at(h.x, h.y, -1), h.radius, 21)));
  return expectValue(subtract(blank, tools, {})).body;
}

// A side × side grid at a pitch of 6 from (3, 3), of radius `radius(i, j)`.
template <typename Radius>
std::vector<Hole> holeGrid(int side, Radius radius) {
  std::vector<Hole> holes;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) holes.push_back({3.0 + 6 * i, 3.0 + 6 * j, radius(i, j)});
  return holes;
}

struct Plate {
  std::string name;
  Body body;
};

std::vector<Plate> plates() {
  std::vector<Plate> result;
  const auto even = [](int, int) { return 2.0; };
  result.push_back({"8 x 8 holes", drilledThrough(expectValue(makeBox(testing::world, 48, 48, 4)), holeGrid(8, even))});
  // A checkerboard of radii 1 and 2.4, with 9 × 9 holes on a 54 plate.
  const auto twoSizes = [](int i, int j) { return (i + j) % 2 == 0 ? 1.0 : 2.4; };
  result.push_back(
      {"holes of two sizes", drilledThrough(expectValue(makeBox(testing::world, 54, 54, 4)), holeGrid(9, twoSizes))});
  // 0.3 between the outer holes and the outline.
  const auto wide = [](int, int) { return 2.7; };
  result.push_back(
      {"holes near the outline", drilledThrough(expectValue(makeBox(testing::world, 48, 48, 4)), holeGrid(8, wide))});
  // A wall 10 high along the far side and a pocket beside the holes: their
  // faces hide parts of the drilled face from many directions.
  const Body stepped = expectValue(subtract(expectValue(makeBox(testing::world, 48, 60, 14)),
                                            {expectValue(makeBox(at(-1, -1, 4), 50, 51, 20))}, {}))
                           .body;
  // The pocket cuts the wall from x 20 to 30 and y 52 to 56, starting at z 6; the holes, at y 45
  // or less, stay in the plate part.
  const Body pocketed = expectValue(subtract(stepped, {expectValue(makeBox(at(20, 52, 6), 10, 4, 20))}, {})).body;
  result.push_back({"a wall and a pocket", drilledThrough(pocketed, holeGrid(8, even))});
  return result;
}

// Divides by the length; a zero vector is not valid input.
math::Vector3 unitOf(math::Vector3 v) { return v * (1 / v.length()); }

// Directions over the whole sphere: the axes, the iso corners, a spiral of
// 120, and directions just inside and just outside 60° from the plates' z
// and at 5.7° above their plane, around the plates.
std::vector<math::Vector3> viewDirections() {
  // Six axis directions, followed by the eight normalised cube corners.
  std::vector<math::Vector3> d = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const double x : {-1.0, 1.0})
    for (const double y : {-1.0, 1.0})
      for (const double z : {-1.0, 1.0}) d.push_back(unitOf({x, y, z}));
  constexpr int kSpiral = 120;
  // The golden angle; with z stepped evenly from 1 - 1/120 down to -1 + 1/120, it spreads the 120
  // spiral points roughly evenly over the sphere.
  const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
  for (int k = 0; k < kSpiral; ++k) {
    const double z = 1 - (2 * k + 1) / double(kSpiral);
    const double r = std::sqrt(1 - z * z);
    d.push_back({r * std::cos(golden * k), r * std::sin(golden * k), z});
  }
  const double limit = std::numbers::pi / 3;
  // Tilts are angles from the z axis: four just either side of 60°, plus asin(0.1) + 90°. With
  // side ±1, that last one gives z = ±0.0995, about 5.7° off the plates' plane. There are 5 tilts
  // × 5 turns × 2 sides = 50 directions, for 184 in all.
  for (const double tilt : {limit - 1e-3, limit - 1e-7, limit + 1e-7, limit + 1e-3, std::asin(0.1) + std::numbers::pi / 2})
    for (const double around : {0.0, 0.3, std::numbers::pi / 2, 2.0, 4.0})
      for (const double side : {1.0, -1.0})
        d.push_back({std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), side * std::cos(tilt)});
  return d;
}

HiddenLineView viewFrom(math::Vector3 toEye) {
  HiddenLineView view;
  // The centre of a 48 plate at half of its 4 thickness.
  view.frame.origin = {24, 24, 2};
  view.frame.z = toEye;
  // The up hint switches to y near the z axis so that up × toEye never gets close to zero.
  const math::Vector3 up = std::fabs(toEye.z) > 0.9 ? math::Vector3{0, 1, 0} : math::Vector3{0, 0, 1};
  view.frame.x = unitOf(math::cross(up, toEye));
  return view;
}

struct Line {
  std::vector<math::Vector2> points;
  std::optional<ProjectedArc> arc;
};

std::vector<Line> sortedLines(const std::vector<std::vector<math::Vector2>>& polylines,
                              const std::vector<std::optional<ProjectedArc>>& arcs) {
  std::vector<Line> lines;
  // arcs must be at least as long as polylines, since they are indexed together.
  for (std::size_t k = 0; k < polylines.size(); ++k) lines.push_back({polylines[k], arcs[k]});
  // Sorting by each line's first point, x then y, makes the comparison ignore the order lines come
  // out in; the stable sort keeps ties in their input order.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
    const math::Vector2 p = a.points.front(), q = b.points.front();
    return p.x != q.x ? p.x < q.x : p.y < q.y;
  });
  return lines;
}

bool sameTo1e9(double a, double b) { return std::fabs(a - b) <= 1e-9; }
bool sameTo1e9(math::Vector2 a, math::Vector2 b) { return sameTo1e9(a.x, b.x) && sameTo1e9(a.y, b.y); }

// Empty when the two lists draw the same; else what differs first.
std::string differenceOf(const std::vector<Line>& a, const std::vector<Line>& b) {
  // A count mismatch is reported first, before any line is compared.
  if (a.size() != b.size()) return std::to_string(a.size()) + " lines against " + std::to_string(b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::string at = "line " + std::to_string(k) + ": ";
    if (a[k].points.size() != b[k].points.size()) return at + "point counts differ";
    for (std::size_t i = 0; i < a[k].points.size(); ++i) {
      if (!sameTo1e9(a[k].points[i], b[k].points[i])) return at + "point " + std::to_string(i) + " differs";
    }
    if (a[k].arc.has_value() != b[k].arc.has_value()) return at + "an arc against none";
    if (!a[k].arc) continue;
    const ProjectedArc& p = *a[k].arc;
    const ProjectedArc& q = *b[k].arc;
    // Every arc field is compared to 1e-9 and full must match exactly, so an arc with the same
    // ends but a different sweep still counts as different.
    if (!sameTo1e9(p.center, q.center) || !sameTo1e9(p.majorAxis, q.majorAxis) || !sameTo1e9(p.ratio, q.ratio) ||
        !sameTo1e9(p.start, q.start) || !sameTo1e9(p.end, q.end) || p.full != q.full) {
      return at + "arcs differ";
    }
  }
  return {};
}

TEST(HiddenLinesTiling, TilingHoledFacesDrawsExactlyTheSameLinesFromEveryDirection) {
  const std::vector<math::Vector3> directions = viewDirections();
  ASSERT_GE(directions.size(), 150u);
  for (const Plate& plate : plates()) {
    SCOPED_TRACE(plate.name);
    // The plate must actually be tiled, or the comparison would not exercise tiling at all.
    ASSERT_TRUE(withHoledFacesTiled(plate.body.shape()).tiled);
    HiddenLinePiece piece;
    piece.key = 1;
    piece.body = &plate.body;
    for (std::size_t k = 0; k < directions.size(); ++k) {
      const math::Vector3 toEye = directions[k];
      SCOPED_TRACE(::testing::PrintToString(std::vector<double>{toEye.x, toEye.y, toEye.z}));
      // Edges between tangent faces drawn, and for every fourth direction
      // also marked smooth and left out.
      for (const bool tangentEdges : {true, false}) {
        // Tangent edges left out are tried only for directions whose index is a multiple of 4.
        if (!tangentEdges && k % 4 != 0) continue;
        SCOPED_TRACE(tangentEdges ? "tangent edges" : "no tangent edges");
        HiddenLineView view = viewFrom(toEye);
        const HiddenLineCurves whole = expectValue(projectHiddenLines({piece}, view, 0.005, tangentEdges)).front();
        // The same view and piece, with only tiling switched on, so that any difference comes from
        // tiling.
        view.tileHoledFaces = true;
        const HiddenLineCurves tiled = expectValue(projectHiddenLines({piece}, view, 0.005, tangentEdges)).front();
        // An empty untiled drawing would make the equality below pass without testing anything.
        ASSERT_FALSE(whole.visible.empty());
        EXPECT_EQ(differenceOf(sortedLines(tiled.visible, tiled.visibleArcs), sortedLines(whole.visible, whole.visibleArcs)),
                  "")
            << "visible";
        EXPECT_EQ(differenceOf(sortedLines(tiled.hidden, tiled.hiddenArcs), sortedLines(whole.hidden, whole.hiddenArcs)),
                  "")
            << "hidden";
      }
    }
  }
}

}  // namespace
}  // namespace torv::geom
