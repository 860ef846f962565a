#pragma once

#include <optional>
#include <string_view>

namespace torv::kest::interop {

// Millimetres in one length unit named "mm", "cm", "m", "in" or "inch", "ft"
// or "foot", in any letter case; none for any other name. Every exchange
// operation that takes a unit name reads it here.
[[nodiscard]] std::optional<double> unitScale(std::string_view name);

}  // namespace torv::kest::interop
