/*
 * Keeps the design's joints: adding one, deleting it with the motion links and position values
 * that name it, and editing its name, type, flip, suppression, values, drives, limits and results.
 * Each joint owns four value parameters, made by addJointValues in the order of kJointValueSlots,
 * and per motion key a drive, a least, a most and a rest parameter, set through setSlot. Every
 * parameter a joint owns goes through the design's parameter table, and table refusals come back
 * with the table's own quoted name swapped for the joint's. Edits to the type, flip, drive or
 * limits set the health to notComputed; setJointHealth writes a result and its message back.
 */
#include <algorithm>
#include <array>
#include <tuple>

#include "design_internal.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"

// Joints on the design: adding one between two joint origins, deleting it
// with what hangs on it, and its settings. Its offsets, angle, drives and
// limits are model parameters, so they may read other parameters and be
// read by them.
namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;

// The values' keys, the words of their comments and messages, and their
// dimensions, in the order of Joint::values.
struct JointValueSlot {
  // Matched against the key setJointValue is given.
  std::string_view key;
  // Goes into each value parameter's comment, as the joint name, a space and this word, and into
  // addJointValues' refusals.
  std::string_view word;
  params::Dimension dimension;
};

// Entry i describes Joint::values[i]; addJointValues and setJointValue both index by that
// position.
constexpr std::array<JointValueSlot, 4> kJointValueSlots{{
    {"offset_x", "offset X", params::kLength},
    {"offset_y", "offset Y", params::kLength},
    {"offset_z", "offset Z", params::kLength},
    {"angle", "angle", params::kAngle},
}};

// Empty text counts as blank, since find_first_not_of gives npos on it; only spaces and tabs are
// skipped, so a newline makes text non-blank.
bool isBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// Angles for the key "angle", lengths for every other motion.
params::Dimension motionDimension(std::string_view key) { return key == "angle" ? params::kAngle : params::kLength; }

