/*
 * Checks readPlotSettings, which turns the raw groups of a plot settings object into a PageSetup.
 * It has two forms: the standard one, marked by a 142 group, and a compact one without it, in
 * which some codes fill different fields. The tests cover the device, paper, scale, plot area,
 * orientation, margins, flags, DPI and plot transparency. They also cover applyModelPageSetup,
 * which stores a setup as the drawing's model page setup, and the stripPc3 and paperNameKey
 * helpers, which make lookup keys from names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_plot_settings.hpp"

namespace torv::io::dxf {
namespace {

using Groups = std::vector<engine::RawGroup>;

// The standard form: a 142 group marks it.
engine::PageSetup dxfSixStandard(Groups groups) {
  // The marker is appended after the given groups; the cases in the scale test show that it also
  // works in the middle of the list.
  groups.push_back({142, "1"});
  return readPlotSettings(groups);
}

// "None" in any written form gives no device. A name that matches a known device, ignoring case
// and a .pc3 suffix, gets that device's spelling, as with "dwg to pdf". An unmatched name such as
// "Plotter 9.pc3" is kept as written.
TEST(DxfPlotSettings, DeviceNamesComeFromTheConfigurationName) {
  struct Case {
    const char* written;
    const char* device;
  };
  for (const Case c : {Case{"None", ""}, Case{"none_device", ""}, Case{"DWG To PDF.pc3", "DWG to PDF"},
                       Case{"dwg to pdf", "DWG to PDF"}, Case{"PublishToWeb PNG.PC3", "PublishToWeb PNG"},
                       Case{"Plotter 9.pc3", "Plotter 9.pc3"}}) {
    EXPECT_EQ(dxfSixStandard({{2, c.written}}).plotDevice, c.device) << c.written;
  }
  EXPECT_EQ(dxfSixStandard({}).plotDevice, "");  // "None" by default
}

// Underscores become blanks only when the name has no blank of its own.
TEST(DxfPlotSettings, PaperNameUnderscoresBecomeBlanksUnlessItHasBlanks) {
  EXPECT_EQ(dxfSixStandard({{4, "ISO_A4_(297.00_x_210.00_MM)"}}).paperSizeName, "ISO A4 (297.00 x 210.00 MM)");
  EXPECT_EQ(dxfSixStandard({{4, "My_paper A"}}).paperSizeName, "My_paper A");
}

// With 72 of 0, the paper is in inches, so one paper unit is 25.4 and the 143 of 48 is the drawing
// side. A standard scale of 17 with flag 16 gives 1 to 2, and a standard scale of 0 leaves the
// scale type at 0. For 40, the 147 factor of 0.5 becomes scalePaper, with scaleDrawing 1.
TEST(DxfPlotSettings, ScaleFollowsUnitsAndStandardTypes) {
  const engine::PageSetup inches = readPlotSettings({{72, "0"}, {142, "1"}, {143, "48"}});
  EXPECT_TRUE(inches.paperInches);
  EXPECT_EQ(inches.scaleType, 1);
  EXPECT_DOUBLE_EQ(inches.scalePaper, 25.4);
  EXPECT_EQ(inches.scaleDrawing, 48);
  const engine::PageSetup standard = readPlotSettings({{72, "0"}, {142, "3"}, {70, "16"}, {75, "17"}});
  EXPECT_EQ(standard.scaleType, 1);
  EXPECT_EQ(standard.scalePaper, 1);
  EXPECT_EQ(standard.scaleDrawing, 2);
  EXPECT_EQ(readPlotSettings({{142, "3"}, {70, "16"}, {75, "0"}}).scaleType, 0);
  const engine::PageSetup factor = readPlotSettings({{142, "3"}, {70, "16"}, {75, "40"}, {147, "0.5"}});
  EXPECT_EQ(factor.scalePaper, 0.5);
  EXPECT_EQ(factor.scaleDrawing, 1);
}

// Only 74 of 4 keeps a window. Its corners are ordered so that min holds the smaller of each pair:
// x from 140 and 48, y from 49 and 141. With 74 of 1, the window stays empty even though corners
// are given.
TEST(DxfPlotSettings, WindowOnlyForWindowPlots) {
  const engine::PageSetup window = dxfSixStandard({{74, "4"}, {48, "100"}, {140, "10"}, {49, "5"}, {141, "50"}});
  EXPECT_EQ(window.plotArea, 3);
  EXPECT_EQ(window.plotWindow.min, (math::Vector2{10, 5}));
  EXPECT_EQ(window.plotWindow.max, (math::Vector2{100, 50}));
  const engine::PageSetup extents = dxfSixStandard({{74, "1"}, {48, "100"}, {140, "10"}});
  EXPECT_EQ(extents.plotArea, 1);
  EXPECT_TRUE(extents.plotWindow.isEmpty());
  EXPECT_EQ(dxfSixStandard({{74, "3"}}).plotArea, 2);
  EXPECT_EQ(dxfSixStandard({}).plotArea, 0);  // layout by default
}

// With rotation 1, a wide 297 by 210 paper reads as portrait and a tall one as landscape. Rotation
// 2 keeps the wide paper landscape.
TEST(DxfPlotSettings, RotationTurnsTheOrientation) {
  EXPECT_FALSE(dxfSixStandard({{73, "1"}, {44, "297"}, {45, "210"}}).landscape);
  EXPECT_TRUE(dxfSixStandard({{73, "2"}, {44, "297"}, {45, "210"}}).landscape);
  EXPECT_TRUE(dxfSixStandard({{73, "1"}, {44, "210"}, {45, "297"}}).landscape);
}

// A 70 of 132 sets both centerOnPage and plotWithLineweights. The 78 DPI is used only when 77 is 5
// and 78 is not 0; otherwise the DPI is 300.
TEST(DxfPlotSettings, OptionsFlagsAndShading) {
  const engine::PageSetup setup = dxfSixStandard({{1, "Sheet"}, {7, "mono.ctb"}, {40, "3"}, {41, "4"}, {42, "5"},
                                                  {43, "6"}, {46, "7"}, {47, "8"}, {70, "132"}, {76, "2"}});
  EXPECT_EQ(setup.name, "Sheet");
  EXPECT_EQ(setup.plotStyleTable, "mono.ctb");
  EXPECT_EQ(setup.marginLeft, 3);
  EXPECT_EQ(setup.marginBottom, 4);
  EXPECT_EQ(setup.marginRight, 5);
  EXPECT_EQ(setup.marginTop, 6);
  EXPECT_EQ(setup.offsetX, 7);
  EXPECT_EQ(setup.offsetY, 8);
  EXPECT_TRUE(setup.centerOnPage);
  EXPECT_TRUE(setup.plotWithLineweights);
  EXPECT_EQ(setup.shadePlot, 2);
  EXPECT_EQ(dxfSixStandard({{77, "5"}, {78, "0"}}).dpi, 300);
  EXPECT_EQ(dxfSixStandard({{77, "5"}, {78, "600"}}).dpi, 600);
  EXPECT_EQ(dxfSixStandard({{77, "4"}, {78, "600"}}).dpi, 300);
}

// The 1071 counts only under the application name spelled exactly "PlotTransparency". An
// upper-case spelling does not count, and a later 1001 starts a different application.
TEST(DxfPlotSettings, TransparencyOnlyUnderItsOwnApplication) {
  EXPECT_TRUE(dxfSixStandard({{1001, "PlotTransparency"}, {1071, "1"}}).plotTransparency);
  EXPECT_FALSE(dxfSixStandard({{1001, "OTHER"}, {1071, "1"}}).plotTransparency);
  EXPECT_FALSE(dxfSixStandard({{1001, "PLOTTRANSPARENCY"}, {1001, "OTHER"}, {1071, "1"}}).plotTransparency);
}

// Without 142, the device is kept as written, the 6 group is the style table, the 7 is passed
// over, 73 gives the DPI, and 147 and 148 give the two scale sides. A 72 outside the plot area
// range leaves the default of 0, and the flag 16 alone does not set a scale type in this form.
TEST(DxfPlotSettings, CompactFormWithoutScaleNumerator) {
  const engine::PageSetup setup = readPlotSettings(
      {{1, "A"}, {2, "DWG To PDF.pc3"}, {6, "t.ctb"}, {7, "ignored"}, {75, "17"}, {70, "33"}, {72, "7"}, {73, "150"},
       {74, "1"}, {140, "2"}, {141, "3"}, {147, "4"}, {148, "5"}});
  EXPECT_EQ(setup.name, "A");
  EXPECT_EQ(setup.plotDevice, "DWG To PDF.pc3");  // unchanged in this form
  EXPECT_EQ(setup.plotStyleTable, "t.ctb");
  EXPECT_TRUE(setup.landscape);
  EXPECT_EQ(setup.scaleType, 1);
  EXPECT_TRUE(setup.plotWithLineweights);
  EXPECT_EQ(setup.plotArea, 3);
  EXPECT_EQ(setup.dpi, 150);
  EXPECT_TRUE(setup.plotTransparency);
  EXPECT_EQ(setup.offsetX, 2);
  EXPECT_EQ(setup.offsetY, 3);
  EXPECT_EQ(setup.scalePaper, 4);
  EXPECT_EQ(setup.scaleDrawing, 5);
  EXPECT_EQ(setup.marginLeft, 5);  // defaults stay
  EXPECT_EQ(readPlotSettings({{72, "-2"}}).plotArea, 0);
  EXPECT_EQ(readPlotSettings({{70, "16"}}).scaleType, 0);
}

// The setup is stored under "*Model" whatever its own name is. The contains check on "*MODEL"
// shows that the map's keys compare without regard to case. A second call replaces the entry, so
// only one entry remains.
TEST(DxfPlotSettings, ModelPageSetupIsStoredUnderItsOwnName) {
  engine::Drawing drawing;
  engine::PageSetup setup;
  setup.name = "ignored";
  setup.dpi = 72;
  applyModelPageSetup(drawing, setup);
  ASSERT_TRUE(drawing.namedPageSetups.contains("*MODEL"));
  EXPECT_EQ(drawing.namedPageSetups.at("*Model").name, "*Model");
  EXPECT_EQ(drawing.namedPageSetups.at("*Model").dpi, 72);
  setup.dpi = 96;
  applyModelPageSetup(drawing, setup);
  EXPECT_EQ(drawing.namedPageSetups.size(), 1u);
  EXPECT_EQ(drawing.namedPageSetups.at("*Model").dpi, 96);
}

// stripPc3 lower-cases the name and drops a .pc3 suffix of any case, but a name that is only
// ".pc3" is kept. paperNameKey turns underscores into blanks, trims and lower-cases, so a name
// made only of underscores becomes empty.
TEST(DxfPlotSettings, NameKeys) {
  EXPECT_EQ(stripPc3("DWG To PDF.PC3"), "dwg to pdf");
  EXPECT_EQ(stripPc3(".pc3"), ".pc3");
  EXPECT_EQ(stripPc3("Plain"), "plain");
  EXPECT_EQ(paperNameKey("  ISO_A4_ "), "iso a4");
  EXPECT_EQ(paperNameKey("___"), "");
}

}  // namespace
}  // namespace torv::io::dxf
