#include "view/box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace torv::kest::drawing::detail {
namespace {

// About as many cells as boxes, but never more than this many a side.
constexpr int kMostCellsASide = 128;
// A box over more cells than this is looked at for every point instead.
constexpr long kMostCellsABox = 64;

// A box with a NaN side, or an empty one, holds no point.
bool holdsSomething(const math::Bounds2& box) {
  const bool numbers = !std::isnan(box.min.x) && !std::isnan(box.min.y) && !std::isnan(box.max.x) &&
                       !std::isnan(box.max.y);
  return numbers && !box.isEmpty();
}

void widen(double value, double& low, double& high) {
  if (!std::isfinite(value)) return;
  low = std::min(low, value);
  high = std::max(high, value);
}

// Rounding down and clamping never step back as the coordinate grows, so a
// point between a box's corners falls in a cell between the corners' cells:
// this is what makes the grid's answers exact.
int cellAlong(double value, double origin, double size, int count) {
  const double cell = std::floor((value - origin) / size);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(count - 1)));
}

}  // namespace

BoxGrid::BoxGrid(std::vector<math::Bounds2> boxes) : boxes_(std::move(boxes)) {
  placeGrid();
  listBoxes();
}

int BoxGrid::columnOf(double x) const noexcept { return cellAlong(x, origin_.x, cellWidth_, columns_); }

int BoxGrid::rowOf(double y) const noexcept { return cellAlong(y, origin_.y, cellHeight_, rows_); }

BoxGrid::Span BoxGrid::spanOf(const math::Bounds2& box) const noexcept {
  return {columnOf(box.min.x), columnOf(box.max.x), rowOf(box.min.y), rowOf(box.max.y)};
}

// The grid spans the boxes' finite corners: infinite sides fall in the edge
// cells. An axis along which the boxes do not spread keeps one cell.
void BoxGrid::placeGrid() {
  double left = math::Bounds2::kInf, right = -math::Bounds2::kInf;
  double bottom = math::Bounds2::kInf, top = -math::Bounds2::kInf;
  std::size_t used = 0;
  for (const math::Bounds2& box : boxes_) {
    if (!holdsSomething(box)) continue;
    ++used;
    widen(box.min.x, left, right);
    widen(box.max.x, left, right);
    widen(box.min.y, bottom, top);
    widen(box.max.y, bottom, top);
  }
  const int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(used)))), 1, kMostCellsASide);
  const auto fit = [side](double low, double high, double& origin, double& size, int& count) {
    origin = std::isfinite(low) ? low : 0.0;
    size = (high - low) / side;
    count = side;
    if (!(low < high) || !std::isfinite(size) || size <= 0) {
      size = 1;
      count = 1;
    }
  };
  fit(left, right, origin_.x, cellWidth_, columns_);
  fit(bottom, top, origin_.y, cellHeight_, rows_);
}

// Two passes over the boxes in index order: count each cell's list, then fill
// it, so every list comes out ascending.
void BoxGrid::listBoxes() {
  const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  starts_.assign(cells + 1, 0);
  std::vector<Span> spans(boxes_.size());
  std::vector<bool> listed(boxes_.size(), false);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (!holdsSomething(boxes_[i])) continue;
    const Span s = spans[i] = spanOf(boxes_[i]);
    const long covered = static_cast<long>(s.column1 - s.column0 + 1) * (s.row1 - s.row0 + 1);
    if (covered > kMostCellsABox) {
      wide_.push_back(i);
      continue;
    }
    listed[i] = true;
    for (int row = s.row0; row <= s.row1; ++row) {
      for (int column = s.column0; column <= s.column1; ++column) {
        ++starts_[static_cast<std::size_t>(row) * columns_ + column + 1];
      }
    }
  }
  for (std::size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
  entries_.resize(starts_[cells]);
  std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (!listed[i]) continue;
    const Span& s = spans[i];
    for (int row = s.row0; row <= s.row1; ++row) {
      for (int column = s.column0; column <= s.column1; ++column) {
        entries_[next[static_cast<std::size_t>(row) * columns_ + column]++] = i;
      }
    }
  }
}

std::vector<std::size_t> BoxGrid::holding(math::Vector2 point) const {
  std::vector<std::size_t> found;
  (void)anyHolding(point, [&](std::size_t index) {
    found.push_back(index);
    return false;
  });
  return found;
}

}  // namespace torv::kest::drawing::detail
