/*
 * Builds the callout text of a Hole feature for a drawing note. The text has a diameter or thread
 * line with a depth suffix, an optional counterbore or countersink line, and an "NX " prefix when
 * several holes share the note. Options come from the feature's stored inputs or its type's
 * defaults; sizes come from the design's evaluated values or the thread table. Lines are joined
 * with the MTEXT paragraph break, and %%c and %%d are the diameter and degree codes. The file also
 * maps a JSON subshape key back to the Hole feature that named it.
 */
#include <cmath>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "torv/core/number_text.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/features/thread_table.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_ids.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::drawing {
namespace {

// Used only to turn the countersink angle from radians into degrees.
constexpr double kCalloutPi = 3.141592653589793;

const model::Feature* holeFeature(const model::Design& design, std::uint64_t id) {
  const model::Feature* feature = design.feature(model::FeatureId(id));
  // Null both for an unknown id and for a feature of any other type.
  return feature != nullptr && feature->type == "hole" ? feature : nullptr;
}

// The stored option, else the one the feature's type declares as default.
std::string choiceOf(const model::Design& design, const model::Feature& feature, std::string_view key) {
  // A stored value that is not a non-empty string falls through to the defaults.
  if (const auto* stored = feature.inputValue(key)) {
    if (const auto* text = std::get_if<std::string>(stored); text != nullptr && !text->empty()) return *text;
  }
  const model::FeatureType* type = design.registry->find(feature.type);
  const model::FeatureInput* input = type != nullptr ? type->input(key) : nullptr;
  if (input == nullptr) return {};
  if (!input->defaultOption.empty()) return input->defaultOption;
  // With no declared default the first option is used; an input without options gives an empty
  // string.
  return input->options.empty() ? std::string() : input->options.front().key;
}

std::optional<double> valueOf(const model::Design& design, const model::Feature& feature, std::string_view key) {
  auto value = design.featureValue(feature.id, key);
  // Any failure to evaluate counts as no value, so the caller leaves that part out.
  if (core::isError(value)) return std::nullopt;
  return core::valueOf(value).value;
}

std::string depthSuffix(const model::Design& design, const model::Feature& feature) {
  const std::string extent = choiceOf(design, feature, "extent");
  if (extent == "through_all") return " THRU";
  if (extent == "distance") {
    // A distance extent whose depth cannot be evaluated gets no suffix; a depth of 12.5 gives "
    // DEEP 12.5".
    if (auto depth = valueOf(design, feature, "depth")) return " DEEP " + shortNumber(*depth);
  }
  return {};
}

std::string threadClass(features::ThreadFamily family) {
  switch (family) {
    case features::ThreadFamily::metricCoarse:
    // Thread families other than these four get no class suffix.
    case features::ThreadFamily::metricFine: return "-6H";
    case features::ThreadFamily::unc:
    case features::ThreadFamily::unf: return "-2B";
    default: return {};
  }
}

std::optional<std::string> shapeLine(const model::Design& design, const model::Feature& feature) {
  const std::string type = choiceOf(design, feature, "type");
  if (type == "counterbore") {
    const auto diameter = valueOf(design, feature, "counterbore_diameter");
    const auto depth = valueOf(design, feature, "counterbore_depth");
    // A counterbore line needs both sizes; if either is missing, no second line is written.
    if (diameter && depth) return "CBORE %%c" + shortNumber(*diameter) + " DEEP " + shortNumber(*depth);
  } else if (type == "countersink") {
    if (const auto diameter = valueOf(design, feature, "countersink_diameter")) {
      const auto angle = valueOf(design, feature, "countersink_angle");
      // The angle is stored in radians: 1.5708 gives about 90.0002, which shortNumber prints as
      // "90". A missing angle is taken as 90 degrees.
      const double degrees = angle ? *angle * 180.0 / kCalloutPi : 90.0;
      return "CSK %%c" + shortNumber(*diameter) + " X " + shortNumber(degrees) + "%%d";
    }
  }
  return std::nullopt;
}

}  // namespace

std::string shortNumber(double value) {
  // Rounds to two decimals, then cuts trailing zeros and a bare point. So 12.50 gives "12.5", 6.00
  // gives "6" and 0.004 gives "0".
  std::string text = core::fixedText(value, 2);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::optional<std::vector<std::string>> calloutLines(const model::Design& design, std::uint64_t id, int count) {
  const model::Feature* feature = holeFeature(design, id);
  if (feature == nullptr) return std::nullopt;
  const std::string tap = choiceOf(design, *feature, "tap");
  const std::string depth = depthSuffix(design, *feature);
  const auto thread = features::holeThread(design, feature->id);
  std::vector<std::string> lines;
  // A tapped hole needs a thread size from the table; without one it falls through to the plain
  // diameter branch.
  if (tap == "tapped" && thread) {
    const std::string tail =
        thread->threadDepth > 0 ? " DEEP " + shortNumber(thread->threadDepth) : depth;
    lines.push_back(thread->size.name + threadClass(thread->size.family) + tail);
    lines.push_back("%%c" + shortNumber(thread->size.tapDrill) + depth);
  } else if (tap == "clearance" && thread) {
    const std::string fit = choiceOf(design, *feature, "fit");
    // The clearance entries are indexed close 0, normal 1, loose 2; any other fit reads as normal.
    const std::size_t which = fit == "close" ? 0 : (fit == "loose" ? 2 : 1);
    lines.push_back("%%c" + shortNumber(thread->size.clearance[which]) + depth);
  } else {
    const auto diameter = valueOf(design, *feature, "diameter");
    // A plain hole whose diameter cannot be evaluated gets no callout at all.
    if (!diameter) return std::nullopt;
    lines.push_back("%%c" + shortNumber(*diameter) + depth);
  }
  if (auto shape = shapeLine(design, *feature)) lines.push_back(std::move(*shape));
  // Only the first line carries the count, so four holes give "4X %%c6.6 THRU"; a count of 0 or 1
  // adds nothing.
  if (count > 1) lines.front() = core::integerText(count) + "X " + lines.front();
  return lines;
}

std::optional<std::string> calloutText(const model::Design& design, std::uint64_t feature, int count) {
  const auto lines = calloutLines(design, feature, count);
  if (!lines) return std::nullopt;
  std::string text;
  for (const std::string& line : *lines) {
    // No break goes before the first line, so a single line is returned unchanged.
    if (!text.empty()) text += "\\P";
    text += line;
  }
  return text;
}

namespace detail {

std::vector<std::uint64_t> featuresOfKey(const std::string& key) {
  // Parsed with exceptions off, so a malformed key gives a discarded value and no features instead
  // of throwing.
  const auto json = nlohmann::ordered_json::parse(key, nullptr, false);
  if (json.is_discarded()) return {};
  auto name = model::subshapeNameFromJson(json);
  if (core::isError(name)) return {};
  return model::featureIdsNamedBy(core::valueOf(name));
}

}  // namespace detail

std::optional<std::uint64_t> holeFeatureOf(const model::Design& design, const std::string& key) {
  // When a key names several features, the first one that is a Hole feature wins.
  for (const std::uint64_t id : detail::featuresOfKey(key)) {
    if (holeFeature(design, id) != nullptr) return id;
  }
  return std::nullopt;
}

}  // namespace torv::kest::drawing
