#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// A component's connections with other design files: placing one as a
// linked component, reading, refreshing and breaking the link, saving a
// component as a file of its own, opening the linked file, and Derive.
// Paths are UTF-8 text.
namespace torv::kest::script {

[[nodiscard]] PyOccurrence insertComponentFile(const PyComponent& c, const std::string& path,
                                               const pybind11::object& at, const std::string& name);
// None for a component of this design's own.
[[nodiscard]] pybind11::object componentExternal(const PyComponent& c);
void updateComponentLink(const PyComponent& c);
void breakComponentLink(const PyComponent& c);
void saveComponentAsExternal(const PyComponent& c, const std::string& path);
// A separate design on a holder of its own; the current design is left alone.
[[nodiscard]] PyDesign openComponentFile(const PyComponent& c);
[[nodiscard]] PyFeature deriveFromFile(const PyComponent& c, const std::string& path, const pybind11::object& bodies,
                                       const pybind11::object& sketches, const pybind11::object& parameters,
                                       const std::string& mirror, const pybind11::object& scale,
                                       const std::string& name);

}  // namespace torv::kest::script
