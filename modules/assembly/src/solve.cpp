/*
 * Solves every owner component and records each joint's health and each failure. solveGroup
 * gathers an owner's rows and can first place entries outward from grounded ones; rows held on
 * both sides that do not meet are then reported without settling. Otherwise it chooses free
 * entries, settles, applies limits and writes back. If that fails, it restores the starting
 * unknowns and blames rows by residual. solve then adds to the moved list each pattern instance
 * still present.
 */
#include "torv/assembly/solve.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "torv/assembly/joint_values.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

using sketch::numeric::Settled;

bool finite(const math::Matrix4& m) {
  return std::all_of(m.m.begin(), m.m.end(), [](double v) { return std::isfinite(v); });
}

// "A", "A and B", "A, B and C".
std::string joinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

void fail(model::Design& design, PlaceReport& report, std::uint64_t id, const std::string& why) {
  design.setJointHealth(id, model::JointHealth::error, why);
  report.failed.push_back({id, why});
}

// Marks every own-joint row not already reported as ok; rigid-group rows and rows from flexible
// occurrences are left alone.
void markOk(model::Design& design, const Owner& owner, const std::set<std::uint64_t>& reported) {
  for (const JointRow& row : owner.jointRows) {
    if (row.ownJoint && !reported.count(row.id)) design.setJointHealth(row.id, model::JointHealth::ok, "");
  }
}

// Any link counts as freedom, even when every row is rigid.
bool hasFreedom(const Owner& owner) {
  if (!owner.linkRows.empty()) return true;
  return std::any_of(owner.jointRows.begin(), owner.jointRows.end(), [](const JointRow& row) {
    const JointFreedoms& f = row.freedoms;
    return f.turn || f.ball || f.slideX || f.slideY || f.slideZ;
  });
}

// Places entries outward from what is held, one row at a time, and gives
// the rows held on both sides that do not meet, with the row that placed
// each entry (for naming the chain).
struct Outward {
  // conflicts holds row indices. placedBy maps each entry to the row that placed it.
  std::vector<std::size_t> conflicts;
  std::map<std::int32_t, std::size_t> placedBy;
};

// Held entries start as the owner frame (-1) and the grounded entries. Each pass takes every
// queued row that touches a held entry. If both sides are held, the row is checked. Otherwise the
// free side is placed so that the row sits at its nearest allowed motion. Conflicts are recorded
// only when the owner has no freedom at all.
Outward placeOutward(Owner& owner, bool freedom) {
  Outward result;
  std::set<std::int32_t> held = {-1};
  for (std::size_t i = 0; i < owner.entries.size(); ++i) {
    if (owner.isGrounded(static_cast<std::int32_t>(i))) held.insert(static_cast<std::int32_t>(i));
  }
  std::deque<std::size_t> queue;
  for (std::size_t i = 0; i < owner.jointRows.size(); ++i) queue.push_back(i);
  while (!queue.empty()) {
    bool took = false;
    for (auto it = queue.begin(); it != queue.end();) {
      const JointRow& row = owner.jointRows[*it];
      const bool heldA = held.count(row.entryA) > 0;
      const bool heldB = held.count(row.entryB) > 0;
      if (!heldA && !heldB) {
        ++it;
        continue;
      }
      const math::Matrix4 a = owner.worldOf(row.entryA) * row.frameA * row.target;
      const math::Matrix4 b = owner.worldOf(row.entryB) * row.frameB;
      const math::Matrix4 r = math::inverse(a) * b;
      JointFreedoms freedoms = row.freedoms;
      // A new joint starts its slides at zero.
      if (row.isNew) freedoms.slideX = freedoms.slideY = freedoms.slideZ = false;
      const math::Matrix4 m = nearestAllowedMotion(freedoms, r, {});
      if (heldA && heldB) {
        if (!freedom && placementDistance(r, m) > 1e-6) result.conflicts.push_back(*it);
      } else if (heldA) {
        // Chosen so that worldB · frameB = a · m.
        const math::Matrix4 world = a * m * math::inverse(row.frameB);
        // A non-finite placement is not stored, but the entry still counts as held.
        if (finite(world)) owner.placeEntry(row.entryB, world);
        held.insert(row.entryB);
        result.placedBy[row.entryB] = *it;
      } else {
        // Chosen so that worldA · frameA · target · m = b.
        const math::Matrix4 world =
            b * math::inverse(m) * math::inverse(row.target) * math::inverse(row.frameA);
        if (finite(world)) owner.placeEntry(row.entryA, world);
        held.insert(row.entryA);
        result.placedBy[row.entryA] = *it;
      }
      it = queue.erase(it);
      took = true;
    }
    // When a pass takes nothing, side A of the first queued row is declared held, so the next pass
    // places that row and a chain with no ground still ends.
    if (!took && !queue.empty()) held.insert(owner.jointRows[queue.front()].entryA);
  }
  return result;
}

void reportGroundedConflicts(model::Design& design, const Owner& owner, const Outward& outward,
                             PlaceReport& report, std::set<std::uint64_t>& reported) {
  // Walks back from each side through placedBy, each step crossing the row that placed the current
  // entry, to name the chain that held it. seen stops a loop that revisits a row.
  for (std::size_t n : outward.conflicts) {
    const JointRow& row = owner.jointRows[n];
    std::vector<std::string> names;
    for (std::int32_t entry : {row.entryA, row.entryB}) {
      std::set<std::size_t> seen;
      for (auto placed = outward.placedBy.find(entry); placed != outward.placedBy.end();
           placed = outward.placedBy.find(entry)) {
        if (!seen.insert(placed->second).second) break;
        const JointRow& d = owner.jointRows[placed->second];
        if (std::find(names.begin(), names.end(), d.name) == names.end()) names.push_back(d.name);
        entry = entry == d.entryA ? d.entryB : d.entryA;
      }
    }
    const std::string why =
        names.empty() ? "both of its sides are held (grounded) and do not meet"
                      : "it conflicts with " + joinedNames(names) + ": both of its sides are held (grounded, or placed by " +
                            (names.size() == 1 ? "that joint" : "those joints") + ") and do not meet";
    fail(design, report, row.id, why);
    reported.insert(row.id);
  }
}

