// The character map: which Unicode subtable of `cmap` is read, and how its
// segments or groups become ranges of characters.
#include <string>
#include <string_view>

#include "text/font_bytes.hpp"
#include "text/font_data.hpp"
#include "torv/core/error.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using detail::FontBytes;

// More groups than Unicode could use in any sensible font.
constexpr std::uint32_t kMostCharacterGroups = 100000;

// The source location defaults to the caller's, so the error points at the failing check.
core::Error unreadableMap(std::string_view reason,
                          core::SourceLocation where = core::SourceLocation::current()) {
  return refused("the font cannot be read: " + std::string(reason), where);
}

struct Subtable {
  std::uint64_t offset = 0;  // in the file
  std::uint16_t format = 0;
  // 0 means not a usable Unicode subtable.
  int priority = 0;
};

// Full Unicode before the Basic Multilingual Plane, Windows before Unicode.
int priorityOf(std::uint16_t format, std::uint16_t platform, std::uint16_t encoding) {
  if (format == 12 && ((platform == 3 && encoding == 10) || platform == 0)) return 4;
  if (format == 4 && platform == 3 && encoding == 1) return 3;
  if (format == 4 && platform == 0) return 2;
  return 0;
}

// The first subtable of the highest priority. A record that cannot be read
// stops the scan and leaves the reader unsound.
Subtable chooseSubtable(FontBytes& in, FontTable cmap, std::uint16_t count) {
  Subtable best;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Records are 8 bytes from cmap + 4: platform, encoding, then a 32-bit subtable offset
    // relative to the cmap table.
    std::uint64_t record = cmap.offset + 4 + 8 * std::uint64_t(i);
    if (!in.fits(record, 8)) {
      in.markUnsound();
      break;
    }
    std::uint16_t platform = in.u16(record);
    std::uint16_t encoding = in.u16(record + 2);
    std::uint64_t at = cmap.offset + in.u32(record + 4);
    if (!in.fits(at, 2)) {
      in.markUnsound();
      break;
    }
    std::uint16_t format = in.u16(at);
    int priority = priorityOf(format, platform, encoding);
    // The strict comparison keeps the first of several subtables with equal priority.
    if (priority > best.priority) best = {at, format, priority};
  }
  return best;
}

core::Result<std::vector<CharacterRange>> readGroups(FontBytes& in, std::uint64_t at) {
  std::uint32_t count = in.u32(at + 12);
  // The count is rejected before looping, so a corrupt count cannot drive a huge scan.
  if (count > kMostCharacterGroups) return unreadableMap("its table of characters is not sound");
  std::vector<CharacterRange> ranges;
  for (std::uint32_t i = 0; i < count && in.sound(); ++i) {
    // Groups are 12 bytes from +16: first character, last character, first glyph.
    std::uint64_t group = at + 16 + 12 * std::uint64_t(i);
    CharacterRange r{in.u32(group), in.u32(group + 4), in.u32(group + 8)};
    if (in.sound() && r.last >= r.first) ranges.push_back(r);
  }
  return ranges;
}

// One segment with its glyph numbers taken from `delta` on: split in two where
// they would pass 65535, the rest going on from glyph 0.
void addLinearSegment(std::vector<CharacterRange>& ranges, std::uint32_t first, std::uint32_t last,
                      std::uint16_t delta) {
  std::uint32_t g0 = (first + delta) & 0xFFFF;
  // For example, first 10, last 20 and delta 65520 give g0 65530 and room 6. Since 10 ≥ 6, the
  // result is {10, 15, 65530} then {16, 20, 0}, and character 16 wraps to glyph 0.
  std::uint32_t room = 65536 - g0;
  if (last - first < room) {
    ranges.push_back({first, last, g0});
    return;
  }
  ranges.push_back({first, first + room - 1, g0});
  ranges.push_back({first + room, last, 0});
}

std::vector<CharacterRange> readSegments(FontBytes& in, std::uint64_t at) {
  std::vector<CharacterRange> ranges;
  // The low bit is cleared so the arrays below stay aligned. The end codes start at +14; starts,
  // deltas and range offsets each follow one array of `doubled` bytes later, the starts after a
  // 2-byte gap.
  std::uint64_t doubled = in.u16(at + 6) & ~1u;
  std::uint64_t count = doubled / 2;
  for (std::uint64_t i = 0; i < count && in.sound(); ++i) {
    std::uint32_t last = in.u16(at + 14 + 2 * i);
    std::uint32_t first = in.u16(at + 16 + doubled + 2 * i);
    auto delta = in.u16(at + 16 + 2 * doubled + 2 * i);
    std::uint64_t offsetAt = at + 16 + 3 * doubled + 2 * i;
    std::uint16_t rangeOffset = in.u16(offsetAt);
    // A segment starting at 0xFFFF, or running backwards, is skipped.
    if (!in.sound() || first == 0xFFFF || last < first) continue;
    if (rangeOffset != 0) {
      // The glyph array is addressed from the offset word's own position; the delta is kept to add
      // to each glyph read from it.
      ranges.push_back({first, last, 0, offsetAt + rangeOffset, delta});
    } else {
      addLinearSegment(ranges, first, last, delta);
    }
  }
  return ranges;
}

}  // namespace

namespace detail {

core::Result<std::vector<CharacterRange>> readCharacterMap(const std::vector<std::uint8_t>& bytes,
                                                           FontTable cmap) {
  FontBytes in(bytes);
  std::uint16_t count = in.u16(cmap.offset + 2);
  if (!in.sound() || count == 0) return unreadableMap("it has no table of Unicode characters");
  Subtable chosen = chooseSubtable(in, cmap, count);
  if (chosen.priority == 0) return unreadableMap("it has no table of Unicode characters");
  core::Result<std::vector<CharacterRange>> ranges =
      chosen.format == 12 ? readGroups(in, chosen.offset) : readSegments(in, chosen.offset);
  if (core::isError(ranges)) return ranges;
  // Reads past the end yield 0 and are caught only here, after the whole run.
  if (!in.sound()) return unreadableMap("its table of characters is cut short");
  return ranges;
}

std::uint32_t glyphIndexOf(const Font::Data& font, std::uint32_t codePoint) {
  // The first range containing the code point decides; a code point in no range maps to glyph 0.
  for (const auto& r : font.ranges) {
    if (codePoint < r.first || codePoint > r.last) continue;
    std::uint64_t step = codePoint - r.first;
    if (!r.glyphArray) return std::uint32_t((r.startGlyph + step) & 0xFFFFFF);
    FontBytes in(font.bytes);
    std::uint16_t stored = in.u16(*r.glyphArray + 2 * step);
    // A stored 0 stays 0, and the delta is added only to glyphs that are present, wrapping at
    // 65536.
    if (!in.sound() || stored == 0) return 0;
    return (stored + r.delta) & 0xFFFF;
  }
  return 0;
}

}  // namespace detail
}  // namespace torv::kest::sketch
