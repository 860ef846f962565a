#pragma once

#include <string_view>

#include "torv/params/units.hpp"

namespace torv::kest::params {

// The first row whose symbol equals `text` when both are compared in ASCII
// lower case: the suggestion behind "did you mean kg?".
[[nodiscard]] const Unit* unitByFoldedSymbol(std::string_view text);

}  // namespace torv::kest::params
