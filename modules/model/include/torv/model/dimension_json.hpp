#pragma once

#include <nlohmann/json_fwd.hpp>

#include "torv/params/quantity.hpp"

namespace torv::kest::model {

// The non-zero exponents as integers under "length", "angle", "mass" and
// "time", in that order; {} for a pure number. Parameters are written with
// their dimensions in this form too.
[[nodiscard]] nlohmann::ordered_json dimensionToJson(params::Dimension dimension);

}  // namespace torv::kest::model
