#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Where an occurrence is, how it shows and its place among its parent's
// occurrences; each change one undo step. Labels that name the occurrence
// are made before the step, so a gone occurrence raises before anything
// opens.
namespace torv::kest::script {

// Sixteen numbers row by row, the translation in the design's length unit.
[[nodiscard]] pybind11::list occurrenceTransform(const PyOccurrence& o);
void setOccurrenceTransform(const PyOccurrence& o, const pybind11::object& value);
[[nodiscard]] bool occurrenceVisible(const PyOccurrence& o);
void setOccurrenceVisible(const PyOccurrence& o, bool visible);
[[nodiscard]] bool occurrenceFlexible(const PyOccurrence& o);
void setOccurrenceFlexible(const PyOccurrence& o, bool flexible);
[[nodiscard]] bool occurrenceGrounded(const PyOccurrence& o);
void setOccurrenceGrounded(const PyOccurrence& o, bool grounded);
[[nodiscard]] pybind11::dict occurrenceAppearance(const PyOccurrence& o);
void setOccurrenceAppearance(const PyOccurrence& o, const pybind11::object& value);

void removeOccurrence(const PyOccurrence& o);
[[nodiscard]] PyOccurrence copyOccurrence(const PyOccurrence& o, const pybind11::object& at);
[[nodiscard]] PyOccurrence copyOccurrenceNew(const PyOccurrence& o, const pybind11::object& at,
                                             const std::string& name);
// A negative place is the first.
void moveOccurrenceTo(const PyOccurrence& o, std::int64_t place);

[[nodiscard]] std::string occurrenceRepr(const PyOccurrence& o);
[[nodiscard]] std::string jointOriginRepr(const PyJointOrigin& o);

}  // namespace torv::kest::script
