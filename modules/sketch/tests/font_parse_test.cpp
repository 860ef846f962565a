/*
 * Checks that parsing font bytes, or loading a font file from disk, either gives a Font with its
 * header numbers, glyph and metric counts, offset size, character-to-glyph mapping and cap height,
 * or is refused with the refused code and a message naming the reason. Fonts are built with the
 * fixtures from a FontSpec or a list of tables, and a single field is then spoiled to reach each
 * refusal. Glyph numbers are read straight from the parsed data through detail::glyphIndexOf, and
 * cap height through what Font reports, including its fallback to 0.7 em.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

#include "font_fixtures.hpp"
#include "text/font_data.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fontfixture;

// Reports a parse error as a test failure with its message, then returns a default Font so later
// checks fail on empty data instead of taking the value of an error.
Font parsed(Bytes bytes) {
  auto r = Font::parse(std::move(bytes));
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? Font() : core::valueOf(r);
}

// ASSERT stops the helper when parsing succeeds, so errorOf is only read from an error; every
// refusal here is expected to carry the same prefix before its reason.
void expectUnreadable(Bytes bytes, const std::string& why) {
  auto r = Font::parse(std::move(bytes));
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, "the font cannot be read: " + why);
}

// A cmap that is the last table of the file and ends right after the first
// subtable, a format 4 without segments. Its first 8 bytes read as a second
// encoding record that names nothing useful; a third lies past the end.
Bytes shortCmap(std::uint32_t encodings) {
  Bytes c;
  put16(c, 0);
  put16(c, encodings);
  put16(c, 3);
  put16(c, 1);
  put32(c, 12);
  // The subtable starts at byte 12, after the 4-byte header and one 8-byte record, and the whole
  // table is 20 bytes, so a third record at byte 20 starts exactly at the end.
  put16(c, 4);
  put16(c, 8);
  put16(c, 0);
  put16(c, 0);
  return c;
}

// Reads the parsed data directly, so a character that no subtable maps shows as glyph 0, as 'Z'
// does below.
std::uint32_t glyphNumberOf(const Font& font, std::uint32_t code) {
  return detail::glyphIndexOf(*font.data(), code);
}

TEST(FontParse, SmallFontGivesItsHeaderNumbersAndCapHeight) {
  Font font = parsed(fontBytes(smallFont()));
  ASSERT_FALSE(font.empty());
  EXPECT_EQ(font.unitsPerEm(), 1000);
  // 800 is the top of the 'H' square, not the 0.7 em fallback of 700.
  EXPECT_EQ(font.capHeight(), 800);
  EXPECT_EQ(font.data()->glyphCount, 4u);
  EXPECT_EQ(font.data()->metricCount, 4u);
  EXPECT_FALSE(font.data()->longOffsets);
  EXPECT_EQ(glyphNumberOf(font, 'H'), kGlyphH);
  EXPECT_EQ(glyphNumberOf(font, 'O'), kGlyphO);
  EXPECT_EQ(glyphNumberOf(font, 'Z'), 0u);
}

TEST(FontParse, DefaultFontHasNoData) {
  Font font;
  EXPECT_TRUE(font.empty());
  // With no data the cap height is the fallback of 0.7 em at the default 1000 units per em.
  EXPECT_EQ(font.capHeight(), 700);
  EXPECT_EQ(font.unitsPerEm(), 1000);
}

TEST(FontParse, LongLocaOffsetsReadTheSameGlyphs) {
  FontSpec spec = smallFont();
  spec.longOffsets = true;
  Font font = parsed(fontBytes(spec));
  EXPECT_TRUE(font.data()->longOffsets);
  EXPECT_EQ(font.capHeight(), 800);
}

// The second font's 'H' is only 600 high, so a cap height of 800 shows that the first font was
// read.
TEST(FontParse, CollectionReadsItsFirstFont) {
  FontSpec second = smallFont();
  second.glyphs[kGlyphH] = simpleGlyph({box(0, 0, 500, 600)});
  Bytes first = fontBytes(smallFont());
  Bytes other = fontBytes(second);
  Bytes ttc;
  put32(ttc, 0x74746366);  // "ttcf"
  put32(ttc, 0x00010000);
  put32(ttc, 2);
  put32(ttc, 0);  // offsets filled below
  put32(ttc, 0);
  // Table offsets count from the start of the file, so each font's tables
  // move by where the font lands.
  auto placed = [](Bytes font, std::uint32_t at) {
    // The table count is the big-endian 16-bit value at bytes 4 and 5; each 16-byte record follows
    // the 12-byte header and holds its table's offset at byte 8.
    std::size_t count = std::size_t(font[4]) << 8 | font[5];
    for (std::size_t i = 0; i < count; ++i) set32(font, 12 + 16 * i + 8, get32(font, 12 + 16 * i + 8) + at);
    return font;
  };
  // The collection header is 20 bytes (tag, version, count and two offsets), so the first font
  // begins at 20 and the second right after it.
  std::uint32_t firstAt = 20;
  std::uint32_t otherAt = firstAt + std::uint32_t(first.size());
  set32(ttc, 12, firstAt);
  set32(ttc, 16, otherAt);
  Bytes a = placed(first, firstAt);
  Bytes b = placed(other, otherAt);
  ttc.insert(ttc.end(), a.begin(), a.end());
  ttc.insert(ttc.end(), b.begin(), b.end());
  EXPECT_EQ(parsed(ttc).capHeight(), 800);
}

// One spoiled field of the small font per row.
TEST(FontParse, DamagedFilesAreRefusedWithTheirReason) {
  // withTables spoils the table list before it is assembled, so the directory still matches the
  // tables; the other helpers drop one table, edit one table's bytes, or swap the cmap's
  // encodings.
  const auto small = [] { return fontBytes(smallFont()); };
  const auto withTables = [](std::function<void(std::vector<Table>&)> spoil) {
    auto tables = tablesOf(smallFont());
    spoil(tables);
    return assemble(tables);
  };
  const auto without = [&](const std::string& tag) {
    return withTables([tag](auto& t) { std::erase_if(t, [&](const Table& x) { return x.tag == tag; }); });
  };
  const auto withTable = [&](const std::string& tag, std::function<void(Bytes&)> spoil) {
    return withTables([=](auto& t) {
      for (auto& x : t) {
        if (x.tag == tag) spoil(x.bytes);
      }
    });
  };
  const auto withCmap = [&](std::vector<Encoding> encodings) {
    FontSpec spec = smallFont();
    spec.encodings = std::move(encodings);
    return fontBytes(spec);
  };
  const std::string cff =
      "its outlines are PostScript (CFF), which is not read here - use a TrueType font (.ttf)";
  const struct {
    std::string what;
    std::function<Bytes()> make;
    std::string why;
  } cases[] = {
      {"3 bytes", [] { return Bytes{0, 1, 0}; }, "it is too short to be a font"},
      {"collection of 15 bytes", [] { Bytes b{'t', 't', 'c', 'f'}; b.resize(15); return b; },
       "it is too short to be a font"},
      {"collection's first font past the end", [] {
         // A 16-byte collection whose first font starts at 13 leaves only 3 bytes for that font.
         Bytes b{'t', 't', 'c', 'f'};
         b.resize(16);
         set32(b, 12, 13);
         return b;
       }, "it is too short to be a font"},
      {"OpenType with CFF", [&] { return assemble(tablesOf(smallFont()), 0x4F54544F); }, cff},
      {"unknown version", [&] { return assemble(tablesOf(smallFont()), 0x00020000); },
       "it is not a TrueType font"},
      {"CFF table and no glyf", [&] {
         return withTables([](auto& t) {
           std::erase_if(t, [](const Table& x) { return x.tag == "glyf"; });
           t.push_back({"CFF ", Bytes(8, 0)});
         });
       }, cff},
      {"no loca", [&] { return without("loca"); }, "it has no outlines"},
      {"no hhea", [&] { return without("hhea"); }, "a table it needs is missing"},
      {"no cmap", [&] { return without("cmap"); }, "a table it needs is missing"},
      {"table one byte past the end", [&] {
         Bytes b = small();
         std::size_t r = recordOf(b, "maxp");
         // Makes the offset plus the length of maxp come to the file's size plus one.
         set32(b, r + 12, std::uint32_t(b.size() - get32(b, r + 8) + 1));
         return b;
       }, "a table lies outside the file"},
      {"table beyond the end", [&] {
         Bytes b = small();
         set32(b, recordOf(b, "head") + 8, std::uint32_t(b.size() + 1));
         return b;
       }, "a table lies outside the file"},
      {"offset and length that wrap in 32 bits", [&] {
         Bytes b = small();
         std::size_t r = recordOf(b, "head");
         // The length makes offset plus length 0x100000001, which a 32-bit sum would wrap to 1,
         // inside the file; the row expects the parse to refuse it anyway.
         set32(b, r + 12, 0xFFFFFFFFu - get32(b, r + 8) + 2);
         return b;
       }, "a table lies outside the file"},
      {"directory longer than the file", [&] { Bytes b = small(); set16(b, 4, 0xFFFF); return b; },
       "a table lies outside the file"},
      {"units per em 15", [&] { return withTable("head", [](Bytes& t) { set16(t, 18, 15); }); },
       "its header is not a font's"},
      {"no glyphs", [&] { return withTable("maxp", [](Bytes& t) { set16(t, 4, 0); }); },
       "its header is not a font's"},
      {"head cut off by the file's end", [&] {
         return withTables([](auto& t) {
           std::erase_if(t, [](const Table& x) { return x.tag == "head"; });
           // A 20-byte head holds a valid units per em of 1000 at byte 18 but ends before the
           // fields that follow.
           t.push_back({"head", Bytes(20, 0)});
           set16(t.back().bytes, 18, 1000);
         });
       }, "its header is not a font's"},
      {"short loca", [&] { return withTable("loca", [](Bytes& t) { t.resize(t.size() - 2); }); },
       "its index of glyphs is too short"},
      {"long loca read as short one's length", [&] {
         // Byte 50 of head chooses long loca offsets, so a loca built with short ones holds only
         // half the bytes that are needed.
         return withTable("head", [](Bytes& t) { set16(t, 50, 1); });
       }, "its index of glyphs is too short"},
      {"no encodings", [&] { return withTable("cmap", [](Bytes& t) { set16(t, 2, 0); }); },
       "it has no table of Unicode characters"},
      {"only a Macintosh table", [&] { return withCmap({{1, 0, cmapFormat4({{'H', 1}})}}); },
       "it has no table of Unicode characters"},
      {"only format 6", [&] { Bytes s(10, 0); set16(s, 0, 6); return withCmap({{3, 1, s}}); },
       "it has no table of Unicode characters"},
      {"too many groups", [&] {
         Bytes s = cmapFormat12({{'H', 1}});
         // Format 12 keeps its group count at byte 12; 100001 is refused as unsound, while 100000
         // in the next row passes that check and fails only because the groups run past the end.
         set32(s, 12, 100001);
         return withCmap({{3, 10, s}});
       }, "its table of characters is not sound"},
      {"groups past the file's end", [&] {
         Bytes s = cmapFormat12({{'H', 1}});
         set32(s, 12, 100000);
         return withCmap({{3, 10, s}});
       }, "its table of characters is cut short"},
      {"segments past the file's end", [&] {
         Bytes s = cmapFormat4({{'H', 1}});
         // The segment count times two, at byte 6, becomes 0xFFFE, that is 32767 segments, whose
         // arrays cannot fit in the table.
         set16(s, 6, 0xFFFE);
         return withCmap({{3, 1, s}});
       }, "its table of characters is cut short"},
      {"encoding record cut off by the file's end", [&] {
         return withTables([](auto& t) {
           std::erase_if(t, [](const Table& x) { return x.tag == "cmap"; });
           // Three records: the second is read from the subtable's bytes, and the third starts at
           // the table's end.
           t.push_back({"cmap", shortCmap(3)});
         });
       }, "its table of characters is cut short"},
  };
  // SCOPED_TRACE names the failing row in each message, since every row goes through the same
  // check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectUnreadable(c.make(), c.why);
  }
}

TEST(FontParse, FileOfExactlyTheLimitLoadsAndOneByteMoreIsTooLarge) {
  // The process id in the folder name keeps test runs at the same time from sharing files.
  auto folder = std::filesystem::temp_directory_path() / ("torv-font-limit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const Bytes bytes = fontBytes(smallFont());
  // Zeros after the tables change nothing; the file system need not store them.
  auto write = [&](const std::filesystem::path& path, std::uintmax_t size) {
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // resize_file pads with zeros, so the limit file is exactly 64 MiB, 67108864 bytes, with no
    // need to write them.
    std::filesystem::resize_file(path, size);
  };
  write(folder / "limit.ttf", std::uintmax_t(64) << 20);
  write(folder / "over.ttf", (std::uintmax_t(64) << 20) + 1);
  auto atLimit = Font::load(folder / "limit.ttf");
  auto over = Font::load(folder / "over.ttf");
  // Removed before the assertions, so a failed ASSERT does not leave 64 MiB files behind.
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(core::isError(atLimit)) << core::errorOf(atLimit).message;
  EXPECT_EQ(core::valueOf(atLimit).capHeight(), 800);
  ASSERT_TRUE(core::isError(over));
  EXPECT_EQ(core::errorOf(over).message, "the font file is too large: " + (folder / "over.ttf").string());
}

TEST(FontParse, MissingFileAndFolderCannotBeOpened) {
  auto missing = std::filesystem::temp_directory_path() / "torv-no-such-font.ttf";
  auto folder = std::filesystem::temp_directory_path();
  // A missing path and a directory both get the same refusal, naming the path.
  for (const auto& path : {missing, folder}) {
    SCOPED_TRACE(path.string());
    auto r = Font::load(path);
    ASSERT_TRUE(core::isError(r));
    EXPECT_EQ(core::errorOf(r).code, core::code::refused);
    EXPECT_EQ(core::errorOf(r).message, "the font file cannot be opened: " + path.string());
  }
}

TEST(FontParse, Format12WinsOverFormat4) {
  FontSpec spec = smallFont();
  spec.encodings = {{3, 1, cmapFormat4({{'H', kGlyphH}})}, {3, 10, cmapFormat12({{'H', kGlyphO}})}};
  EXPECT_EQ(glyphNumberOf(parsed(fontBytes(spec)), 'H'), kGlyphO);
  // Between two format 4 subtables, the (3, 1) one is used over a (0, 3) one listed before it.
  spec.encodings = {{0, 3, cmapFormat4({{'H', kGlyphH}})}, {3, 1, cmapFormat4({{'H', kGlyphO}})}};
  EXPECT_EQ(glyphNumberOf(parsed(fontBytes(spec)), 'H'), kGlyphO);
  // Between two format 12 subtables, the first listed, here (0, 4), is used.
  spec.encodings = {{0, 4, cmapFormat12({{'H', kGlyphH}})}, {3, 10, cmapFormat12({{'H', kGlyphO}})}};
  EXPECT_EQ(glyphNumberOf(parsed(fontBytes(spec)), 'H'), kGlyphH);
}

// A segment from 0x41 with delta 0xFFFE: 'A' gets glyph 65535, and the glyph
// numbers then wrap to 0, 1, 2.
TEST(FontParse, Format4GlyphNumbersWrapPast65535) {
  Bytes s = cmapFormat4({{'A', 0}});
  std::size_t segments = 2;
  // The end codes start at byte 14, after the format 4 header; the start codes and deltas follow
  // at 2 and 4 times the segment count past byte 16, past the reserved pad.
  set16(s, 14, 'D');  // end code of the first segment
  set16(s, 16 + 2 * segments, 'A');
  // The delta is 65470: 'A' (65) gives 65535, and 'B' (66) gives 65536, which wraps to 0.
  set16(s, 16 + 4 * segments, (0xFFFF - 'A') & 0xFFFF);
  FontSpec spec = smallFont();
  spec.encodings = {{3, 1, s}};
  Font font = parsed(fontBytes(spec));
  EXPECT_EQ(glyphNumberOf(font, 'A'), 65535u);
  EXPECT_EQ(glyphNumberOf(font, 'B'), 0u);
  EXPECT_EQ(glyphNumberOf(font, 'C'), 1u);
  EXPECT_EQ(glyphNumberOf(font, 'D'), 2u);
  EXPECT_EQ(font.capHeight(), 0.7 * 1000);  // 'H' is in no segment
}

// A segment whose glyphs come from an array that follows the range offsets.
TEST(FontParse, Format4GlyphArrayAddsTheDeltaAndKeepsZero) {
  Bytes s;
  put16(s, 4);
  put16(s, 0);
  put16(s, 0);
  put16(s, 4);  // two segments
  for (int i = 0; i < 3; ++i) put16(s, 0);
  put16(s, 'J');
  put16(s, 0xFFFF);
  put16(s, 0);
  put16(s, 'H');
  put16(s, 0xFFFF);
  put16(s, 1);  // delta of the first segment
  put16(s, 1);
  // A range offset counts bytes from its own position, so 4 skips both offsets and lands on the
  // glyph array: 'H', 'I' and 'J' take entries 0, 1 and 0xFFFF.
  put16(s, 4);  // from this range offset to the array right after the offsets
  put16(s, 0);
  for (std::uint16_t g : {0, 1, 0xFFFF}) put16(s, g);
  FontSpec spec = smallFont();
  // At 2000 units per em the fallback is 1400, which cannot be mistaken for the 800 of the 'H'
  // square.
  spec.unitsPerEm = 2000;
  spec.encodings = {{3, 1, s}};
  Font font = parsed(fontBytes(spec));
  EXPECT_EQ(glyphNumberOf(font, 'H'), 0u);  // a stored 0 stays 0
  EXPECT_EQ(glyphNumberOf(font, 'I'), 2u);
  EXPECT_EQ(glyphNumberOf(font, 'J'), 0u);  // 0xFFFF + 1 wraps to 0
  EXPECT_EQ(font.capHeight(), 1400);  // 'H' has glyph 0: 0.7 em
}

TEST(FontParse, GlyphArrayOutsideTheFileGivesGlyphZero) {
  Bytes s = cmapFormat4({{'H', 1}});
  // With two segments the range offsets start at byte 28; 0xFFF0 points past the table, and the
  // parse still succeeds.
  set16(s, 16 + 3 * 4, 0xFFF0);  // the first segment's range offset
  FontSpec spec = smallFont();
  spec.encodings = {{3, 1, s}};
  Font font = parsed(fontBytes(spec));
  EXPECT_EQ(glyphNumberOf(font, 'H'), 0u);
}

TEST(FontParse, Format4WithoutSegmentsMapsEverythingToGlyphZero) {
  auto tables = tablesOf(smallFont());
  std::erase_if(tables, [](const Table& x) { return x.tag == "cmap"; });
  tables.push_back({"cmap", shortCmap(2)});
  Font font = parsed(assemble(tables));
  // The second record, read from the subtable's bytes, adds nothing, and a format 4 subtable with
  // zero segments leaves no ranges.
  EXPECT_TRUE(font.data()->ranges.empty());
  EXPECT_EQ(glyphNumberOf(font, 'H'), 0u);
}

TEST(FontParse, MetricCountIsCutToWhatHmtxHolds) {
  FontSpec spec = smallFont();
  auto tables = tablesOf(spec);
  for (auto& t : tables) {
    // Each long metric takes 4 bytes, so 9 bytes hold 2 whole ones, and the count of 4 is cut to
    // 2.
    if (t.tag == "hmtx") t.bytes.resize(9);
  }
  Font font = parsed(assemble(tables));
  EXPECT_EQ(font.data()->metricCount, 2u);
}

// Cap height falls back to 0.7 em when 'H' is unmapped, cannot be drawn, or does not rise above 0,
// as the flat box, whose top is 0, shows.
TEST(FontParse, CapHeightFallsBackWhenHIsMissingOrBroken) {
  FontSpec noH = smallFont();
  noH.characters = {{' ', kGlyphSpace}};
  noH.unitsPerEm = 2048;
  EXPECT_DOUBLE_EQ(parsed(fontBytes(noH)).capHeight(), 0.7 * 2048);

  FontSpec brokenH = smallFont();
  brokenH.glyphs[kGlyphH] = compositeGlyph({{kGlyphH}});  // names itself to no end
  EXPECT_EQ(parsed(fontBytes(brokenH)).capHeight(), 700);

  FontSpec flatH = smallFont();
  flatH.glyphs[kGlyphH] = simpleGlyph({box(0, -300, 500, 0)});
  EXPECT_DOUBLE_EQ(parsed(fontBytes(flatH)).capHeight(), 700);
  flatH.unitsPerEm = 2000;
  EXPECT_DOUBLE_EQ(parsed(fontBytes(flatH)).capHeight(), 1400);

  FontSpec highControl = smallFont();
  // The curve from (0, 0) through (250, 900) to (500, 0) peaks at only 450, yet the cap height is
  // 900, so the off-curve point's height counts.
  highControl.glyphs[kGlyphH] = simpleGlyph({{{0, 0}, {250, 900, false}, {500, 0}}});
  EXPECT_EQ(parsed(fontBytes(highControl)).capHeight(), 900);
}

TEST(FontParse, DejaVuSansReads) {
  Font font = parsed(dejaVuBytes());
  EXPECT_EQ(font.unitsPerEm(), 2048);
  // 1493 comes from the outline of DejaVu's 'H' at 2048 units per em, above the 0.7 em fallback of
  // 1433.6.
  EXPECT_EQ(font.capHeight(), 1493);
}

}  // namespace
}  // namespace torv::kest::sketch