void solveGroup(model::Design& design, model::ComponentId component, const SolveOptions& options,
                PlaceReport& report) {
  // After outward conflicts, reported rows fail, the rest are marked ok, and the outward
  // placements are written back without settling. writeBack reads unknowns, which
  // chooseFreeEntries fills from those placements.
  Owner owner(design, component);
  owner.gather(report);
  if (owner.jointRows.empty()) return;
  const bool freedom = hasFreedom(owner);
  if (options.outward) {
    const Outward outward = placeOutward(owner, freedom);
    if (!outward.conflicts.empty()) {
      std::set<std::uint64_t> reported;
      reportGroundedConflicts(design, owner, outward, report, reported);
      markOk(design, owner, reported);
      owner.chooseFreeEntries(-1);
      owner.writeBack(report);
      return;
    }
  }
  owner.chooseFreeEntries(-1);
  const std::vector<double> start = owner.unknowns;
  // limitPass runs only when the first settle converged.
  const bool settled = owner.settle({}, 100) == Settled::settled && owner.limitPass();
  const bool placeable = settled && std::all_of(owner.freeList.begin(), owner.freeList.end(), [&](std::int32_t e) {
                           return finite(placementFromUnknowns(owner.unknowns.data(), owner.freeEntries.at(e)));
                         });
  if (!placeable) {
    // With the unknowns restored, explainConflicts measures at the starting placements, and
    // nothing is written back.
    owner.unknowns = start;
    explainConflicts(design, owner, report);
    return;
  }
  owner.writeBack(report);
  // On success, own joints turn ok and stop being new, so later outward passes keep their slides.
  for (const JointRow& row : owner.jointRows) {
    if (!row.ownJoint) continue;
    design.setJointHealth(row.id, model::JointHealth::ok, "");
    design.setJointNew(row.id, false);
  }
}

}  // namespace

// Owners in first-seen order, without duplicates: components holding joints, then components
// holding rigid groups, then parents of flexible occurrences whose component holds a joint.
std::vector<model::ComponentId> ownersToSolve(const model::Design& design) {
  std::vector<model::ComponentId> owners;
  auto add = [&](model::ComponentId id) {
    if (std::find(owners.begin(), owners.end(), id) == owners.end()) owners.push_back(id);
  };
  for (const model::Joint& joint : design.joints) add(joint.component);
  for (const model::RigidGroup& group : design.rigidGroups) add(group.component);
  for (const model::Joint& joint : design.joints) {
    for (const model::Occurrence& occurrence : design.occurrences) {
      if (occurrence.component == joint.component && occurrence.flexible) add(occurrence.parent);
    }
  }
  return owners;
}

void explainConflicts(model::Design& design, Owner& owner, PlaceReport& report) {
  const std::vector<Dual> residuals = owner.residuals(owner.unknowns);
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < owner.jointRows.size(); ++i) {
    const JointRow& row = owner.jointRows[i];
    double largest = 0;
    // Takes the row's largest absolute residual, where a non-finite one counts as infinite.
    for (std::size_t k = row.firstResidual; k < row.firstResidual + row.residualCount; ++k) {
      largest = std::max(largest, std::abs(residuals[k].value));
      if (!std::isfinite(residuals[k].value)) largest = INFINITY;
    }
    if (largest > 1e-6) taken.push_back(i);
  }
  // If no row exceeds 1e-6, every row is blamed.
  if (taken.empty()) {
    for (std::size_t i = 0; i < owner.jointRows.size(); ++i) taken.push_back(i);
  }
  std::set<std::uint64_t> reported;
  for (std::size_t q : taken) {
    const JointRow& row = owner.jointRows[q];
    // Rigid-group rows share their group's id, so each id fails once. The message names every
    // other named row, not just the blamed ones.
    if (!reported.insert(row.id).second) continue;
    std::vector<std::string> others;
    for (const JointRow& other : owner.jointRows) {
      if (other.id == row.id || other.name.empty()) continue;
      if (std::find(others.begin(), others.end(), other.name) == others.end()) others.push_back(other.name);
    }
    std::string othersText;
    for (std::size_t i = 0; i < others.size(); ++i) othersText += (i ? ", " : "") + others[i];
    fail(design, report, row.id,
         others.empty() ? "it cannot hold: what it joins cannot be placed so"
                        : "it conflicts with " + othersText + ": they cannot all hold, and the components keep their last places");
  }
  markOk(design, owner, reported);
}

PlaceReport solve(model::Design& design, const SolveOptions& options) {
  PlaceReport report;
  // Each owner adds to the same report. Instance ids already in moved are not added again.
  for (model::ComponentId owner : ownersToSolve(design)) solveGroup(design, owner, options, report);
  for (model::OccurrenceId id : design.placePatternInstances()) {
    if (design.findOccurrence(id) && std::find(report.moved.begin(), report.moved.end(), id) == report.moved.end()) {
      report.moved.push_back(id);
    }
  }
  return report;
}

}  // namespace torv::kest::assembly
