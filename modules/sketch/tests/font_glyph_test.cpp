#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "font_fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/sketch/font.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fontfixture;
using fixture::expectNear;

constexpr const char* kUnreadableGlyph = "the font's outline of a character cannot be read";

Font fontOf(const FontSpec& spec) {
  auto r = Font::parse(fontBytes(spec));
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? Font() : core::valueOf(r);
}

// The small font with one more glyph, drawn for 'g'.
Font withGlyph(Bytes glyph, std::uint32_t advance = 600) {
  FontSpec spec = smallFont();
  spec.glyphs.push_back(std::move(glyph));
  spec.advances.push_back(advance);
  spec.characters.push_back({'g', std::uint16_t(spec.glyphs.size() - 1)});
  return fontOf(spec);
}

Font::Glyph glyphOf(const Font& font, std::uint32_t code) {
  auto r = font.glyph(code);
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? Font::Glyph() : core::valueOf(r);
}

void expectGlyphRefused(const Font& font, std::uint32_t code, const std::string& says = kUnreadableGlyph) {
  auto r = font.glyph(code);
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, says);
}

// The loop's corners: each straight piece's start.
std::vector<math::Vector2> cornersOf(const std::vector<OutlinePiece>& loop) {
  std::vector<math::Vector2> corners;
  for (const auto& p : loop) {
    EXPECT_FALSE(p.curved);
    EXPECT_EQ(p.control, p.start);
    corners.push_back(p.start);
  }
  return corners;
}

void expectClosed(const std::vector<OutlinePiece>& loop) {
  ASSERT_GE(loop.size(), 2u);
  for (std::size_t i = 0; i < loop.size(); ++i) {
    EXPECT_EQ(loop[i].end, loop[(i + 1) % loop.size()].start) << "after piece " << i;
  }
}

using Corners = std::vector<math::Vector2>;

TEST(FontGlyph, SquareGivesFourStraightPiecesAndItsAdvance) {
  Font::Glyph h = glyphOf(fontOf(smallFont()), 'H');
  EXPECT_EQ(h.advance, 1000);
  ASSERT_EQ(h.loops.size(), 1u);
  expectClosed(h.loops[0]);
  EXPECT_EQ(cornersOf(h.loops[0]), (Corners{{100, 0}, {900, 0}, {900, 800}, {100, 800}}));
}

TEST(FontGlyph, OffCurvePointsOnlyMakeCurvesFromTheFirstMidpoint) {
  Font::Glyph o = glyphOf(fontOf(smallFont()), 'O');
  EXPECT_EQ(o.advance, 800);
  ASSERT_EQ(o.loops.size(), 1u);
  const auto& loop = o.loops[0];
  expectClosed(loop);
  ASSERT_EQ(loop.size(), 4u);
  const math::Vector2 controls[] = {{400, 800}, {800, 400}, {400, 0}, {0, 400}};
  const math::Vector2 starts[] = {{200, 600}, {600, 600}, {600, 200}, {200, 200}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(loop[i].curved);
    EXPECT_EQ(loop[i].start, starts[i]);
    EXPECT_EQ(loop[i].control, controls[i]);
  }
}

TEST(FontGlyph, MissingCharacterDrawsGlyphZeroAndSpaceDrawsNothing) {
  Font font = fontOf(smallFont());
  Font::Glyph missing = glyphOf(font, 0x1F600);
  EXPECT_EQ(missing.advance, 500);
  ASSERT_EQ(missing.loops.size(), 1u);
  EXPECT_EQ(cornersOf(missing.loops[0]), (Corners{{50, 0}, {450, 0}, {450, 700}, {50, 700}}));
  Font::Glyph space = glyphOf(font, ' ');
  EXPECT_TRUE(space.loops.empty());
  EXPECT_EQ(space.advance, 250);
}

TEST(FontGlyph, FontWithoutDataHasNoGlyph) { expectGlyphRefused(Font(), 'H', "there is no font"); }

