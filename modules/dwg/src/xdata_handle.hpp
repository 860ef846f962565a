#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kdraw::detail {

// The handle of a 1005 item's text: hexadecimal digits with blanks and tabs
// anywhere ignored. Any other character, no digit at all or more than 64
// bits make the text no handle.
[[nodiscard]] std::optional<std::uint64_t> xdataHandleOf(const std::string& text);

}  // namespace kdraw::detail
