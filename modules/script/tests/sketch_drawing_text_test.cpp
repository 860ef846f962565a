/*
 * Tests add_text, which turns a string into reference lines and splines drawn from a TrueType
 * font's outlines. The fixture exposes a system font path to Python as font and clears the
 * history, so only the text step shows. heightRange() scans the stored line ends and spline points
 * to measure where the outlines sit, in millimetres. Other tests check placement along a line,
 * unit scaling, font lookup by name and each refusal.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "sketch_scope_fixture.hpp"
#include "torv/sketch/font.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// This font file must exist on the machine running the tests.
constexpr const char* kSketchEditFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The sketch scope with the font's path as `font`.
struct SketchEditText : testing::SketchScope {
  explicit SketchEditText(const char* unit = "mm", const char* angle = "rad") : SketchScope(unit, angle) {
    scope["font"] = kSketchEditFont;
    design.clearHistory();
  }
  const sketch::Sketch& stored() { return *design.findSketch(s.id); }
  // The lowest and highest Y of every line end and spline point, in mm.
  std::pair<double, double> heightRange() {
    // Starting at ±1e300 lets the first point set both ends; with no lines or splines the range
    // stays inverted.
    double low = 1e300, high = -1e300;
    auto take = [&](math::Vector2 p) {
      low = std::min(low, p.y);
      high = std::max(high, p.y);
    };
    for (const auto& e : stored().entities) {
      if (const auto* line = std::get_if<sketch::Line>(&e.geometry)) {
        take(line->start);
        take(line->end);
      } else if (const auto* spline = std::get_if<sketch::Spline>(&e.geometry)) {
        for (auto p : spline->points) take(p);
      }
    }
    return {low, high};
  }
};

TEST(SketchEditText, OutlinesAreReferenceLinesAndSplinesWithNoConstraintsAndMakeProfiles) {
  SketchEditText d;
  // Every returned entity is all of the sketch, and the outlines close into at least one profile
  // region without any constraints.
  d.run("got = s.add_text('Ob', 5, font=font)");
  EXPECT_TRUE(d.holds("len(got) > 0 and len(got) == len(s)"));
  EXPECT_TRUE(d.holds("all(e.reference and e.kind in ('line', 'spline') for e in got)"));
  EXPECT_TRUE(d.stored().constraints.empty());
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Text"}));
  const auto profiles = d.design.sketchProfiles(d.s.id);
  ASSERT_FALSE(core::isError(profiles));
  EXPECT_FALSE(std::get<0>(profiles).regions.empty());
}

TEST(SketchEditText, TheHeightIsACapitalsInTheDesignsUnit) {
  // Height 0.5 in is 12.7 mm, so a capital H runs from y = 0 up to 12.7.
  SketchEditText d("in");
  d.run("s.add_text('H', 0.5, font=font)");
  const auto [low, high] = d.heightRange();
  EXPECT_NEAR(low, 0.0, 1e-6);
  EXPECT_NEAR(high, 12.7, 0.01);
}

TEST(SketchEditText, AlongIsTakenInsteadOfAtAndAngle) {
  // along= overrides at= and angle=: the H sits on y = 50 and rises 5 to 55.
  SketchEditText d;
  d.run("l = s.add_line((0, 50), (100, 50))");
  d.run("s.add_text('H', 5, font=font, at=(0, -300), angle=1.0, along=l)");
  const auto [low, high] = d.heightRange();
  EXPECT_NEAR(low, 50.0, 1e-6);
  EXPECT_NEAR(high, 55.0, 0.01);
}

TEST(SketchEditText, RefusalsComeBeforeAnyChange) {
  SketchEditText d;
  const PySketch other = d.sketch("Sketch2");
  d.scope["s2"] = py::cast(other);
  d.run("c = s.add_circle((0, 0), 5)\nshort = s.add_line((0, 0), (20, 0))\nl2 = s2.add_line((0, 0), (9, 0))");
  d.design.clearHistory();
  const std::string noFont =
      "Error: There is no font \"no such face\": give a TrueType file (.ttf), or the name of one in the system's "
      "font folder (\"arial\").";
  // Each case must fail with no new entities. The too-long case is checked by prefix because its
  // message carries measured lengths.
  const struct {
    std::string call;
    std::string says;
  } cases[] = {
      {"s.add_text('A', 5, font='no such face')", noFont},
      {"s.add_text('A', 0, font=font)", "Error: \"Sketch1\": the text's height must be more than zero"},
      {"s.add_text('', 5, font=font)", "Error: \"Sketch1\": there is no text"},
      {"s.add_text('a\\nb', 5, font=font)", "Error: \"Sketch1\": the text must be one line"},
      {"s.add_text('   ', 5, font=font)",
       "Error: \"Sketch1\": the text has nothing to draw (the font has none of its characters, or they are all "
       "spaces)"},
      {"s.add_text('A', 5, font=font, along=c)", "Error: \"Sketch1\": text runs along a line or an arc"},
      {"s.add_text('A', 5, font=font, along=l2)",
       "Error: along is a line or an arc of this sketch: this one is of another."},
      {"s.add_text('A', 5, font=font, along=(1, 2))",
       "Error: along is a line or an arc of this sketch, not (1, 2)."},
      {"s.add_text('A', 5, font=font, at='x')", "Error: Where the text begins is (x, y), not 'x'."},
  };
  const auto entities = d.stored().entities.size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(d.raised(c.call), c.says);
    EXPECT_EQ(d.stored().entities.size(), entities);
  }
  const auto tooLong = d.raised("s.add_text('WWWWWWWWWW', 10, font=font, along=short)");
  EXPECT_EQ(tooLong.rfind("Error: \"Sketch1\": the text is longer than what it runs along (it is ", 0), 0u) << tooLong;
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(SketchEditText, AFileThatIsNoTrueTypeFontIsRefusedWithoutTheSketchsName) {
  SketchEditText d;
  // A temporary file with a .ttf name but text content. It is removed before the check so a
  // failure does not leave it behind.
  const auto path = std::filesystem::temp_directory_path() / "sketch_edit_not_a_font.ttf";
  std::ofstream(path) << "not a font at all";
  d.scope["bad"] = path.string();
  const auto said = d.raised("s.add_text('A', 5, font=bad)");
  std::filesystem::remove(path);
  EXPECT_EQ(said.rfind("Error: the font cannot be read: ", 0), 0u) << said;
}

TEST(SketchEditText, AFontIsFoundByNameInAnyCaseAndArialIsNeverSubstituted) {
  // Names match without regard to case and without the extension. The default font is arial, and
  // raised() returns an empty string when the call succeeds.
  SketchEditText d;
  EXPECT_TRUE(d.holds("len(s.add_text('A', 5, font='dejavusans')) > 0"));
  EXPECT_TRUE(d.holds("len(s.add_text('A', 5, font='DejaVuSans.TTF', at=(20, 0))) > 0"));
  // The default font is used only where the system has it.
  if (sketch::findFont("arial")) {
    EXPECT_EQ(d.raised("s.add_text('A', 5, at=(40, 0))"), "");
  } else {
    EXPECT_EQ(d.raised("s.add_text('A', 5)"),
              "Error: There is no font \"arial\": give a TrueType file (.ttf), or the name of one in the system's "
              "font folder (\"arial\").");
  }
}

}  // namespace
}  // namespace torv::kest::script
