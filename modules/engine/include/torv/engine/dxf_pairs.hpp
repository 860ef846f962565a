#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

// Reading a text DXF file pair by pair: a group-code line, then a value line.
namespace torv::io::dxf {

// The longest part of a line that is kept; the rest of the line is skipped
// unstored, so a hostile line costs no memory.
inline constexpr std::size_t kMaxLineLength = 16384;

// One pair as read, reused from read to read by its owner: the buffers keep
// their capacity, so reading allocates only while lines grow towards the cut.
struct GroupCodePair {
  std::int32_t code = 0;
  // The value line without its trailing blanks, caret escapes decoded.
  std::string value;
  // Blanks cut from the end of the value line (line ends not counted), less
  // those a caret escape took back.
  std::int32_t trailingBlanks = 0;
  // The group-code line being read; kept apart so that a code line holding
  // no number leaves the pair as it was.
  std::string codeLine;
};

// Reads the next code line and value line into the pair. False at the end of
// the input and for a code line that holds no number or one outside the
// 32-bit range; the pair then keeps its earlier values (a value line that is
// missing after a good code line leaves the new code and an empty value).
// Never throws for the content of the stream.
bool readGroupCodePair(std::istream& in, GroupCodePair& pair);

// Lines the pair reader consumed on this thread since the last reset.
[[nodiscard]] std::uint64_t linesRead() noexcept;
void resetLinesRead() noexcept;

// The decimal integer at the start of the text (leading white space and one
// sign allowed, anything after the digits ignored); 0 when there is none or
// it is outside the 32-bit range. Independent of the locale.
[[nodiscard]] std::int32_t toInt(std::string_view text) noexcept;
// The real at the start of the text, read likewise; 0 when there is none,
// when it is out of range, and for "nan" and "inf".
[[nodiscard]] double toReal(std::string_view text) noexcept;

}  // namespace torv::io::dxf
