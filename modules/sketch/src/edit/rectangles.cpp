// Rectangles: level ones from two corners or about a centre, and one at any
// angle from a first side and a third point.
#include <algorithm>
#include <array>
#include <cmath>

#include "edit/shape_builders.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Sizes below this are nothing (mm).
constexpr double kRectangleLeast = 1e-9;

PointRef cornerOf(std::uint64_t line, PointRole role) { return {line, role, 0}; }

// Four lines, each ending where the next starts.
std::array<std::uint64_t, 4> rectangleLoop(EditBuilder& edit, const std::array<Vector2, 4>& corners) {
  std::array<std::uint64_t, 4> lines{};
  for (std::size_t i = 0; i < 4; ++i) lines[i] = edit.add(Line{corners[i], corners[(i + 1) % 4]}, false);
  // The joins run after all four adds, so every line id exists by then.
  for (std::size_t i = 0; i < 4; ++i)
    joinPoints(edit, cornerOf(lines[i], PointRole::end), cornerOf(lines[(i + 1) % 4], PointRole::start));
  return lines;
}

// One-line and two-line forms of a single constraint placed on lines.
void holdLines(EditBuilder& edit, ConstraintKind kind, std::uint64_t a) { edit.constrain(makeConstraint(kind, {}, {a})); }
void holdLines(EditBuilder& edit, ConstraintKind kind, std::uint64_t a, std::uint64_t b) {
  edit.constrain(makeConstraint(kind, {}, {a, b}));
}

}  // namespace

// Normalises the corners to low and high, so the loop runs bottom, right, top, left,
// counter-clockwise, whichever corners are given. E.g. (5,1) and (2,4) give low (2,1) and high
// (5,4). A size below the least either way fails and returns zeros.
std::array<std::uint64_t, 4> buildCornerRectangle(EditBuilder& edit, Vector2 corner, Vector2 opposite) {
  if (!math::isFinite(corner) || !math::isFinite(opposite)) {
    edit.fail("a rectangle's corners must be finite numbers");
    return {};
  }
  const Vector2 low{std::min(corner.x, opposite.x), std::min(corner.y, opposite.y)};
  const Vector2 high{std::max(corner.x, opposite.x), std::max(corner.y, opposite.y)};
  if (high.x - low.x < kRectangleLeast || high.y - low.y < kRectangleLeast) {
    edit.fail("a rectangle needs two corners that differ both ways");
    return {};
  }
  const auto lines = rectangleLoop(edit, {low, Vector2{high.x, low.y}, high, Vector2{low.x, high.y}});
  holdLines(edit, ConstraintKind::horizontal, lines[0]);
  holdLines(edit, ConstraintKind::vertical, lines[1]);
  holdLines(edit, ConstraintKind::horizontal, lines[2]);
  holdLines(edit, ConstraintKind::vertical, lines[3]);
  return lines;
}

core::Result<Made> rectangleByCorners(Sketch& sketch, Vector2 corner, Vector2 opposite) {
  EditBuilder edit(sketch);
  buildCornerRectangle(edit, corner, opposite);
  return edit.finish();
}

core::Result<Made> centreRectangle(Sketch& sketch, Vector2 centre, Vector2 corner) {
  EditBuilder edit(sketch);
  // The opposite corner is the given corner reflected through the centre: centre (0,0) and corner
  // (3,2) give (-3,-2).
  const auto lines = buildCornerRectangle(edit, corner, centre * 2 - corner);
  if (edit.failed()) return edit.finish();
  // Both lines are copied out as values before the centre point and the diagonal are added.
  const Line bottom = std::get<Line>(edit.working().findEntity(lines[0])->geometry);
  const Line top = std::get<Line>(edit.working().findEntity(lines[2])->geometry);
  const std::uint64_t middle = edit.add(Point{centre}, false);
  // The construction diagonal runs from bottom's start (the low corner) to top's start (the high
  // corner) and is joined to both. The centre point is held at its midpoint.
  const std::uint64_t diagonal = edit.add(Line{bottom.start, top.start}, true);
  joinPoints(edit, cornerOf(diagonal, PointRole::start), cornerOf(lines[0], PointRole::start));
  joinPoints(edit, cornerOf(diagonal, PointRole::end), cornerOf(lines[2], PointRole::start));
  edit.constrain(makeConstraint(ConstraintKind::midpoint, {{middle, PointRole::point, 0}}, {diagonal}));
  return edit.finish();
}

core::Result<Made> threePointRectangle(Sketch& sketch, Vector2 first, Vector2 second, Vector2 third) {
  EditBuilder edit(sketch);
  if (!math::isFinite(first) || !math::isFinite(second) || !math::isFinite(third)) {
    edit.fail("a rectangle's points must be finite numbers");
    return edit.finish();
  }
  if (math::distance(first, second) < kRectangleLeast) {
    edit.fail("a rectangle needs a first side with a length");
    return edit.finish();
  }
  const Vector2 u = (second - first) / math::distance(first, second);
  const Vector2 n{-u.y, u.x};
  // The third point's signed distance from the first side's line, left positive.
  const double m = math::dot(n, third - first);
  if (std::fabs(m) < kRectangleLeast) {
    edit.fail("a rectangle's third point must be off the line of its first side");
    return edit.finish();
  }
  // The third point sets only the width; its place along the first side does not matter. E.g.
  // first (0,0), second (4,0) and third (1,3) give u (1,0), n (0,1) and m 3, so the corners are
  // (0,0), (4,0), (4,3) and (0,3). A third point on the right gives a negative m and a clockwise
  // loop.
  const auto lines = rectangleLoop(edit, {first, second, second + n * m, first + n * m});
  // There are no horizontal or vertical holds, so the rectangle keeps any angle. Perpendicular
  // plus two parallels keep its corners square.
  holdLines(edit, ConstraintKind::perpendicular, lines[0], lines[1]);
  holdLines(edit, ConstraintKind::parallel, lines[0], lines[2]);
  holdLines(edit, ConstraintKind::parallel, lines[1], lines[3]);
  return edit.finish();
}

}  // namespace torv::kest::sketch
