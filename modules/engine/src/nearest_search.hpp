#pragma once

// The nearest-point search shared by the entity classes: candidates are
// offered in a fixed order and a later one wins only when it is strictly
// nearer, so that on a tie the earlier candidate stays.

#include <limits>
#include <vector>

#include "plane_math.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// The threshold of the classes that treat only a segment of zero length as
// a point: the squared length is below the smallest positive double only
// when it is 0.
inline constexpr double kOnlyZeroLength = std::numeric_limits<double>::denorm_min();

class NearestSearch {
 public:
  explicit NearestSearch(math::Vector2 query) noexcept : query_(query) {}
  // Starts from `first` as the candidate to beat.
  NearestSearch(math::Vector2 query, math::Vector2 first) noexcept : query_(query) { offer(first); }

  void offer(math::Vector2 candidate) noexcept {
    const double d = math::distance(query_, candidate);
    if (found_ && !(d < distance_)) return;
    best_ = candidate;
    distance_ = d;
    found_ = true;
  }
  void offerSegment(math::Vector2 a, math::Vector2 b, double degenerate) noexcept {
    offer(nearestOnSegment(a, b, query_, degenerate));
  }

  [[nodiscard]] bool found() const noexcept { return found_; }
  [[nodiscard]] math::Vector2 query() const noexcept { return query_; }
  // The query point itself while nothing was offered.
  [[nodiscard]] math::Vector2 best() const noexcept { return found_ ? best_ : query_; }
  // The largest double while nothing was offered.
  [[nodiscard]] double distance() const noexcept { return found_ ? distance_ : std::numeric_limits<double>::max(); }

 private:
  math::Vector2 query_;
  math::Vector2 best_;
  double distance_ = 0;
  bool found_ = false;
};

// The even-odd test over the implicitly closed polygon: an edge counts when
// the point's y lies in [lower end, upper end) and the point lies left of
// the edge at that y. No vertices: outside.
[[nodiscard]] inline bool insideEvenOdd(const std::vector<math::Vector2>& polygon, math::Vector2 p) noexcept {
  const std::size_t n = polygon.size();
  bool inside = false;
  for (std::size_t i = 0; i < n; ++i) {
    const math::Vector2 a = polygon[i], b = polygon[(i + 1) % n];
    const bool spans = (a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y);
    if (spans && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// An angle brought into [0, 2 pi) with one remainder.
[[nodiscard]] inline double reducedAngle(double angle) noexcept {
  const double r = std::fmod(angle, kTwoPi);
  return r < 0 ? r + kTwoPi : r;
}

}  // namespace torv::engine