// True when the key is among the names jointValueNames gives for the type; drives and limits for
// any other key are refused.
bool leavesFree(JointType type, std::string_view key) {
  const auto keys = jointValueNames(type);
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The type's label with the smallest number from 1 that no joint has as its name: with label1 and
// label2 taken, label3. Only joints are checked.
std::string freeJointName(const Design& d, JointType type) {
  const std::string label(jointTypeLabel(type));
  for (int n = 1;; ++n) {
    std::string candidate = label + std::to_string(n);
    if (std::none_of(d.joints.begin(), d.joints.end(), [&](const Joint& j) { return j.name == candidate; }))
      return candidate;
  }
}

// An empty name when the id is not in the table, so a refusal message can still be built.
std::string parameterName(const Design& d, std::uint64_t id) {
  const params::Parameter* p = d.parameters.findById(id);
  return p ? p->name : std::string();
}

// A reader outside the joint's own parameters, as the refusal of deleting it.
std::optional<std::string> outsideReader(const Design& d, const Joint& j) {
  // Readers among the joint's own parameters are allowed, so a limit that reads one of the joint's
  // offsets does not block deletion; only the first outside pair found is reported.
  const std::vector<std::uint64_t> own = jointParameters(j);
  for (std::uint64_t value : own)
    for (std::uint64_t reader : d.parameters.readersOf(value))
      if (std::find(own.begin(), own.end(), reader) == own.end())
        return core::quoted(j.name) + " cannot be deleted: its value " + parameterName(d, value) + " is read by " +
               parameterName(d, reader);
  return std::nullopt;
}

// The motion of the key, the last one when several have it; appended when
// there is none.
JointMotion& motionFor(Joint& j, std::string_view key) {
  // Searched from the back, so when duplicates exist the latest one is edited.
  for (auto it = j.motions.rbegin(); it != j.motions.rend(); ++it)
    if (it->key == key) return *it;
  // A fresh motion has only its key; the reference returned points into j.motions and holds only
  // until that list grows again.
  JointMotion m;
  m.key = std::string(key);
  j.motions.push_back(std::move(m));
  return j.motions.back();
}

// Sets the parameter in `slot` to the text, adding one with the comment when
// the slot has none, or takes it away for a blank text (a removal the table
// refuses leaves the parameter, no longer the joint's).
core::Result<bool> setSlot(Design& d, const std::string& jointName, std::uint64_t& slot, std::string_view text,
                           params::Dimension dimension, const std::string& comment) {
  // A refused removal is ignored here and the slot is zeroed all the same, so the joint drops the
  // parameter either way.
  if (isBlank(text)) {
    if (slot != 0) (void)d.parameters.remove(slot, {});
    slot = 0;
    return true;
  }
  // An existing parameter keeps its id and only its expression changes, so parameters that read it
  // stay linked.
  if (slot != 0) {
    auto set = d.parameters.setExpression(slot, text);
    // The table's message loses its leading quoted parameter name: "\"d12\": unknown unit" becomes
    // "unknown unit", after the quoted joint name.
    if (core::isError(set)) return refused(core::quoted(jointName) + ": " + dropQuotedName(core::errorOf(set).message));
    return true;
  }
  auto added = d.parameters.add(params::Parameter::model, "", dimension, text, comment);
  if (core::isError(added))
    return refused(core::quoted(jointName) + ": " + dropQuotedName(core::errorOf(added).message));
  // The slot is written only after the table accepts the parameter, so a refusal leaves it at 0.
  slot = core::valueOf(added);
  return true;
}

// Each origin is first checked on its own; then two empty paths mean both sides are the component
// itself, and paths that start with the same occurrence (such as [A, B] and [A, C]) put both sides
// under one placed component.
core::Result<bool> checkJointSides(const Design& d, ComponentId component, const JointOrigin& one,
                                   const JointOrigin& two) {
  for (const JointOrigin* side : {&one, &two})
    if (auto problem = checkJointOrigin(d, component, *side)) return refused("Joint: " + *problem);
  if (one.path.empty() && two.path.empty())
    return refused("Joint: both sides are " + core::quoted(d.findComponent(component)->name) + " itself");
  if (!one.path.empty() && !two.path.empty() && one.path.front() == two.path.front())
    return refused("Joint: both sides are on " + core::quoted(d.findOccurrence(one.path.front())->name) +
                   ": a joint relates two components");
  return true;
}

// The four value parameters in slot order; those made before a refusal go
// again.
core::Result<std::array<std::uint64_t, 4>> addJointValues(Design& d, const std::string& name,
                                                          const std::array<std::string_view, 4>& texts) {
  // Zero-filled, so slots not yet made reach removeOwnParameters as 0 and are skipped there.
  std::array<std::uint64_t, 4> made{};
  for (std::size_t i = 0; i < kJointValueSlots.size(); ++i) {
    const JointValueSlot& slot = kJointValueSlots[i];
    auto added =
        d.parameters.add(params::Parameter::model, "", slot.dimension, texts[i], name + " " + std::string(slot.word));
    if (core::isError(added)) {
      // Undoes the values made so far, so a refused fourth value leaves no stray parameters from
      // the first three.
      design_detail::removeOwnParameters(d, std::vector<std::uint64_t>(made.begin(), made.end()));
      return refused("Joint: " + std::string(slot.word) + ": " + dropQuotedName(core::errorOf(added).message));
    }
    made[i] = core::valueOf(added);
  }
  return made;
}

}  // namespace

// Linear search by id; null when no joint has it, and the pointer lasts only until joints changes.
Joint* Design::joint(std::uint64_t id) {
  for (Joint& j : joints)
    if (j.id == id) return &j;
  return nullptr;
}

const Joint* Design::joint(std::uint64_t id) const {
  for (const Joint& j : joints)
    if (j.id == id) return &j;
  return nullptr;
}

// Ids in the order of joints.
std::vector<std::uint64_t> Design::jointsOf(ComponentId component) const {
  std::vector<std::uint64_t> ids;
  for (const Joint& j : joints)
    if (j.component == component) ids.push_back(j.id);
  return ids;
}

