#pragma once

#include <cstdint>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Design's members that read the assembly as a whole (interference, the
// contact set, exploded views, positions, component patterns, rigid groups
// and motion links) and the few edits made over them. Lengths go in and
// out in the design's length unit.
namespace torv::kest::script {

[[nodiscard]] pybind11::list designInterference(const PyDesign& d, bool skipThreads, bool makeBodies);
[[nodiscard]] pybind11::list designContactSet(const PyDesign& d);
void setDesignContactSet(const PyDesign& d, const pybind11::object& occurrences);
[[nodiscard]] pybind11::list designExplodedViews(const PyDesign& d);
void addExplodeStep(const PyDesign& d, std::uint64_t view, const PyOccurrence& occurrence,
                    const pybind11::object& move, bool trail);
[[nodiscard]] pybind11::list shownTransform(const PyDesign& d, const PyOccurrence& occurrence,
                                            std::uint64_t exploded);
[[nodiscard]] pybind11::list explodeTrails(const PyDesign& d, std::uint64_t exploded);
[[nodiscard]] pybind11::list designPositions(const PyDesign& d);
[[nodiscard]] pybind11::list appliedPosition(const PyDesign& d, std::uint64_t id);
[[nodiscard]] pybind11::list designComponentPatterns(const PyDesign& d);
[[nodiscard]] pybind11::list designRigidGroups(const PyDesign& d);
[[nodiscard]] pybind11::list designMotionLinks(const PyDesign& d);

}  // namespace torv::kest::script