TEST(FontGlyph, AdvanceBeyondTheMetricsIsTheLastOneAndHalfAnEmWithoutAny) {
  FontSpec spec = smallFont();
  spec.advances.resize(2);  // the last metric, 1000, serves glyphs 2 and 3
  EXPECT_EQ(glyphOf(fontOf(spec), 'O').advance, 1000);
  spec.advances.clear();
  spec.unitsPerEm = 2048;
  EXPECT_EQ(glyphOf(fontOf(spec), 'O').advance, 1024);
}

TEST(FontGlyph, CompositePlacesItsComponentsByOffsetAndScale) {
  Font font = withGlyph(compositeGlyph({{kGlyphH, 10, 20}, {kGlyphH, 0, 0, 0.5}}));
  Font::Glyph g = glyphOf(font, 'g');
  ASSERT_EQ(g.loops.size(), 2u);
  EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{110, 20}, {910, 20}, {910, 820}, {110, 820}}));
  EXPECT_EQ(cornersOf(g.loops[1]), (Corners{{50, 0}, {450, 0}, {450, 400}, {50, 400}}));
}

// Byte arguments, and the two other transforms: x and y scales, and a 2 by 2
// matrix stored a, b, c, d and applied as (a x + c y, b x + d y).
TEST(FontGlyph, CompositeTransformsOfTwoScalesAndAMatrix) {
  Bytes g;
  put16(g, 0xFFFF);
  for (int i = 0; i < 4; ++i) put16(g, 0);
  put16(g, 0x0002 | 0x0080 | 0x0020);
  put16(g, kGlyphH);
  g.push_back(5);
  g.push_back(0xFD);  // -3
  for (std::uint32_t v : {0x0000u, 0x4000u, 0xC000u, 0x0000u}) put16(g, v);  // turn a quarter
  put16(g, 0x0040);  // two scales; byte arguments that are not offsets
  put16(g, kGlyphH);
  g.push_back(100);
  g.push_back(100);
  put16(g, 0x2000);  // x by 0.5
  put16(g, 0xC000);  // y by -1
  Font::Glyph glyph = glyphOf(withGlyph(g), 'g');
  ASSERT_EQ(glyph.loops.size(), 2u);
  EXPECT_EQ(cornersOf(glyph.loops[0]), (Corners{{5, 97}, {5, 897}, {-795, 897}, {-795, 97}}));
  EXPECT_EQ(cornersOf(glyph.loops[1]), (Corners{{50, 0}, {450, 0}, {450, -800}, {50, -800}}));
}

// Glyph k + 1 is a composite of glyph k + 2, down to a square at the end of
// the chain; glyph 4 + depth of the square is where the chain starts.
Font chainFont(int links) {
  FontSpec spec = smallFont();
  for (int k = 0; k < links; ++k) {
    spec.glyphs.push_back(compositeGlyph({{std::uint16_t(kSmallGlyphs + k + 1)}}));
    spec.advances.push_back(600);
  }
  spec.glyphs.push_back(simpleGlyph({box(0, 0, 10, 10)}));
  spec.advances.push_back(600);
  spec.characters.push_back({'g', kSmallGlyphs});
  return fontOf(spec);
}

TEST(FontGlyph, CompositesNestEightDeepButNotNine) {
  EXPECT_EQ(glyphOf(chainFont(8), 'g').loops.size(), 1u);
  expectGlyphRefused(chainFont(9), 'g');
}

TEST(FontGlyph, CompositeHoldsAtMost64Components) {
  std::vector<Component> parts(64, Component{kGlyphH});
  EXPECT_EQ(glyphOf(withGlyph(compositeGlyph(parts)), 'g').loops.size(), 64u);
  parts.push_back({kGlyphH});
  expectGlyphRefused(withGlyph(compositeGlyph(parts)), 'g');
}

// Each level names the next 64 times, eight levels deep: within every limit
// on depth and components, yet 64^8 squares. It must fail, not run for ever.
TEST(FontGlyph, CompositesThatMultiplyBeyondAnyRealGlyphFail) {
  FontSpec spec = smallFont();
  for (int level = 0; level < 8; ++level) {
    spec.glyphs.push_back(compositeGlyph(std::vector<Component>(64, {std::uint16_t(kSmallGlyphs + level + 1)})));
    spec.advances.push_back(600);
  }
  spec.glyphs.push_back(simpleGlyph({box(0, 0, 10, 10)}));
  spec.advances.push_back(600);
  spec.characters.push_back({'g', kSmallGlyphs});
  expectGlyphRefused(fontOf(spec), 'g');
}

