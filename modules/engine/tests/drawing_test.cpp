/*
 * Tests Drawing's entity list and its HandleRegistry, the defaults of a new drawing, makeDrawing,
 * ensureLayouts, currentUcs and the annotation scale list. Entities are added, removed and
 * re-added while the tests watch handle assignment through the lastHandle counter. expectIndexed
 * checks after each step that every entity's id and handle index each other both ways.
 * fixture::marker supplies the entities, either with no handle or with a given one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixtures.hpp"
#include "torv/engine/drawing.hpp"

namespace torv::engine {
namespace {

using fixture::marker;

// Collects ids in the order entities() yields them, so tests can check where a re-added entity
// lands.
std::vector<std::uint64_t> idsOf(const Drawing& d) {
  std::vector<std::uint64_t> ids;
  for (const auto& e : d.entities()) ids.push_back(e->id);
  return ids;
}

// Every entity has a handle, is indexed by id, and its handle and id pair up.
void expectIndexed(const Drawing& d) {
  // There is one handle entry per entity, so no stale ids are left behind.
  EXPECT_EQ(d.handles.handleById.size(), d.entities().size());
  for (const auto& e : d.entities()) {
    EXPECT_NE(e->handle, 0u);
    // The counter always stays above every handle in use.
    EXPECT_LT(e->handle, d.handles.lastHandle.load());
    EXPECT_EQ(d.entityById(e->id), e.get());
    EXPECT_EQ(d.entityByHandle(e->handle), e.get());
    EXPECT_EQ(d.handles.handleById.at(e->id), e->handle);
  }
}

TEST(Drawing, ANewDrawingHoldsTheDefaultTablesAndSettings) {
  const Drawing d;
  EXPECT_TRUE(d.entities().empty());
  EXPECT_EQ(d.modificationCount, 0u);
  EXPECT_EQ(d.layers.currentName, "0");
  EXPECT_EQ(d.layers.records.size(), 1u);
  EXPECT_EQ(d.linetypes.records.size(), 25u);
  EXPECT_NE(d.linetypes.findByName("Continuous"), nullptr);
  EXPECT_EQ(d.linetypes.currentName, "ByLayer");
  ASSERT_NE(d.textStyles.current(), nullptr);
  EXPECT_EQ(d.textStyles.current()->name, "Standard");
  EXPECT_EQ(d.textStyles.current()->fontFile, "txt.shx");
  EXPECT_EQ(d.dimStyles.current()->name, "Standard");
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
  EXPECT_TRUE(d.dimStyles.textOverrides.empty());
  EXPECT_EQ(d.mleaderStyles.current()->name, "Standard");
  EXPECT_EQ(d.tableStyles.current()->name, "Standard");
  EXPECT_EQ(d.hatchPatterns.patterns.size(), 58u);
  EXPECT_TRUE(d.layouts.records.empty());
  EXPECT_TRUE(d.layouts.currentName.empty());
  EXPECT_TRUE(d.blocks.records.empty());
  EXPECT_EQ(d.limitsLower, (math::Vector2{0, 0}));
  EXPECT_EQ(d.limitsUpper, (math::Vector2{420, 297}));
  EXPECT_FALSE(d.limitsCheck);
  EXPECT_EQ(d.intVariable("LUNITS"), 2);
  EXPECT_EQ(d.intVariable("LUPREC"), 4);
  EXPECT_EQ(d.intVariable("CECOLOR"), 256);
  EXPECT_EQ(d.intVariable("LIMCHECK"), 0);
  // A new drawing starts its handle counter at 1.
  EXPECT_EQ(d.handles.lastHandle.load(), 1u);
  EXPECT_EQ(d.annotationScales.size(), 17u);
  EXPECT_EQ(d.annotationScales.front(), (AnnotationScale{"1:1", 1, 1}));
  EXPECT_EQ(d.annotationScales.back(), (AnnotationScale{"100:1", 100, 1}));
  EXPECT_EQ(d.stringVariable("CANNOSCALE"), "1:1");
  EXPECT_FALSE(d.sun.has_value());
  EXPECT_FALSE(d.activeView.has_value());
}

TEST(Drawing, AHandlelessEntityTakesTheCounterPlusOne) {
  Drawing d;
  Entity* e = d.addEntity(marker());
  // A handleless entity takes the counter plus one, 1 + 1 = 2, and the counter moves on to 3. The
  // next entity then takes 4 and leaves the counter at 5.
  EXPECT_EQ(e->handle, 2u);
  EXPECT_EQ(d.handles.lastHandle.load(), 3u);
  EXPECT_EQ(d.addEntity(marker())->handle, 4u);
  EXPECT_EQ(d.handles.lastHandle.load(), 5u);
  expectIndexed(d);
}

TEST(Drawing, AGivenHandleIsKeptAndRaisesTheCounterPastIt) {
  Drawing d;
  EXPECT_EQ(d.addEntity(marker(500))->handle, 500u);
  EXPECT_EQ(d.handles.lastHandle.load(), 501u);
  EXPECT_EQ(d.addEntity(marker(20))->handle, 20u);
  // A lower given handle is kept but never lowers the counter.
  EXPECT_EQ(d.handles.lastHandle.load(), 501u);
  expectIndexed(d);
}

TEST(Drawing, AReactorHandleRaisesTheCounterToItself) {
  Drawing d;
  auto e = marker();
  e->reactorHandles = {900, 40};
  d.addEntity(std::move(e));
  // The counter is raised to the largest reactor handle, 900, itself. The next handle is then 901.
  EXPECT_EQ(d.handles.lastHandle.load(), 900u);
  EXPECT_EQ(d.nextHandle(), 901u);
}

TEST(Drawing, AHandleThatNamesAnotherEntityIsReplaced) {
  Drawing d;
  Entity* first = d.addEntity(marker(7));
  Entity* second = d.addEntity(marker(7));
  EXPECT_EQ(first->handle, 7u);
  // Handle 7 is already taken. After the first add the counter is 8, so the second entity takes 8
  // + 1 = 9.
  EXPECT_EQ(second->handle, 9u);
  expectIndexed(d);
}

TEST(Drawing, RemovingOneEntityNeverUnlinksAnotherThatHoldsItsHandle) {
  Drawing d;
  const std::uint64_t id = d.addEntity(marker())->id;
  // A reader that paired the handle with a different id.
  d.handles.add(2, 12345);
  EXPECT_NE(d.removeEntity(id), nullptr);
  // The other id's pairing with handle 2 survives, and only the removed id's own entry is dropped.
  EXPECT_EQ(d.handles.idByHandle.at(2), 12345u);
  EXPECT_FALSE(d.handles.handleById.contains(id));
}

TEST(HandleRegistry, AHandleReadFromAFileRaisesTheCounterPastIt) {
  Drawing d;
  d.handles.add(1000, 77);
  // The counter goes one past the read handle: 1000 gives 1001, and a lower handle of 5 leaves it
  // there.
  EXPECT_EQ(d.handles.lastHandle.load(), 1001u);
  d.handles.add(5, 78);
  EXPECT_EQ(d.handles.lastHandle.load(), 1001u);
  EXPECT_EQ(d.handles.idByHandle.at(5), 78u);
  EXPECT_EQ(d.handles.handleById.at(77), 1000u);
  EXPECT_EQ(d.nextHandle(), 1002u);
}

TEST(Drawing, TheThirdOfFiveRemovedAndAddedAgainIsThirdAgain) {
  Drawing d;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(d.addEntity(marker())->id);
  auto third = d.removeEntity(ids[2]);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(d.entityById(ids[2]), nullptr);
  EXPECT_EQ(d.entityByHandle(third->handle), nullptr);
  const std::uint64_t handle = third->handle;
  d.addEntity(std::move(third));
  // The re-added entity returns to third place with its handle unchanged.
  EXPECT_EQ(idsOf(d), ids);
  EXPECT_EQ(d.entityById(ids[2])->handle, handle);

  third = d.removeEntity(ids[2]);
  const std::uint64_t x = d.addEntity(marker())->id;
  const std::uint64_t y = d.addEntity(marker())->id;
  d.addEntity(std::move(third));
  // It goes back between ids[1] and ids[3], ahead of x and y, which were added while it was out.
  EXPECT_EQ(idsOf(d), (std::vector<std::uint64_t>{ids[0], ids[1], ids[2], ids[3], ids[4], x, y}));
  expectIndexed(d);
  // Adding and removing entities is not counted as a modification.
  EXPECT_EQ(d.modificationCount, 0u);
}

TEST(Drawing, RemovingAnUnknownIdChangesNothing) {
  Drawing d;
  const Entity* e = d.addEntity(marker());
  EXPECT_EQ(d.removeEntity(e->id + 1000), nullptr);
  EXPECT_EQ(d.entities().size(), 1u);
  // A null entity is not added, and the call returns null.
  EXPECT_EQ(d.addEntity(nullptr), nullptr);
  expectIndexed(d);
}

TEST(Drawing, MakeDrawingSetsUnitsLayerAndLayouts) {
  const auto d = Drawing::makeDrawing("ft", "PARTS");
  // "ft" gives INSUNITS 2 and MEASUREMENT 0.
  EXPECT_EQ(d->intVariable("INSUNITS"), 2);
  EXPECT_EQ(d->intVariable("MEASUREMENT"), 0);
  EXPECT_NE(d->layers.findByName("PARTS"), nullptr);
  // The named layer is added, but "0" stays the current layer.
  EXPECT_EQ(d->layers.currentName, "0");
  ASSERT_EQ(d->layouts.records.size(), 2u);
  ASSERT_NE(d->layouts.active(), nullptr);
  EXPECT_EQ(d->layouts.active()->name, "Layout1");
  EXPECT_EQ(d->layouts.active()->tabOrder, 1);
  EXPECT_EQ(d->layouts.findByName("Layout2")->tabOrder, 2);
  EXPECT_EQ(d->intVariable("TILEMODE"), 1);
  EXPECT_EQ(d->intVariable("PSTYLEMODE"), 1);
  // Only two of makeDrawing's changes are counted.
  EXPECT_EQ(d->modificationCount, 2u);
}

TEST(Drawing, MakeDrawingNamesUnitsAndMeasurement) {
  const struct {
    const char* unit;
    int insunits;
    int measurement;
  } rows[] = {{"in", 1, 0}, {"ft", 2, 0}, {"cm", 5, 1}, {"m", 6, 1}, {"mm", 4, 1}, {"FT", 4, 1}, {"", 4, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.unit);
    const auto d = Drawing::makeDrawing(r.unit, "0");
    EXPECT_EQ(d->intVariable("INSUNITS"), r.insunits);
    EXPECT_EQ(d->intVariable("MEASUREMENT"), r.measurement);
    // Asking for layer "0" adds no layer beside the existing one.
    EXPECT_EQ(d->layers.records.size(), 1u);
  }
}

TEST(Drawing, EnsureLayoutsAddsOnlyToAnEmptyTableAndKeepsSetVariables) {
  Drawing d;
  d.layouts.add("Mine");
  d.intVariables["TILEMODE"] = 0;
  d.intVariables.erase("PSTYLEMODE");
  d.ensureLayouts();
  // A table that already holds a layout gets nothing added.
  EXPECT_EQ(d.layouts.records.size(), 1u);
  EXPECT_EQ(d.intVariable("TILEMODE"), 0);
  // A TILEMODE that is already set is kept, while the missing PSTYLEMODE is put back as 1.
  EXPECT_EQ(d.intVariable("PSTYLEMODE"), 1);
  EXPECT_EQ(d.modificationCount, 0u);
}

TEST(Drawing, CurrentUcsFollowsPaperSpaceAndReplacement) {
  Drawing d;
  EXPECT_EQ(d.currentUcs(), Ucs{});
  EXPECT_TRUE(d.currentUcs().name.empty());
  Ucs replacement;
  replacement.name = "Tilted";
  replacement.origin = {1, 2, 3};
  d.replacementUcs = replacement;
  // In model space a replacement UCS takes precedence over the model UCS.
  EXPECT_EQ(d.currentUcs(), replacement);
  d.ucsInPaperSpace = true;
  // In paper space with no paper UCS set, a World UCS with its x axis along (1,0,0) is returned.
  EXPECT_EQ(d.currentUcs().name, "World");
  EXPECT_EQ(d.currentUcs().xAxis, (math::Vector3{1, 0, 0}));
  Ucs paper;
  paper.name = "Paper";
  d.paperSpaceUcs = paper;
  // Once a paper UCS is set, it is returned in paper space.
  EXPECT_EQ(d.currentUcs(), paper);
}

TEST(Drawing, ResetAnnotationScalesRestoresTheBuiltInList) {
  Drawing d;
  d.annotationScales.clear();
  d.annotationScales.push_back({"3:7", 3, 7});
  d.resetAnnotationScales();
  EXPECT_EQ(d.annotationScales, builtInAnnotationScales());
  // The restored list holds "1:100" at index 11.
  EXPECT_EQ(d.annotationScales[11], (AnnotationScale{"1:100", 1, 100}));
}

}  // namespace
}  // namespace torv::engine
