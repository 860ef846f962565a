/*
 * Text helpers for command output: a count followed by the right word, and numbers and points
 * rounded to 15 digits before being formatted by core::generalText with 9.
 */
#include "torv/headless/text_forms.hpp"

#include "torv/core/number_text.hpp"
#include "torv/params/literal.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::headless {

std::string counted(std::size_t count, const std::string& singular, const std::string& plural) {
  // Only a count of exactly 1 takes the singular, so counted(0, "feature", "features") gives "0
  // features".
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string displayNumber(double value) { return core::generalText(params::roundTo15Digits(value), 9); }

std::string pointText(const math::Vector3& point, const params::Unit& length) {
  // Each coordinate is converted from base units into length and rounded, and displayNumber then
  // rounds it again before formatting.
  const auto coordinate = [&](double mm) { return displayNumber(params::roundTo15Digits(length.fromBase(mm))); };
  return "(" + coordinate(point.x) + ", " + coordinate(point.y) + ", " + coordinate(point.z) + ") " +
         std::string(length.name);
}

}  // namespace torv::kest::headless
