#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// Looking after a design's links to other design files (checking them,
// taking changed files again, looking for files again) and the module's
// functions that move design files about, with the unit symbols.
namespace torv::kest::script {

[[nodiscard]] pybind11::list checkExternals(const PyDesign& d);
// 0, and no undo step, when no link is marked out of date.
[[nodiscard]] std::int64_t updateExternals(const PyDesign& d);
[[nodiscard]] pybind11::list resolveExternals(const PyDesign& d, const pybind11::object& searchPaths);

[[nodiscard]] pybind11::dict packAndGo(const std::string& design, const std::string& destination,
                                       const std::vector<std::string>& searchPaths);
[[nodiscard]] std::vector<std::string> renameDesign(const std::string& source, const std::string& destination,
                                                    const std::string& project);
[[nodiscard]] std::vector<std::string> unitSymbols();

}  // namespace torv::kest::script
