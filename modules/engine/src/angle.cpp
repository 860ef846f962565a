#include "torv/engine/angle.hpp"

#include <cmath>

namespace torv::engine {

double normalizeAngle(double angle) noexcept {
  // One remainder rather than a loop: a huge angle costs what a small one does.
  constexpr double twoPi = 6.283185307179586;
  double r = std::fmod(angle, twoPi);
  if (r < 0) r += twoPi;
  return r > twoPi - 1e-12 ? 0.0 : r;
}

double wrapAngle(double angle) noexcept {
  constexpr double twoPi = 6.283185307179586;
  const double r = std::fmod(angle, twoPi);
  return r < 0 ? r + twoPi : r;
}

}  // namespace torv::engine
