/*
 * Tests the read-back helpers. The first test sends an empty drawing through writer, checker and
 * reader and expects no problems. The second test builds a sample drawing freshly for each case,
 * applies one change to the copy that plays the drawing read back, and expects
 * dxfDrawingDifferences to report that change, unless the change is a shift below the tolerance.
 */
#include "temp_folder.hpp"
#include "dxf_read_back.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "torv/engine/curve_entities.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using SpineReadBackFolder = testing::TempFolder;

// Even a default-constructed drawing must write every expected section, pass the structure checks
// and load back unchanged.
TEST(SpineReadBack, WhatTheWriterWritesReadsBackWhole) {
  SpineReadBackFolder folder;
  const engine::Drawing drawing;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// A line, a text and a block holding a circle; `change` spoils the copy that
// stands for the drawing read back.
std::unique_ptr<engine::Drawing> spineSampleDrawing(const std::function<void(engine::Drawing&)>& change) {
  auto drawing = std::make_unique<engine::Drawing>();
  drawing->layers.add("Walls");
  auto* line = drawing->addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{10, 5}));
  line->handle = 0x20;
  line->layer = "Walls";
  // The text ends in two non-ASCII bytes, so the byte-for-byte comparison of text is exercised
  // beyond ASCII.
  auto* text = drawing->addEntity(std::make_unique<engine::TextEntity>(math::Vector2{1, 1}, 2.5, 0, "Plan \xC3\xA9"));
  text->handle = 0x21;
  engine::Block* block = drawing->blocks.add("Door");
  // The circle lies only in block Door, so only the walk over block entities can notice that it is
  // lost.
  block->addEntity(std::make_unique<engine::CircleEntity>(math::Vector2{0, 0}, 4))->handle = 0x22;
  change(*drawing);
  return drawing;
}

engine::Entity& spineModelEntity(engine::Drawing& drawing, std::size_t index) { return *drawing.entities()[index]; }

TEST(SpineReadBack, FindsEachDifferenceAndToleratesRounding) {
  const auto original = spineSampleDrawing([](engine::Drawing&) {});
  // Two builds with no change must compare equal. Without this baseline, the "found" expectations
  // below would prove nothing.
  ASSERT_EQ(testing::dxfDrawingDifferences(*original, *spineSampleDrawing([](engine::Drawing&) {})),
            std::vector<std::string>{});
  const struct { const char* name; std::function<void(engine::Drawing&)> change; bool found; } cases[] = {
      {"end moved 1e-10", [](engine::Drawing& d) {
         // 1e-10 is below the 1e-9 bound: end.x goes from 10 to 10.0000000001 and must pass. The
         // 1e-8 case goes past the bound and must be found.
         static_cast<engine::LineEntity&>(spineModelEntity(d, 0)).end.x += 1e-10; }, false},
      {"end moved 1e-8", [](engine::Drawing& d) {
         static_cast<engine::LineEntity&>(spineModelEntity(d, 0)).end.x += 1e-8; }, true},
      {"handle", [](engine::Drawing& d) { spineModelEntity(d, 0).handle = 0x30; }, true},
      {"layer", [](engine::Drawing& d) { spineModelEntity(d, 0).layer = "0"; }, true},
      {"one byte of a text", [](engine::Drawing& d) {
         // Only the last byte of the text differs.
         static_cast<engine::TextEntity&>(spineModelEntity(d, 1)).content = "Plan \xC3\xA8"; }, true},
      {"an entity lost", [](engine::Drawing& d) { (void)d.removeEntity(spineModelEntity(d, 1).id); }, true},
      {"a block's entity lost", [](engine::Drawing& d) { d.blocks.findByName("Door")->entities.clear(); }, true},
      {"a layer lost", [](engine::Drawing& d) { d.layers.records.erase("Walls"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = spineSampleDrawing(c.change);
    // Only whether some difference was found is checked, not how the message is worded.
    EXPECT_EQ(testing::dxfDrawingDifferences(*original, *read).empty(), !c.found);
  }
}

}  // namespace
}  // namespace torv::io::dxf
