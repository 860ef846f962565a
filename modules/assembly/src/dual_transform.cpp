/*
 * Forward-mode dual-number helpers for 3 x 4 affine transforms, in which rows 0–2 carry the
 * rotation and column 3 the translation. Joint conditions and drag points are built from them, so
 * their partials follow the solver's unknowns.
 */
#include "torv/assembly/dual_transform.hpp"

namespace torv::kest::assembly {

// The value is `unknowns[base + i]`, carrying a unit partial at that same global index.
Dual variable(const double* unknowns, int base, int i) {
  return Dual::variable(unknowns[base + i], base + i);
}

DualTransform constantDual(const math::Matrix4& matrix) {
  DualTransform result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) result.at(r, c) = Dual(matrix.at(r, c));
  }
  return result;
}

DualTransform composeDual(const DualTransform& a, const DualTransform& b) {
  DualTransform result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // The bottom row of each transform is taken to be 0 0 0 1. So only column 3 picks up a's
      // translation, and rotation columns do not.
      Dual sum = a.at(r, 0) * b.at(0, c) + a.at(r, 1) * b.at(1, c) + a.at(r, 2) * b.at(2, c);
      if (c == 3) sum = sum + a.at(r, 3);
      result.at(r, c) = std::move(sum);
    }
  }
  return result;
}

DualTriple transformPointDual(const DualTransform& transform, const DualTriple& point) {
  DualTriple result;
  for (int r = 0; r < 3; ++r) {
    result[r] = transform.at(r, 0) * point[0] + transform.at(r, 1) * point[1] +
                transform.at(r, 2) * point[2] + transform.at(r, 3);
  }
  return result;
}

Dual dotDual(const DualTriple& a, const DualTriple& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Column 0–2 gives an axis; column 3 gives the origin.
DualTriple columnDual(const DualTransform& transform, int column) {
  return {transform.at(0, column), transform.at(1, column), transform.at(2, column)};
}

}  // namespace torv::kest::assembly
