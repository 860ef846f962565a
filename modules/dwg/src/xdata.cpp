/*
 * Converts extended-data records between their byte form and lists of XdataItem. decodeXdataItems
 * walks the bytes one item at a time through decodeValue and stops at the first item that is
 * unknown or cut short. encodeXdataItems appends the encoding of each item with encodeItem.
 * Strings are written as UTF-16 or as code-page bytes depending on the unicode flag. Layer
 * references (1003) are turned into names or handles through the callbacks in the context, and the
 * big-endian 64-bit helpers handle the handle items.
 */
#include "torv/dwg/xdata.hpp"

#include <bit>
#include <charconv>

#include "torv/dwg/utf16.hpp"

// Each value of an extended-data record is one item byte c (the group code is
// 1000 + c) and its value; numbers are little-endian except the 8-byte
// handles of 1003 and 1005, which are most significant first.
namespace kdraw::dwg {
namespace {

// Each cap matches the width of a length field: two bytes for Unicode units, and one byte for
// code-page text and binary chunks.
constexpr std::size_t kMaxUnicodeUnits = 0xFFFF;
constexpr std::size_t kMaxCodePageBytes = 0xFF;
// Written into every code-page string; the decoder does not read it back.
constexpr std::uint8_t kAnsiCodePage = 30;
constexpr std::size_t kMaxChunk = 0xFF;

// Reads count bytes, least significant first, by building the value from the highest byte down;
// bytes 0x34 0x12 with a count of 2 give 0x1234. There is no bounds check here, so callers test
// fits first.
std::uint64_t littleEndianAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint64_t value = 0;
  for (int k = count - 1; k >= 0; --k) value = (value << 8) | bytes[at + static_cast<std::size_t>(k)];
  return value;
}

double doubleAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::bit_cast<double>(littleEndianAt(bytes, at, 8));
}

void appendLittleEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int count) {
  for (int k = 0; k < count; ++k) out.push_back(static_cast<std::uint8_t>((value >> (8 * k)) & 0xFF));
}

void appendDouble(std::vector<std::uint8_t>& out, double value) {
  appendLittleEndian(out, std::bit_cast<std::uint64_t>(value), 8);
}

// Uppercase hex with no leading zeros: 0x1a2b gives "1A2B" and 0 gives "0". Seventeen characters
// hold the 16 digits of the largest value.
std::string upperHex(std::uint64_t value) {
  char buffer[17];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  std::string text(buffer, end);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Hexadecimal digits up to the first other character; none gives 0.
std::uint64_t parseHexPrefix(const std::string& text) {
  std::uint64_t value = 0;
  for (char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

// Decodes the value of the item at `at` whose byte is c into `item`; returns
// the offset of the next item, or 0 when the value does not fit or c is no
// item byte (an item is never at offset 0 after another).
std::size_t decodeValue(const std::vector<std::uint8_t>& bytes, std::size_t at, unsigned c, bool unicode,
                        const XdataDecodeContext& context, XdataItem& item) {
  // The caller only calls with at inside bytes, so left cannot wrap. Each need below counts the
  // item byte itself.
  const std::size_t left = bytes.size() - at;
  const auto fits = [left](std::size_t need) { return need <= left; };
  switch (c) {
    case 0: {
      // A two-byte unit count follows, then two bytes per unit; a count of 3 makes the item 9
      // bytes long.
      if (unicode) {
        if (!fits(3)) return 0;
        const std::size_t n = littleEndianAt(bytes, at + 1, 2);
        if (!fits(3 + 2 * n)) return 0;
        std::vector<std::uint16_t> units(n);
        for (std::size_t k = 0; k < n; ++k)
          units[k] = static_cast<std::uint16_t>(littleEndianAt(bytes, at + 3 + 2 * k, 2));
        item.text = utf16ToUtf8(units);
        return at + 3 + 2 * n;
      }
      // The header is four bytes: the item byte, the length, the code page and one more byte; the
      // text starts at at + 4.
      if (!fits(4)) return 0;
      const std::size_t n = bytes[at + 1];  // the code page at at + 2 is not used
      if (!fits(4 + n)) return 0;
      item.text.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + n));
      return at + 4 + n;
    }
    case 2:
      if (!fits(2)) return 0;
      // A zero byte reads as "{" and any other byte as "}".
      item.text.assign(1, bytes[at + 1] == 0 ? '{' : '}');
      return at + 2;
    case 3:
    case 5: {
      if (!fits(9)) return 0;
      std::size_t position = at + 1;
      // position is a local copy; the return value is computed from at, whatever readBigEndian64
      // does with it.
      const std::uint64_t handle = readBigEndian64(bytes, position);
      if (c == 5) {
        item.text = upperHex(handle);
      } else if (context.layerName) {
        item.text = context.layerName(handle);
      }
      return at + 9;
    }
    case 4: {
      if (!fits(2)) return 0;
      // One chunk of at most 255 bytes; each chunk decodes as its own 1004 item.
      const std::size_t n = bytes[at + 1];
      if (!fits(2 + n)) return 0;
      item.binary.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
      return at + 2 + n;
    }
    // Three doubles take 24 bytes, plus the item byte, for 25.
    case 10: case 11: case 12: case 13:
      if (!fits(25)) return 0;
      item.x = doubleAt(bytes, at + 1);
      item.y = doubleAt(bytes, at + 9);
      item.z = doubleAt(bytes, at + 17);
      return at + 25;
    case 40: case 41: case 42:
      if (!fits(9)) return 0;
      item.real = doubleAt(bytes, at + 1);
      return at + 9;
    case 70:
      if (!fits(3)) return 0;
      // Sign-extended from 16 bits, so 0xFFFF reads as -1.
      item.integer = static_cast<std::int16_t>(littleEndianAt(bytes, at + 1, 2));
      return at + 3;
    case 71:
      if (!fits(5)) return 0;
      item.integer = static_cast<std::int32_t>(littleEndianAt(bytes, at + 1, 4));
      return at + 5;
    default:
      // An unknown item byte returns 0, and decodeXdataItems stops there.
      return 0;
  }
}

// Unicode text is cut to 65535 units and code-page text to 255 bytes, so each length fits its
// field.
void encodeText(std::vector<std::uint8_t>& out, const std::string& text, bool unicode) {
  out.push_back(0);
  if (unicode) {
    std::vector<std::uint16_t> units = utf8ToUtf16(text);
    if (units.size() > kMaxUnicodeUnits) units.resize(kMaxUnicodeUnits);
    appendLittleEndian(out, units.size(), 2);
    for (std::uint16_t unit : units) appendLittleEndian(out, unit, 2);
    return;
  }
  const std::size_t n = text.size() < kMaxCodePageBytes ? text.size() : kMaxCodePageBytes;
  out.push_back(static_cast<std::uint8_t>(n));
  out.push_back(kAnsiCodePage);
  // Fills the fourth header byte, which decodeValue skips.
  out.push_back(0);
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

void encodeBinary(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& binary) {
  std::size_t done = 0;
  do {  // an empty value still gives one chunk
    // 600 bytes give chunks of 255, 255 and 90.
    const std::size_t n = binary.size() - done < kMaxChunk ? binary.size() - done : kMaxChunk;
    out.push_back(4);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), binary.begin() + static_cast<std::ptrdiff_t>(done),
               binary.begin() + static_cast<std::ptrdiff_t>(done + n));
    done += n;
  } while (done < binary.size());
}

