/*
 * Tests the reader for hatch pattern text, the built-in pattern library and the table that holds
 * patterns. A header line starting with * gives a name and, after a comma, a description; each
 * number line that follows gives angle, origin and delta as its first five numbers and dashes
 * after them. Reader tests start from emptyTable and check the count readHatchPatterns returns,
 * while table tests start from the default table, which already holds the library, and watch
 * changeCount, which only a real change raises.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "torv/engine/hatch_pattern.hpp"

namespace torv::engine {
namespace {

// A table emptied of the built-in library.
HatchPatternTable emptyTable() {
  HatchPatternTable table;
  table.patterns.clear();
  table.changeCount = 0;
  return table;
}

std::size_t read(HatchPatternTable& table, const std::string& text) {
  std::istringstream in(text);
  // Returns the number of patterns readHatchPatterns kept from the text.
  return readHatchPatterns(table, in);
}

HatchPatternLine line(double angle, double ox, double oy, double dx, double dy, std::vector<double> dashes = {}) {
  return {angle, {ox, oy}, {dx, dy}, std::move(dashes)};
}

TEST(HatchPatternReader, AHeaderWithoutCommaIsAllName) {
  HatchPatternTable table = emptyTable();
  // A header with no comma is all name, and the description stays empty.
  EXPECT_EQ(read(table, "*MINE\n0,0,0,0,1\n"), 1u);
  ASSERT_EQ(table.patterns.size(), 1u);
  EXPECT_EQ(table.patterns[0].name, "MINE");
  EXPECT_EQ(table.patterns[0].description, "");
}

TEST(HatchPatternReader, TheNameLosesTrailingBlanksAndTheDescriptionKeepsLeadingOnes) {
  HatchPatternTable table = emptyTable();
  // The name ends at the comma and loses its trailing space; the description keeps its leading
  // one, and the \r\n line endings do not reach either.
  read(table, "*X , some text\r\n0,0,0,0,1\r\n");
  ASSERT_EQ(table.patterns.size(), 1u);
  EXPECT_EQ(table.patterns[0].name, "X");
  EXPECT_EQ(table.patterns[0].description, " some text");
}

TEST(HatchPatternReader, FieldsThatAreNoNumberAreSkippedOneByOne) {
  HatchPatternTable table = emptyTable();
  // "abc" is skipped on its own, so 3.175 still fills the fifth number.
  read(table, "*P\n45, 0, 0, 0, abc, 3.175\n");
  ASSERT_EQ(table.patterns.size(), 1u);
  EXPECT_EQ(table.patterns[0].lines, std::vector<HatchPatternLine>{line(45, 0, 0, 0, 3.175)});
}

TEST(HatchPatternReader, NumbersAreReadAsPrefixesOfTheirFields) {
  HatchPatternTable table = emptyTable();
  // Each field is read by its numeric prefix: "1e1x" gives 10, "2.5mm" gives 2.5 and "+7" gives 7,
  // while the empty field, "+-3", nan, inf and 1e999 are skipped, which leaves six numbers.
  read(table, "*P\n\t+45 ,.5,-0,,1e1x,2.5mm, +7, +-3, nan, inf, 1e999\n");
  ASSERT_EQ(table.patterns.size(), 1u);
  EXPECT_EQ(table.patterns[0].lines, std::vector<HatchPatternLine>{line(45, 0.5, 0, 10, 2.5, {7})});
}

TEST(HatchPatternReader, ShortLinesAndStrayDataAreDropped) {
  HatchPatternTable table = emptyTable();
  // Only LAST is kept: a data line before any header, a ;-comment, a four-number line, patterns
  // with no lines and data after a blank name are all dropped.
  const std::string text =
      "0,0,0,0,1\n"  // before any header
      ";*COMMENTED,out\n"
      "*SHORT\n"
      "0,0,0,1\n"  // four numbers
      "*EMPTY,no lines\n"
      "*   \n"  // a blank name leaves no pattern open
      "0,0,0,0,2\n"
      "*LAST\n"
      "0,0,0,0,3,1,-1";  // the text ends inside a pattern
  EXPECT_EQ(read(table, text), 1u);
  ASSERT_EQ(table.patterns.size(), 1u);
  EXPECT_EQ(table.patterns[0].name, "LAST");
  EXPECT_EQ(table.patterns[0].lines, std::vector<HatchPatternLine>{line(0, 0, 0, 0, 3, {1, -1})});
}

TEST(HatchPatternLibrary, HoldsTheFiftyEightPatternsInOrder) {
  const char* names[] = {"ANSI31",   "ANSI32",     "ANSI33",    "ANSI34",     "ANSI35",   "ANSI36",
                         "ANSI37",   "ANSI38",     "ANGLE",     "AR-B816",    "AR-B816C", "AR-B88",
                         "AR-BRELM", "AR-BRSTD",   "AR-CONC",   "AR-HBONE",   "AR-PARQ1", "AR-RROOF",
                         "AR-RSHKE", "AR-SAND",    "BOX",       "BRASS",      "BRICK",    "CLAY",
                         "CORK",     "CROSS",      "DASH",      "DOLMIT",     "DOTS",     "EARTH",
                         "ESCHER",   "FLEX",       "GOST_GLASS", "GOST_WOOD", "GOST_EARTH", "GRAVEL",
                         "GRASS",    "GRATE",      "HEX",       "HONEY",      "HOUND",    "INSUL",
                         "JIS_LC_20", "JIS_LC_20A", "LINE",     "MUDST",      "NET",      "NET3",
                         "PLAST",    "PLASTI",     "SACNCR",    "SQUARE",     "STARS",    "STEEL",
                         "SWAMP",    "TRANS",      "TRIANG",    "ZIGZAG"};
  HatchPatternTable table = emptyTable();
  // The library text yields 58 patterns in the listed order, each with a description, at least one
  // line and a nonzero delta.y.
  EXPECT_EQ(read(table, std::string(builtInHatchPatterns())), 58u);
  ASSERT_EQ(table.patterns.size(), 58u);
  for (std::size_t i = 0; i < 58; ++i) {
    SCOPED_TRACE(names[i]);
    const HatchPattern& p = table.patterns[i];
    EXPECT_EQ(p.name, names[i]);
    EXPECT_FALSE(p.description.empty());
    ASSERT_FALSE(p.lines.empty());
    for (const HatchPatternLine& l : p.lines) EXPECT_NE(l.delta.y, 0);
  }
  // A default table holds exactly this library.
  EXPECT_EQ(HatchPatternTable().patterns, table.patterns);
}

TEST(HatchPatternLibrary, TheListedDefinitionsAreExact) {
  const HatchPatternTable table;
  // A few patterns are compared value by value, dashes included, against the default table.
  const struct {
    const char* name;
    const char* description;
    std::vector<HatchPatternLine> lines;
  } rows[] = {
      {"ANSI31", "ANSI Iron, Brick, Stone masonry", {line(45, 0, 0, 0, 3.175)}},
      {"ANSI33", "ANSI Bronze, Brass, Copper",
       {line(45, 0, 0, 0, 6.35), line(45, 4.49013, 0, 0, 6.35, {3.175, -1.5875})}},
      {"ANSI37", "ANSI Lead, Zinc, Magnesium, Sound/Heat/Elec Insulation",
       {line(45, 0, 0, 0, 3.175), line(135, 0, 0, 0, 3.175)}},
      {"AR-CONC", "Random dot and dashes",
       {line(37, 0, 0, 3.3437, 4.66, {4, -2.5, 0, -6.5, 0, -2.5}),
        line(7, 0, 0, 2.5, 7, {6, -2.5, 0, -2.5, 0, -6.5}), line(-32, 0, 0, 7, 3.5, {8, -3, 0, -7, 0, -3}),
        line(127, 0, 0, 4.66, 3.3437, {0, -6.5, 4, -2.5, 0, -2.5})}},
      {"DOTS", "A series of dots", {line(0, 0, 0, 3.175, 3.175, {0, -3.175})}},
      {"JIS_LC_20", "JIS long chain 20", {line(0, 0, 0, 0, 20, {32, -3, 2, -3})}},
      {"LINE", "Parallel lines", {line(0, 0, 0, 0, 3.175)}},
      {"NET", "Horizontal/vertical grid", {line(0, 0, 0, 0, 6.35), line(90, 0, 0, 0, 6.35)}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const HatchPattern* p = table.find(r.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->description, r.description);
    EXPECT_EQ(p->lines, r.lines);
  }
}

TEST(HatchPatternTable, ReadingTheLibraryAgainChangesNothing) {
  HatchPatternTable table;
  const std::uint64_t before = table.changeCount;
  std::istringstream library{std::string(builtInHatchPatterns())};
  // Equal patterns still count as read but leave changeCount where it was.
  EXPECT_EQ(readHatchPatterns(table, library), 58u);
  EXPECT_EQ(table.changeCount, before);
  EXPECT_EQ(table.patterns.size(), 58u);
}

TEST(HatchPatternTable, AnEqualPatternChangesNothingAndAChangedOneReplacesInPlace) {
  HatchPatternTable table;
  const std::uint64_t before = table.changeCount;
  HatchPattern same = *table.find("ANSI31");
  table.add(std::move(same));
  EXPECT_EQ(table.changeCount, before);

  // Names match without regard to case: "ansi31" replaces ANSI31 at index 0, takes the new
  // spelling and is still found under the old one.
  HatchPattern changed{"ansi31", "mine", {line(45, 0, 0, 0, 6)}};
  table.add(std::move(changed));
  EXPECT_EQ(table.changeCount, before + 1);
  ASSERT_EQ(table.patterns.size(), 58u);
  EXPECT_EQ(table.patterns[0].name, "ansi31");
  EXPECT_EQ(table.patterns[0].lines, std::vector<HatchPatternLine>{line(45, 0, 0, 0, 6)});
  EXPECT_EQ(table.find("ANSI31"), &table.patterns[0]);

  HatchPattern dash = *table.find("ANSI33");
  // A change to a single dash length counts as a change and replaces ANSI33 in place at index 2.
  dash.lines[1].dashes[0] = 3;
  table.add(std::move(dash));
  EXPECT_EQ(table.changeCount, before + 2);
  EXPECT_EQ(table.patterns[2].lines[1].dashes[0], 3);

  // A new name is appended at the end and counts as one change.
  table.add(HatchPattern{"NEW", "", {line(0, 0, 0, 0, 1)}});
  EXPECT_EQ(table.changeCount, before + 3);
  EXPECT_EQ(table.patterns.back().name, "NEW");
  EXPECT_EQ(table.find("missing"), nullptr);
}

}  // namespace
}  // namespace torv::engine
