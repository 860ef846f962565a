#pragma once

#include <array>

#include "torv/math/matrix.hpp"
#include "torv/sketch/numeric_dual.hpp"

// The joint solver differentiates its residuals forward: every placement is a
// 3x4 transform of Duals over the solver's unknowns. The Dual type and its
// arithmetic are the sketch solver's, so both solvers share one gradient code.
namespace torv::kest::assembly {

using Dual = sketch::numeric::Dual;
using DualTriple = std::array<Dual, 3>;

// The first three rows of a 4x4 affine transform; the fourth row is always
// 0 0 0 1 and is not stored. Column 3 is the translation, columns 0..2 the
// images of the X, Y and Z axes.
struct DualTransform {
  std::array<std::array<Dual, 4>, 3> m;

  [[nodiscard]] Dual& at(int row, int column) { return m[row][column]; }
  [[nodiscard]] const Dual& at(int row, int column) const { return m[row][column]; }
};

// The unknown at base + i of the solver's vector, as a variable of index base + i.
[[nodiscard]] Dual variable(const double* unknowns, int base, int i);
// The transform of constants, no partials.
[[nodiscard]] DualTransform constantDual(const math::Matrix4& matrix);
// a x b with the implied fourth rows: b is applied first.
[[nodiscard]] DualTransform composeDual(const DualTransform& a, const DualTransform& b);
// The point (x, y, z) carried by the transform, translation included.
[[nodiscard]] DualTriple transformPointDual(const DualTransform& transform, const DualTriple& point);
[[nodiscard]] Dual dotDual(const DualTriple& a, const DualTriple& b);
// Column c as a triple: an axis image for 0..2, the translation for 3.
[[nodiscard]] DualTriple columnDual(const DualTransform& transform, int column);

}  // namespace torv::kest::assembly
