#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace torv::kest::params {

// Reads the decimal number that starts at `pos` ("12", ".5", "5.", "1e-3"; no
// sign, no hexadecimal, an "e" without digits is not taken). Sets `end` past
// it. nullopt when no number starts there, or it is out of range or not finite.
[[nodiscard]] std::optional<double> scanNumber(std::string_view text, std::size_t pos, std::size_t& end);

}  // namespace torv::kest::params
