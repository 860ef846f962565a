#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "torv/dwg/bit_writer.hpp"

namespace kdraw::dwg::testing {

// Bits spelled as '0' and '1', one field per string so that each can carry
// its own comment; blanks inside a field are ignored.
inline BitWriter bitsOf(std::initializer_list<std::string_view> fields) {
  BitWriter out;
  for (std::string_view field : fields)
    for (char c : field)
      if (c == '0' || c == '1') out.writeBit(c == '1');
  return out;
}

// The buffer's bits as '0' and '1'.
inline std::string bitString(const BitWriter& bits) {
  std::string text;
  for (std::uint64_t i = 0; i < bits.bitCount; ++i)
    text += ((bits.bytes[i >> 3] >> (7 - (i & 7))) & 1) ? '1' : '0';
  return text;
}

inline std::vector<std::uint8_t> bytesOf(std::initializer_list<unsigned> values) {
  std::vector<std::uint8_t> out;
  for (unsigned v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// A buffer of n bits that alternate 1, 0, 1... so that misplaced bits show.
inline BitWriter patternBits(std::uint64_t n) {
  BitWriter out;
  for (std::uint64_t i = 0; i < n; ++i) out.writeBit(i % 2 == 0);
  return out;
}

}  // namespace kdraw::dwg::testing
