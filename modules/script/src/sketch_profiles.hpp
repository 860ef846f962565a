#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// The closed regions, chains and open ends of a sketch's curves as script
// objects. A profile is found again from its key at every read, so it
// answers for the sketch as it is now.
namespace torv::kest::script {

[[nodiscard]] pybind11::list sketchProfiles(const PySketch& s);
[[nodiscard]] pybind11::list sketchChains(const PySketch& s);
[[nodiscard]] pybind11::list sketchOpenEnds(const PySketch& s);

[[nodiscard]] double profileArea(const PyProfile& p);
[[nodiscard]] pybind11::list profileEntities(const PyProfile& p);
[[nodiscard]] pybind11::list profileHoles(const PyProfile& p);
[[nodiscard]] bool profileExists(const PyProfile& p);
[[nodiscard]] bool profileContains(const PyProfile& p, const pybind11::object& point);
[[nodiscard]] std::string profileRepr(const PyProfile& p);

}  // namespace torv::kest::script
