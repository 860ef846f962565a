/*
 * Edits a design's joint drives from measured joint values. lockJoint pins one motion at its
 * present measured value or releases it. capturePosition stores the present values of a
 * component's readable, unsuppressed joints as a named position. applyPosition drives joints to a
 * stored position, solves outward, then removes the drives it added. All three measure through
 * jointValues and write through setJointDrive.
 */
#include "torv/assembly/joint_tools.hpp"

#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "torv/assembly/joint_values.hpp"
#include "torv/assembly/solve.hpp"
#include "torv/core/error.hpp"
#include "torv/core/number_text.hpp"
#include "torv/model/design.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::assembly {
namespace {

// A slide that is not named by its axis is the joint's one slide: along X
// for a pin in a slot, along Z for every other type.
double slideOf(model::JointType type, const JointValues& v) { return type == model::JointType::pinSlot ? v.x : v.z; }

// Keys other than angle, x and y fall through to the joint's one slide, so "z" and "slide" read
// the same value.
double motionValue(model::JointType type, std::string_view key, const JointValues& v) {
  if (key == "angle") return v.angle;
  if (key == "x") return v.x;
  if (key == "y") return v.y;
  return slideOf(type, v);
}

}  // namespace

core::Result<bool> lockJoint(model::Design& design, std::uint64_t joint, std::string_view key, bool lock) {
  const model::Joint* found = design.joint(joint);
  if (!found) return core::refused("no such joint");
  // Unlocking clears the drive text without measuring, so it still works when the joint's frames
  // cannot be resolved.
  if (!lock) return design.setJointDrive(joint, key, "", false);
  const auto values = jointValues(design, *found);
  if (core::isError(values)) return core::errorOf(values);
  const double value = motionValue(found->type, key, core::valueOf(values));
  // The text never follows the locale, so it reads back as the same number.
  const std::string text = core::numberText(value) + (key == "angle" ? " rad" : " mm");
  return design.setJointDrive(joint, key, text, true);
}

// Missing or suppressed joints, and joints whose values cannot be read, are skipped without error.
// Every value name of each remaining joint gets one entry. Keys outside angle, x, y and slide
// store 0. Angles are stored in degrees, so pi/2 rad is stored as 90 deg.
core::Result<std::uint64_t> capturePosition(model::Design& design, model::ComponentId component,
                                            std::string_view name) {
  std::vector<model::PositionValue> stored;
  for (const std::uint64_t id : design.jointsOf(component)) {
    const model::Joint* joint = design.joint(id);
    if (!joint || joint->suppressed) continue;
    const auto read = jointValues(design, *joint);
    if (core::isError(read)) continue;
    const JointValues& v = core::valueOf(read);
    for (const std::string_view key : model::jointValueNames(joint->type)) {
      const bool angle = key == "angle";
      double value = 0;
      if (angle || key == "x" || key == "y" || key == "slide") value = motionValue(joint->type, key, v);
      if (angle) value = value * 180.0 / std::numbers::pi;
      std::string text = core::generalText(params::roundTo15Digits(value), 12) + (angle ? " deg" : " mm");
      stored.push_back({id, std::string(key), std::move(text)});
    }
  }
  return design.addPosition(component, name, std::move(stored));
}

core::Result<PlaceReport> applyPosition(model::Design& design, std::uint64_t position) {
  const model::Position* found = design.findPosition(position);
  if (!found) return core::refused("no such position");
  // The loop reads from this copy while setJointDrive edits the design.
  const model::Position copy = *found;
  std::vector<std::pair<std::uint64_t, std::string>> wasFree;
  for (const model::PositionValue& value : copy.values) {
    const model::Joint* joint = design.joint(value.joint);
    if (!joint) continue;
    bool driven = false;
    bool locked = false;
    // A motion counts as driven only if it already has a drive parameter. If several motions share
    // the key, the last one decides.
    for (const model::JointMotion& motion : joint->motions) {
      if (motion.key != value.key || motion.drive == 0) continue;
      driven = true;
      locked = motion.locked;
    }
    // An existing drive keeps its lock flag; a free motion is driven unlocked just for this solve.
    const auto set = design.setJointDrive(value.joint, value.key, value.value, driven && locked);
    // A failed write returns at once. Values earlier in the position stay written, and no solve
    // runs.
    if (core::isError(set)) return core::refused(core::quoted(copy.name) + ": " + core::errorOf(set).message);
    if (!driven) wasFree.emplace_back(value.joint, value.key);
  }
  PlaceReport report = solve(design, {.outward = true});
  // Drives added to free motions are removed so those motions stay free, and failures of that
  // removal are ignored. The solved placements remain.
  for (const auto& [joint, key] : wasFree) (void)design.setJointDrive(joint, key, "", false);
  return report;
}

}  // namespace torv::kest::assembly
