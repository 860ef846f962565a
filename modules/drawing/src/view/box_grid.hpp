#pragma once

#include <cstddef>
#include <vector>

#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::kest::drawing::detail {

// Boxes on the view plane, each listed in the cells of a uniform grid that it
// overlaps, so that the boxes holding a point are found in the point's cell
// instead of among all boxes. The answers are exactly those of testing every
// box, and come in the boxes' order: callers that keep the first of equals
// choose as a plain loop would.
class BoxGrid {
 public:
  BoxGrid() = default;
  explicit BoxGrid(std::vector<math::Bounds2> boxes);

  // Calls visit(index) for each box holding the point (borders included), in
  // ascending index order, until visit returns true; says whether it did.
  template <class Visit>
  bool anyHolding(math::Vector2 point, Visit&& visit) const;
  // The indices of the boxes holding the point, ascending.
  [[nodiscard]] std::vector<std::size_t> holding(math::Vector2 point) const;
  [[nodiscard]] const std::vector<math::Bounds2>& boxes() const noexcept { return boxes_; }

 private:
  struct Span {
    int column0, column1, row0, row1;
  };
  [[nodiscard]] int columnOf(double x) const noexcept;
  [[nodiscard]] int rowOf(double y) const noexcept;
  [[nodiscard]] Span spanOf(const math::Bounds2& box) const noexcept;
  void placeGrid();
  void listBoxes();

  std::vector<math::Bounds2> boxes_;
  math::Vector2 origin_;
  double cellWidth_ = 1;
  double cellHeight_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  // Cell c (row-major) lists entries_[starts_[c]] .. entries_[starts_[c + 1] - 1].
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> entries_;
  // Boxes over many cells are kept once here and looked at for every point,
  // which bounds the lists' size by a constant times the box count.
  std::vector<std::size_t> wide_;
};

template <class Visit>
bool BoxGrid::anyHolding(math::Vector2 point, Visit&& visit) const {
  if (starts_.empty() || point.x != point.x || point.y != point.y) return false;
  const auto cell = static_cast<std::size_t>(rowOf(point.y)) * static_cast<std::size_t>(columns_) +
                    static_cast<std::size_t>(columnOf(point.x));
  std::size_t listed = starts_[cell];
  const std::size_t end = starts_[cell + 1];
  std::size_t w = 0;
  while (listed < end || w < wide_.size()) {
    const bool fromCell = w == wide_.size() || (listed < end && entries_[listed] < wide_[w]);
    const std::size_t index = fromCell ? entries_[listed++] : wide_[w++];
    if (boxes_[index].contains(point) && visit(index)) return true;
  }
  return false;
}

}  // namespace torv::kest::drawing::detail
