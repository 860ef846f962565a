/*
 * Checks how layouts and named page setups pass through the native JSON via the shared Folder
 * fixture. On load, a portrait layout's page setup gets its paper and margins turned. Inch sheets
 * are held in millimetres but written back in inches. Layouts are saved in tab order, then by
 * name, and named setups keep only the first of a name in any letter case. The last test calls
 * Layout::syncPageSetup directly, with no file involved.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Compares all four margins within 1e-9, since the inch-to-millimetre conversion gives inexact
// doubles.
void blocksExpectMargins(const PageSetup& setup, double left, double right, double top, double bottom) {
  EXPECT_NEAR(setup.marginLeft, left, 1e-9);
  EXPECT_NEAR(setup.marginRight, right, 1e-9);
  EXPECT_NEAR(setup.marginTop, top, 1e-9);
  EXPECT_NEAR(setup.marginBottom, bottom, 1e-9);
}

TEST(BlocksLayouts, APortraitSheetWithoutPageSetupTurnsTheMargins) {
  Folder folder;
  Drawing d;
  // Margins 1, 2, 3, 4 (left, right, top, bottom) should come out in the page setup as 3, 4, 2, 1:
  // left takes top, right takes bottom, top takes right and bottom takes left. The 210 x 297 paper
  // turns to 297 x 210, while landscape stays false.
  const Json layout = {{"name", "Sheet"}, {"landscape", false}, {"paperWidth", 210}, {"paperHeight", 297},
                       {"marginLeft", 1}, {"marginRight", 2},   {"marginTop", 3},    {"marginBottom", 4}};
  ASSERT_EQ(folder.load(d, {{"layouts", Json::array({layout})}}), "");
  const PageSetup& setup = d.layouts.findByName("Sheet")->pageSetup;
  EXPECT_EQ(setup.paperWidth, 297);
  EXPECT_EQ(setup.paperHeight, 210);
  EXPECT_FALSE(setup.landscape);
  blocksExpectMargins(setup, 3, 4, 2, 1);

  // A layout record holding only a name falls back to 10 on every margin, both on the layout and
  // in its page setup.
  Drawing bare;
  ASSERT_EQ(folder.load(bare, {{"layouts", Json::array({Json{{"name", "L"}}})}}), "");
  const Layout& read = *bare.layouts.findByName("L");
  EXPECT_EQ(read.marginLeft, 10);
  EXPECT_EQ(read.marginTop, 10);
  blocksExpectMargins(read.pageSetup, 10, 10, 10, 10);
}

TEST(BlocksLayouts, InchSheetsAreMillimetresInThePageSetup) {
  Folder folder;
  Drawing d;
  // plotArea 9, scaleType 2 and a three-number plotWindow are expected to read as plotArea 1,
  // scaleType 0 and an empty window.
  const Json pageSetup = {{"paperInches", true}, {"plotArea", 9}, {"scaleType", 2}, {"plotWindow", {0, 0, 100}}};
  const Json layout = {{"name", "Inch"},       {"paperWidth", 11},       {"paperHeight", 8.5},
                       {"marginLeft", 0.25},   {"marginRight", 0.25},    {"marginTop", 0.25},
                       {"marginBottom", 0.25}, {"pageSetup", pageSetup}, {"entities", Json::array()}};
  ASSERT_EQ(folder.load(d, {{"layouts", Json::array({layout})}}), "");
  const PageSetup& setup = d.layouts.findByName("Inch")->pageSetup;
  // 11 x 25.4 = 279.4 and 8.5 x 25.4 = 215.9; each 0.25 inch margin is 6.35 mm.
  EXPECT_NEAR(setup.paperWidth, 279.4, 1e-9);
  EXPECT_NEAR(setup.paperHeight, 215.9, 1e-9);
  blocksExpectMargins(setup, 6.35, 6.35, 6.35, 6.35);
  EXPECT_EQ(setup.plotArea, 1);
  EXPECT_EQ(setup.scaleType, 0);
  EXPECT_TRUE(setup.plotWindow.isEmpty());

  // Saving converts back to 11 x 8.5 and writes the paperInches flag. The empty plot window and
  // the shadePlot member are left out of the page setup.
  const Json saved = folder.save(d)["layouts"][0];
  EXPECT_EQ(saved["paperWidth"], 11.0);
  EXPECT_EQ(saved["paperHeight"], 8.5);
  EXPECT_EQ(saved["entities"], Json::array());
  EXPECT_EQ(saved["pageSetup"]["paperInches"], true);
  EXPECT_FALSE(saved["pageSetup"].contains("plotWindow"));
  EXPECT_FALSE(saved["pageSetup"].contains("shadePlot"));
}

TEST(BlocksLayouts, LayoutsAreWrittenInTabOrderThenByName) {
  Folder folder;
  Drawing d;
  // B has tab order 2 while Z and A share 1, so the tie is broken by name, giving A, Z, B both
  // from namesInTabOrder and in the saved array.
  for (const auto& [name, order] : {std::pair{"B", 2}, {"Z", 1}, {"A", 1}}) d.layouts.add(name)->tabOrder = order;
  EXPECT_EQ(d.layouts.namesInTabOrder(), (std::vector<std::string>{"A", "Z", "B"}));
  const Json layouts = folder.save(d)["layouts"];
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0]["name"], "A");
  EXPECT_EQ(layouts[1]["name"], "Z");
  EXPECT_EQ(layouts[2]["name"], "B");
}

TEST(BlocksLayouts, NamedPageSetupsKeepTheFirstOfANameAndTheirWindow) {
  Folder folder;
  Drawing d;
  // PLOT differs from Plot only in case and is dropped. The third record has no name and is
  // dropped too, leaving one setup keyed by the lower-case name.
  const Json setups = Json::array({Json{{"name", "Plot"}, {"dpi", 600}, {"plotWindow", {0, 0, 0, 5}}},
                                   Json{{"name", "PLOT"}, {"dpi", 72}}, Json{{"dpi", 1}}});
  ASSERT_EQ(folder.load(d, {{"namedPageSetups", setups}}), "");
  ASSERT_EQ(d.namedPageSetups.size(), 1u);
  const PageSetup& plot = d.namedPageSetups.at("plot");
  EXPECT_EQ(plot.name, "Plot");
  EXPECT_EQ(plot.dpi, 600);
  blocksExpectMargins(plot, 5, 5, 5, 5);
  // add refuses a name already present in another letter case and returns null.
  EXPECT_EQ(d.namedPageSetups.add("PLOT"), nullptr);
  const Json saved = folder.save(d)["namedPageSetups"][0];
  // The four-number window is written back as given, as doubles.
  EXPECT_EQ(saved["plotWindow"], Json::array({0.0, 0.0, 0.0, 5.0}));
  EXPECT_EQ(saved["marginTop"], 5.0);
}

TEST(BlocksLayouts, SyncKeepsATurnedPaperAndTakesTheLayoutsPlotter) {
  Layout layout;
  layout.paperWidth = 210;
  layout.paperHeight = 297;
  layout.plotDevice = "Printer";
  layout.plotWithLineweights = false;
  // The layout is portrait, so the page setup gets the paper turned, along with the layout's
  // plotter name and lineweight flag.
  layout.syncPageSetup();
  EXPECT_EQ(layout.pageSetup.paperWidth, 297);
  EXPECT_EQ(layout.pageSetup.plotDevice, "Printer");
  EXPECT_FALSE(layout.pageSetup.plotWithLineweights);
  // Widened to 420 x 297, the layout is no longer portrait, and the second sync copies the paper
  // straight across.
  layout.paperWidth = 420;
  layout.syncPageSetup();
  EXPECT_EQ(layout.pageSetup.paperWidth, 420);
  EXPECT_EQ(layout.pageSetup.paperHeight, 297);
}

}  // namespace
}  // namespace torv::engine
