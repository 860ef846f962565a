/*
 * Converts a PartsListSpec to and from the JSON stored in a parts list's record. Reading keeps the
 * spec's defaults for any absent key, and keeps "at" only when it is a two-element array. A value
 * of the wrong type throws the library's type error, which the record reader catches.
 */
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "torv/drawing/parts_list.hpp"

namespace torv::kest::drawing {

std::string partsListSpecToJson(const PartsListSpec& spec) {
  nlohmann::ordered_json out;
  out["view"] = spec.view;
  // Reading maps "parts_only" to partsOnly and any other string to structured.
  out["structure"] = spec.partsOnly ? "parts_only" : "structured";
  out["columns"] = spec.columns;
  out["sortBy"] = spec.sortBy;
  out["descending"] = spec.descending;
  out["renumber"] = spec.renumber;
  // Two numbers in braces become a JSON array, the same [x, y] form that the reader expects.
  out["at"] = {spec.at.x, spec.at.y};
  return out.dump();
}

std::optional<PartsListSpec> partsListSpecFromJson(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  PartsListSpec spec;
  // get<> throws the library's type error for a key of the wrong type.
  if (value.contains("view")) spec.view = value["view"].get<std::string>();
  if (value.contains("structure")) spec.partsOnly = value["structure"].get<std::string>() == "parts_only";
  if (value.contains("columns")) spec.columns = value["columns"].get<std::vector<std::string>>();
  if (value.contains("sortBy")) spec.sortBy = value["sortBy"].get<std::string>();
  if (value.contains("descending")) spec.descending = value["descending"].get<bool>();
  if (value.contains("renumber")) spec.renumber = value["renumber"].get<bool>();
  if (value.contains("at")) {
    const auto& at = value["at"];
    // Any other shape leaves the default position; a non-number element throws.
    if (at.is_array() && at.size() == 2) spec.at = {at[0].get<double>(), at[1].get<double>()};
  }
  return spec;
}

}  // namespace torv::kest::drawing
