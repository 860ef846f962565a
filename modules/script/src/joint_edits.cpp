/*
 * Reads a joint's present state for scripts and turns script edits of it into design changes.
 * Readers go through j.joint() and designOf(j.ref), and lengths and angles leave in the design's
 * units, rounded to 15 digits. Each writer wraps its design call in edited(), which names one undo
 * step. The writers that take several keywords also run their loop inside allOrNothing, so a
 * refusal part-way through keeps none of the keywords.
 */
#include "joint_edits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/assembly/joint_tools.hpp"
#include "torv/assembly/joint_values.hpp"
#include "torv/core/error.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The position of a key here is the index of its slot in joint.values, so jointValue finds
// offset_z in slot 2 and angle in slot 3; reordering this array would read the wrong parameter.
constexpr std::array<std::string_view, 4> kJointValueKeys{"offset_x", "offset_y", "offset_z", "angle"};

// Divides a base length by lengthFactor(design), so with a factor of 25.4 a length of 50.8 comes
// out as 2, then rounds it to 15 digits.
double jointLengthOut(const model::Design& design, double mm) { return params::roundTo15Digits(mm / lengthFactor(design)); }

// fromBase converts radians into the design's angle unit; when no angle unit is set, the radians
// pass through unchanged.
double jointAngleOut(const model::Design& design, double radians) {
  const auto* unit = design.settings.units.angle;
  return params::roundTo15Digits(unit ? unit->fromBase(radians) : radians);
}

// A parameter's value as a number in its own unit, or in the design's.
py::object jointParameterValue(const model::Design& design, std::uint64_t id) {
  // An id of 0 means no parameter and is not looked up; an id the design no longer knows also
  // gives None.
  const auto* parameter = id == 0 ? nullptr : design.parameters.findById(id);
  if (!parameter) return py::none();
  // valueIn gives the number in the parameter's own unit, read against the design's unit settings.
  return py::float_(parameter->value.valueIn(design.settings.units, parameter->unit));
}

// A keyword's value as expression text; None is the empty text only where
// the caller allows it.
std::string jointValueText(const py::handle& value, const std::string& key, bool noneIsEmpty) {
  // With noneIsEmpty, None becomes empty text, which drive and limits pass to the design to clear
  // a setting; otherwise None goes to expressionArg like any other value.
  if (noneIsEmpty && value.is_none()) return {};
  return expressionArg(value, key);
}

}  // namespace

std::string jointName(const PyJoint& j) { return j.joint().name; }

void renameJoint(const PyJoint& j, const std::string& name) {
  // The id goes to the design unresolved, and a refusal reaches the script through valueOf.
  edited(j.ref, "Rename joint", [&](model::Design& design) { return script::valueOf(design.renameJoint(j.id, name)); });
}

std::string jointType(const PyJoint& j) { return std::string(model::jointTypeName(j.joint().type)); }

void setJointType(const PyJoint& j, const std::string& word) {
  // The word is resolved before edited is called, so an unknown type raises without making an undo
  // step.
  const auto type = model::jointTypeNamed(word);
  if (!type)
    raiseScriptError(core::quoted(word) +
                     " is not a joint type: rigid, revolute, slider, cylindrical, pin_slot, planar or ball.");
  edited(j.ref, "Joint type", [&](model::Design& design) { return script::valueOf(design.setJointType(j.id, *type)); });
}

std::string jointHealth(const PyJoint& j) {
  using Health = model::JointHealth;
  switch (j.joint().health) {
    case Health::notComputed: return "not_computed";
    case Health::suppressed: return "suppressed";
    case Health::ok: return "ok";
    case Health::warning: return "warning";
    case Health::rolledBack: return "rolled_back";
    // Any health without a case of its own reads as "error".
    default: return "error";
  }
}

bool jointFlip(const PyJoint& j) { return j.joint().flip; }

void setJointFlip(const PyJoint& j, bool flip) {
  // The design's result is handed to edited as it is, without valueOf.
  edited(j.ref, "Flip joint", [&](model::Design& design) { return design.setJointFlip(j.id, flip); });
}

bool jointSuppressed(const PyJoint& j) { return j.joint().suppressed; }

void setJointSuppressed(const PyJoint& j, bool suppressed) {
  // The undo step's name follows the direction of the change.
  edited(j.ref, suppressed ? "Suppress joint" : "Unsuppress joint",
         [&](model::Design& design) { return design.setJointSuppressed(j.id, suppressed); });
}

