/*
 * Treats a viewport as an axis-aligned rectangle given by its centre, width and height. sides()
 * turns these into left, right, bottom and top, and the other methods work from it: bounds,
 * distance, nearest point and eight grips. moveGrip edits the sides and rebuilds the centre and
 * size.
 */
#include <algorithm>
#include <cmath>

#include "plain_slots.hpp"
#include "plane_math.hpp"
#include "torv/engine/viewport.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Indexes the array from sides() in its order.
enum Side { kLeft, kRight, kBottom, kTop };

}  // namespace

std::array<double, 4> ViewportEntity::sides() const noexcept {
  return {center.x - width / 2, center.x + width / 2, center.y - height / 2, center.y + height / 2};
}

math::Bounds2 ViewportEntity::bounds() const {
  const auto s = sides();
  return boxOfPoints({{s[kLeft], s[kBottom]}, {s[kRight], s[kTop]}});
}

// Width and height scale by the lengths of matrix entries 0-1 and 4-5; the rectangle stays
// axis-aligned whatever rotation the matrix holds.
void ViewportEntity::transform(const math::Matrix4& m) {
  center = mapPoint(m, center);
  width *= std::hypot(m.m[0], m.m[1]);
  height *= std::hypot(m.m[4], m.m[5]);
}

std::unique_ptr<Entity> ViewportEntity::clone() const {
  auto copy = std::make_unique<ViewportEntity>();
  copy->center = center;
  copy->width = width;
  copy->height = height;
  copy->viewTarget = viewTarget;
  copy->viewScale = viewScale;
  copy->viewTwist = viewTwist;
  copy->on = on;
  copy->locked = locked;
  copy->frozenLayers = frozenLayers;
  copy->vpId = vpId;
  copy->snapBase = snapBase;
  copy->snapSpacing = snapSpacing;
  copy->gridSpacing = gridSpacing;
  copy->snapAngle = snapAngle;
  copy->storedStatusFlags = storedStatusFlags;
  copy->visualStyle = visualStyle;
  copy->viewDirection = viewDirection;
  copy->viewTargetPoint = viewTargetPoint;
  copy->lensLength = lensLength;
  copy->frontClip = frontClip;
  copy->backClip = backClip;
  copy->shadePlot = shadePlot;
  copy->ucs = ucs;
  copy->renderMode = renderMode;
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

double ViewportEntity::distanceTo(Vector2 p) const {
  const auto s = sides();
  const double dx = std::max({s[kLeft] - p.x, 0.0, p.x - s[kRight]});
  const double dy = std::max({s[kBottom] - p.y, 0.0, p.y - s[kTop]});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  // Inside, the result is the positive distance to the nearest side, not 0; for example a 10 by 4
  // viewport at the origin and p = (1, 0) give 2.
  return std::min({p.x - s[kLeft], s[kRight] - p.x, s[kTop] - p.y, p.y - s[kBottom]});
}

// A point inside goes to the first nearest side in the order left, right,
// top, bottom, so that at the centre the top wins over the bottom.
Vector2 ViewportEntity::closestPoint(Vector2 p) const {
  const auto s = sides();
  const Vector2 q{clampTo(p.x, s[kLeft], s[kRight]), clampTo(p.y, s[kBottom], s[kTop])};
  // Points exactly on the boundary count as outside and are returned unchanged.
  const bool inside = s[kLeft] < q.x && q.x < s[kRight] && s[kBottom] < q.y && q.y < s[kTop];
  if (!inside) return q;
  const std::array<double, 4> distances{q.x - s[kLeft], s[kRight] - q.x, s[kTop] - q.y, q.y - s[kBottom]};
  const std::array<Vector2, 4> feet{Vector2{s[kLeft], q.y}, Vector2{s[kRight], q.y}, Vector2{q.x, s[kTop]},
                                    Vector2{q.x, s[kBottom]}};
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < 4; ++i)
    if (distances[i] < distances[nearest]) nearest = i;
  return feet[nearest];
}

// Grips run clockwise from the top-left corner, alternating corners and side midpoints.
std::vector<Vector2> ViewportEntity::gripPoints() const {
  const auto s = sides();
  return {{s[kLeft], s[kTop]},     {center.x, s[kTop]},    {s[kRight], s[kTop]},   {s[kRight], center.y},
          {s[kRight], s[kBottom]}, {center.x, s[kBottom]}, {s[kLeft], s[kBottom]}, {s[kLeft], center.y}};
}

void ViewportEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index > 7) return;
  auto s = sides();
  // Which sides each grip stands on, clockwise from the top-left corner.
  const bool movesTop = index <= 2, movesRight = index >= 2 && index <= 4;
  const bool movesBottom = index >= 4 && index <= 6, movesLeft = index == 0 || index >= 6;
  if (movesTop) s[kTop] = target.y;
  if (movesRight) s[kRight] = target.x;
  if (movesBottom) s[kBottom] = target.y;
  if (movesLeft) s[kLeft] = target.x;
  center = {(s[kLeft] + s[kRight]) / 2, (s[kBottom] + s[kTop]) / 2};
  // Dragging a side past its opposite swaps the sides without a negative size, and sizes never
  // drop below 1; for example sides -5 and 5 with the right grip dragged to -7 give centre x -6
  // and width 2.
  width = std::max(1.0, std::fabs(s[kRight] - s[kLeft]));
  height = std::max(1.0, std::fabs(s[kTop] - s[kBottom]));
}

}  // namespace torv::engine
