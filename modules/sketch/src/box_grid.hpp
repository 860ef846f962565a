#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::kest::sketch::detail {

// A uniform grid over a list of boxes, so that the boxes meeting one another
// or a point are found without testing every box. Boxes count as closed;
// empty boxes meet nothing. A box covering a large share of the grid is kept
// aside and tested against everything, so no box fills every cell.
class BoxGrid {
 public:
  explicit BoxGrid(std::vector<math::Bounds2> boxes);

  // Each pair of indices i < j whose boxes meet, once, in no set order.
  [[nodiscard]] std::vector<std::pair<std::int32_t, std::int32_t>> meetingPairs() const;
  // Appends to `out` the indices of the boxes that contain p, in no set order.
  void boxesAt(math::Vector2 p, std::vector<std::int32_t>& out) const;

 private:
  [[nodiscard]] std::int32_t cellX(double x) const noexcept;
  [[nodiscard]] std::int32_t cellY(double y) const noexcept;
  [[nodiscard]] bool meet(std::int32_t i, std::int32_t j) const noexcept;

  std::vector<math::Bounds2> boxes_;
  std::vector<std::vector<std::int32_t>> cells_;  // row by row, side_ × side_
  std::vector<std::int32_t> big_;
  std::vector<bool> isBig_;
  math::Bounds2 all_;
  std::int32_t side_ = 0;
  double cellWidth_ = 1;   // halved, as cellOf reads it
  double cellHeight_ = 1;
};

}  // namespace torv::kest::sketch::detail
