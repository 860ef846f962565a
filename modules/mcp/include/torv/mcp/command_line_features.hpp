#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pieces of a run_command line that are read apart from a design.
namespace torv::kest::headless {

// Cut at every comma; blanks anywhere are dropped, empty items left out.
[[nodiscard]] std::vector<std::string> splitList(std::string_view text);
// The region number after "#": leading blanks and a plus sign allowed,
// decimal digits, anything after them ignored. Empty without digits, with a
// minus sign or beyond 32 bits.
[[nodiscard]] std::optional<std::uint32_t> regionNumber(std::string_view text);

}  // namespace torv::kest::headless
