/*
 * Cleans up the relations that name occurrences or components after they have been removed.
 * purgeRelations works in a fixed order: it trims rigid groups and deletes any left with fewer
 * than two members or without their component. It then strips exploded-view steps, contact entries
 * and inner placements that name missing occurrences. Next it deletes joints whose component is
 * gone or whose side paths pass a missing occurrence, together with their parameters and motion
 * links. Position values are trimmed last, so they are checked against the joints that survived.
 */
#include <algorithm>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// Drops the members that are gone with their frames. The frames describe
// each member seen from the first; when the first is gone they are turned
// to be seen from the new first, so the group keeps the members as they were
// held together.
void dropGoneMembers(RigidGroup& group, const Design& design) {
  std::vector<OccurrenceId> members;
  std::vector<RigidFrame> relative;
  // members and relative are walked in step by index; a frame is kept only when its index exists,
  // so relative can end up shorter than members.
  for (std::size_t i = 0; i < group.members.size(); ++i) {
    if (!design.findOccurrence(group.members[i])) continue;
    members.push_back(group.members[i]);
    if (i < group.relative.size()) relative.push_back(group.relative[i]);
  }
  // Tested on the old list, since after filtering the new front is always present.
  const bool firstGone = !group.members.empty() && !design.findOccurrence(group.members.front());
  // Re-basing needs exactly one frame per surviving member; otherwise the frames are left as they
  // were. Example: members A, B, C with frames seen from A; A goes, and multiplying by
  // inverse(relB) makes B's frame the identity and C's relB⁻¹·relC, which is C seen from B.
  if (firstGone && !relative.empty() && relative.size() == members.size()) {
    const math::Matrix4 fromNewFirst = math::inverse(matrixOf(relative.front()));
    for (RigidFrame& f : relative) f = rigidFrameOf(fromNewFirst * matrixOf(f));
  }
  group.members = std::move(members);
  group.relative = std::move(relative);
}

// True when any occurrence along the side's path is missing; an empty path gives false.
bool passesGone(const JointOrigin& side, const Design& design) {
  return std::any_of(side.path.begin(), side.path.end(), [&](OccurrenceId o) { return !design.findOccurrence(o); });
}

}  // namespace

void Design::purgeRelations() {
  auto gone = [this](OccurrenceId o) { return !findOccurrence(o); };

  // Members are trimmed first so the size check below counts only survivors.
  for (RigidGroup& g : rigidGroups) dropGoneMembers(g, *this);
  // Ids are collected before deleting because deleteRigidGroup erases from rigidGroups, which the
  // loop above is walking.
  std::vector<std::uint64_t> brokenGroups;
  for (const RigidGroup& g : rigidGroups)
    if (g.members.size() < 2 || !findComponent(g.component)) brokenGroups.push_back(g.id);
  for (std::uint64_t id : brokenGroups) deleteRigidGroup(id);

  for (ExplodedView& v : explodedViews)
    std::erase_if(v.steps, [&](const ExplodeStep& s) { return gone(s.occurrence); });
  std::erase_if(contactSet, gone);
  for (Occurrence& o : occurrences) std::erase_if(o.inner, [&](const InnerPlacement& p) { return gone(p.occurrence); });

  // A copy is walked because joints is erased inside the loop.
  const std::vector<Joint> examined = joints;
  for (const Joint& j : examined) {
    if (findComponent(j.component) && !passesGone(j.one, *this) && !passesGone(j.two, *this)) continue;
    design_detail::removeOwnParameters(*this, jointParameters(j));
    forgetId(j.id);
    std::erase_if(joints, [&](const Joint& x) { return x.id == j.id; });
    // Links are gathered first because deleteMotionLink erases from motionLinks; its result is
    // ignored since each id was just found there.
    std::vector<std::uint64_t> links;
    for (const MotionLink& l : motionLinks)
      if (l.first == j.id || l.second == j.id) links.push_back(l.id);
    for (std::uint64_t id : links) (void)deleteMotionLink(id);
  }

  auto isJoint = [this](std::uint64_t id) {
    return std::any_of(joints.begin(), joints.end(), [&](const Joint& j) { return j.id == id; });
  };
  // Runs after joint deletion, so values of any joint removed above are dropped too.
  for (Position& p : positions) std::erase_if(p.values, [&](const PositionValue& v) { return !isJoint(v.joint); });
}

core::Result<bool> Design::deleteMotionLink(std::uint64_t id) {
  auto at = std::find_if(motionLinks.begin(), motionLinks.end(), [&](const MotionLink& l) { return l.id == id; });
  if (at == motionLinks.end()) return refused("no such motion link");
  // The ratio and offset ids are copied before erase invalidates the iterator.
  const std::vector<std::uint64_t> owned{at->ratio, at->offset};
  forgetId(id);
  motionLinks.erase(at);
  design_detail::removeOwnParameters(*this, owned);
  return true;
}

bool Design::deleteRigidGroup(std::uint64_t id) {
  auto at = std::find_if(rigidGroups.begin(), rigidGroups.end(), [&](const RigidGroup& g) { return g.id == id; });
  // Unlike deleteMotionLink, a missing group is reported as false rather than a refusal.
  if (at == rigidGroups.end()) return false;
  rigidGroups.erase(at);
  forgetId(id);
  return true;
}

}  // namespace torv::kest::model
