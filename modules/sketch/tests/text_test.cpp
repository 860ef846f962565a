/*
 * Checks how text becomes outlines and sketch entities. textOutlines turns a string in a parsed
 * font into loops of straight or curved pieces, placed on a free baseline or along a line or arc.
 * codePointsOf decodes the string's UTF-8, and addText adds one reference entity per outline piece
 * to a sketch. Most cases use the small test font, parsed once and shared, so corner positions can
 * be worked out by hand from its 800-unit square H. Refusals are checked by their error code and
 * exact message, and addText's refusals must leave the sketch as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "fixtures.hpp"
#include "font_fixtures.hpp"
#include "text/text_decode.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/text.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fontfixture;
using fixture::expectNear;
using Loops = std::vector<std::vector<OutlinePiece>>;
constexpr double kTextPi = std::numbers::pi;

// On a parse failure the test is marked failed with the error's message and a default Font is
// returned, so the caller still gets a value and its later checks report their own failures.
Font fontOf(const FontSpec& spec) {
  auto r = Font::parse(fontBytes(spec));
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? Font() : core::valueOf(r);
}

// The small font, whose "H" is 800 units square with an advance of 1000: at
// height 8 it is 8 mm square and takes 10 mm of the baseline.
const Font& smallText() {
  // Parsed on the first call only and kept for the rest of the run, so each later call returns the
  // same object.
  static const Font font = fontOf(smallFont());
  return font;
}

// Like fontOf: an error fails the test and yields no loops, so a following size check fails
// instead of reading an error.
Loops outlinesOf(const Font& font, std::string_view text, const TextOptions& options) {
  auto r = textOutlines(font, text, options);
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  return core::isError(r) ? Loops() : core::valueOf(r);
}

template <class T>
void expectTextRefused(const core::Result<T>& r, const std::string& says) {
  // ASSERT returns from this helper only, so the code and message are compared only when the
  // result is an error; the message must match exactly, including its number formatting.
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, says);
}

// For a loop of straight pieces the starts are its corners, in the order the loop runs.
std::vector<math::Vector2> startsOf(const std::vector<OutlinePiece>& loop) {
  std::vector<math::Vector2> starts;
  for (const auto& p : loop) starts.push_back(p.start);
  return starts;
}

void expectCorners(const std::vector<OutlinePiece>& loop, const std::vector<math::Vector2>& corners) {
  auto starts = startsOf(loop);
  // Comparing sizes first keeps the loop below from indexing past either list.
  ASSERT_EQ(starts.size(), corners.size());
  for (std::size_t i = 0; i < corners.size(); ++i) {
    SCOPED_TRACE(i);
    expectNear(starts[i], corners[i], 1e-12);
  }
}

// Only piece ends are measured, not control points: the H of the DejaVu font and of the small font
// must both sit on y = 0 and reach exactly the height.
TEST(TextOutlines, CapitalHIsAsTallAsTheHeight) {
  auto r = Font::load(dejaVuPath());
  ASSERT_FALSE(core::isError(r));
  const Font& dejaVu = core::valueOf(r);
  for (const Font* font : {&dejaVu, &smallText()}) {
    Loops loops = outlinesOf(*font, "H", {.height = 10});
    ASSERT_FALSE(loops.empty());
    double low = std::numeric_limits<double>::max();
    double high = -low;
    for (const auto& loop : loops) {
      for (const auto& p : loop) {
        low = std::min({low, p.start.y, p.end.y});
        high = std::max({high, p.start.y, p.end.y});
      }
    }
    EXPECT_NEAR(low, 0, 1e-12);
    EXPECT_NEAR(high, 10, 1e-12);
  }
}

TEST(TextOutlines, FreeBaselineCentresEachLetterOnItsAdvance) {
  // At 8 / 800 = 0.01 mm a unit, each advance is 10 mm and the 8 mm wide H has 1 mm either side:
  // from the start at x = 5, the first spans 6 to 14 and the second 16 to 24.
  Loops loops = outlinesOf(smallText(), "HH", {.height = 8, .at = {5, 5}});
  ASSERT_EQ(loops.size(), 2u);
  expectCorners(loops[0], {{6, 5}, {14, 5}, {14, 13}, {6, 13}});
  expectCorners(loops[1], {{16, 5}, {24, 5}, {24, 13}, {16, 13}});
}

TEST(TextOutlines, FreeBaselineTurnsWithItsAngleAndSpacingMovesTheNextLetter) {
  // Turned a quarter turn, the baseline runs up the y axis and the tops face -x. The spacing is
  // added between letters, so the second starts at 10 + 2 + 1 = 13.
  Loops loops = outlinesOf(smallText(), "HH", {.height = 8, .angle = kTextPi / 2, .spacing = 2});
  ASSERT_EQ(loops.size(), 2u);
  expectCorners(loops[0], {{0, 1}, {0, 9}, {-8, 9}, {-8, 1}});
  expectCorners(loops[1], {{0, 13}, {0, 21}, {-8, 21}, {-8, 13}});
}

TEST(TextOutlines, AlongALineFromEitherEnd) {
  // Flipped, the letter is read from the line's end at x = 30 back toward its start, and its top
  // lies on the other side, at y = -8.
  Line line{{0, 0}, {30, 0}};
  Loops forward = outlinesOf(smallText(), "H", {.height = 8, .along = line});
  ASSERT_EQ(forward.size(), 1u);
  expectCorners(forward[0], {{1, 0}, {9, 0}, {9, 8}, {1, 8}});
  Loops back = outlinesOf(smallText(), "H", {.height = 8, .along = line, .flipped = true});
  ASSERT_EQ(back.size(), 1u);
  expectCorners(back[0], {{29, 0}, {21, 0}, {21, -8}, {29, -8}});
}

// Corners of an "H" along an arc about the origin: the baseline corners lie
// on the tangent at the letter's middle, 4 mm either side; the top corners
// 8 mm toward the centre, or away from it when flipped.
TEST(TextOutlines, AlongAnArcTheTopsFaceTheCentreUnlessFlipped) {
  Arc arc{{0, 0}, 100, 0, kTextPi};
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped);
    Loops loops = outlinesOf(smallText(), "H", {.height = 8, .along = arc, .flipped = flipped});
    ASSERT_EQ(loops.size(), 1u);
    auto corners = startsOf(loops[0]);
    ASSERT_EQ(corners.size(), 4u);
    double top = flipped ? 108 : 92;
    EXPECT_NEAR(corners[0].length(), std::hypot(100, 4), 1e-9);
    EXPECT_NEAR(corners[1].length(), std::hypot(100, 4), 1e-9);
    EXPECT_NEAR(corners[2].length(), std::hypot(top, 4), 1e-9);
    EXPECT_NEAR(corners[3].length(), std::hypot(top, 4), 1e-9);
    // Its middle sits 5 mm along the arc from the arc's start, or from its end.
    math::Vector2 middle = (corners[0] + corners[1]) * 0.5;
    // At radius 100, 5 mm along is an angle of 5 / 100 = 0.05 from 0, or back from π when flipped.
    EXPECT_NEAR(std::atan2(middle.y, middle.x), flipped ? kTextPi - 0.05 : 0.05, 1e-12);
    // Reading along: counter-clockwise, or clockwise when flipped.
    EXPECT_EQ(math::cross(corners[0], corners[1]) > 0, !flipped);
  }
}

// An arc with equal start and end angles counts as a full circle; the text here is six 10 mm
// advances, 60 mm, the length the refusal reports.
TEST(TextOutlines, ArcWithEqualAnglesIsAWholeTurn) {
  // 2π·10 = 62.8 mm holds six letters of 10 mm.
  EXPECT_EQ(outlinesOf(smallText(), "HHHHHH", {.height = 8, .along = Arc{{0, 0}, 10, 1, 1}}).size(), 6u);
  // From 1 round to 0.5: 57.8 mm.
  expectTextRefused(textOutlines(smallText(), "HHHHHH", {.height = 8, .along = Arc{{0, 0}, 10, 1, 0.5}}),
                "the text is longer than what it runs along (it is 60.000000 mm long)");
}

TEST(TextOutlines, LengthAlongAPathIsCheckedWithoutTheLastSpacing) {
  const Font& font = smallText();
  EXPECT_EQ(outlinesOf(font, "HH", {.height = 8, .along = Line{{0, 0}, {20 - 5e-10, 0}}}).size(), 2u);
  expectTextRefused(textOutlines(font, "HH", {.height = 10, .along = Line{{0, 0}, {20, 0}}}),
                "the text is longer than what it runs along (it is 25.000000 mm long)");
  EXPECT_EQ(outlinesOf(font, "HH", {.height = 8, .along = Line{{0, 0}, {23, 0}}, .spacing = 3}).size(), 2u);
  expectTextRefused(textOutlines(font, "HH", {.height = 8, .along = Line{{0, 0}, {22.9, 0}}, .spacing = 3}),
                "the text is longer than what it runs along (it is 23.000000 mm long)");
}

TEST(TextOutlines, RefusalsOfTheTextAndItsPath) {
  // The broken font adds a composite glyph whose one component is glyph kSmallGlyphs, the index
  // 'g' is mapped to; reading 'g' fails even between two readable letters.
  FontSpec broken = smallFont();
  broken.glyphs.push_back(compositeGlyph({{kSmallGlyphs}}));
  broken.advances.push_back(500);
  broken.characters.push_back({'g', kSmallGlyphs});
  const Font brokenFont = fontOf(broken);
  const Font none;
  const double inf = std::numeric_limits<double>::infinity();
  // An empty text with height 0 is refused for its height, so the height is checked before the
  // text; NaN and infinity are refused like zero; a circle or point is refused as a path before
  // any length check.
  const struct {
    const char* what;
    const Font* font;
    std::string text;
    TextOptions options;
    const char* says;
  } cases[] = {
      {"height 0", &smallText(), "H", {.height = 0}, "the text's height must be more than zero"},
      {"negative height", &smallText(), "H", {.height = -1}, "the text's height must be more than zero"},
      {"infinite height", &smallText(), "H", {.height = inf}, "the text's height must be more than zero"},
      {"height NaN", &smallText(), "H", {.height = std::nan("")}, "the text's height must be more than zero"},
      {"height first", &smallText(), "", {.height = 0}, "the text's height must be more than zero"},
      {"no text", &smallText(), "", {}, "there is no text"},
      {"line feed", &smallText(), "H\nH", {}, "the text must be one line"},
      {"carriage return", &smallText(), "H\rH", {}, "the text must be one line"},
      {"along a circle", &smallText(), "H", {.along = Circle{{0, 0}, 5}}, "text runs along a line or an arc"},
      {"along a point", &smallText(), "H", {.along = Point{{0, 0}}}, "text runs along a line or an arc"},
      {"along a line of no length", &smallText(), "H", {.along = Line{{1, 1}, {1, 1}}},
       "what the text runs along has no length"},
      {"along an arc of no radius", &smallText(), "H", {.along = Arc{{1, 1}, 0, 0, 1}},
       "what the text runs along has no length"},
      {"spaces only", &smallText(), "   ", {},
       "the text has nothing to draw (the font has none of its characters, or they are all spaces)"},
      {"no font", &none, "H", {}, "there is no font"},
      {"broken glyph", &brokenFont, "HgH", {}, "the font's outline of a character cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectTextRefused(textOutlines(*c.font, c.text, c.options), c.says);
  }
}

// Each case gives bytes and the code points expected. A well-formed mix decodes in full; a
// sequence cut short gives one '?' per byte; a lead byte followed by 'A' takes the 'A' in, leaving
// '?' then 'B'; C0 AF gives 0x2F and ED A0 80 gives 0xD800 rather than '?'.
TEST(TextDecode, MalformedPartsBecomeQuestionMarks) {
  const struct {
    std::string text;
    std::vector<std::uint32_t> codes;
  } cases[] = {
      {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'A', 0xE9, 0x20AC, 0x1F600}},
      {"A\xC3", {'A', '?'}},
      {"\xE2\x82", {'?', '?'}},
      {"\xF0\x9F\x98", {'?', '?', '?'}},
      {"\x80" "A", {'?', 'A'}},
      {"\xC3" "AB", {'?', 'B'}},
      {"\xF8\x88", {'?', '?'}},
      {"\xC0\xAF", {0x2F}},
      {"\xED\xA0\x80", {0xD800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(detail::codePointsOf(c.text), c.codes);
  }
}

// The sketch starts with one line, so the eight pieces of "HO" become entities 1 to 8 in loop and
// piece order, each matching the returned id. A curved piece becomes a spline with no fit and no
// parameters, holding start, control and end; a straight piece becomes a line with the same ends.
TEST(AddText, PiecesBecomeReferenceLinesAndControlSplinesWithoutConstraints) {
  Sketch sketch = fixture::sketchOf({Line{{0, -5}, {10, -5}}});
  auto r = addText(sketch, smallText(), "HO", {.height = 8});
  ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
  const auto& ids = core::valueOf(r);
  ASSERT_EQ(ids.size(), 8u);
  ASSERT_EQ(sketch.entities.size(), 9u);
  EXPECT_TRUE(sketch.constraints.empty());
  Loops loops = outlinesOf(smallText(), "HO", {.height = 8});
  std::size_t k = 0;
  for (const auto& loop : loops) {
    for (const auto& piece : loop) {
      const EntityRecord& e = sketch.entities[k + 1];
      EXPECT_EQ(e.id, ids[k]);
      EXPECT_TRUE(e.reference);
      EXPECT_FALSE(e.construction);
      if (piece.curved) {
        const auto* spline = std::get_if<Spline>(&e.geometry);
        ASSERT_NE(spline, nullptr) << k;
        EXPECT_FALSE(spline->fit);
        EXPECT_TRUE(spline->parameters.empty());
        EXPECT_EQ(spline->points, (std::vector<math::Vector2>{piece.start, piece.control, piece.end}));
      } else {
        const auto* line = std::get_if<Line>(&e.geometry);
        ASSERT_NE(line, nullptr) << k;
        EXPECT_EQ(line->start, piece.start);
        EXPECT_EQ(line->end, piece.end);
      }
      ++k;
    }
  }
}

// Ten corners on a circle of radius 100 font units about (cx, 400), rounded to whole units as a
// glyph contour holds them.
Contour decagon(int cx) {
  Contour c;
  for (int i = 0; i < 10; ++i) {
    double a = 2 * kTextPi * i / 10;
    c.push_back({cx + int(std::lround(100 * std::cos(a))), 400 + int(std::lround(100 * std::sin(a)))});
  }
  return c;
}

// Four ten-point contours in one glyph give forty pieces, and the empty sketch then holds exactly
// those forty entities.
TEST(AddText, FourLoopsOfTenPiecesGiveFortyEntities) {
  FontSpec spec = smallFont();
  spec.glyphs.push_back(simpleGlyph({decagon(100), decagon(400), decagon(700), decagon(1000)}));
  spec.advances.push_back(1200);
  spec.characters.push_back({'g', kSmallGlyphs});
  Sketch sketch;
  auto r = addText(sketch, fontOf(spec), "g", {});
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).size(), 40u);
  EXPECT_EQ(sketch.entities.size(), 40u);
  EXPECT_TRUE(sketch.constraints.empty());
}

// A piece of one font unit at a height that makes it far shorter than any
// line a sketch holds: refused after earlier pieces were added, the sketch
// keeps none of them.
TEST(AddText, RefusalOfTheSketchLeavesItAsItWas) {
  // At 8e-8 / 800 = 1e-10 mm a unit, the piece from x = 1000 to 1001 is 1e-10 mm long.
  FontSpec spec = smallFont();
  spec.glyphs.push_back(simpleGlyph({{{0, 0}, {1000, 0}, {1001, 0}, {1001, 800}}}));
  spec.advances.push_back(1200);
  spec.characters.push_back({'g', kSmallGlyphs});
  Sketch sketch = fixture::sketchOf({Line{{0, 0}, {1, 0}}});
  // Copied so the id counter can be checked as unmoved by pieces that were added and then dropped.
  const Sketch before = sketch;
  expectTextRefused(addText(sketch, fontOf(spec), "g", {.height = 8e-8}), "a line needs two different ends");
  ASSERT_EQ(sketch.entities.size(), 1u);
  EXPECT_EQ(sketch.nextId, before.nextId);
  // A refusal of the text itself also leaves the sketch with its one line.
  expectTextRefused(addText(sketch, smallText(), "H\nH", {}), "the text must be one line");
  EXPECT_EQ(sketch.entities.size(), 1u);
}

}  // namespace
}  // namespace torv::kest::sketch
