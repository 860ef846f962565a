/*
 * Turns joints into residuals for the solver. `placementDual` reads each placement from the
 * unknowns (3 translation values, then 4 scaled quaternion values) as a dual transform.
 * `jointFreedoms` gives each joint type its free rotation and slides, and `addJointConditions`
 * adds one residual for each fixed axis component and each blocked slide. `jointValueDual`
 * measures a joint's current angle or slide with its derivatives, and `placementFromUnknowns`
 * gives the plain matrix for writing back.
 */
#include "torv/assembly/joint_conditions.hpp"

#include <cmath>

namespace torv::kest::assembly {
namespace {

// Weights the axis-column residuals relative to the translation residuals.
constexpr double kAxisWeight = 100.0;

// The rotation of a quaternion (w, x, y, z), row by row; the same formula for
// Duals and for plain numbers.
template <class T>
std::array<std::array<T, 3>, 3> rotationOf(const T& w, const T& x, const T& y, const T& z) {
  // Only a unit quaternion gives a pure rotation. `placementDual` uses the scaled unknowns as they
  // are, while `placementFromUnknowns` normalises first.
  const T two(2.0);
  const T one(1.0);
  return {{{one - two * (y * y + z * z), two * (x * y - w * z), two * (x * z + w * y)},
           {two * (x * y + w * z), one - two * (x * x + z * z), two * (y * z - w * x)},
           {two * (x * z - w * y), two * (y * z + w * x), one - two * (x * x + y * y)}}};
}

Dual scaledUnknown(const double* unknowns, int index) {
  // The stored quaternion unknowns are `kQuaternionScale` times the actual components. The chain
  // rule carries the factor 1 / kQuaternionScale into the partial.
  return sketch::numeric::chain(Dual::variable(unknowns[index], index), unknowns[index] / kQuaternionScale,
                                1.0 / kQuaternionScale);
}

}  // namespace

JointFreedoms jointFreedoms(model::JointType type) {
  using model::JointType;
  switch (type) {
    case JointType::revolute:
      return {.turn = true};
    case JointType::slider:
      return {.slideZ = true};
    case JointType::cylindrical:
      return {.turn = true, .slideZ = true};
    case JointType::pinSlot:
      return {.turn = true, .slideX = true};
    case JointType::planar:
      return {.turn = true, .slideX = true, .slideY = true};
    case JointType::ball:
      return {.ball = true};
    // Any other type frees nothing, so every axis and offset is held.
    default:
      return {};
  }
}

std::int32_t motionIndex(model::JointType type, std::string_view key) {
  if (key == "angle") return -1;
  if (key == "x") return 0;
  if (key == "y") return 1;
  // Keys other than angle, x and y select the z offset. The exception is pin-slot, whose slide
  // runs along x, so it maps to 0.
  return type == model::JointType::pinSlot ? 0 : 2;
}

DualTransform placementDual(const double* unknowns, int base) {
  DualTransform t;
  const auto rotation = rotationOf(scaledUnknown(unknowns, base + 3), scaledUnknown(unknowns, base + 4),
                                   scaledUnknown(unknowns, base + 5), scaledUnknown(unknowns, base + 6));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) t.at(r, c) = rotation[r][c];
    t.at(r, 3) = variable(unknowns, base, r);
  }
  return t;
}

math::Matrix4 placementFromUnknowns(const double* unknowns, int base) {
  double q[4];
  // The common scale cancels under normalisation, so the raw unknowns serve here without division.
  for (int i = 0; i < 4; ++i) q[i] = unknowns[base + 3 + i];
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (length > 0 && std::isfinite(length)) {
    for (double& v : q) v /= length;
  } else {
    // A zero or non-finite quaternion falls back to the identity rotation.
    q[0] = 1;
    q[1] = q[2] = q[3] = 0;
  }
  const auto rotation = rotationOf(q[0], q[1], q[2], q[3]);
  math::Matrix4 m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m.at(r, c) = rotation[r][c];
    m.at(r, 3) = unknowns[base + r];
  }
  return m;
}

void addJointConditions(const JointFreedoms& freedoms, const DualTransform& a, const DualTransform& b,
                        const math::Matrix4& target, std::vector<Dual>& residuals) {
  const DualTransform t = composeDual(a, constantDual(target));
  if (!freedoms.ball) {
    // With free turning, only the z column (2) is held, which keeps the axis but lets it spin.
    // Without it, columns 0 and 1 are held, which fixes the whole rotation. Ball joints hold no
    // column.
    const int first = freedoms.turn ? 2 : 0;
    const int last = freedoms.turn ? 2 : 1;
    for (int c = first; c <= last; ++c) {
      for (int r = 0; r < 3; ++r) residuals.push_back(Dual(kAxisWeight) * (b.at(r, c) - t.at(r, c)));
    }
  }
  const DualTriple d{b.at(0, 3) - t.at(0, 3), b.at(1, 3) - t.at(1, 3), b.at(2, 3) - t.at(2, 3)};
  const bool slides[] = {freedoms.slideX, freedoms.slideY, freedoms.slideZ};
  for (int j = 0; j < 3; ++j) {
    // Each blocked slide holds the offset between the two origins along that axis of the target
    // frame. For example, a revolute joint gives 3 axis plus 3 offset residuals, and a slider
    // gives 6 plus 2.
    if (!slides[j]) residuals.push_back(dotDual(d, columnDual(t, j)));
  }
}

// A negative motion gives the angle of b's x axis within r's x–y plane. Otherwise it gives the
// origin offset along r's column `motion`.
Dual jointValueDual(const DualTransform& a, const DualTransform& b, const math::Matrix4& base, std::int32_t motion) {
  const DualTransform r = composeDual(a, constantDual(base));
  if (motion < 0) {
    const DualTriple bx = columnDual(b, 0);
    const Dual c = dotDual(columnDual(r, 0), bx);
    const Dual s = dotDual(columnDual(r, 1), bx);
    const double l = c.value * c.value + s.value * s.value;
    if (l < 1e-300) return Dual(0.0);
    // The partials of atan2(s, c) are c / l for s and -s / l for c, where l = c² + s². A near-zero
    // l returns 0 with no partials.
    return sketch::numeric::combine(s, c.value / l, c, -s.value / l, std::atan2(s.value, c.value));
  }
  const DualTriple d{b.at(0, 3) - r.at(0, 3), b.at(1, 3) - r.at(1, 3), b.at(2, 3) - r.at(2, 3)};
  return dotDual(d, columnDual(r, motion));
}

}  // namespace torv::kest::assembly
