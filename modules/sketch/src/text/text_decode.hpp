#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace torv::kest::sketch::detail {

// The UTF-8 text's code points. A lead byte without its continuation bytes, a
// stray continuation byte and a sequence with a bad continuation byte each
// become one "?" (U+003F).
[[nodiscard]] std::vector<std::uint32_t> codePointsOf(std::string_view text);

}  // namespace torv::kest::sketch::detail
