#pragma once

#include <string>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {

// One number with an optional unit, as written ("12.5 mm", "5' 6\"").
struct Literal {
  double value = 0;            // with its sign; feet-inches already in inches
  const Unit* unit = nullptr;  // null for a bare number
};

struct FormatOptions {
  bool withUnit = false;  // append a space and the unit label
  int decimals = -1;      // negative: the design's precision
  bool trimZeros = false;
};

[[nodiscard]] core::Result<Literal> parseLiteral(std::string_view text);
// A literal of the needed dimension in base units; a bare number is read in
// the design's units.
[[nodiscard]] core::Result<Quantity> parseQuantity(std::string_view text, Dimension needed,
                                                   const DesignUnits& units);
// "\"" + literal + "\": " + reason, code 1.
[[nodiscard]] core::Error badLiteral(std::string_view literal, std::string_view reason);

[[nodiscard]] std::string formatQuantity(const Quantity& q, const DesignUnits& units, const FormatOptions& options);
// "mm^2", "kg/mm^3", "1/s"; empty for a pure number.
[[nodiscard]] std::string unitLabel(Dimension d, const DesignUnits& units);
// The shortest text that reads back exactly; "0" for either zero.
[[nodiscard]] std::string numberText(double value);

// 15 significant digits: removes noise such as 0.30000000000000004.
[[nodiscard]] double roundTo15Digits(double value);
// Rounds to a multiple of 1e-12 first, then to 15 significant digits.
[[nodiscard]] double snapTo15Digits(double value);

}  // namespace torv::kest::params
