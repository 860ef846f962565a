#include <cmath>

#include "plane_math.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"

// Grips of a dynamic block's parameters, in block space: b is the
// parameter's base point, e its end point, v its effective value.
namespace torv::engine {
namespace {

using math::Vector2;

// The unit direction from b to e; absent when they are closer than 1e-10.
bool unitTowards(Vector2 b, Vector2 e, Vector2& unit) noexcept {
  const double length = math::distance(b, e);
  if (length < 1e-10) return false;
  unit = (e - b) / length;
  return true;
}

Vector2 parameterGrip(const DynamicParameter& p, double v) noexcept {
  const Vector2 b = p.basePoint, e = p.endPoint;
  switch (p.type) {
    case 0:
    case 9:
      return b + Vector2{v, 0};
    case 1: {
      Vector2 unit;
      return unitTowards(b, e, unit) ? b + unit * v : e;
    }
    case 2:
      return b + Vector2::fromAngle(p.angle) * v;
    case 3:
      return {b.x + v, b.y + p.angle};
    case 4: {
      const double r = math::distance(b, e);
      return b + Vector2::fromAngle(v) * (r < 1e-10 ? 20.0 : r);
    }
    case 5:
      return (b + e) * 0.5;
    default:
      return b;
  }
}

// The raw value a point dragged to q stands for.
double draggedValue(const DynamicParameter& p, Vector2 q) noexcept {
  const Vector2 b = p.basePoint;
  switch (p.type) {
    case 0:
    case 3:
    case 9:
      return q.x - b.x;
    case 1: {
      Vector2 unit;
      return unitTowards(b, p.endPoint, unit) ? math::dot(q - b, unit) : 0.0;
    }
    case 2:
      return math::distance(q, b);
    case 4:
      return angleOf(q - b);
    default:
      return 0;
  }
}

// Held in [min, max], on the increment's steps, then snapped to the nearest
// listed value (the first of two equally near).
double constrained(const DynamicParameter& p, double u) noexcept {
  u = std::fmin(std::fmax(p.min, u), p.max);
  if (p.increment > 0) {
    u = std::round(u / p.increment) * p.increment;
    u = std::fmin(std::fmax(p.min, u), p.max);
  }
  if (p.valueList.empty()) return u;
  double best = p.valueList.front();
  for (const double listed : p.valueList)
    if (std::fabs(listed - u) < std::fabs(best - u)) best = listed;
  return best;
}

}  // namespace

std::vector<Vector2> BlockReferenceEntity::gripPoints() const {
  std::vector<Vector2> grips{insertion};
  if (!block || !block->isDynamic) return grips;
  const math::Matrix4 toDrawing = blockTransform();
  for (std::size_t i = 0; i < block->dynParams.size(); ++i) {
    const double v = dynParamValue(static_cast<std::int32_t>(i));
    grips.push_back(toDrawing.transformPoint(parameterGrip(block->dynParams[i], v)));
  }
  return grips;
}

void BlockReferenceEntity::moveGrip(std::size_t index, Vector2 target) {
  if (index == 0) {
    insertion = target;
    return;
  }
  const std::size_t i = index - 1;
  if (!block || !block->isDynamic || i >= block->dynParams.size()) return;
  const DynamicParameter& p = block->dynParams[i];
  const auto key = static_cast<std::int32_t>(i);
  const Vector2 q = math::inverse(blockTransform()).transformPoint(target);
  if (p.type == 5) dynFlipValues[key] = !dynFlipValue(key);
  else dynParamValues[key] = constrained(p, draggedValue(p, q));
  dynamicDirty = true;
}

}  // namespace torv::engine
