#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {

// Where a table lies in the file's bytes.
struct FontTable {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// Characters first…last mapped to glyphs: linearly from `startGlyph`, or,
// with a glyph array, by the 16-bit glyph numbers stored at that file offset
// (plus `delta`, modulo 65536).
struct CharacterRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t startGlyph = 0;
  std::optional<std::uint64_t> glyphArray;
  std::uint16_t delta = 0;
};

struct Font::Data {
  std::vector<std::uint8_t> bytes;  // the whole file
  FontTable glyf;
  FontTable loca;
  FontTable hmtx;
  bool longOffsets = false;  // loca holds 32-bit offsets, else halved 16-bit ones
  std::uint32_t glyphCount = 0;
  std::uint32_t metricCount = 0;  // never more than hmtx holds
  double unitsPerEm = 1000;
  double capHeight = 700;
  std::vector<CharacterRange> ranges;  // in table order; the first that holds a character wins
};

namespace detail {

// A point of a glyph's contour as stored, in font units.
struct RawPoint {
  double x = 0;
  double y = 0;
  bool onCurve = false;
};

using RawContour = std::vector<RawPoint>;

// The character map: the winning Unicode subtable of `cmap` as ranges.
[[nodiscard]] core::Result<std::vector<CharacterRange>> readCharacterMap(
    const std::vector<std::uint8_t>& bytes, FontTable cmap);
// 0, the glyph for missing characters, when no range holds the character.
[[nodiscard]] std::uint32_t glyphIndexOf(const Font::Data& font, std::uint32_t codePoint);
// The glyph's contours with composite glyphs resolved; nothing when the glyph
// cannot be read.
[[nodiscard]] std::optional<std::vector<RawContour>> glyphContours(const Font::Data& font,
                                                                   std::uint32_t glyph);
// The closed loop of pieces a contour draws; pieces of no length left out.
[[nodiscard]] std::vector<OutlinePiece> piecesOfContour(const RawContour& contour);

}  // namespace detail
}  // namespace torv::kest::sketch
