#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// The bodies of Design's members that change the design as one undo step,
// or read the timeline around those steps. The member tables register them
// in their places.
namespace torv::kest::script {

// The design's own properties.
[[nodiscard]] std::string designAuthor(const PyDesign& d);
void setDesignAuthor(const PyDesign& d, const std::string& author);
[[nodiscard]] std::string designPartNumber(const PyDesign& d);
void setDesignPartNumber(const PyDesign& d, const std::string& partNumber);
[[nodiscard]] std::string designDescription(const PyDesign& d);
void setDesignDescription(const PyDesign& d, const std::string& description);
void setDesignUnits(const PyDesign& d, const pybind11::object& length, const pybind11::object& angle,
                    const pybind11::object& mass, const pybind11::object& time, const pybind11::object& precision);
void freezeFeature(const PyDesign& d, const PyFeature& feature);

// The timeline: features by name, the rollback marker and regeneration.
[[nodiscard]] PyFeature featureNamed(const PyDesign& d, const std::string& name);
bool rollTo(const PyDesign& d, const PyFeature& feature);
bool rollBefore(const PyDesign& d, const PyFeature& feature);
bool rollToEnd(const PyDesign& d);
[[nodiscard]] pybind11::dict regenerated(const PyDesign& d, bool everything);

// The views kept with the design.
[[nodiscard]] std::vector<std::string> viewNames(const PyDesign& d);
void removeView(const PyDesign& d, const std::string& name);

// Removals of assembly relations by id, pattern instances, placing the
// joints and dragging an occurrence.
void removeExplodeStep(const PyDesign& d, std::int64_t view, std::int64_t step);
void removeExplodedView(const PyDesign& d, std::int64_t id);
void removePosition(const PyDesign& d, std::int64_t id);
void removeComponentPattern(const PyDesign& d, std::int64_t id);
void removeRigidGroup(const PyDesign& d, std::int64_t id);
void removeMotionLink(const PyDesign& d, std::int64_t id);
void skipPatternInstance(const PyDesign& d, std::uint64_t id, const pybind11::object& key, bool skipped);
[[nodiscard]] pybind11::dict draggedOccurrence(const PyDesign& d, const PyOccurrence& occurrence,
                                               const pybind11::object& grabbed, const pybind11::object& to,
                                               std::int64_t steps);
[[nodiscard]] pybind11::dict placedJoints(const PyDesign& d, bool outward);

// Feature's edits and what a Derive feature took.
[[nodiscard]] pybind11::object featureDerived(const PyFeature& f);
void updateFeature(const PyFeature& f);
[[nodiscard]] bool featureSuppressed(const PyFeature& f);
void setFeatureSuppressed(const PyFeature& f, bool suppressed);
void unfreezeFeature(const PyFeature& f);
void skipInstance(const PyFeature& f, const pybind11::object& instance, bool skipped);

// The timeline's groups.
[[nodiscard]] pybind11::list designGroups(const PyDesign& d);
[[nodiscard]] PyGroup addGroup(const PyDesign& d, const pybind11::list& features, const std::string& name);
[[nodiscard]] pybind11::list groupFeatures(const PyGroup& g);
[[nodiscard]] std::string groupRepr(const PyGroup& g);

}  // namespace torv::kest::script
