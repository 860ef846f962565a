/*
 * Text is first decoded from UTF-8 into code points, falling back byte by byte where a sequence is
 * invalid. `decodeTextCodes` then reads `\U+XXXX` escapes and `%%` control codes, producing code
 * points together with underline, overline and strike-through ranges that index the output. Mode 0
 * applies every code, and a trailing `%%` is dropped. Mode 1 applies only the `%%c`, `%%d` and
 * `%%p` symbols and passes other codes through literally. Any other mode adds `\U+` escapes and
 * the `%%u` and `%%o` toggles.
 */
#include "torv/engine/text_codes.hpp"

#include <array>

// Notation: b is the index of the code point being decoded, n the count.
namespace torv::engine {
namespace {

// The number of continuation bytes a lead byte announces and its payload mask.
struct Utf8Lead {
  int more;
  unsigned mask;
};

Utf8Lead utf8Lead(unsigned char byte) noexcept {
  // Lead bytes from 0xC0 to 0xF7 announce one to three continuation bytes. Every other byte,
  // whether ASCII, a continuation byte or 0xF8 and above, announces none.
  if (byte >= 0xC0 && byte <= 0xDF) return {1, 0x1F};
  if (byte >= 0xE0 && byte <= 0xEF) return {2, 0x0F};
  if (byte >= 0xF0 && byte <= 0xF7) return {3, 0x07};
  return {0, 0xFF};
}

int hexValue(char32_t c) noexcept {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

bool isDigit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

char32_t asciiLower(char32_t c) noexcept { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// The three toggled decorations, in the order open ones close at the end:
// underline, overline, strike-through.
class Decorations {
 public:
  void toggle(int which, std::size_t length, std::vector<DecorationRange>& out) {
    if (!open_[which]) {
      open_[which] = true;
      start_[which] = length;
      return;
    }
    open_[which] = false;
    append(which, length, out);
    // Each close resets the start to the current length.
    start_[which] = length;
  }

  void closeAll(std::size_t length, std::vector<DecorationRange>& out) {
    for (int which = 0; which < 3; ++which)
      if (open_[which]) {
        open_[which] = false;
        append(which, length, out);
      }
  }

 private:
  void append(int which, std::size_t length, std::vector<DecorationRange>& out) const {
    // A decoration that closes where it opened records no range.
    if (start_[which] >= length) return;
    // The two flags mark overline and strike-through, so an underline sets neither.
    out.push_back({start_[which], length, which == 1, which == 2});
  }

  std::array<bool, 3> open_{};
  std::array<std::size_t, 3> start_{};
};

// \U+XXXX at b: the code point, or -1.
long escapedCodePoint(const std::u32string& in, std::size_t b) noexcept {
  // The escape needs exactly seven characters, `\U+` followed by four hex digits, so the result
  // never exceeds 0xFFFF.
  if (in[b] != U'\\' || b + 6 >= in.size() || in[b + 1] != U'U' || in[b + 2] != U'+') return -1;
  long value = 0;
  for (std::size_t k = b + 3; k < b + 7; ++k) {
    const int digit = hexValue(in[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::u32string utf8CodePoints(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const Utf8Lead kind = utf8Lead(lead);
    // A sequence is complete only if every announced continuation byte lies within the input and
    // in the range 0x80 to 0xBF.
    bool complete = kind.more > 0 && i + static_cast<std::size_t>(kind.more) < bytes.size();
    char32_t value = lead & kind.mask;
    for (int k = 1; complete && k <= kind.more; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      complete = next >= 0x80 && next <= 0xBF;
      value = (value << 6) | (next & 0x3F);
    }
    if (complete) {
      out.push_back(value);
      i += 1 + static_cast<std::size_t>(kind.more);
    } else {
      // If a sequence is invalid or truncated, the lead byte becomes a code point with the same
      // value and only that byte is consumed, so the following bytes are read afresh. A lone 0xC3,
      // for example, gives U+00C3.
      out.push_back(lead);
      ++i;
    }
  }
  return out;
}

DecodedText decodeTextCodes(std::string_view text, std::int32_t mode) {
  const std::u32string in = utf8CodePoints(text);
  const std::size_t n = in.size();
  DecodedText result;
  std::u32string& out = result.codePoints;
  Decorations decorations;
  std::size_t b = 0;
  while (b < n) {
    if (mode != 1) {
      const long escaped = escapedCodePoint(in, b);
      if (escaped >= 0) {
        out.push_back(static_cast<char32_t>(escaped));
        b += 7;
        continue;
      }
    }
    if (in[b] != U'%' || b + 1 >= n || in[b + 1] != U'%') {
      out.push_back(in[b]);
      ++b;
      continue;
    }
    // A `%%` at the very end is kept as text unless the mode is 0.
    if (b + 2 == n) {
      if (mode != 0) out += U"%%";
      break;
    }
    const char32_t x = in[b + 2];
    const char32_t lower = asciiLower(x);
    if (lower == U'c' || lower == U'd' || lower == U'p') {
      // These map to U+2205, the degree sign U+00B0, and the plus-minus sign U+00B1, matched in
      // either case.
      out.push_back(lower == U'c' ? U'\u2205' : (lower == U'd' ? U'\u00B0' : U'\u00B1'));
      b += 3;
    } else if (((lower == U'u' || lower == U'o') && mode != 1) || (lower == U'k' && mode == 0)) {
      // Indexes 0, 1 and 2 select underline, overline and strike-through. The current output
      // length marks where a range starts or ends.
      decorations.toggle(lower == U'u' ? 0 : (lower == U'o' ? 1 : 2), out.size(), result.decorations);
      b += 3;
    } else if (mode == 0 && isDigit(x)) {
      std::size_t k = b + 2;
      char32_t value = 0;
      // At most three decimal digits are read, so `%%065` gives U+0041 ('A').
      for (; k < n && k < b + 5 && isDigit(in[k]); ++k) value = value * 10 + (in[k] - U'0');
      // A value of zero emits nothing, but its digits are still consumed.
      if (value != 0) out.push_back(value);
      b = k;
    } else if (mode == 0) {
      // In mode 0 an unknown code letter is emitted on its own and the `%%` is dropped.
      out.push_back(x);
      b += 3;
    } else {
      // The second "%" is looked at again.
      out.push_back(U'%');
      // In modes other than 0, `%%u` decodes as the literal `%`, then `%u`, and `%%k` passes
      // through as text in the same way.
      b += 1;
    }
  }
  // Decorations still open at the end close at the final length.
  decorations.closeAll(out.size(), result.decorations);
  return result;
}

}  // namespace torv::engine
