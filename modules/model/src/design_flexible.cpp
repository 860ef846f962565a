#include <cmath>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

constexpr double kInnerRigidTolerance = 1e-9;

}  // namespace

// On the columns: each axis a unit vector, the three square to each other
// and right-handed. The bottom row is compared exactly: a placement is
// only ever written with (0, 0, 0, 1) there.
bool isRigidTransform(const math::Matrix4& t) {
  const auto& m = t.m;
  for (double e : m)
    if (!std::isfinite(e)) return false;
  if (m[3] != 0 || m[7] != 0 || m[11] != 0 || m[15] != 1) return false;
  const math::Vector3 x{m[0], m[1], m[2]}, y{m[4], m[5], m[6]}, z{m[8], m[9], m[10]};
  auto unit = [](math::Vector3 v) { return std::fabs(v.length() - 1) < kInnerRigidTolerance; };
  auto square = [](math::Vector3 a, math::Vector3 b) { return std::fabs(dot(a, b)) < kInnerRigidTolerance; };
  return unit(x) && unit(y) && unit(z) && square(x, y) && square(y, z) && square(x, z) && dot(x, cross(y, z)) > 0;
}

// A rigid occurrence places everything inside it as its component does, so
// the placements it kept for its inner occurrences go.
bool Design::setFlexible(OccurrenceId id, bool flexible) {
  Occurrence* o = findOccurrence(id);
  if (!o) return false;
  o->flexible = flexible;
  if (!flexible) o->inner.clear();
  return true;
}

// One level only: the inner occurrence is placed directly in the flexible
// occurrence's component.
core::Result<bool> Design::setInnerPlacement(OccurrenceId flexible, OccurrenceId inner,
                                             const math::Matrix4& transform) {
  const Occurrence* holder = findOccurrence(flexible);
  if (!holder) return refused("no such occurrence");
  if (!holder->flexible)
    return refused(core::quoted(holder->name) + " is rigid: what is in it is placed as its component has it");
  const Occurrence* placed = findOccurrence(inner);
  if (!placed || placed->parent != holder->component)
    return refused("that is not placed in " + core::quoted(holder->name));
  if (!isRigidTransform(transform))
    return refused("a component can only be moved and turned, not scaled, mirrored or sheared");
  Occurrence* o = findOccurrence(flexible);
  for (InnerPlacement& p : o->inner)
    if (p.occurrence == inner) {
      p.transform = transform;
      return true;
    }
  o->inner.push_back(InnerPlacement{inner, transform});
  return true;
}

}  // namespace torv::kest::model
