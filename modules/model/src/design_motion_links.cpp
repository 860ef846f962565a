/*
 * Adds motion links between two joints of one component and rigid groups of occurrences placed in
 * one component. A link is checked for its joints and keys, then gets two model parameters, a
 * ratio and an offset, named after the link, and only then an id; a refused offset takes the ratio
 * back out. A group's members are each checked in turn, then the group stores each member's frame
 * relative to the first member as they stand when it is made. Links and groups take their ids from
 * the same assemblyRelation kind as joints.
 */
#include <algorithm>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

// Motion links and rigid groups. Unlike joints they may be added to a
// component that is another design's file: they place nothing by themselves.
namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;

// Gives the quoted joint name and label when the type leaves the key bound.
std::optional<std::string> motionNotFree(const Joint& j, std::string_view key) {
  // The names jointValueNames gives for the joint's type are the keys it leaves free.
  const auto keys = jointValueNames(j.type);
  if (std::find(keys.begin(), keys.end(), key) != keys.end()) return std::nullopt;
  return "Motion link: " + core::quoted(j.name) + " (" + std::string(jointTypeLabel(j.type)) + ") leaves no " +
         std::string(key) + " free";
}

// The stem with the smallest number from 1 not used by a record's name: with Link1 and Link3
// taken, Link2.
template <class Record>
std::string freeRecordName(const std::vector<Record>& records, std::string_view stem) {
  for (int n = 1;; ++n) {
    std::string candidate = std::string(stem) + std::to_string(n);
    if (std::none_of(records.begin(), records.end(), [&](const Record& r) { return r.name == candidate; }))
      return candidate;
  }
}

// second = ratio x first + offset: the offset is a value of the second
// motion, and a ratio from a turn to a slide is a length (a pitch radius).
params::Dimension ratioDimension(std::string_view firstKey, std::string_view secondKey) {
  // Angle to angle, slide to slide and slide to angle all give a plain number.
  return firstKey == "angle" && secondKey != "angle" ? params::kLength : params::kNumber;
}

std::optional<std::string> groupMemberProblem(const Design& d, ComponentId component,
                                              const std::vector<OccurrenceId>& members, std::size_t at) {
  const Occurrence* o = d.findOccurrence(members[at]);
  if (!o || o->parent != component)
    return "Rigid group: what it holds is placed in " + core::quoted(d.findComponent(component)->name);
  // Only members before at are searched, so the first copy passes and the repeat is the one
  // reported.
  if (std::find(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(at), members[at]) !=
      members.begin() + static_cast<std::ptrdiff_t>(at))
    return "Rigid group: " + core::quoted(o->name) + " is in it twice";
  for (const RigidGroup& g : d.rigidGroups)
    if (std::find(g.members.begin(), g.members.end(), members[at]) != g.members.end())
      return "Rigid group: " + core::quoted(o->name) + " is in " + core::quoted(g.name) + " already";
  return std::nullopt;
}

}  // namespace

core::Result<std::uint64_t> Design::addMotionLink(ComponentId component, std::uint64_t first, std::string_view firstKey,
                                                  std::uint64_t second, std::string_view secondKey,
                                                  std::string_view ratio, std::string_view offset,
                                                  std::string_view name) {
  const Component* c = findComponent(component);
  if (!c) return refused("Motion link: no such component");
  const Joint* one = joint(first);
  const Joint* two = joint(second);
  // A missing joint gets the same refusal as a joint of another component.
  if (!one || !two || one->component != component || two->component != component)
    return refused("Motion link: it links two joints of " + core::quoted(c->name));
  // Checked after membership, so a missing joint is reported as such even when both ids match.
  if (first == second) return refused("Motion link: a joint is not linked to itself");
  if (auto problem = motionNotFree(*one, firstKey)) return refused(*problem);
  if (auto problem = motionNotFree(*two, secondKey)) return refused(*problem);

  MotionLink link;
  link.name = name.empty() ? freeRecordName(motionLinks, "Link") : std::string(name);
  auto madeRatio =
      parameters.add(params::Parameter::model, "", ratioDimension(firstKey, secondKey), ratio, link.name + " ratio");
  if (core::isError(madeRatio))
    return refused("Motion link: the ratio: " + dropQuotedName(core::errorOf(madeRatio).message));
  const bool turns = secondKey == "angle";
  // Only an empty offset gets the default; its unit follows the second key, "0 deg" for an angle
  // and "0 mm" otherwise.
  const std::string_view offsetText = !offset.empty() ? offset : turns ? "0 deg" : "0 mm";
  auto madeOffset = parameters.add(params::Parameter::model, "", turns ? params::kAngle : params::kLength, offsetText,
                                   link.name + " offset");
  if (core::isError(madeOffset)) {
    (void)parameters.remove(core::valueOf(madeRatio), {});
    return refused("Motion link: the offset: " + dropQuotedName(core::errorOf(madeOffset).message));
  }
  link.id = allocateId(ObjectKind::assemblyRelation);
  link.component = component;
  link.first = first;
  link.second = second;
  link.firstKey = std::string(firstKey);
  link.secondKey = std::string(secondKey);
  link.ratio = core::valueOf(madeRatio);
  link.offset = core::valueOf(madeOffset);
  motionLinks.push_back(std::move(link));
  return motionLinks.back().id;
}

core::Result<std::uint64_t> Design::addRigidGroup(ComponentId component, std::vector<OccurrenceId> members,
                                                  std::string_view name) {
  if (!findComponent(component)) return refused("Rigid group: no such component");
  // Duplicates are found later, so a list of two copies of one occurrence passes this test and is
  // refused by groupMemberProblem.
  if (members.size() < 2) return refused("Rigid group: a group holds two things or more");
  for (std::size_t i = 0; i < members.size(); ++i)
    if (auto problem = groupMemberProblem(*this, component, members, i)) return refused(*problem);

  // Worked out once: the group keeps the members as they stand now.
  RigidGroup group;
  // Each stored frame comes from inverse(first) times the member's transform: with the first
  // translated by (10, 0, 0) and another by (10, 5, 0), the product is a translation by (0, 5, 0),
  // and the first's own is the identity.
  const math::Matrix4 fromFirst = math::inverse(findOccurrence(members.front())->transform);
  for (OccurrenceId m : members) group.relative.push_back(rigidFrameOf(fromFirst * findOccurrence(m)->transform));
  group.name = name.empty() ? freeRecordName(rigidGroups, "Rigid Group") : std::string(name);
  group.id = allocateId(ObjectKind::assemblyRelation);
  group.component = component;
  // Moved in only after the loop above has read every member's transform.
  group.members = std::move(members);
  rigidGroups.push_back(std::move(group));
  return rigidGroups.back().id;
}

}  // namespace torv::kest::model
