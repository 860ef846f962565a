/*
 * Encodes code points as UTF-8 and expands \U+XXXX escapes in text into the characters they name,
 * joining an escaped high and low surrogate into one character. readUnicodeEscapeAt matches a
 * single seven-character escape. decodeUnicodeEscapes walks the text with it and copies everything
 * else byte by byte.
 */
#include "torv/dwg/text_escapes.hpp"

namespace kdraw {
namespace {

int escapeDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::size_t kEscapeLength = 7;

}  // namespace

// Picks the byte count by range: 0x20AC is below 0x10000, so it becomes the three bytes E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool readUnicodeEscapeAt(const std::string& text, std::size_t position, std::uint16_t& value) {
  if (position > text.size() || text.size() - position < kEscapeLength) return false;
  if (text[position] != '\\' || (text[position + 1] != 'U' && text[position + 1] != 'u') || text[position + 2] != '+')
    return false;
  unsigned v = 0;
  for (std::size_t i = 3; i < kEscapeLength; ++i) {
    const int digit = escapeDigitValue(text[position + i]);
    if (digit < 0) return false;
    v = (v << 4) | static_cast<unsigned>(digit);
  }
  value = static_cast<std::uint16_t>(v);
  return true;
}

std::string decodeUnicodeEscapes(const std::string& text) {
  // Text without an escape prefix is returned unchanged.
  if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t p = 0;
  while (p < text.size()) {
    std::uint16_t v = 0;
    if (!readUnicodeEscapeAt(text, p, v)) {
      out += text[p++];
      continue;
    }
    std::uint16_t w = 0;
    if (v < 0xD800 || v > 0xDFFF) {
      appendUtf8(out, v);
    } else if (v <= 0xDBFF && readUnicodeEscapeAt(text, p + kEscapeLength, w) && w >= 0xDC00 && w <= 0xDFFF) {
      appendUtf8(out, 0x10000 + (static_cast<std::uint32_t>(v) - 0xD800) * 1024 + (w - 0xDC00));
      p += kEscapeLength;
    } else {
      out.append(text, p, kEscapeLength);  // a surrogate without its partner stays as written
    }
    p += kEscapeLength;
  }
  return out;
}

}  // namespace kdraw