TEST(FontGlyph, CompositeNamingItselfFails) {
  Font font = withGlyph(compositeGlyph({{kSmallGlyphs}}));
  expectGlyphRefused(font, 'g');
  EXPECT_EQ(glyphOf(font, 'H').loops.size(), 1u);  // the rest of the font still draws
}

// A glyph of raw bytes: one contour of `points` points, no instructions, then
// `rest` (flags and coordinates).
Bytes rawGlyph(std::uint32_t points, const Bytes& rest) {
  Bytes g;
  put16(g, 1);
  for (int i = 0; i < 4; ++i) put16(g, 0);
  put16(g, points - 1);
  put16(g, 0);
  g.insert(g.end(), rest.begin(), rest.end());
  return g;
}

TEST(FontGlyph, FlagRepeatStopsAtThePointCount) {
  Bytes rest{0x09, 255};  // on-curve, repeated 255 more times: only 2 fit
  for (std::uint32_t x : {0, 100, 0}) put16(rest, x);
  for (std::uint32_t y : {0, 0, 50}) put16(rest, y);
  Font::Glyph g = glyphOf(withGlyph(rawGlyph(3, rest)), 'g');
  ASSERT_EQ(g.loops.size(), 1u);
  EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{0, 0}, {100, 0}, {100, 50}}));
}

// Byte deltas with their signs, and coordinates kept from the point before.
TEST(FontGlyph, ShortAndRepeatedCoordinates) {
  Bytes rest{0x37, 0x15, 0x23, 10, 40, 20, 30};
  Font::Glyph g = glyphOf(withGlyph(rawGlyph(3, rest)), 'g');
  ASSERT_EQ(g.loops.size(), 1u);
  EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{10, 20}, {10, -10}, {-30, -10}}));
}

TEST(FontGlyph, BrokenGlyphsFail) {
  Bytes tooManyPoints;
  put16(tooManyPoints, 1);
  for (int i = 0; i < 4; ++i) put16(tooManyPoints, 0);
  put16(tooManyPoints, 0xFFFF);
  put16(tooManyPoints, 0);
  Bytes fallingEnds = simpleGlyph({box(0, 0, 10, 10), box(0, 0, 5, 5)});
  set16(fallingEnds, 12, 3);  // the second contour ends where the first does

  const struct {
    const char* what;
    Bytes glyph;
  } cases[] = {{"65536 points", tooManyPoints}, {"end indices not rising", fallingEnds}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectGlyphRefused(withGlyph(c.glyph), 'g');
  }
}

TEST(FontGlyph, GlyphNumberPastTheCountFails) {
  FontSpec spec = smallFont();
  spec.characters.push_back({'g', 40});
  expectGlyphRefused(fontOf(spec), 'g');
}

TEST(FontGlyph, LocaOffsetsThatFallOrPassTheGlyfTableFail) {
  FontSpec spec = smallFont();
  auto tables = tablesOf(spec);
  auto& loca = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == "loca"; })->bytes;
  auto& glyf = std::find_if(tables.begin(), tables.end(), [](const Table& t) { return t.tag == "glyf"; })->bytes;
  set16(loca, 2 * kGlyphO, 0x7FFF);        // 'O' starts after it ends
  set16(loca, 2 * kGlyphH + 2, std::uint32_t(glyf.size() / 2 + 1));  // 'H' ends past glyf
  auto r = Font::parse(assemble(tables));
  ASSERT_FALSE(core::isError(r));
  expectGlyphRefused(core::valueOf(r), 'O');
  expectGlyphRefused(core::valueOf(r), 'H');
  EXPECT_EQ(core::valueOf(r).capHeight(), 700);  // 'H' could not be read
}

TEST(FontGlyph, SinglePointContourIsDropped) {
  Font::Glyph g = glyphOf(withGlyph(simpleGlyph({{{5, 5}}, box(0, 0, 10, 10)})), 'g');
  ASSERT_EQ(g.loops.size(), 1u);
  EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
}

