#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts inside the library are UTF-8; R2007 and later files keep UTF-16.
namespace kdraw::dwg {

// A byte that starts no sequence the text can finish (a stray continuation
// byte, 0xF8 and above, a sequence cut by the end) becomes "?". Bytes after a
// lead byte are taken as they come. No terminating zero is added.
[[nodiscard]] std::vector<std::uint16_t> utf8ToUtf16(const std::string& text);

// Stops at the first zero unit. A surrogate without its partner becomes
// U+FFFD, so the result is always well-formed UTF-8.
[[nodiscard]] std::string utf16ToUtf8(const std::vector<std::uint16_t>& units);

}  // namespace kdraw::dwg
