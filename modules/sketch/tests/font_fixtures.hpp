#pragma once

// Small TrueType files built byte by byte, so that every table and every glyph
// of a test is known exactly and can be spoiled one field at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace torv::kest::sketch::fontfixture {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

inline void set16(Bytes& b, std::size_t at, std::uint32_t v) {
  b.at(at) = std::uint8_t(v >> 8);
  b.at(at + 1) = std::uint8_t(v);
}

inline void set32(Bytes& b, std::size_t at, std::uint32_t v) {
  set16(b, at, v >> 16);
  set16(b, at + 2, v & 0xFFFF);
}

inline std::uint32_t get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 |
         std::uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

struct Table {
  std::string tag;  // four characters
  Bytes bytes;
};

// A font file: the directory, then each table in order, padded to 4 bytes.
inline Bytes assemble(const std::vector<Table>& tables, std::uint32_t version = 0x00010000) {
  Bytes out;
  put32(out, version);
  put16(out, std::uint32_t(tables.size()));
  for (int i = 0; i < 3; ++i) put16(out, 0);
  std::uint32_t offset = 12 + 16 * std::uint32_t(tables.size());
  for (const auto& t : tables) {
    for (char c : t.tag) out.push_back(std::uint8_t(c));
    put32(out, 0);
    put32(out, offset);
    put32(out, std::uint32_t(t.bytes.size()));
    offset += (std::uint32_t(t.bytes.size()) + 3) & ~3u;
  }
  for (const auto& t : tables) {
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    while (out.size() % 4 != 0) out.push_back(0);
  }
  return out;
}

