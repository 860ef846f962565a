/*
 * Tests the viewport's setters and the UCS it reports, plus two record setters on multileaders and
 * lights. The status-flag test shows how the lock and off bits are kept apart from the flags a
 * viewport stores. The UCS tests show that during a save the drawing's active viewport reports the
 * drawing's current UCS instead of its own. Such a save is marked by io::native::SavingMark on the
 * saving thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "native_members.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/native_file.hpp"
#include "torv/engine/viewport.hpp"

namespace torv::engine {
namespace {

TEST(ViewportSettings, StatusFlagsSplitIntoLockAndStoredBits) {
  ViewportEntity viewport;
  viewport.setStatusFlags(0x24000);
  EXPECT_TRUE(viewport.locked);
  EXPECT_TRUE(viewport.on);  // 0x20000 leaves the on state alone
  // Neither the lock bit 0x4000 nor 0x20000 is kept in the stored flags; statusFlags() rebuilds
  // them from locked and on.
  EXPECT_EQ(viewport.storedStatusFlags, 0);
  EXPECT_EQ(viewport.statusFlags(), 0x4000);
  viewport.on = false;
  // Turning the viewport off adds 0x20000 to the reported flags.
  EXPECT_EQ(viewport.statusFlags(), 0x24000);
  viewport.setStatusFlags(0x20001);
  EXPECT_FALSE(viewport.locked);
  EXPECT_EQ(viewport.storedStatusFlags, 1);
  // Here 0x20000 comes from on being false, not from the flags just set.
  EXPECT_EQ(viewport.statusFlags(), 0x20001);
}

TEST(ViewportSettings, LensLengthAndViewScaleAreKeptInRange) {
  ViewportEntity viewport;
  const struct {
    double given, lens, scale;
  } cases[] = {{-3, 50, 1e-8}, {0, 50, 1e-8}, {35, 35, 35}, {1e9, 1e9, 1e8}, {1e-12, 1e-12, 1e-8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    viewport.setLensLength(c.given);
    viewport.setViewScale(c.given);
    // Lens lengths not above 0 become 50 and all others are kept. View scales are held between
    // 1e-8 and 1e8, so −3, 0 and 1e-12 all give 1e-8.
    EXPECT_EQ(viewport.lensLength, c.lens);
    EXPECT_EQ(viewport.viewScale, c.scale);
  }
  viewport.setLensLength(std::numeric_limits<double>::quiet_NaN());  // not above 0
  EXPECT_EQ(viewport.lensLength, 50);
}

TEST(ViewportSettings, FrozenLayersAreListedOnceByExactName) {
  ViewportEntity viewport;
  viewport.freezeLayer("Walls");
  // Freezing twice lists the layer once, but names are compared exactly, so "WALLS" becomes a
  // second entry.
  viewport.freezeLayer("Walls");
  viewport.freezeLayer("WALLS");
  EXPECT_EQ(viewport.frozenLayers, (std::vector<std::string>{"Walls", "WALLS"}));
}

TEST(ViewportSettings, TheOwnUcsIsSetOrClearedAndOtherwiseWorld) {
  ViewportEntity viewport;
  EXPECT_EQ(viewport.effectiveUcs().name, "World");
  EXPECT_EQ(viewport.effectiveUcs().xAxis, (math::Vector3{1, 0, 0}));
  Ucs own;
  own.name = "Tilted";
  own.origin = {1, 2, 3};
  viewport.setUcs(own);
  EXPECT_EQ(viewport.effectiveUcs(), own);
  // Passing nullopt clears the viewport's own UCS.
  viewport.setUcs(std::nullopt);
  EXPECT_FALSE(viewport.ucs);
}

TEST(ViewportSettings, TheActiveViewportOfTheDrawingBeingSavedTakesItsCurrentUcs) {
  Drawing d;
  Ucs current;
  current.name = "Front";
  current.origin = {0, 0, 5};
  d.setCurrentUcs(current);
  Ucs own;
  own.name = "Own";
  auto owned = std::make_unique<ViewportEntity>();
  owned->setUcs(own);
  ViewportEntity* viewport = static_cast<ViewportEntity*>(d.addEntity(std::move(owned)));
  d.activeViewportId = viewport->id;
  // Outside a save the drawing is not consulted.
  EXPECT_EQ(viewport->effectiveUcs(), own);
  {
    // For this scope the mark registers d as the drawing being saved on this thread.
    io::native::SavingMark mark(d);
    EXPECT_EQ(io::native::drawingBeingSaved(), &d);
    EXPECT_EQ(viewport->effectiveUcs(), current);
    // Another thread saves nothing.
    std::optional<Ucs> seenElsewhere;
    std::thread([&] { seenElsewhere = viewport->effectiveUcs(); }).join();
    EXPECT_EQ(seenElsewhere, own);
    // Once the viewport is no longer the active one, it reports its own UCS even during the save.
    d.activeViewportId = 0;
    EXPECT_EQ(viewport->effectiveUcs(), own);
  }
  EXPECT_EQ(io::native::drawingBeingSaved(), nullptr);
}

TEST(RecordSetters, MultileaderBlockNamesMakeBlockContentAndLightsTakeTheirExtension) {
  MLeaderEntity leader;
  leader.setBlockName("");
  // An empty block name leaves the leader with no content.
  EXPECT_EQ(leader.contentType, MLeaderEntity::kNoContent);
  leader.setBlockName("Tag");
  EXPECT_EQ(leader.blockName, "Tag");
  EXPECT_EQ(leader.contentType, MLeaderEntity::kBlockContent);
  leader.setStyleName("Callouts");
  EXPECT_EQ(leader.styleName, "Callouts");
  LightEntity light;
  std::vector<ExtensionEntry> entries(2);
  light.setExtension(std::move(entries));
  EXPECT_EQ(light.extension.size(), 2u);
  // The entries were moved in, leaving the caller's vector empty.
  EXPECT_TRUE(entries.empty());
}

}  // namespace
}  // namespace torv::engine