// Codes not listed here write nothing. A 1003 item with no layerHandle callback writes handle 0,
// and 1070 keeps only the low 16 bits.
void encodeItem(std::vector<std::uint8_t>& out, const XdataItem& item, bool unicode,
                const XdataEncodeContext& context) {
  const int code = item.code;
  if (code == 1000) {
    encodeText(out, item.text, unicode);
  } else if (code == 1002) {
    out.push_back(2);
    // Only "}" encodes as 1; any other text comes back as "{".
    out.push_back(item.text == "}" ? 1 : 0);
  } else if (code == 1003) {
    out.push_back(3);
    appendBigEndian64(out, context.layerHandle ? context.layerHandle(item.text) : 0);
  } else if (code == 1004) {
    encodeBinary(out, item.binary);
  } else if (code == 1005) {
    out.push_back(5);
    appendBigEndian64(out, parseHexPrefix(item.text));
  } else if (code >= 1010 && code <= 1013) {
    out.push_back(static_cast<std::uint8_t>(code - 1000));
    appendDouble(out, item.x);
    appendDouble(out, item.y);
    appendDouble(out, item.z);
  } else if (code >= 1040 && code <= 1042) {
    out.push_back(static_cast<std::uint8_t>(code - 1000));
    appendDouble(out, item.real);
  } else if (code == 1070) {
    out.push_back(70);
    appendLittleEndian(out, static_cast<std::uint32_t>(item.integer), 2);
  } else if (code == 1071) {
    out.push_back(71);
    appendLittleEndian(out, static_cast<std::uint32_t>(item.integer), 4);
  }
}

}  // namespace

std::vector<XdataItem> decodeXdataItems(const std::vector<std::uint8_t>& bytes, bool unicode,
                                        const XdataDecodeContext& context) {
  std::vector<XdataItem> items;
  std::size_t at = 0;
  // When an item cannot be decoded, the items read before it are returned and the rest of the
  // bytes are dropped.
  while (at < bytes.size()) {
    const unsigned c = bytes[at];
    XdataItem item;
    item.code = 1000 + static_cast<std::int32_t>(c);
    const std::size_t next = decodeValue(bytes, at, c, unicode, context, item);
    if (next == 0) break;
    items.push_back(std::move(item));
    at = next;
  }
  return items;
}

std::vector<std::uint8_t> encodeXdataItems(const std::vector<XdataItem>& items, bool unicode,
                                           const XdataEncodeContext& context) {
  std::vector<std::uint8_t> out;
  for (const XdataItem& item : items) encodeItem(out, item, unicode, context);
  return out;
}

// Bytes past the end count as zero and position still moves on by 8. With only 0x12 0x34 left, the
// result is 0x1234000000000000.
std::uint64_t readBigEndian64(const std::vector<std::uint8_t>& bytes, std::size_t& position) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    const bool inside = position < bytes.size() && k < bytes.size() - position;
    value = (value << 8) | (inside ? bytes[position + k] : 0);
  }
  position += 8;
  return value;
}

void appendBigEndian64(std::vector<std::uint8_t>& bytes, std::uint64_t value) {
  // The most significant byte goes first, matching readBigEndian64.
  for (int k = 7; k >= 0; --k) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * k)) & 0xFF));
}

}  // namespace kdraw::dwg
