#pragma once

// Drawing records store 4x4 matrices row by row (element of row r and column
// c at 4r + c); arithmetic runs on the column-major Matrix4.

#include <array>

#include "torv/math/matrix.hpp"

namespace torv::engine {

using RowMatrix = std::array<double, 16>;

[[nodiscard]] inline math::Matrix4 fromRows(const RowMatrix& rows) noexcept {
  math::Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.at(r, c) = rows[4 * r + c];
  return m;
}

[[nodiscard]] inline RowMatrix toRows(const math::Matrix4& m) noexcept {
  RowMatrix rows{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) rows[4 * r + c] = m.at(r, c);
  return rows;
}

}  // namespace torv::engine