// Component, editability and sides are checked before any parameter is made, and the id is
// allocated only after the four values succeed, so a refusal allocates nothing. A given name is
// taken as it is; only an empty one gets a free name.
core::Result<std::uint64_t> Design::addJoint(ComponentId component, JointType type, JointOrigin one, JointOrigin two,
                                             std::string_view offsetX, std::string_view offsetY,
                                             std::string_view offsetZ, std::string_view angle, std::string_view name) {
  if (!findComponent(component)) return refused("Joint: no such component");
  if (auto objection = editableComponent(*this, component)) return refused("Joint: " + *objection);
  if (auto sides = checkJointSides(*this, component, one, two); core::isError(sides)) return core::errorOf(sides);
  Joint j;
  // The name is settled first because addJointValues uses it in each value's comment.
  j.name = name.empty() ? freeJointName(*this, type) : std::string(name);
  auto values = addJointValues(*this, j.name, {offsetX, offsetY, offsetZ, angle});
  if (core::isError(values)) return core::errorOf(values);
  j.values = core::valueOf(values);
  j.id = allocateId(ObjectKind::assemblyRelation);
  j.component = component;
  j.type = type;
  j.one = std::move(one);
  j.two = std::move(two);
  // Stays set until setJointNew clears it.
  j.isNew = true;
  joints.push_back(std::move(j));
  return joints.back().id;
}

core::Result<bool> Design::deleteJoint(std::uint64_t id) {
  // Readers are checked before anything is removed, so a refusal leaves the joint and its
  // parameters whole.
  const Joint* found = joint(id);
  if (!found) return refused("no such joint");
  if (auto reader = outsideReader(*this, *found)) return refused(*reader);
  // Copied out because found points into joints, which erase_if below invalidates.
  const std::vector<std::uint64_t> owned = jointParameters(*found);
  design_detail::removeOwnParameters(*this, owned);
  forgetId(id);
  std::erase_if(joints, [&](const Joint& j) { return j.id == id; });
  // Link ids are gathered first, since deleting a link while walking motionLinks would change the
  // list being walked; each deletion's result is ignored.
  std::vector<std::uint64_t> links;
  for (const MotionLink& l : motionLinks)
    if (l.first == id || l.second == id) links.push_back(l.id);
  for (std::uint64_t link : links) (void)deleteMotionLink(link);
  for (Position& p : positions) std::erase_if(p.values, [&](const PositionValue& v) { return v.joint == id; });
  return true;
}

// Only a blank name is refused; the comments of the joint's parameters keep the name they were
// made with.
core::Result<bool> Design::renameJoint(std::uint64_t id, std::string_view name) {
  Joint* j = joint(id);
  if (!j) return refused("no such joint");
  if (isBlank(name)) return refused("a joint needs a name");
  j->name = std::string(name);
  return true;
}

// Existing motions, drives and limits are kept even for keys the new type does not leave free.
core::Result<bool> Design::setJointType(std::uint64_t id, JointType type) {
  Joint* j = joint(id);
  if (!j) return refused("no such joint");
  j->type = type;
  j->health = JointHealth::notComputed;
  return true;
}

bool Design::setJointFlip(std::uint64_t id, bool flip) {
  Joint* j = joint(id);
  if (!j) return false;
  j->flip = flip;
  j->health = JointHealth::notComputed;
  return true;
}

bool Design::setJointSuppressed(std::uint64_t id, bool suppressed) {
  Joint* j = joint(id);
  if (!j) return false;
  j->suppressed = suppressed;
  // Unsuppressing gives notComputed rather than the health held before suppression.
  j->health = suppressed ? JointHealth::suppressed : JointHealth::notComputed;
  return true;
}

