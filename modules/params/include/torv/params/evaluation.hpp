#pragma once

#include <string_view>

#include "torv/core/result.hpp"
#include "torv/params/expression.hpp"
#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {

// What typed text became: the expression stored (with any units inserted)
// and its value.
struct Evaluated {
  Expression expression;
  Quantity value;
};

// Parses and evaluates text a user typed. A bare number standing where a
// length or an angle is needed takes the design's unit, in its value and in
// the stored text ("5" for a length becomes "5 mm").
[[nodiscard]] core::Result<Evaluated> evaluateText(std::string_view text, Dimension needed,
                                                   const DesignUnits& units, const Lookup& lookup);

// Answers every name with code 3 "unknown parameter \"name\"".
[[nodiscard]] Lookup noParameters();

}  // namespace torv::kest::params
