/*
 * Maps a component's joints, rigid groups and motion links onto rows over a list of entries. Each
 * entry is an occurrence, or an inner occurrence of a flexible one, with a stored placement and an
 * optional parent entry. gather fills jointRows before linkRows, because links find their rows by
 * joint id. residuals builds the conditions the numeric settle drives to zero. During that call,
 * free entries read their placement from the trial values, and worldDual caches world transforms;
 * the cache and the trial pointer are reset at both ends of the call.
 */
#include "torv/assembly/owner.hpp"

#include <cmath>
#include <numbers>

#include "torv/assembly/joint_row.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

// Scales the angle-link and quaternion-length residuals relative to the others.
constexpr double kWeight = 100.0;

// A stored parameter's present value, or `otherwise` when it is gone.
double parameterValue(const model::Design& design, std::uint64_t id, double otherwise) {
  const params::Parameter* p = id ? design.parameters.findById(id) : nullptr;
  return p ? p->value.value : otherwise;
}

// Motion 2 and every other index read drivenZ.
std::optional<double> drivenValue(const JointRow& row, std::int32_t motion) {
  switch (motion) {
    case -1:
      return row.drivenAngle;
    case 0:
      return row.drivenX;
    case 1:
      return row.drivenY;
    default:
      return row.drivenZ;
  }
}

}  // namespace

// Returns the entry index and how many path elements it used. With a context, path[0] is an inner
// of that context. Without one, path[0] is top-level, and a flexible first occurrence with a
// second element takes that element as its inner. An empty path with no context gives -1, the
// owner's fixed frame.
std::pair<std::int32_t, std::size_t> Owner::entryOf(model::OccurrenceId context,
                                                    const std::vector<model::OccurrenceId>& path) {
  if (context) {
    if (path.empty()) return {entry(context, {}), 0};
    return {entry(context, path[0]), 1};
  }
  if (path.empty()) return {-1, 0};
  const model::Occurrence* first = design.findOccurrence(path[0]);
  if (first && first->flexible && path.size() >= 2) return {entry(path[0], path[1]), 2};
  return {entry(path[0], {}), 1};
}

// A gone occurrence stays where the identity puts it: it moves nothing real.
std::int32_t Owner::entry(model::OccurrenceId occurrence, model::OccurrenceId inner) {
  // The search keeps each (occurrence, inner) pair to one entry, so rows that name the same part
  // share it.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].occurrence == occurrence && entries[i].inner == inner) return static_cast<std::int32_t>(i);
  }
  std::int32_t parent = -1;
  math::Matrix4 placement;
  // The outer occurrence's entry is created first by recursion, so a parent always sits before its
  // children in entries.
  if (inner) {
    parent = entry(occurrence, {});
    placement = design.placementOf(occurrence, inner);
  } else if (const model::Occurrence* found = design.findOccurrence(occurrence)) {
    placement = found->transform;
  }
  entries.push_back({occurrence, inner, parent});
  placements.push_back(placement);
  return static_cast<std::int32_t>(entries.size() - 1);
}

// Path elements below those used by entryOf are composed from the innermost outward into the
// entry's coordinates. For path [P, Q, R] with no context and P not flexible, one element is used,
// and m = placementOf(P, Q) · placementOf(Q, R) · frame.
std::pair<std::int32_t, math::Matrix4> Owner::placeSide(model::OccurrenceId context,
                                                        const std::vector<model::OccurrenceId>& path,
                                                        const JointFrame& frame) {
  const auto [index, consumed] = entryOf(context, path);
  math::Matrix4 m = frame.matrix();
  for (std::size_t i = path.size(); i > consumed; --i) {
    const model::OccurrenceId outer = i == 1 ? context : path[i - 2];
    m = design.placementOf(outer, path[i - 1]) * m;
  }
  return {index, m};
}

void Owner::gather(PlaceReport& report) {
  gatherJoints(report);
  gatherRigidGroups();
  gatherLinks();
}

void Owner::gatherJoints(PlaceReport& report) {
  for (std::uint64_t id : design.jointsOf(component)) {
    // The joint is copied before setJointHealth writes to the design.
    const model::Joint joint = *design.joint(id);
    if (joint.suppressed) {
      design.setJointHealth(id, model::JointHealth::suppressed, "");
      continue;
    }
    std::string why;
    if (auto row = makeJointRow(*this, joint, {}, why)) {
      jointRows.push_back(std::move(*row));
    } else {
      design.setJointHealth(id, model::JointHealth::error, why);
      report.failed.push_back({id, why});
    }
  }
  const model::Component* owner = design.findComponent(component);
  if (!owner) return;
  // Joints inside flexible occurrences join with that occurrence as context. Their failures are
  // dropped without a report, and they are never treated as new.
  for (model::OccurrenceId occurrenceId : owner->occurrences) {
    const model::Occurrence* occurrence = design.findOccurrence(occurrenceId);
    if (!occurrence || !occurrence->flexible) continue;
    for (std::uint64_t id : design.jointsOf(occurrence->component)) {
      const model::Joint joint = *design.joint(id);
      if (joint.suppressed) continue;
      std::string why;
      if (auto row = makeJointRow(*this, joint, occurrenceId, why)) {
        row->isNew = false;
        jointRows.push_back(std::move(*row));
      }
    }
  }
}

