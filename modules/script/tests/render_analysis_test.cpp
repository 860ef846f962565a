#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "joints_fixtures.hpp"

// Design.render's draft angle and smallest radius are given in the design's
// units: a picture made with a value in one unit is the picture made with
// the same value in another.
namespace torv::kest::script {
namespace {

using testing::readersOneOk;

// A design in the given length and angle units holding `body` in its root,
// and a folder its pictures are written to.
struct AnalysedPictures : testing::ReadersOneDesign {
  testing::TempFolder folder;
  testing::WorkingFolder working;

  AnalysedPictures(const char* name, const char* length, const char* angle, const geom::Body& body)
      : ReadersOneDesign(length), folder(std::string("render-analysis-") + name), working(folder.path()) {
    auto settings = design.settings;
    settings.units.angle = params::unitBySymbol(angle);
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
    (void)addBody(body, "Part");
    design.clearHistory();
  }

  // Writes name.png for each (name, arguments) of the render call.
  void render(std::initializer_list<std::pair<const char*, const char*>> pictures) {
    std::string script = "import math\n";
    for (const auto& [name, arguments] : pictures)
      script += std::string("d.render('") + name + ".png', width=96, height=64, " + arguments + ")\n";
    const auto run = testing::xactRun(design, script);
    EXPECT_TRUE(run.ok) << run.error;
  }

  [[nodiscard]] std::string picture(const char* name) const {
    std::ifstream in(folder.path() / (std::string(name) + ".png"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

geom::Body tenMillimetreCube() { return readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)); }

// The pull leans 2.5 degrees towards +Y, so two sides of the cube have a
// draft of 2.5 degrees: enough for a least angle of 2, too little for 3.
constexpr const char* kLeaningPull =
    "analysis='draft', direction=(0, math.sin(math.radians(2.5)), math.cos(math.radians(2.5)))";

TEST(ScriptRenderAnalysis, DraftAngleCountsInTheDesignsAngleUnit) {
  AnalysedPictures degrees("degrees", "mm", "deg", tenMillimetreCube());
  const std::string pull = kLeaningPull;
  degrees.render({{"unset", kLeaningPull},
                  {"three", (pull + ", angle=3").c_str()},
                  {"two", (pull + ", angle=2").c_str()}});
  AnalysedPictures radians("radians", "mm", "rad", tenMillimetreCube());
  radians.render({{"unset", kLeaningPull},
                  {"three", (pull + ", angle=math.radians(3)").c_str()},
                  {"two", (pull + ", angle=math.radians(2)").c_str()}});

  ASSERT_FALSE(degrees.picture("two").empty());
  EXPECT_TRUE(degrees.picture("two") != degrees.picture("three"));  // the sides change colour
  EXPECT_TRUE(degrees.picture("unset") == degrees.picture("three"));
  EXPECT_TRUE(radians.picture("two") == degrees.picture("two"));
  EXPECT_TRUE(radians.picture("three") == degrees.picture("three"));
  // Unset, the least angle is 3 degrees whatever unit the design shows.
  EXPECT_TRUE(radians.picture("unset") == degrees.picture("unset"));
}

TEST(ScriptRenderAnalysis, SmallestRadiusCountsInTheDesignsLengthUnit) {
  // A shaft 5 mm in radius: red where the least radius is above 5 mm.
  const auto shaft = readersOneOk(geom::makeCylinder(geom::Frame{}, 5, 10));
  AnalysedPictures inches("inches", "in", "deg", shaft);
  inches.render({{"unset", "analysis='min_radius'"},
                 {"quarter", "analysis='min_radius', radius=0.25"},
                 {"tenth", "analysis='min_radius', radius=0.1"}});
  AnalysedPictures millimetres("millimetres", "mm", "deg", shaft);
  millimetres.render({{"unset", "analysis='min_radius'"},
                      {"quarter", "analysis='min_radius', radius=0.25"},
                      {"quarter-inch", "analysis='min_radius', radius=6.35"},
                      {"tenth-inch", "analysis='min_radius', radius=2.54"}});

  ASSERT_FALSE(inches.picture("quarter").empty());
  EXPECT_TRUE(millimetres.picture("quarter-inch") != millimetres.picture("tenth-inch"));
  EXPECT_TRUE(inches.picture("quarter") == millimetres.picture("quarter-inch"));
  EXPECT_TRUE(inches.picture("quarter") != millimetres.picture("quarter"));
  EXPECT_TRUE(inches.picture("tenth") == millimetres.picture("tenth-inch"));
  // Unset, the least radius is 1 mm, not 1 of the design's unit.
  EXPECT_TRUE(inches.picture("unset") == millimetres.picture("unset"));
}

}  // namespace
}  // namespace torv::kest::script
