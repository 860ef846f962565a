#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Escapes of the form \U+XXXX that drawing texts use for characters outside
// their code page.
namespace kdraw {

// Appends the code point as UTF-8: one byte below 0x80, two below 0x800,
// three up to 0xFFFF, four above.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// True when a backslash, "U" or "u", "+" and four hexadecimal digits start at
// `position`; the value goes to `value`.
[[nodiscard]] bool readUnicodeEscapeAt(const std::string& text, std::size_t position, std::uint16_t& value);

// Replaces each escape by the character it names; a high-surrogate escape
// directly followed by a low-surrogate one becomes one character. Lone
// surrogate escapes and broken escapes are copied unchanged.
[[nodiscard]] std::string decodeUnicodeEscapes(const std::string& text);

}  // namespace kdraw
