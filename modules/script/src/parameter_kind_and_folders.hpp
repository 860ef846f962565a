#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/params/quantity.hpp"

// Two small readers other members share: what a new parameter measures, and
// folders given as one text or many.
namespace torv::kest::script {

// "length", "angle", "number", "mass", "time", "area" or "volume", exactly.
[[nodiscard]] params::Dimension measureFrom(const std::string& word);
// None: no folder; a text: one; anything else is iterated, each item's str()
// one folder (so pathlib paths serve). What cannot be iterated fails as
// Python fails.
[[nodiscard]] std::vector<std::filesystem::path> pathListArg(const pybind11::handle& value);
// A UTF-8 text as a path, whatever the platform's narrow encoding is.
[[nodiscard]] std::filesystem::path pathFromText(const std::string& text);

}  // namespace torv::kest::script