// The offsets and the angle reach the solver through their values, so the
// joint's settled state stays.
core::Result<params::Changes> Design::setJointValue(std::uint64_t id, std::string_view key,
                                                    std::string_view expression) {
  const Joint* j = joint(id);
  if (!j) return refused("no such joint");
  std::uint64_t parameter = 0;
  // A key outside the four, or a slot holding 0, leaves parameter at 0 and is refused.
  for (std::size_t i = 0; i < kJointValueSlots.size(); ++i)
    if (kJointValueSlots[i].key == key) parameter = j->values[i];
  if (parameter == 0) return refused("a joint has offset_x, offset_y, offset_z and angle");
  // The table's Changes are handed back to the caller as they are.
  auto changes = parameters.setExpression(parameter, expression);
  if (core::isError(changes))
    return refused(core::quoted(j->name) + ": " + dropQuotedName(core::errorOf(changes).message));
  return changes;
}

core::Result<bool> Design::setJointDrive(std::uint64_t id, std::string_view key, std::string_view expression,
                                         bool locked) {
  Joint* j = joint(id);
  if (!j) return refused("no such joint");
  if (!leavesFree(j->type, key))
    return refused(core::quoted(j->name) + " (" + std::string(jointTypeLabel(j->type)) + ") leaves no " +
                   std::string(key) + " free to drive");
  const std::string name = j->name;
  // Fetched after the free-key check, so a refused key never appends a motion; a blank expression
  // on a key with no motion still appends one.
  JointMotion& m = motionFor(*j, key);
  if (isBlank(expression)) {
    if (m.drive != 0) {
      // Unlike setSlot, a refused removal here is reported and the drive is left in place.
      auto removed = parameters.remove(m.drive, {});
      if (core::isError(removed)) return refused(core::quoted(name) + ": " + core::errorOf(removed).message);
    }
    m.drive = 0;
    // A cleared drive is always unlocked; locked is stored only with an expression.
    m.locked = false;
  } else {
    // The drive's comment is the joint name and the key, such as the name followed by " angle".
    auto set = setSlot(*this, name, m.drive, expression, motionDimension(key), name + " " + std::string(key));
    if (core::isError(set)) return set;
    m.locked = locked;
  }
  j->health = JointHealth::notComputed;
  return true;
}

core::Result<bool> Design::setJointLimits(std::uint64_t id, std::string_view key, std::string_view least,
                                          std::string_view most, std::string_view rest) {
  Joint* j = joint(id);
  if (!j) return refused("no such joint");
  if (!leavesFree(j->type, key))
    return refused(core::quoted(j->name) + " (" + std::string(jointTypeLabel(j->type)) + ") leaves no " +
                   std::string(key) + " free to limit");
  const params::Dimension dimension = motionDimension(key);
  // Only two plain quantities can be compared now; an expression is
  // compared by the solver when it has a value.
  auto low = params::parseQuantity(least, dimension, parameters.units());
  // Either side failing to parse as a plain quantity skips the comparison: least "10 mm" and most
  // "5 mm" are refused, while least "a + 1 mm" is left to the solver.
  auto high = params::parseQuantity(most, dimension, parameters.units());
  if (!core::isError(low) && !core::isError(high) && core::valueOf(low).value > core::valueOf(high).value)
    return refused(core::quoted(j->name) + ": the least " + std::string(key) + " is more than the most");
  const std::string name = j->name;
  const std::string comment = name + " " + std::string(key) + " ";
  JointMotion& m = motionFor(*j, key);
  // Least, most and rest are set in that order; a refusal on a later one returns with the earlier
  // ones already changed.
  for (auto [slot, text, label] : {std::tuple{&m.minimum, least, "least"}, std::tuple{&m.maximum, most, "most"},
                                   std::tuple{&m.rest, rest, "rest"}}) {
    auto set = setSlot(*this, name, *slot, text, dimension, comment + label);
    if (core::isError(set)) return set;
  }
  j->health = JointHealth::notComputed;
  return true;
}

bool Design::setJointHealth(std::uint64_t id, JointHealth health, std::string_view message) {
  Joint* j = joint(id);
  if (!j) return false;
  j->health = health;
  // The message is replaced every time, by an empty one too.
  j->message = std::string(message);
  return true;
}

bool Design::setJointNew(std::uint64_t id, bool isNew) {
  Joint* j = joint(id);
  if (!j) return false;
  j->isNew = isNew;
  return true;
}

}  // namespace torv::kest::model
