/*
 * Exercises the layout table and a layout's page setup, entity list and entity ordering. A layout
 * copies the fields of a page setup into its own sheet fields, turning the paper and its margins
 * when the setup's orientation disagrees with the paper's shape. Entities removed from a layout
 * come back to the index they left when added again, or go last if that index is now past the end.
 * Destroying entities removes them for good, so later additions are appended.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/engine/layout.hpp"

namespace torv::engine {
namespace {

// Collects entity ids in list order, so a whole ordering can be compared in one expectation.
std::vector<std::uint64_t> idsOf(const Layout& layout) {
  std::vector<std::uint64_t> ids;
  for (const auto& e : layout.entities()) ids.push_back(e->id);
  return ids;
}

TEST(Layout, ANewLayoutHasTheListedDefaults) {
  LayoutTable layouts;
  const Layout* layout = layouts.add("Sheet");
  EXPECT_EQ(layout->tabOrder, 0);
  EXPECT_EQ(layout->paperWidth, 297);
  EXPECT_EQ(layout->paperHeight, 210);
  EXPECT_TRUE(layout->landscape);
  EXPECT_EQ(layout->marginLeft, 7.5);
  EXPECT_EQ(layout->marginRight, 7.5);
  EXPECT_EQ(layout->marginTop, 20);
  EXPECT_EQ(layout->marginBottom, 7.5);
  EXPECT_TRUE(layout->plotWithLineweights);
  // The layout's own margins and its stored page setup have separate defaults: the layout's top
  // margin is 20 and the setup's is 5.
  const PageSetup& setup = layout->pageSetup;
  EXPECT_EQ(setup.paperWidth, 297);
  EXPECT_EQ(setup.marginTop, 5);
  EXPECT_TRUE(setup.plotWindow.isEmpty());
  EXPECT_EQ(setup.dpi, 300);
  EXPECT_TRUE(setup.centerOnPage);
  EXPECT_FALSE(setup.plotTransparency);
  EXPECT_TRUE(layout->entities().empty());
  // Adding a layout does not make it active.
  EXPECT_EQ(layouts.active(), nullptr);
}

TEST(Layout, APortraitSetupOnLandscapePaperTurnsTheSheetAndItsMargins) {
  Layout layout;
  PageSetup setup;
  setup.landscape = false;
  setup.marginLeft = 1, setup.marginRight = 2, setup.marginTop = 3, setup.marginBottom = 4;
  setup.plotDevice = "pdf";
  setup.plotStyleTable = "mono.ctb";
  setup.plotWithLineweights = false;
  // The setup keeps the default 297 by 210 paper but asks for portrait, so the sheet becomes 210
  // by 297. Each margin also moves a quarter turn: left comes from bottom (4), right from top (3),
  // top from left (1) and bottom from right (2).
  layout.setPageSetup(setup);
  EXPECT_EQ(layout.paperWidth, 210);
  EXPECT_EQ(layout.paperHeight, 297);
  EXPECT_FALSE(layout.landscape);
  EXPECT_EQ(layout.marginLeft, 4);
  EXPECT_EQ(layout.marginRight, 3);
  EXPECT_EQ(layout.marginTop, 1);
  EXPECT_EQ(layout.marginBottom, 2);
  EXPECT_EQ(layout.plotDevice, "pdf");
  EXPECT_EQ(layout.plotStyleTable, "mono.ctb");
  EXPECT_FALSE(layout.plotWithLineweights);
  EXPECT_EQ(layout.pageSetup.plotDevice, "pdf");
  EXPECT_FALSE(layout.pageSetup.landscape);
}

TEST(Layout, AnAgreeingOrientationKeepsTheMarginsAndInchesScaleEverything) {
  Layout layout;
  PageSetup setup;
  setup.paperWidth = 210, setup.paperHeight = 297;  // tall paper, portrait
  setup.landscape = false;
  setup.paperInches = true;
  setup.marginLeft = 1, setup.marginRight = 2, setup.marginTop = 3, setup.marginBottom = 4;
  // With paperInches set, every size and margin is divided by 25.4, e.g. 210 becomes 8.267. The
  // orientation already matches the paper, so nothing is swapped.
  layout.setPageSetup(setup);
  EXPECT_DOUBLE_EQ(layout.paperWidth, 210 / 25.4);
  EXPECT_DOUBLE_EQ(layout.paperHeight, 297 / 25.4);
  EXPECT_DOUBLE_EQ(layout.marginLeft, 1 / 25.4);
  EXPECT_DOUBLE_EQ(layout.marginRight, 2 / 25.4);
  EXPECT_DOUBLE_EQ(layout.marginTop, 3 / 25.4);
  EXPECT_DOUBLE_EQ(layout.marginBottom, 4 / 25.4);
}

TEST(Layout, AnEntityRemovedAndAddedAgainReturnsToItsPlace) {
  Layout layout;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 4; ++i) ids.push_back(layout.add(fixture::marker())->id);
  // remove hands ownership back to the caller and drops the id from the lookup.
  auto taken = layout.remove(ids[1]);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(layout.entityById(ids[1]), nullptr);
  // A second remove of the same id finds nothing and returns null.
  EXPECT_EQ(layout.remove(ids[1]), nullptr);
  const std::uint64_t later = layout.add(fixture::marker())->id;
  // The taken entity goes back to index 1 even though another entity was appended after it left.
  layout.add(std::move(taken));
  EXPECT_EQ(idsOf(layout), (std::vector<std::uint64_t>{ids[0], ids[1], ids[2], ids[3], later}));
  EXPECT_NE(layout.entityById(ids[1]), nullptr);
}

TEST(Layout, APlaceBeyondTheEndPutsTheEntityLast) {
  Layout layout;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(layout.add(fixture::marker())->id);
  auto last = layout.remove(ids[2]);
  auto first = layout.remove(ids[0]);
  layout.add(std::move(last));  // remembered at 2, now beyond the end of one
  EXPECT_EQ(idsOf(layout), (std::vector<std::uint64_t>{ids[1], ids[2]}));
  // The first entity remembers index 0, which is still in range, so it goes back to the front.
  layout.add(std::move(first));
  EXPECT_EQ(idsOf(layout), (std::vector<std::uint64_t>{ids[0], ids[1], ids[2]}));
}

TEST(Layout, DestroyTakesTheGivenIdsOutInOnePassAndKeepsTheRestInOrder) {
  Layout layout;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(layout.add(fixture::marker())->id);
  // The unknown id is ignored, so the count is 2, not 3.
  EXPECT_EQ(layout.destroy({ids[1], ids[3], 999999999}), 2u);
  EXPECT_EQ(idsOf(layout), (std::vector<std::uint64_t>{ids[0], ids[2], ids[4]}));
  EXPECT_EQ(layout.entityById(ids[1]), nullptr);
  EXPECT_EQ(layout.destroy({}), 0u);
  // What comes after goes to the end, not into a destroyed entity's place.
  const std::uint64_t later = layout.add(fixture::marker())->id;
  EXPECT_EQ(idsOf(layout).back(), later);
}

TEST(Layout, AddingManyAtOnceKeepsTheirOrderAndPutsBackWhatTheLayoutGaveUp) {
  Layout layout;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(layout.add(fixture::marker())->id);
  auto taken = layout.remove(ids[0]);
  std::vector<std::unique_ptr<Entity>> batch;
  batch.push_back(fixture::marker());
  batch.push_back(nullptr);  // passed over
  batch.push_back(std::move(taken));
  batch.push_back(fixture::marker());
  // The ids are read before the batch is moved into the layout.
  const std::uint64_t first = batch[0]->id;
  const std::uint64_t last = batch[3]->id;
  layout.addEntities(std::move(batch));
  // The re-added entity returns to index 0. The new ones are appended in batch order, and the null
  // slot leaves no gap.
  EXPECT_EQ(idsOf(layout), (std::vector<std::uint64_t>{ids[0], ids[1], ids[2], first, last}));
  for (const std::uint64_t id : {ids[0], first, last}) EXPECT_NE(layout.entityById(id), nullptr) << id;
}

}  // namespace
}  // namespace torv::engine