TEST(FontGlyph, ContourCollapsingToOnePieceIsDropped) {
  // Out to (10, 0) and back: one straight piece each way, the second the
  // closing one; and a contour of three points in one place.
  Font::Glyph g = glyphOf(withGlyph(simpleGlyph({{{0, 0}, {10, 0}}, {{3, 3}, {3, 3}, {3, 3}}})), 'g');
  EXPECT_EQ(g.loops.size(), 1u);
  g = glyphOf(withGlyph(simpleGlyph({{{3, 3}, {3, 3}, {3, 3}}})), 'g');
  EXPECT_TRUE(g.loops.empty());
}

// An off-curve point between two on-curve points at one place: a curve out
// and back with no length between its ends. It is left out.
TEST(FontGlyph, SpikeOutAndBackIsDropped) {
  Font::Glyph g =
      glyphOf(withGlyph(simpleGlyph({{{0, 0}, {100, 100, false}, {0, 0}, {200, 0}, {200, 200}}})), 'g');
  ASSERT_EQ(g.loops.size(), 1u);
  EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{0, 0}, {200, 0}, {200, 200}}));
}

TEST(FontGlyph, CurveWithItsControlOnTheLineOfItsEndsIsStraight) {
  for (int control : {50, 150}) {
    SCOPED_TRACE(control);
    Font::Glyph g =
        glyphOf(withGlyph(simpleGlyph({{{0, 0}, {control, 0, false}, {100, 0}, {100, 100}}})), 'g');
    ASSERT_EQ(g.loops.size(), 1u);
    EXPECT_EQ(cornersOf(g.loops[0]), (Corners{{0, 0}, {100, 0}, {100, 100}}));
  }
  Font::Glyph bent = glyphOf(withGlyph(simpleGlyph({{{0, 0}, {50, 1, false}, {100, 0}, {100, 100}}})), 'g');
  ASSERT_EQ(bent.loops.size(), 1u);
  EXPECT_TRUE(bent.loops[0][0].curved);
}

// The walk starts at the first on-curve point, wherever it is, and closes
// back to it; an off-curve point last in the contour bends the closing piece.
TEST(FontGlyph, WalkStartsAtTheFirstOnCurvePoint) {
  Font::Glyph g =
      glyphOf(withGlyph(simpleGlyph({{{0, 100, false}, {0, 0}, {100, 0}, {100, 100, false}}})), 'g');
  ASSERT_EQ(g.loops.size(), 1u);
  const auto& loop = g.loops[0];
  expectClosed(loop);
  ASSERT_EQ(loop.size(), 3u);
  EXPECT_EQ(loop[0].start, (math::Vector2{0, 0}));
  EXPECT_FALSE(loop[0].curved);
  EXPECT_TRUE(loop[1].curved);
  EXPECT_EQ(loop[1].end, (math::Vector2{50, 100}));  // between the two off-curve points
  EXPECT_TRUE(loop[2].curved);
  EXPECT_EQ(loop[2].end, (math::Vector2{0, 0}));
}

// Every printable ASCII letter of a real font: closed loops of pieces that
// follow one another, straight ones with their control at their start.
TEST(FontGlyph, DejaVuLettersAreClosedLoops) {
  auto r = Font::parse(dejaVuBytes());
  ASSERT_FALSE(core::isError(r));
  const Font& font = core::valueOf(r);
  for (std::uint32_t c = 0x21; c < 0x7F; ++c) {
    SCOPED_TRACE(c);
    Font::Glyph g = glyphOf(font, c);
    EXPECT_GT(g.advance, 0);
    EXPECT_FALSE(g.loops.empty());
    for (const auto& loop : g.loops) {
      expectClosed(loop);
      for (const auto& p : loop) {
        if (!p.curved) {
          EXPECT_EQ(p.control, p.start);
        }
      }
    }
  }
  Font::Glyph o = glyphOf(font, 'o');
  EXPECT_EQ(o.loops.size(), 2u);
  EXPECT_TRUE(o.loops[0][0].curved || o.loops[0][1].curved);
  Font::Glyph eAcute = glyphOf(font, 0xE9);  // a composite of "e" and an accent
  EXPECT_EQ(eAcute.loops.size(), 3u);
}

}  // namespace
}  // namespace torv::kest::sketch
