/*
 * Tests for parseShxFont and loadShxFont on byte strings built in memory. They cover refused
 * headers with their exact error texts, the three file kinds, the name and information record,
 * files cut short, stroke commands, arcs, nested subshapes, big-font escape ranges, unifont
 * records, glyph building shared across threads, and the file checks made by the loader.
 * shxShapesFile and shxBigFont lay out whole files from definitions made by shxDef. shxParsed
 * reports the parser's error on failure, and shxGlyphOf returns an empty glyph on a miss so that a
 * test continues after the failed check. shxRun wraps a list of codes as shape 1 and returns its
 * glyph.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "torv/engine/shx_font.hpp"

namespace torv::engine {
namespace {

using math::Vector2;

// Little-endian with both bytes masked: 0x1234 becomes 0x34, 0x12.
void shxPut16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so 0x00010002 becomes the bytes 02 00 01 00.
void shxPut32(std::string& s, unsigned v) {
  shxPut16(s, v & 0xFFFF);
  shxPut16(s, v >> 16);
}

using ShxDefs = std::vector<std::pair<unsigned, std::string>>;

// A shapes file: signature, header and index, then the definitions.
std::string shxShapesFile(const ShxDefs& defs) {
  // The signature is 24 bytes. Three 16-bit words follow, so a file with no definitions is 30
  // bytes, which the smallest-file test asserts.
  std::string s = "AutoCAD-86 shapes 1.0\r\n\x1A";
  shxPut16(s, 0);
  shxPut16(s, 0);
  shxPut16(s, static_cast<unsigned>(defs.size()));
  // Each index entry is a number and a length, 4 bytes in all. No offsets are stored: the bodies
  // follow in index order.
  for (const auto& [number, def] : defs) {
    shxPut16(s, number);
    shxPut16(s, static_cast<unsigned>(def.size()));
  }
  for (const auto& d : defs) s += d.second;
  return s;
}

// A definition: name, NUL, byte codes.
std::string shxDef(const std::string& name, std::vector<int> codes) {
  std::string s = name;
  s.push_back('\0');
  // Codes above 127 become negative chars but keep their byte value; the bulge test passes bulge &
  // 0xFF for this reason.
  for (const int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

std::shared_ptr<ShxFont> shxParsed(const std::string& bytes) {
  std::string error;
  auto font = parseShxFont(bytes, &error);
  // On failure the parser's error text is attached to the failure message, and the null pointer is
  // returned for the caller to guard.
  EXPECT_TRUE(font) << error;
  return font;
}

const ShxGlyph& shxGlyphOf(const ShxFont& font, unsigned number) {
  const ShxGlyph* g = font.glyph(number);
  EXPECT_NE(g, nullptr);
  // A static empty glyph lets a reference be returned even when the glyph is missing.
  static const ShxGlyph none;
  return g ? *g : none;
}

// The glyph of one shape made of the given byte codes.
ShxGlyph shxRun(std::vector<int> codes) {
  const auto font = shxParsed(shxShapesFile({{1, shxDef("s", std::move(codes))}}));
  return shxGlyphOf(*font, 1);
}

TEST(ShxFont, HeadersThatAreRefused) {
  // The smallest valid file cut to 29 bytes is one byte short, and is refused as not a file of
  // this format.
  const std::string sig = "AutoCAD-86 shapes 1.0\r\n\x1A";
  // In these three cases the 0x1A end of the signature comes late, after long text, and only two
  // header bytes follow. The kind word in the signature picks which header is reported as
  // truncated.
  const std::string longSig = std::string("AutoCAD-86 shapes ") + std::string(30, 'x') + "\x1A";
  const std::string longUni = std::string("AutoCAD-86 unifont ") + std::string(29, 'x') + "\x1A";
  const std::string longBig = std::string("AutoCAD-86 bigfont ") + std::string(29, 'x') + "\x1A";
  std::string infoCut = "AutoCAD-86 unifont 1.0\r\n\x1A";
  shxPut32(infoCut, 0);
  // The unifont header is a 32-bit count and a 16-bit information length. The case below supplies
  // only 10 of the 50 bytes.
  shxPut16(infoCut, 50);  // 50 bytes of information that are not there
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {(sig + std::string(6, '\0')).substr(0, 29), "not an SHX file"},
      {std::string(70, 'A'), "not an SHX file"},
      {"AutoCAD-8\x1A" + std::string(30, '\0'), "not an SHX file"},
      {"AutoCAD-87 shapes\x1A" + std::string(30, '\0'), "not an SHX file"},
      {"AutoCAD-86 glyphs 1.0\x1A" + std::string(30, '\0'), "unknown SHX format"},
      {longSig + "ab", "truncated shapes header"},
      {longUni + "ab", "truncated unifont header"},
      {longBig + "ab", "truncated bigfont header"},
      {infoCut + std::string(10, '\0'), "truncated unifont header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::string error;
    EXPECT_EQ(parseShxFont(c.bytes, &error), nullptr);
    EXPECT_EQ(error, c.says);
  }
}

TEST(ShxFont, SmallestFileHasNoShapesAndKindsFollowTheSignature) {
  const std::string smallest = shxShapesFile({});
  ASSERT_EQ(smallest.size(), 30u);
  const auto font = shxParsed(smallest);
  EXPECT_EQ(font->kind, ShxFont::Kind::Shapes);
  EXPECT_TRUE(font->shapes.empty());
  // With no information record, the height above the baseline defaults to 1.0.
  EXPECT_EQ(font->above, 1.0);

  // A signature naming both kinds is read as a unifont. The bytes that follow use the unifont
  // layout: a 32-bit count, a 16-bit information length, then padding.
  std::string both = "AutoCAD-86 bigfont unifont\x1A";
  shxPut32(both, 0);
  shxPut16(both, 0);
  both += std::string(4, '\0');
  EXPECT_EQ(shxParsed(both)->kind, ShxFont::Kind::Unifont);
}

TEST(ShxFont, ShapesFileNamesAndInformation) {
  // Definition 0 gives the font name and the heights above and below (6 and 2). Definition 66 has
  // no NUL, and number 65 is defined twice.
  const auto font = shxParsed(shxShapesFile({{0, shxDef("My font", {6, 2})},
                                             {65, shxDef("arrow", {0x14, 0})},
                                             {66, std::string("NoNul")},
                                             {65, shxDef("Again", {0x10, 0})}}));
  EXPECT_EQ(font->name, "My font");
  EXPECT_EQ(font->above, 6);
  EXPECT_EQ(font->below, 2);
  // Number 0 holds the information, not a shape.
  EXPECT_FALSE(font->hasShape(0));
  EXPECT_TRUE(font->hasShape(66));
  EXPECT_EQ(font->shapeNumber("again"), 65u);  // the later definition replaced the first
  EXPECT_EQ(font->shapeNumber("arrow"), 0u);
  EXPECT_EQ(font->shapeName(65), "AGAIN");
  EXPECT_EQ(font->shapeName(7), "");
  // A definition without a NUL still counts as a shape, but draws nothing and has zero advance.
  const ShxGlyph& empty = shxGlyphOf(*font, 66);
  EXPECT_TRUE(empty.strokes.empty());
  EXPECT_EQ(empty.advance, (Vector2{0, 0}));
  EXPECT_EQ(empty.maxX, 0);
  EXPECT_EQ(font->glyph(7), nullptr);
}

TEST(ShxFont, EveryCutOfAFileReadsWhatFits) {
  // The whole file is 38 bytes of header and index plus two 4-byte bodies, 46 bytes in all.
  const std::string whole = shxShapesFile({{1, shxDef("a", {0x14, 0})}, {2, shxDef("b", {0x10, 0})}});
  // A cut file is still accepted down to the 30-byte header. The first body is complete from size
  // 42 on, the second only at 46; a partly present body is dropped.
  for (std::size_t size = 30; size <= whole.size(); ++size) {
    SCOPED_TRACE(size);
    const auto font = shxParsed(whole.substr(0, size));
    ASSERT_TRUE(font);
    const bool firstFits = size >= whole.size() - 4;
    EXPECT_EQ(font->hasShape(1), firstFits);
    EXPECT_EQ(font->hasShape(2), size == whole.size());
  }
}

TEST(ShxFont, VectorsDotsAndPenCommands) {
  // Pen down then pen up with no move leaves a dot: one stroke of two equal points.
  const ShxGlyph dot = shxRun({1, 2, 0});
  ASSERT_EQ(dot.strokes.size(), 1u);
  EXPECT_EQ(dot.strokes[0], (std::vector<Vector2>{{0, 0}, {0, 0}}));

  // The points show that the high nibble is the length and the low nibble the direction: 0x14 goes
  // to (0, 1), then 0x21 adds (2, 1).
  const ShxGlyph vectors = shxRun({0x14, 0x21, 0});
  ASSERT_EQ(vectors.strokes.size(), 1u);
  EXPECT_EQ(vectors.strokes[0], (std::vector<Vector2>{{0, 0}, {0, 1}, {2, 2}}));
  EXPECT_EQ(vectors.advance, (Vector2{2, 2}));
  EXPECT_EQ(vectors.maxY, 2);

  // Scale: divided by 0 is unchanged; times 0 keeps the pen where it is.
  EXPECT_EQ(shxRun({3, 0, 0x10, 0}).advance, (Vector2{1, 0}));
  // With scale 0, the vector 0x10 and the displacement 8, 5, 5 each append a point at the start,
  // and the octant arc 10, 1, 0x01 appends none. That gives 3 points and zero advance.
  const ShxGlyph zero = shxRun({4, 0, 0x10, 8, 5, 5, 10, 1, 0x01, 0});
  EXPECT_EQ(zero.advance, (Vector2{0, 0}));
  ASSERT_EQ(zero.strokes.size(), 1u);
  EXPECT_EQ(zero.strokes[0].size(), 3u);  // two points appended at the start, no arc
  // Pen up moves without drawing; 14 skips the next command with its operands.
  const ShxGlyph moves = shxRun({2, 0x10, 1, 14, 8, 5, 5, 0x14, 0});
  ASSERT_EQ(moves.strokes.size(), 1u);
  EXPECT_EQ(moves.strokes[0], (std::vector<Vector2>{{1, 0}, {1, 1}}));
  // Command 6 on an empty stack changes nothing, not even the stroke.
  const ShxGlyph pop = shxRun({0x10, 6, 0x10, 5, 0x10, 6, 0x14, 0});
  ASSERT_EQ(pop.strokes.size(), 2u);
  EXPECT_EQ(pop.strokes[0].size(), 4u);
  EXPECT_EQ(pop.strokes[1], (std::vector<Vector2>{{2, 0}, {2, 1}}));
  // Lists of command 9 end at (0, 0); a missing operand reads as 0.
  EXPECT_EQ(shxRun({9, 1, 2, 3, 4, 0, 0, 0x10, 0}).advance, (Vector2{5, 6}));
  // A displacement cut after x reads y as 0, and no end byte is needed.
  EXPECT_EQ(shxRun({8, 3}).advance, (Vector2{3, 0}));
}

TEST(ShxFont, BulgesOfHalfCirclesTurnBySign) {
  for (const int bulge : {127, -127}) {
    SCOPED_TRACE(bulge);
    // A bulge arc from (0, 0) to (2, 0) with bulge ±127 is a half circle around (1, 0) of radius
    // 1. It passes through (1, -1) for a positive bulge and (1, 1) for a negative one.
    const ShxGlyph g = shxRun({12, 2, 0, bulge & 0xFF, 0});
    ASSERT_EQ(g.strokes.size(), 1u);
    const auto& points = g.strokes[0];
    EXPECT_EQ(points.size(), 17u);  // pi in steps of pi/16
    const Vector2 middle = points[8];
    EXPECT_NEAR(middle.x, 1, 1e-9);
    EXPECT_NEAR(middle.y, bulge > 0 ? -1 : 1, 1e-9);
    for (const Vector2 p : points) EXPECT_NEAR(math::distance(p, {1, 0}), 1, 1e-9);
    EXPECT_EQ(g.advance, (Vector2{2, 0}));
  }
}

TEST(ShxFont, OctantArcsCloseAndStepFinely) {
  // Radius 2, from octant 0, all eight octants counter-clockwise.
  const ShxGlyph circle = shxRun({10, 2, 0x00, 0});
  ASSERT_EQ(circle.strokes.size(), 1u);
  const auto& points = circle.strokes[0];
  EXPECT_EQ(points.size(), 33u);
  EXPECT_NEAR(points.back().x, 0, 1e-9);
  EXPECT_NEAR(points.back().y, 0, 1e-9);
  EXPECT_NEAR(circle.minX, -4, 1e-9);
  // A quarter clockwise from octant 2: the top of the circle to its right.
  const ShxGlyph quarter = shxRun({10, 1, 0xA2, 0});
  EXPECT_NEAR(quarter.advance.x, 1, 1e-9);
  EXPECT_NEAR(quarter.advance.y, -1, 1e-9);
  // A fractional arc with no offsets is the octant arc.
  const ShxGlyph fraction = shxRun({11, 0, 0, 0, 1, 0xA2, 0});
  EXPECT_NEAR(fraction.advance.x, 1, 1e-9);
  EXPECT_NEAR(fraction.advance.y, -1, 1e-9);
}

TEST(ShxFont, SubshapesNestEightDeepAndKeepTheirBudget) {
  // Each level draws one unit and calls itself: the asked shape and 8 below.
  const ShxGlyph deep = shxRun({0x10, 7, 1, 0});
  EXPECT_EQ(deep.advance, (Vector2{9, 0}));
  ASSERT_EQ(deep.strokes.size(), 9u);

  // 500 calls per level would never end without the budget.
  std::vector<int> fan;
  // Each level makes 500 calls, which would be 500^8 calls at full depth. The test only asks that
  // parsing ends and that more than 8 units were drawn.
  for (int i = 0; i < 500; ++i) fan.insert(fan.end(), {7, 1});
  fan.insert(fan.begin(), 0x10);
  const ShxGlyph budgeted = shxRun(fan);
  EXPECT_GT(budgeted.advance.x, 8);

  // A subshape restores a lifted pen without leaving a dot.
  const auto font = shxParsed(shxShapesFile({{1, shxDef("a", {0x10, 0})}, {2, shxDef("b", {2, 7, 1, 0x14, 0})}}));
  const ShxGlyph& lifted = shxGlyphOf(*font, 2);
  ASSERT_EQ(lifted.strokes.size(), 1u);
  EXPECT_EQ(lifted.advance, (Vector2{1, 1}));
}

// A big font with one escape range 0x81-0x82 and the given shapes.
std::string shxBigFont(std::vector<int> info, const ShxDefs& defs) {
  // The signature is 25 bytes; five 16-bit words follow, so the index starts at byte 35.
  std::string s = "AutoCAD-86 bigfont 1.0\r\n\x1A";
  ShxDefs all = defs;
  // The information record goes first, as number 0.
  all.insert(all.begin(), {0, shxDef("big", std::move(info))});
  shxPut16(s, 0);
  shxPut16(s, static_cast<unsigned>(all.size()));
  shxPut16(s, 1);
  shxPut16(s, 0x81);
  shxPut16(s, 0x82);
  // Offsets are absolute. With only the information record, its body starts at byte 35 + 8 = 43.
  std::size_t at = s.size() + 8 * all.size();
  std::string body;
  for (const auto& [number, def] : all) {
    // Each index entry is a number, a length and a 32-bit offset, 8 bytes in all.
    shxPut16(s, number);
    shxPut16(s, static_cast<unsigned>(def.size()));
    shxPut32(s, static_cast<unsigned>(at + body.size()));
    body += def;
  }
  return s + body;
}

TEST(ShxFont, BigFontInformationAndSubshapeForms) {
  // An information record of three zero bytes yields 8 for both the height above and the character
  // width.
  const auto zero = shxParsed(shxBigFont({0, 0, 0}, {}));
  EXPECT_EQ(zero->kind, ShxFont::Kind::Bigfont);
  EXPECT_EQ(zero->above, 8);
  EXPECT_EQ(zero->charWidth, 8);
  ASSERT_EQ(zero->escapeRanges.size(), 1u);

  const auto font = shxParsed(shxBigFont({4, 0, 0, 2},
                                         {{0x8141, shxDef("", {0x10, 0})},
                                          {0x41, shxDef("", {0x14, 0})},
                                          {0x42, shxDef("", {7, 0x81, 0x41, 7, 0x41, 0})},
                                          {0x43, shxDef("", {7, 0, 0x81, 0x41, 1, 2, 4, 8, 0})}}));
  EXPECT_EQ(font->above, 4);
  EXPECT_EQ(font->charWidth, 2);
  EXPECT_EQ(shxGlyphOf(*font, 0x42).advance, (Vector2{1, 1}));
  // The extended form: placed at (1, 2), x scaled by 4 / 2, and no move.
  const ShxGlyph& placed = shxGlyphOf(*font, 0x43);
  ASSERT_EQ(placed.strokes.size(), 1u);
  EXPECT_EQ(placed.strokes[0], (std::vector<Vector2>{{1, 2}, {3, 2}}));
  EXPECT_EQ(placed.advance, (Vector2{0, 0}));
}

TEST(ShxFont, UnifontRecordsAndTwoByteSubshapes) {
  std::string s = "AutoCAD-86 unifont 1.0\r\n\x1A";
  const std::string info = shxDef("uni", {10, 3, 0, 0});
  // The count 3 covers the information record and the two shapes. Unifont records carry their
  // number and length inline, with no separate index.
  shxPut32(s, 3);
  shxPut16(s, static_cast<unsigned>(info.size()));
  s += info;
  // In a unifont, a subshape call reads two bytes, so 7, 0x26, 0x3A calls 0x263A.
  for (const auto& [number, def] : ShxDefs{{0x263A, shxDef("", {0x10, 0})}, {0x41, shxDef("", {7, 0x26, 0x3A, 0})}}) {
    shxPut16(s, number);
    shxPut16(s, static_cast<unsigned>(def.size()));
    s += def;
  }
  const auto font = shxParsed(s);
  EXPECT_EQ(font->name, "uni");
  EXPECT_EQ(font->above, 10);
  EXPECT_EQ(font->below, 3);
  EXPECT_TRUE(font->shapeNames.empty());
  EXPECT_EQ(shxGlyphOf(*font, 0x41).advance, (Vector2{1, 0}));
}

TEST(ShxFont, GlyphsAreBuiltOnceForAllThreads) {
  const auto font = shxParsed(shxShapesFile({{1, shxDef("a", {0x14, 0x10, 0})}}));
  std::vector<const ShxGlyph*> seen(8);
  std::vector<std::thread> threads;
  // Each thread writes only its own slot. Equal pointers afterwards show that one glyph was built
  // and handed to all eight threads.
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = font->glyph(1); });
  for (auto& t : threads) t.join();
  for (const ShxGlyph* g : seen) EXPECT_EQ(g, seen[0]);
}

TEST(ShxFont, LoadingTakesOnlyRegularFilesWithinTheCap) {
  // The folder has a fixed name, so it is cleared first in case an earlier run left it behind.
  const auto folder = std::filesystem::temp_directory_path() / "torv_shx_font_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::string error;
  // A directory is refused with the same "cannot open" text as an unreadable file.
  EXPECT_EQ(loadShxFont(folder, &error), nullptr);
  EXPECT_EQ(error, "cannot open " + folder.string());

  const auto big = folder / "big.shx";
  { std::ofstream(big) << shxShapesFile({}); }
  // The file is made one byte larger than 16 MiB (16,777,217 bytes), which loadShxFont refuses.
  std::filesystem::resize_file(big, (16u << 20) + 1);
  EXPECT_EQ(loadShxFont(big, &error), nullptr);
  EXPECT_EQ(error, "cannot open " + big.string());

  const auto good = folder / "good.shx";
  { std::ofstream(good, std::ios::binary) << shxShapesFile({{1, shxDef("a", {0x10, 0})}}); }
  const auto font = loadShxFont(good, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(font->hasShape(1));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace torv::engine
