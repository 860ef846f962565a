#pragma once

#include <string>
#include <string_view>

namespace torv::core {

// Text made safe inside an XML document (attribute or element): markup
// characters escaped, control characters other than tab, LF and CR dropped,
// bytes that are not UTF-8 and the non-characters U+FFFE and U+FFFF turned
// into U+FFFD, so any name gives a well-formed document.
[[nodiscard]] std::string xmlText(std::string_view text);

}  // namespace torv::core
