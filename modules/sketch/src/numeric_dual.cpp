#include "torv/sketch/numeric_dual.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torv::kest::sketch::numeric {

namespace {

// Below this separation two points count as one for `distance`.
constexpr double kCoincidentDistance = 1e-14;

}  // namespace

// Rare: only gradients of more than 16 variables (long splines) come here.
void Dual::appendOverflow(std::int32_t i, double x) {
  const auto slots = static_cast<std::size_t>(count - inlineCount + 1);
  moreIndices.resize(slots, 0);
  morePartials.resize(slots, 0.0);
  moreIndices[slots - 1] = i;
  morePartials[slots - 1] = x;
  ++count;
}

Dual sin(const Dual& a) { return chain(a, std::sin(a.value), std::cos(a.value)); }

Dual cos(const Dual& a) { return chain(a, std::cos(a.value), -std::sin(a.value)); }

Dual distance(const DualPoint& p, const DualPoint& q) {
  const Dual dx = p.x - q.x;
  const Dual dy = p.y - q.y;
  const double d = std::hypot(dx.value, dy.value);
  if (d < kCoincidentDistance) return chain(dx, 0.0, 1.0);
  return combine(dx, dx.value / d, dy, dy.value / d, d);
}

}  // namespace torv::kest::sketch::numeric
