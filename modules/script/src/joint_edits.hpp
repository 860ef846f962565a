#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// What a joint is now and the changes made to it, each one undo step. The
// changes hand the joint's id to the design unresolved: a joint that has
// gone meets the design's own refusal.
namespace torv::kest::script {

[[nodiscard]] std::string jointName(const PyJoint& j);
void renameJoint(const PyJoint& j, const std::string& name);
[[nodiscard]] std::string jointType(const PyJoint& j);
// The word is checked before the step.
void setJointType(const PyJoint& j, const std::string& word);
[[nodiscard]] std::string jointHealth(const PyJoint& j);
[[nodiscard]] bool jointFlip(const PyJoint& j);
void setJointFlip(const PyJoint& j, bool flip);
[[nodiscard]] bool jointSuppressed(const PyJoint& j);
void setJointSuppressed(const PyJoint& j, bool suppressed);

// Where it stands along the motions its type leaves free, in design units.
[[nodiscard]] pybind11::dict jointMotion(const PyJoint& j);
// {key: {drive, locked, least, most, rest}} for each motion that has settings.
[[nodiscard]] pybind11::dict jointSettings(const PyJoint& j);

// Several keywords are one change: a refusal of any leaves none made.
void setJointValues(const PyJoint& j, const pybind11::kwargs& values);
[[nodiscard]] double jointValue(const PyJoint& j, const std::string& key);
void driveJoint(const PyJoint& j, const pybind11::kwargs& drives);
void setJointLimits(const PyJoint& j, const std::string& key, const pybind11::object& least,
                    const pybind11::object& most, const pybind11::object& rest);
void lockJoint(const PyJoint& j, const std::string& key, bool lock);
void removeJoint(const PyJoint& j);

[[nodiscard]] std::string jointRepr(const PyJoint& j);

}  // namespace torv::kest::script