// Every member after the first is held rigidly where the group keeps it.
void Owner::gatherRigidGroups() {
  // Member 0 is side A of every row in its group. Each later member gets a row with frameA from
  // group.relative[i] when present and frameB left default. These rows carry the group's id and
  // are not own joints, so they are never marked healthy or linked.
  for (const model::RigidGroup& group : design.rigidGroups) {
    if (group.component != component || group.members.empty()) continue;
    const std::int32_t first = entryOf({}, {group.members[0]}).first;
    for (std::size_t i = 1; i < group.members.size(); ++i) {
      JointRow row;
      row.id = group.id;
      row.name = group.name;
      row.ownJoint = false;
      row.entryA = first;
      row.entryB = entry(group.members[i], {});
      if (i < group.relative.size()) row.frameA = model::matrixOf(group.relative[i]);
      jointRows.push_back(std::move(row));
    }
  }
}

void Owner::gatherLinks() {
  // Only own-joint rows match, and the last row with the id wins.
  auto rowOf = [&](std::uint64_t joint) -> std::optional<std::size_t> {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < jointRows.size(); ++i) {
      if (jointRows[i].ownJoint && jointRows[i].id == joint) found = i;
    }
    return found;
  };
  for (const model::MotionLink& link : design.motionLinks) {
    if (link.component != component || link.suppressed) continue;
    const auto first = rowOf(link.first);
    const auto second = rowOf(link.second);
    // A link whose joint failed, was suppressed or is not this owner's own joint adds no row.
    if (!first || !second) continue;
    LinkRow row;
    row.id = link.id;
    row.name = link.name;
    row.firstRow = *first;
    row.secondRow = *second;
    row.firstMotion = motionIndex(design.joint(link.first)->type, link.firstKey);
    row.secondMotion = motionIndex(design.joint(link.second)->type, link.secondKey);
    // A missing ratio reads as 1 and a missing offset as 0, so a link with neither sets the second
    // motion equal to the first.
    row.ratio = parameterValue(design, link.ratio, 1.0);
    row.offset = parameterValue(design, link.offset, 0.0);
    linkRows.push_back(std::move(row));
  }
}

// Index -1 is the identity. A free entry's own placement carries derivatives taken from its
// unknowns; any other entry's placement is constant. The parent chain is composed recursively, and
// each result is cached until residuals clears the cache.
DualTransform Owner::worldDual(std::int32_t index) {
  if (index < 0) return constantDual({});
  if (auto cached = worldCache_.find(index); cached != worldCache_.end()) return cached->second;
  // Outside residuals, trial_ is null and the stored unknowns are read.
  const double* values = trial_ ? trial_ : unknowns.data();
  const auto free = freeEntries.find(index);
  DualTransform own = free != freeEntries.end() ? placementDual(values, free->second) : constantDual(placements[index]);
  const std::int32_t parent = entries[index].parent;
  DualTransform world = parent < 0 ? std::move(own) : composeDual(worldDual(parent), own);
  worldCache_.emplace(index, world);
  return world;
}

std::pair<DualTransform, DualTransform> Owner::sides(const JointRow& row) {
  return {composeDual(worldDual(row.entryA), constantDual(row.frameA)),
          composeDual(worldDual(row.entryB), constantDual(row.frameB))};
}

// Angles are compared modulo a turn, so a link may hold across the wrap.
Dual Owner::linkResidual(const LinkRow& link) {
  const JointRow& first = jointRows[link.firstRow];
  const JointRow& second = jointRows[link.secondRow];
  Dual p;
  if (const auto driven = drivenValue(first, link.firstMotion)) {
    p = Dual(*driven);
  } else {
    const auto [a, b] = sides(first);
    p = jointValueDual(a, b, first.base, link.firstMotion);
  }
  const auto [a, b] = sides(second);
  const Dual q = jointValueDual(a, b, second.base, link.secondMotion);
  Dual r = (q - Dual(link.ratio) * p) - Dual(link.offset);
  if (link.secondMotion != -1) return r;
  const double turn = 2 * std::numbers::pi;
  r = r - Dual(turn * std::round(r.value / turn));
  return Dual(kWeight) * r;
}

// Records each row's residual range for explainConflicts. It then adds one residual per link and
// one per free entry, and finally the caller's extras.
std::vector<Dual> Owner::residuals(const std::vector<double>& trial, const ExtraResiduals& extra) {
  trial_ = trial.data();
  worldCache_.clear();
  std::vector<Dual> out;
  for (JointRow& row : jointRows) {
    row.firstResidual = out.size();
    const auto [a, b] = sides(row);
    addJointConditions(row.freedoms, a, b, row.target, out);
    row.residualCount = out.size() - row.firstResidual;
  }
  for (const LinkRow& link : linkRows) out.push_back(linkResidual(link));
  for (const auto& [index, base] : freeEntries) {
    Dual s;
    // Indices 3 to 6 of an entry are its four quaternion unknowns, which chooseFreeEntries places
    // after the three shifts.
    for (int i = 3; i <= 6; ++i) {
      const Dual q = sketch::numeric::chain(variable(trial_, base, i), trial_[base + i] / kWeight, 1.0 / kWeight);
      s = s + q * q;
    }
    out.push_back(Dual(kWeight) * (s - Dual(1.0)));
  }
  if (extra) extra(out);
  worldCache_.clear();
  trial_ = nullptr;
  return out;
}

}  // namespace torv::kest::assembly
