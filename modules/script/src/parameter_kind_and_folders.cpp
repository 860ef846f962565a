/*
 * Turns script arguments into model values: a measure word into the dimension a new parameter
 * gets, and UTF-8 text or Python objects into filesystem paths, with pathListArg building each
 * folder through pathFromText.
 */
#include "parameter_kind_and_folders.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

params::Dimension measureFrom(const std::string& word) {
  // Seven fixed pairs are searched in order, and the match is exact, so "Length" or " length"
  // fails.
  static constexpr std::array<std::pair<std::string_view, params::Dimension>, 7> kinds{{
      {"length", params::kLength},
      {"angle", params::kAngle},
      {"number", params::kNumber},
      {"mass", params::kMass},
      {"time", params::kTime},
      {"area", params::Dimension{2, 0, 0, 0}},
      {"volume", params::Dimension{3, 0, 0, 0}},
  }};
  for (const auto& [name, dimension] : kinds)
    if (name == word) return dimension;
  // This raises rather than returning, so falling out of the loop needs no value.
  raiseScriptError("\"" + word +
                   "\" is not something a parameter can measure (length, angle, number, mass, time, area, volume).");
}

std::filesystem::path pathFromText(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::vector<std::filesystem::path> pathListArg(const py::handle& value) {
  if (value.is_none()) return {};
  // Checked before iterating, because a str iterates by character: "/tmp" would otherwise give
  // four one-letter folders.
  if (py::isinstance<py::str>(value)) return {pathFromText(value.cast<std::string>())};
  std::vector<std::filesystem::path> paths;
  for (auto item : py::iter(value)) paths.push_back(pathFromText(py::str(item).cast<std::string>()));
  return paths;
}

}  // namespace torv::kest::script