// Where the directory record of the table with this tag begins in a font
// assembled above.
inline std::size_t recordOf(const Bytes& font, const std::string& tag) {
  std::size_t count = std::size_t(font.at(4)) << 8 | font.at(5);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = 12 + 16 * i;
    if (std::string(font.begin() + long(at), font.begin() + long(at) + 4) == tag) return at;
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

inline std::size_t tableOffset(const Bytes& font, const std::string& tag) {
  return get32(font, recordOf(font, tag) + 8);
}

struct GlyphPoint {
  int x = 0;
  int y = 0;
  bool on = true;
};

using Contour = std::vector<GlyphPoint>;

// A simple glyph stored plainly: every coordinate a 16-bit delta, no repeats.
inline Bytes simpleGlyph(const std::vector<Contour>& contours) {
  Bytes g;
  put16(g, std::uint32_t(contours.size()));
  for (int i = 0; i < 4; ++i) put16(g, 0);  // bounding box, not read
  std::uint32_t end = 0;
  for (const auto& c : contours) {
    end += std::uint32_t(c.size());
    put16(g, end - 1);
  }
  put16(g, 0);  // no instructions
  for (const auto& c : contours) {
    for (const auto& p : c) g.push_back(p.on ? 1 : 0);
  }
  int last = 0;
  for (const auto& c : contours) {
    for (const auto& p : c) {
      put16(g, std::uint16_t(p.x - last));
      last = p.x;
    }
  }
  last = 0;
  for (const auto& c : contours) {
    for (const auto& p : c) {
      put16(g, std::uint16_t(p.y - last));
      last = p.y;
    }
  }
  return g;
}

inline Contour box(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Component {
  std::uint16_t glyph = 0;
  int dx = 0;
  int dy = 0;
  double scale = 1;  // one scale for both axes; 1 writes none
};

// Offsets as 16-bit arguments; a scale of 1 is left out.
inline Bytes compositeGlyph(const std::vector<Component>& parts) {
  Bytes g;
  put16(g, 0xFFFF);
  for (int i = 0; i < 4; ++i) put16(g, 0);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& c = parts[i];
    std::uint32_t flags = 0x0001 | 0x0002;
    if (c.scale != 1) flags |= 0x0008;
    if (i + 1 < parts.size()) flags |= 0x0020;
    put16(g, flags);
    put16(g, c.glyph);
    put16(g, std::uint16_t(c.dx));
    put16(g, std::uint16_t(c.dy));
    if (c.scale != 1) put16(g, std::uint16_t(std::lround(c.scale * 16384)));
  }
  return g;
}

using CharacterMap = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

// Format 4: one segment per character, its glyph by delta, then the closing
// 0xFFFF segment.
inline Bytes cmapFormat4(const CharacterMap& characters) {
  std::uint32_t segments = std::uint32_t(characters.size()) + 1;
  Bytes s;
  put16(s, 4);
  put16(s, 16 + 8 * segments);
  put16(s, 0);
  put16(s, 2 * segments);
  for (int i = 0; i < 3; ++i) put16(s, 0);  // search hints, not read
  for (const auto& [code, glyph] : characters) put16(s, code);
  put16(s, 0xFFFF);
  put16(s, 0);
  for (const auto& [code, glyph] : characters) put16(s, code);
  put16(s, 0xFFFF);
  for (const auto& [code, glyph] : characters) put16(s, (glyph - code) & 0xFFFF);
  put16(s, 1);
  for (std::uint32_t i = 0; i < segments; ++i) put16(s, 0);
  return s;
}

// Format 12: one group per character.
inline Bytes cmapFormat12(const CharacterMap& characters) {
  Bytes s;
  put16(s, 12);
  put16(s, 0);
  put32(s, 16 + 12 * std::uint32_t(characters.size()));
  put32(s, 0);
  put32(s, std::uint32_t(characters.size()));
  for (const auto& [code, glyph] : characters) {
    put32(s, code);
    put32(s, code);
    put32(s, glyph);
  }
  return s;
}

struct Encoding {
  std::uint16_t platform = 3;
  std::uint16_t encoding = 1;
  Bytes subtable;
};

inline Bytes cmapTable(const std::vector<Encoding>& encodings) {
  Bytes t;
  put16(t, 0);
  put16(t, std::uint32_t(encodings.size()));
  std::uint32_t offset = 4 + 8 * std::uint32_t(encodings.size());
  for (const auto& e : encodings) {
    put16(t, e.platform);
    put16(t, e.encoding);
    put32(t, offset);
    offset += std::uint32_t(e.subtable.size());
  }
  for (const auto& e : encodings) t.insert(t.end(), e.subtable.begin(), e.subtable.end());
  return t;
}

struct FontSpec {
  std::uint32_t unitsPerEm = 1000;
  bool longOffsets = false;
  std::vector<Bytes> glyphs;  // glyph 0 first
  std::vector<std::uint32_t> advances;  // one per glyph
  CharacterMap characters;
  std::vector<Encoding> encodings;  // empty: one (3, 1) format 4 of `characters`
};

inline Bytes headTable(const FontSpec& spec) {
  Bytes t(54, 0);
  set32(t, 0, 0x00010000);
  set32(t, 12, 0x5F0F3CF5);
  set16(t, 18, spec.unitsPerEm);
  set16(t, 50, spec.longOffsets ? 1 : 0);
  return t;
}

inline Bytes maxpTable(std::uint32_t glyphs) {
  Bytes t;
  put32(t, 0x00005000);
  put16(t, glyphs);
  return t;
}

inline Bytes hheaTable(std::uint32_t metrics) {
  Bytes t(36, 0);
  set32(t, 0, 0x00010000);
  set16(t, 34, metrics);
  return t;
}

inline Bytes hmtxTable(const std::vector<std::uint32_t>& advances) {
  Bytes t;
  for (auto a : advances) {
    put16(t, a);
    put16(t, 0);
  }
  return t;
}

// glyf with each glyph padded to an even length, and its loca.
inline std::pair<Bytes, Bytes> glyfAndLoca(const FontSpec& spec) {
  Bytes glyf;
  Bytes loca;
  auto mark = [&] {
    if (spec.longOffsets) put32(loca, std::uint32_t(glyf.size()));
    else put16(loca, std::uint32_t(glyf.size() / 2));
  };
  for (const auto& g : spec.glyphs) {
    mark();
    glyf.insert(glyf.end(), g.begin(), g.end());
    if (glyf.size() % 2 != 0) glyf.push_back(0);
  }
  mark();
  return {glyf, loca};
}

inline std::vector<Table> tablesOf(const FontSpec& spec) {
  auto [glyf, loca] = glyfAndLoca(spec);
  auto encodings = spec.encodings;
  if (encodings.empty()) encodings.push_back({3, 1, cmapFormat4(spec.characters)});
  return {{"cmap", cmapTable(encodings)},
          {"glyf", glyf},
          {"head", headTable(spec)},
          {"hhea", hheaTable(std::uint32_t(spec.advances.size()))},
          {"hmtx", hmtxTable(spec.advances)},
          {"loca", loca},
          {"maxp", maxpTable(std::uint32_t(spec.glyphs.size()))}};
}

inline Bytes fontBytes(const FontSpec& spec) { return assemble(tablesOf(spec)); }

// Glyph numbers of the small font.
enum : std::uint16_t { kMissingBox = 0, kGlyphH = 1, kGlyphO = 2, kGlyphSpace = 3, kSmallGlyphs = 4 };

// Four glyphs in 1000 units per em: a box for missing characters, "H" as a
// 800 by 800 square standing on the baseline (so the cap height is 800), "O"
// as a contour of off-curve points only, and an empty space.
inline FontSpec smallFont() {
  FontSpec f;
  f.glyphs = {simpleGlyph({box(50, 0, 450, 700)}), simpleGlyph({box(100, 0, 900, 800)}),
              simpleGlyph({{{0, 400, false}, {400, 800, false}, {800, 400, false}, {400, 0, false}}}),
              Bytes{}};
  f.advances = {500, 1000, 800, 250};
  f.characters = {{' ', kGlyphSpace}, {'H', kGlyphH}, {'O', kGlyphO}};
  return f;
}

inline const char* dejaVuPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// DejaVuSans as it lies on disk (the package fonts-dejavu-core).
inline Bytes dejaVuBytes() {
  std::ifstream in(dejaVuPath(), std::ios::binary);
  EXPECT_TRUE(in.good()) << "install fonts-dejavu-core for " << dejaVuPath();
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace torv::kest::sketch::fontfixture