py::dict jointMotion(const PyJoint& j) {
  const auto& design = designOf(j.ref);
  const auto& joint = j.joint();
  // jointValues gives the joint's current relative position. Only the parts that the type leaves
  // free are copied, so a rigid joint, or any type without a case, gives an empty dict.
  const auto values = script::valueOf(assembly::jointValues(design, joint));
  const auto angle = jointAngleOut(design, values.angle);
  py::dict out;
  using Type = model::JointType;
  switch (joint.type) {
    case Type::revolute: out["angle"] = angle; break;
    // A slider reports its travel along z, while a pin-slot reports its slide along x.
    case Type::slider: out["slide"] = jointLengthOut(design, values.z); break;
    case Type::cylindrical:
      out["angle"] = angle;
      out["slide"] = jointLengthOut(design, values.z);
      break;
    case Type::pinSlot:
      out["angle"] = angle;
      out["slide"] = jointLengthOut(design, values.x);
      break;
    case Type::planar:
      out["angle"] = angle;
      out["x"] = jointLengthOut(design, values.x);
      out["y"] = jointLengthOut(design, values.y);
      break;
    case Type::ball: {
      // The whole turn of the relative rotation, whatever its axis.
      const auto& r = values.relative;
      // The trace of a rotation matrix is 1 + 2cos θ. The identity has trace 3, so the cosine is 1
      // and the turn is 0; a quarter turn about any axis has trace 1, so the cosine is 0 and the
      // turn is π/2 before unit conversion. The clamp keeps acos in its domain when rounding
      // pushes the value just past ±1.
      const double cosine = std::clamp((r.at(0, 0) + r.at(1, 1) + r.at(2, 2) - 1) / 2, -1.0, 1.0);
      out["turn"] = jointAngleOut(design, std::acos(cosine));
      break;
    }
    default: break;
  }
  return out;
}

py::dict jointSettings(const PyJoint& j) {
  const auto& design = designOf(j.ref);
  py::dict out;
  // There is one entry per motion record, keyed by its key. A drive or limit with no parameter
  // comes back as None, because id 0 gives None.
  for (const auto& motion : j.joint().motions) {
    py::dict entry;
    entry["drive"] = jointParameterValue(design, motion.drive);
    entry["locked"] = motion.locked;
    entry["least"] = jointParameterValue(design, motion.minimum);
    entry["most"] = jointParameterValue(design, motion.maximum);
    entry["rest"] = jointParameterValue(design, motion.rest);
    out[py::str(motion.key)] = entry;
  }
  return out;
}

void setJointValues(const PyJoint& j, const py::kwargs& values) {
  edited(j.ref, "Edit joint", [&](model::Design& design) {
    // All keywords share one step inside allOrNothing. They are applied in kwargs order, and if
    // setJointValue refuses any of them, valueOf raises and none is kept.
    return allOrNothing(design, [&](model::Design& d) {
      for (const auto& [key, value] : values) {
        const auto name = py::str(key).cast<std::string>();
        (void)script::valueOf(d.setJointValue(j.id, name, jointValueText(value, name, false)));
      }
      // Reaching this line means every keyword was accepted.
      return true;
    });
  });
}

double jointValue(const PyJoint& j, const std::string& key) {
  const auto& joint = j.joint();
  const auto& design = designOf(j.ref);
  // An unknown key leaves the id at 0. A known key whose slot is 0, or whose parameter is gone,
  // raises the same message.
  const auto at = std::find(kJointValueKeys.begin(), kJointValueKeys.end(), key);
  const auto id = at == kJointValueKeys.end() ? 0 : joint.values[static_cast<std::size_t>(at - kJointValueKeys.begin())];
  const auto* parameter = id == 0 ? nullptr : design.parameters.findById(id);
  if (!parameter) raiseScriptError("A joint has offset_x, offset_y, offset_z and angle.");
  // The number is in the parameter's own unit, the same way jointSettings reads its values.
  return parameter->value.valueIn(design.settings.units, parameter->unit);
}

void driveJoint(const PyJoint& j, const py::kwargs& drives) {
  edited(j.ref, "Drive joint", [&](model::Design& design) {
    return allOrNothing(design, [&](model::Design& d) {
      // None clears a drive here, because jointValueText is called with noneIsEmpty set.
      for (const auto& [key, value] : drives) {
        const auto name = py::str(key).cast<std::string>();
        (void)script::valueOf(d.setJointDrive(j.id, name, jointValueText(value, name, true), false));
      }
      return true;
    });
  });
}

void setJointLimits(const PyJoint& j, const std::string& key, const py::object& least, const py::object& most,
                    const py::object& rest) {
  edited(j.ref, "Joint limits", [&](model::Design& design) {
    // The three values are read in the order rest, most, least before the design is asked. When
    // several are wrong, the refusal about rest is the one the script sees.
    const auto restText = jointValueText(rest, key, true);
    const auto mostText = jointValueText(most, key, true);
    const auto leastText = jointValueText(least, key, true);
    return script::valueOf(design.setJointLimits(j.id, key, leastText, mostText, restText));
  });
}

void lockJoint(const PyJoint& j, const std::string& key, bool lock) {
  edited(j.ref, lock ? "Lock joint" : "Unlock joint",
         [&](model::Design& design) { return script::valueOf(assembly::lockJoint(design, j.id, key, lock)); });
}

void removeJoint(const PyJoint& j) {
  // Like the other writers, this hands the bare id to deleteJoint, so a joint that is already gone
  // meets the design's refusal.
  edited(j.ref, "Delete joint", [&](model::Design& design) { return script::valueOf(design.deleteJoint(j.id)); });
}

std::string jointRepr(const PyJoint& j) {
  // For example "<Joint Hinge (revolute, ok)>", built from the same readers as the name, type and
  // health properties.
  return "<Joint " + jointName(j) + " (" + jointType(j) + ", " + jointHealth(j) + ")>";
}

}  // namespace torv::kest::script
