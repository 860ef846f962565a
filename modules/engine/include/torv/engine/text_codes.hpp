#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace torv::engine {

// A decorated run of code points: underline when both flags are clear.
struct DecorationRange {
  std::uint64_t start = 0;  // first decorated code point
  std::uint64_t end = 0;  // one past the last
  bool overline = false;
  bool strikeThrough = false;

  [[nodiscard]] bool operator==(const DecorationRange&) const = default;
};

struct DecodedText {
  std::u32string codePoints;
  // In the order the ranges were closed.
  std::vector<DecorationRange> decorations;
};

// UTF-8 to code points. A byte that starts no complete sequence stands for
// itself; overlong forms and surrogates pass.
[[nodiscard]] std::u32string utf8CodePoints(std::string_view bytes);

// Decodes the control codes of a drawing text. Mode 0 decodes every code;
// mode 1 only the symbols %%c, %%d and %%p; any other mode the symbols, the
// \U+XXXX escapes and the underline and overline toggles, keeping the rest
// as written.
[[nodiscard]] DecodedText decodeTextCodes(std::string_view text, std::int32_t mode);

}  // namespace torv::engine
