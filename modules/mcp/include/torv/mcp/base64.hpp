#pragma once

#include <string>
#include <string_view>

namespace torv::kest::headless {

// The standard Base64 alphabet (A-Z, a-z, 0-9, "+", "/"), padded with "=" to
// a multiple of four characters and never broken into lines.
[[nodiscard]] std::string base64Encode(std::string_view bytes);

}  // namespace torv::kest::headless
