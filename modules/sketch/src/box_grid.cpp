// A uniform grid of boxes for the pair and point look-ups of profile building.
#include "box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace torv::kest::sketch::detail {
namespace {

// About one box a cell; the cap bounds the grid's memory.
constexpr std::int32_t kMaxSide = 1024;

// Halves keep the differences of coordinates near the ends of the double
// range finite.
std::int32_t cellOf(double v, double origin, double halfWidth, std::int32_t side) {
  double c = std::floor((v * 0.5 - origin * 0.5) / halfWidth);
  // Monotonic in v, so a box's cell range holds the cell of any point of it.
  // NaN arises only beside infinite coordinates, where every cell is 0.
  if (!(c > 0)) return 0;
  return static_cast<std::int32_t>(std::min(c, double(side - 1)));
}

}  // namespace

BoxGrid::BoxGrid(std::vector<math::Bounds2> boxes) : boxes_(std::move(boxes)), isBig_(boxes_.size(), false) {
  std::size_t count = 0;
  for (const auto& b : boxes_) {
    if (b.isEmpty()) continue;
    all_.add(b);
    ++count;
  }
  if (count == 0) return;
  side_ = std::clamp<std::int32_t>(static_cast<std::int32_t>(std::ceil(std::sqrt(double(count)))), 1, kMaxSide);
  math::Vector2 halfSize = all_.max * 0.5 - all_.min * 0.5;
  cellWidth_ = halfSize.x / side_ > 0 ? halfSize.x / side_ : 1.0;
  cellHeight_ = halfSize.y / side_ > 0 ? halfSize.y / side_ : 1.0;
  cells_.resize(static_cast<std::size_t>(side_) * side_);
  std::size_t bigCells = std::max<std::size_t>(16, cells_.size() / 4);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const auto& b = boxes_[i];
    if (b.isEmpty()) continue;
    std::int32_t x0 = cellX(b.min.x), x1 = cellX(b.max.x), y0 = cellY(b.min.y), y1 = cellY(b.max.y);
    if (std::size_t(x1 - x0 + 1) * std::size_t(y1 - y0 + 1) > bigCells) {
      big_.push_back(static_cast<std::int32_t>(i));
      isBig_[i] = true;
      continue;
    }
    for (std::int32_t y = y0; y <= y1; ++y) {
      for (std::int32_t x = x0; x <= x1; ++x) cells_[std::size_t(y) * side_ + x].push_back(static_cast<std::int32_t>(i));
    }
  }
}

std::int32_t BoxGrid::cellX(double x) const noexcept { return cellOf(x, all_.min.x, cellWidth_, side_); }
std::int32_t BoxGrid::cellY(double y) const noexcept { return cellOf(y, all_.min.y, cellHeight_, side_); }

bool BoxGrid::meet(std::int32_t i, std::int32_t j) const noexcept {
  const auto& a = boxes_[i];
  const auto& b = boxes_[j];
  return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y;
}

std::vector<std::pair<std::int32_t, std::int32_t>> BoxGrid::meetingPairs() const {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  for (std::int32_t cy = 0; cy < side_; ++cy) {
    for (std::int32_t cx = 0; cx < side_; ++cx) {
      const auto& list = cells_[std::size_t(cy) * side_ + cx];
      for (std::size_t a = 0; a < list.size(); ++a) {
        for (std::size_t b = a + 1; b < list.size(); ++b) {
          std::int32_t i = list[a], j = list[b];
          if (!meet(i, j)) continue;
          // A meeting pair shares the cell of its common part's low corner:
          // report it there only.
          if (cellX(std::max(boxes_[i].min.x, boxes_[j].min.x)) != cx ||
              cellY(std::max(boxes_[i].min.y, boxes_[j].min.y)) != cy) {
            continue;
          }
          out.emplace_back(std::min(i, j), std::max(i, j));
        }
      }
    }
  }
  for (std::int32_t i : big_) {
    for (std::size_t j = 0; j < boxes_.size(); ++j) {
      auto jj = static_cast<std::int32_t>(j);
      if (jj == i || boxes_[j].isEmpty() || (isBig_[j] && jj < i) || !meet(i, jj)) continue;
      out.emplace_back(std::min(i, jj), std::max(i, jj));
    }
  }
  return out;
}

void BoxGrid::boxesAt(math::Vector2 p, std::vector<std::int32_t>& out) const {
  if (side_ == 0 || !all_.contains(p)) return;
  auto inside = [&](std::int32_t i) {
    const auto& b = boxes_[i];
    return b.min.x <= p.x && p.x <= b.max.x && b.min.y <= p.y && p.y <= b.max.y;
  };
  for (std::int32_t i : cells_[std::size_t(cellY(p.y)) * side_ + cellX(p.x)]) {
    if (inside(i)) out.push_back(i);
  }
  for (std::int32_t i : big_) {
    if (inside(i)) out.push_back(i);
  }
}

}  // namespace torv::kest::sketch::detail
