/*
 * Takes in the assembly relations read from a design file: joints, motion links, rigid groups,
 * exploded views, positions and component patterns. Each adopt call first checks that the id is
 * non-zero and not yet used, and that everything the relation refers to already exists. Only then
 * does it record the id as an assembly relation, move the id counter past it, and append the
 * relation. A failed check returns a refusal before anything changes. Motion links need their
 * joints adopted first. setContactSet separately stores a filtered list of occurrences.
 */
#include <algorithm>
#include <unordered_set>

#include "torv/model/design.hpp"

// Taking in the assembly records read from a design file, each whole, after
// the components, occurrences, parameters and features they refer to.
namespace torv::kest::model {
namespace {

using core::refused;

// A zero id, or any id that already has a kind, is refused. Since enterRelationId records the
// kind, this also catches the same id appearing twice in the file.
bool isNewId(const Design& design, std::uint64_t id) { return id != 0 && design.kindOf(id) == ObjectKind::none; }

bool hasParameter(const Design& design, std::uint64_t id) { return design.parameters.findById(id) != nullptr; }

bool isJointOf(const Design& design, std::uint64_t id) {
  return std::any_of(design.joints.begin(), design.joints.end(), [&](const Joint& j) { return j.id == id; });
}

bool isOccurrence(const Design& design, OccurrenceId id) { return design.findOccurrence(id) != nullptr; }

// Records the id as an assembly relation and moves the counter past it.
void enterRelationId(Design& design, std::uint64_t id) {
  // Moving the counter past the id keeps ids made later from reusing it.
  design.ids.reservePast(id);
  design.kinds[id] = ObjectKind::assemblyRelation;
}

}  // namespace

void Design::setContactSet(std::vector<OccurrenceId> occurrences) {
  std::unordered_set<std::uint64_t> met;
  std::vector<OccurrenceId> kept;
  for (OccurrenceId id : occurrences)
    if (isOccurrence(*this, id) && met.insert(id.value).second) kept.push_back(id);
  contactSet = std::move(kept);
}

core::Result<bool> Design::adoptJoint(Joint joint) {
  if (!isNewId(*this, joint.id)) return refused("a joint's id is missing or used twice");
  const std::string named = "joint " + core::quoted(joint.name);
  if (!findComponent(joint.component)) return refused(named + " belongs to a component that is not in the file");
  // Both sides are checked; checkJointOrigin returns problem text, or nothing when the side is
  // fine.
  for (const JointOrigin* side : {&joint.one, &joint.two})
    if (auto problem = checkJointOrigin(*this, joint.component, *side)) return refused(named + ": " + *problem);
  // Every parameter the joint uses must already be in the design.
  for (std::uint64_t parameter : jointParameters(joint))
    if (!hasParameter(*this, parameter)) return refused(named + ": a value of it is not in the file");
  enterRelationId(*this, joint.id);
  // State read from the file is not kept: suppressed joints become suppressed, every other joint
  // becomes not computed, and the message is cleared.
  joint.health = joint.suppressed ? JointHealth::suppressed : JointHealth::notComputed;
  joint.message.clear();
  joint.isNew = false;
  joints.push_back(std::move(joint));
  return true;
}

core::Result<bool> Design::adoptMotionLink(MotionLink link) {
  if (!isNewId(*this, link.id)) return refused("a motion link's id is missing or used twice");
  // Both joints must already have been adopted, and so must the ratio and offset parameters.
  if (!isJointOf(*this, link.first) || !isJointOf(*this, link.second) || !hasParameter(*this, link.ratio) ||
      !hasParameter(*this, link.offset))
    return refused("motion link " + core::quoted(link.name) + " refers to what is not in the file");
  enterRelationId(*this, link.id);
  motionLinks.push_back(std::move(link));
  return true;
}

core::Result<bool> Design::adoptRigidGroup(RigidGroup group) {
  if (!isNewId(*this, group.id)) return refused("a rigid group's id is missing or used twice");
  const std::string named = "rigid group " + core::quoted(group.name);
  // A group needs at least two members and exactly one relative entry per member.
  if (!findComponent(group.component) || group.members.size() < 2 || group.relative.size() != group.members.size())
    return refused(named + " is not whole");
  for (OccurrenceId member : group.members) {
    const Occurrence* o = findOccurrence(member);
    // Each member must be placed directly in the group's component.
    if (!o || o->parent != group.component) return refused(named + " holds what is not placed in its component");
  }
  enterRelationId(*this, group.id);
  rigidGroups.push_back(std::move(group));
  return true;
}

core::Result<bool> Design::adoptExplodedView(ExplodedView view) {
  if (!isNewId(*this, view.id)) return refused("an exploded view's id is missing or used twice");
  // An empty step list passes this check.
  const bool whole = findComponent(view.component) &&
                     std::all_of(view.steps.begin(), view.steps.end(),
                                 [&](const ExplodeStep& s) { return isOccurrence(*this, s.occurrence); });
  if (!whole) return refused("exploded view " + core::quoted(view.name) + " refers to what is not in the file");
  enterRelationId(*this, view.id);
  explodedViews.push_back(std::move(view));
  return true;
}

core::Result<bool> Design::adoptPosition(Position position) {
  if (!isNewId(*this, position.id)) return refused("a position's id is missing or used twice");
  if (!findComponent(position.component))
    return refused("position " + core::quoted(position.name) + " refers to what is not in the file");
  enterRelationId(*this, position.id);
  positions.push_back(std::move(position));
  return true;
}

// The axis is not looked at: a lost axis shows when the instances are placed.
core::Result<bool> Design::adoptComponentPattern(ComponentPattern pattern) {
  if (!isNewId(*this, pattern.id)) return refused("a component pattern's id is missing or used twice");
  // Empty source or instance lists pass this check.
  const bool whole =
      findComponent(pattern.component) && hasParameter(*this, pattern.count) && hasParameter(*this, pattern.spacing) &&
      std::all_of(pattern.sources.begin(), pattern.sources.end(),
                  [&](OccurrenceId o) { return isOccurrence(*this, o); }) &&
      std::all_of(pattern.made.begin(), pattern.made.end(),
                  [&](const PatternInstance& i) { return isOccurrence(*this, i.occurrence); });
  if (!whole) return refused("component pattern " + core::quoted(pattern.name) + " refers to what is not in the file");
  enterRelationId(*this, pattern.id);
  componentPatterns.push_back(std::move(pattern));
  return true;
}

}  // namespace torv::kest::model
