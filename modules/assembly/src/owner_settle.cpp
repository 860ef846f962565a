/*
 * Drives an Owner's unknowns toward zero residuals and writes the outcome to the design.
 * chooseFreeEntries gives every ungrounded entry that a row names seven unknowns. settle runs the
 * numeric solver over all of them. limitPass freezes rows that pass their limits and settles
 * again. writeBack stores placements that changed. worldOf and placeEntry convert between world
 * and parent-relative placements. placeEntry changes stored placements, which chooseFreeEntries
 * reads, so outward placing must come before choosing.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include "torv/assembly/joint_values.hpp"
#include "torv/assembly/owner.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

constexpr double kTolerance = 1e-9;

// The unit quaternion (w, x, y, z) of a rotation, by the branch that keeps
// the square root's argument largest. Arguments are clamped at 0 so that a
// stored frame that is not quite a rotation never gives NaN; a result that is
// zero or not finite reads as no turn.
std::array<double, 4> quaternionOf(const math::Matrix4& m) {
  const double m00 = m.at(0, 0), m11 = m.at(1, 1), m22 = m.at(2, 2);
  const double trace = m00 + m11 + m22;
  std::array<double, 4> q;
  if (trace > 0) {
    const double s = std::sqrt(std::max(0.0, trace + 1.0)) * 2;
    q = {0.25 * s, (m.at(2, 1) - m.at(1, 2)) / s, (m.at(0, 2) - m.at(2, 0)) / s, (m.at(1, 0) - m.at(0, 1)) / s};
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(std::max(0.0, 1.0 + m00 - m11 - m22)) * 2;
    q = {(m.at(2, 1) - m.at(1, 2)) / s, 0.25 * s, (m.at(0, 1) + m.at(1, 0)) / s, (m.at(0, 2) + m.at(2, 0)) / s};
  } else if (m11 > m22) {
    const double s = std::sqrt(std::max(0.0, 1.0 + m11 - m00 - m22)) * 2;
    q = {(m.at(0, 2) - m.at(2, 0)) / s, (m.at(0, 1) + m.at(1, 0)) / s, 0.25 * s, (m.at(1, 2) + m.at(2, 1)) / s};
  } else {
    const double s = std::sqrt(std::max(0.0, 1.0 + m22 - m00 - m11)) * 2;
    q = {(m.at(1, 0) - m.at(0, 1)) / s, (m.at(0, 2) + m.at(2, 0)) / s, (m.at(1, 2) + m.at(2, 1)) / s, 0.25 * s};
  }
  const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A zero or non-finite quaternion falls back to the identity turn.
  if (!(length > 0) || !std::isfinite(length)) return {1, 0, 0, 0};
  return q;
}

bool isFinite(const math::Matrix4& m) {
  return std::all_of(m.m.begin(), m.m.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Index -1 is always held. An inner entry is grounded by the inner occurrence's own flag, and a
// missing occurrence is not grounded.
bool Owner::isGrounded(std::int32_t index) const {
  if (index < 0) return true;
  const OwnerEntry& e = entries[index];
  const model::Occurrence* occurrence = design.findOccurrence(e.inner ? e.inner : e.occurrence);
  return occurrence && occurrence->grounded;
}

// include adds one entry that no row names. The set is ascending, so entries 3 and 5 get bases 0
// and 7. Each entry stores elements 12 to 14 of its placement, then its quaternion times
// kQuaternionScale.
void Owner::chooseFreeEntries(std::int32_t include) {
  std::set<std::int32_t> named;
  for (const JointRow& row : jointRows) {
    if (row.entryA >= 0) named.insert(row.entryA);
    if (row.entryB >= 0) named.insert(row.entryB);
  }
  if (include >= 0) named.insert(include);
  unknowns.clear();
  freeEntries.clear();
  freeList.clear();
  for (std::int32_t index : named) {
    if (isGrounded(index)) continue;
    freeEntries[index] = static_cast<std::int32_t>(unknowns.size());
    freeList.push_back(index);
    const math::Matrix4& p = placements[index];
    const auto q = quaternionOf(p);
    for (double v : {p.m[12], p.m[13], p.m[14]}) unknowns.push_back(v);
    for (double v : q) unknowns.push_back(v * kQuaternionScale);
  }
}

// Every unknown is passed in both index lists; lastSteps is reset and then filled by the solver.
sketch::numeric::Settled Owner::settle(const ExtraResiduals& extra, std::int32_t stepLimit) {
  std::vector<std::int32_t> all(unknowns.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int32_t>(i);
  std::vector<Dual> last;
  lastSteps = 0;
  auto evaluate = [&](std::vector<Dual>& out) { out = residuals(unknowns, extra); };
  return sketch::numeric::settle(unknowns, all, all, evaluate, kTolerance, stepLimit, last, lastSteps, scratch_);
}

// Follows the same rule as worldDual, but with plain matrices from the current unknowns rather
// than trial values.
math::Matrix4 Owner::worldOf(std::int32_t index) const {
  if (index < 0) return {};
  const auto free = freeEntries.find(index);
  const math::Matrix4 own =
      free != freeEntries.end() ? placementFromUnknowns(unknowns.data(), free->second) : placements[index];
  const std::int32_t parent = entries[index].parent;
  return parent < 0 ? own : worldOf(parent) * own;
}

// Only the stored placement changes, never the unknowns, so worldOf sees it only for entries that
// are not free.
void Owner::placeEntry(std::int32_t index, const math::Matrix4& world) {
  const std::int32_t parent = entries[index].parent;
  placements[index] = parent < 0 ? world : math::inverse(worldOf(parent)) * world;
}

// A placement that is not finite is never written: the joint fails instead.
void Owner::writeBack(PlaceReport& report) {
  // Only free entries are written. Moves within kTolerance are skipped, and failed writes are left
  // out of moved. Inner entries are written with setInnerPlacement and reported by their inner id.
  for (std::int32_t index : freeList) {
    const math::Matrix4 p = placementFromUnknowns(unknowns.data(), freeEntries.at(index));
    if (!isFinite(p)) continue;
    const OwnerEntry& e = entries[index];
    if (e.inner) {
      if (placementDistance(p, design.placementOf(e.occurrence, e.inner)) <= kTolerance) continue;
      if (!core::isError(design.setInnerPlacement(e.occurrence, e.inner, p))) report.moved.push_back(e.inner);
      continue;
    }
    const model::Occurrence* occurrence = design.findOccurrence(e.occurrence);
    if (!occurrence || placementDistance(p, occurrence->transform) <= kTolerance) continue;
    if (!core::isError(design.setOccurrenceTransform(e.occurrence, p))) report.moved.push_back(e.occurrence);
  }
}

// The same relative placement that placeOutward measures, used here for limit checks.
math::Matrix4 Owner::relativePlacement(const JointRow& row) const {
  const math::Matrix4 a = worldOf(row.entryA) * row.frameA * row.target;
  const math::Matrix4 b = worldOf(row.entryB) * row.frameB;
  return math::inverse(a) * b;
}

// A motion past its limit freezes the row there, rigid, for the rest of the call.
bool Owner::limitPass() {
  // At most four sweeps. A row is checked only while it already sits on its freedoms. If clamping
  // moves it, the clamped motion is folded into its target and all freedoms are cleared. Example:
  // a slideZ row at z 5 with maximum 3 gets a target shifted by (0, 0, 3). Each changing sweep
  // settles again, and a failed settle returns false.
  for (int sweep = 0; sweep < 4; ++sweep) {
    bool changed = false;
    for (JointRow& row : jointRows) {
      if (row.limits.empty()) continue;
      const math::Matrix4 r = relativePlacement(row);
      const math::Matrix4 p0 = nearestAllowedMotion(row.freedoms, r, {});
      if (placementDistance(r, p0) > 1e-6) continue;
      const math::Matrix4 p1 = nearestAllowedMotion(row.freedoms, r, row.limits);
      if (placementDistance(p1, p0) <= kTolerance) continue;
      row.target = row.target * p1;
      row.freedoms = {};
      changed = true;
    }
    if (!changed) return true;
    if (settle({}, 100) != sketch::numeric::Settled::settled) return false;
  }
  return true;
}

}  // namespace torv::kest::assembly
