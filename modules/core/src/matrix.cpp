/*
 * Builds column-major 4x4 transforms, multiplies them, inverts them by 2x2 minors and applies them
 * to points and directions. The determinant and the inverse share one set of minors from minorsOf,
 * so both follow the same expansion.
 */
#include "torv/math/matrix.hpp"

#include <cmath>

namespace torv::math {

Matrix4 Matrix4::translation(Vector3 t) noexcept {
  Matrix4 r;
  // Indices 12..14 are rows 0..2 of column 3, so translation({1, 2, 3}) maps the origin to (1, 2,
  // 3).
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Matrix4 Matrix4::rotation(Vector3 axis, double angle) noexcept {
  const Vector3 u = axis.normalized();
  Matrix4 r;
  // normalized gives exactly the zero vector for a near-zero axis, so the exact comparison catches
  // it and leaves r as the identity.
  if (u == Vector3{}) return r;
  // Rodrigues' formula: R = cI + s[u]x + (1 - c) u u^T.
  const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
  // For axis z and angle pi/2, c = 0, s = 1 and k = 1, so at(0, 1) = -1 and at(1, 0) = 1, which
  // maps (1, 0, 0) to (0, 1, 0).
  r.at(0, 0) = c + k * u.x * u.x;
  r.at(0, 1) = k * u.x * u.y - s * u.z;
  r.at(0, 2) = k * u.x * u.z + s * u.y;
  r.at(1, 0) = k * u.y * u.x + s * u.z;
  r.at(1, 1) = c + k * u.y * u.y;
  r.at(1, 2) = k * u.y * u.z - s * u.x;
  r.at(2, 0) = k * u.z * u.x - s * u.y;
  r.at(2, 1) = k * u.z * u.y + s * u.x;
  r.at(2, 2) = c + k * u.z * u.z;
  return r;
}

Matrix4 Matrix4::rotationZ(double angle) noexcept { return rotation({0, 0, 1}, angle); }

Matrix4 Matrix4::scaling(double f) noexcept { return scaling(Vector3{f, f, f}); }

Matrix4 Matrix4::scaling(Vector3 f) noexcept {
  Matrix4 r;
  // Indices 0, 5 and 10 are the diagonal entries (0,0), (1,1) and (2,2) under index 4c + r.
  r.m[0] = f.x;
  r.m[5] = f.y;
  r.m[10] = f.z;
  return r;
}

bool Matrix4::isIdentity() const noexcept { return *this == Matrix4{}; }

// Notation of the cofactor expansion: s0..s5 are the 2x2 minors of the first
// two rows, c0..c5 those of the last two, each over one pair of columns.
namespace {
struct Minors {
  double s[6];
  double c[6];
};

Minors minorsOf(const std::array<double, 16>& a) noexcept {
  // Each s[j] and c[j] use the same column pair: j = 0..5 stand for columns (0,1), (0,2), (0,3),
  // (1,2), (1,3), (2,3).
  auto e = [&](int r, int col) { return a[4 * col + r]; };
  Minors k;
  k.s[0] = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
  k.s[1] = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
  k.s[2] = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
  k.s[3] = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
  k.s[4] = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
  k.s[5] = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
  k.c[5] = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
  k.c[4] = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
  k.c[3] = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
  k.c[2] = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
  k.c[1] = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
  k.c[0] = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
  return k;
}

double determinantOf(const Minors& k) noexcept {
  // Laplace expansion along the first two rows: each top minor is multiplied by the bottom minor
  // over the other two columns, for example s[0] (columns 0,1) with c[5] (columns 2,3); for the
  // identity, 1 * 1 = 1.
  return k.s[0] * k.c[5] - k.s[1] * k.c[4] + k.s[2] * k.c[3] + k.s[3] * k.c[2] - k.s[4] * k.c[1] +
         k.s[5] * k.c[0];
}
}  // namespace

double Matrix4::determinant() const noexcept { return determinantOf(minorsOf(m)); }

void Matrix4::inverted(Matrix4& out) const noexcept {
  const Minors k = minorsOf(m);
  // With a zero determinant, inv is infinite and put carries it into every element.
  const double inv = 1.0 / determinantOf(k);
  auto e = [&](int r, int col) { return m[4 * col + r]; };
  const double* s = k.s;
  const double* c = k.c;
  // Writing into a separate matrix keeps `a.inverted(a)` correct.
  Matrix4 o;
  auto put = [&](int r, int col, double v) { o.m[4 * col + r] = v * inv; };
  // Each element is an adjugate entry scaled by inv: output columns 0 and 1 use the bottom minors
  // c, and columns 2 and 3 use the top minors s.
  put(0, 0, e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3]);
  put(0, 1, -e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3]);
  put(0, 2, e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3]);
  put(0, 3, -e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]);
  put(1, 0, -e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1]);
  put(1, 1, e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1]);
  put(1, 2, -e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1]);
  put(1, 3, e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]);
  put(2, 0, e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0]);
  put(2, 1, -e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0]);
  put(2, 2, e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0]);
  put(2, 3, -e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]);
  put(3, 0, -e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0]);
  put(3, 1, e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0]);
  put(3, 2, -e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0]);
  put(3, 3, e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]);
  out = o;
}

Matrix4 inverse(const Matrix4& a) noexcept {
  Matrix4 local;
  a.inverted(local);
  return local;
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) noexcept {
  Matrix4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double sum = 0;
      // Row of a times column of b, so (a * b) applied to p equals a applied to (b applied to p).
      for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, col);
      r.at(row, col) = sum;
    }
  return r;
}

Vector3 Matrix4::transformPoint(Vector3 p) const noexcept {
  Vector3 r{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Skipping w = 1 leaves affine results undivided, and skipping w = 0 avoids infinite
  // coordinates.
  if (w != 0.0 && w != 1.0) r = r.divided(w);
  return r;
}

Vector2 Matrix4::transformPoint(Vector2 p) const noexcept {
  const Vector3 r = transformPoint(Vector3{p.x, p.y, 0});
  return {r.x, r.y};
}

Vector3 Matrix4::transformDirection(Vector3 d) const noexcept {
  // Only columns 0..2 are read, so the translation and the w row play no part.
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

}  // namespace torv::math
