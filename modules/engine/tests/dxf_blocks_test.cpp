/*
 * Checks the BLOCKS section reader: the name, base point, flags and entities between BLOCK and
 * ENDBLK become block definitions, while model and paper space blocks are skipped or turned into
 * numbered layouts. Most tests write BLOCK records with DxfEntBlock and DxfEntLine and read them
 * through DxfEntReadBlocks on a reset global read state; the fixture resets it again on tear-down
 * so no test sees another's flags or paper space list. The last test loads a whole file to see
 * blocks and model space entities kept apart.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/layout.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// A block header: 0 BLOCK with its name, flags and base point.
DxfTextWriter& DxfEntBlock(DxfTextWriter& writer, const char* name, int flags = 0, double baseX = 0) {
  // Base Y and Z are written as 0, so only X varies.
  return writer.pair(0, "BLOCK").pair(8, "0").pair(2, name).pair(70, flags).pair(10, baseX).pair(20, 0.0).pair(30, 0.0);
}

DxfTextWriter& DxfEntLine(DxfTextWriter& writer, double x) {
  // A line from (x, 0) to (x + 1, 0), so each line is told apart by its start X.
  return writer.pair(0, "LINE").pair(10, x).pair(20, 0.0).pair(11, x + 1).pair(21, 0.0);
}

// Reads the blocks as one BLOCKS section on a fresh reader state, which is
// left for the test to look at.
void DxfEntReadBlocks(engine::Drawing& drawing, DxfTextWriter& blocks) {
  resetReadState();
  // Appends the section end so the reader stops after the written blocks.
  const std::string text = blocks.text() + DxfTextWriter().endSection().text();
  std::istringstream in(text);
  readBlocksSection(in, drawing);
}

class DxfBlocks : public ::testing::Test {
 protected:
  // Clears the global read state so values a test put there do not reach the next.
  void TearDown() override { resetReadState(); }
  engine::Drawing drawing;
  // Blocks a new drawing already holds, so tests count only what reading adds.
  std::size_t blocksBefore = drawing.blocks.records.size();
};

TEST_F(DxfBlocks, DefinitionKeepsBaseAndEntitiesAndTheFirstOfANameWins) {
  DxfTextWriter blocks;
  DxfEntBlock(blocks, "DOOR", 0, 5);
  DxfEntLine(blocks, 1);
  DxfEntLine(blocks, 2).pair(0, "ENDBLK");
  // The same name in other case is ignored, as the first definition wins.
  DxfEntBlock(blocks, "door");
  DxfEntLine(blocks, 7).pair(0, "ENDBLK");
  DxfEntReadBlocks(drawing, blocks);
  const engine::Block* door = drawing.blocks.findByName("DOOR");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->name, "DOOR");
  // Base X of 5 comes from the 10 group; Y from 20 is 0.
  EXPECT_EQ(door->basePoint, (math::Vector2{5, 0}));
  ASSERT_EQ(door->entities.size(), 2u);
  EXPECT_EQ(dynamic_cast<const engine::LineEntity&>(*door->entities[0]).start.x, 1.0);
  EXPECT_EQ(dynamic_cast<const engine::LineEntity&>(*door->entities[1]).start.x, 2.0);
  EXPECT_EQ(drawing.blocks.records.size(), blocksBefore + 1);
  // Block contents never reach model space.
  EXPECT_TRUE(drawing.entities().empty());
}

TEST_F(DxfBlocks, DimensionAndTableBlocksAndModelSpaceAreSkipped) {
  DxfTextWriter blocks;
  // *D3, *t12 and *Model_Space are dropped with their lines, while *DX and *U7 are kept.
  for (const char* name : {"*D3", "*t12", "*Model_Space", "*DX", "*U7"}) {
    DxfEntBlock(blocks, name);
    DxfEntLine(blocks, 0).pair(0, "ENDBLK");
  }
  DxfEntReadBlocks(drawing, blocks);
  for (const char* kept : {"*DX", "*U7"}) {
    const engine::Block* block = drawing.blocks.findByName(kept);
    ASSERT_NE(block, nullptr) << kept;
    EXPECT_EQ(block->entities.size(), 1u) << kept;
  }
  EXPECT_EQ(drawing.blocks.records.size(), blocksBefore + 2);
  EXPECT_TRUE(drawing.entities().empty());
  // No layout received the skipped blocks' lines either.
  for (const auto& [name, layout] : drawing.layouts.records) EXPECT_TRUE(layout->entities().empty()) << name;
}

TEST_F(DxfBlocks, ModelSpaceInCapitalsIsAnOrdinaryBlock) {
  DxfTextWriter blocks;
  // The model space skip compares case-sensitively, so this name stays an ordinary block.
  DxfEntBlock(blocks, "*MODEL_SPACE");
  DxfEntLine(blocks, 0).pair(0, "ENDBLK");
  DxfEntReadBlocks(drawing, blocks);
  const engine::Block* block = drawing.blocks.findByName("*MODEL_SPACE");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->name, "*MODEL_SPACE");
}

TEST_F(DxfBlocks, FlagsGiveTheReferenceKindAndStatus) {
  struct Case {
    const char* name;
    int flags;
    int kind;
    int status;
    const char* path;
  };
  // Flags 36 give an attached reference, 12 an overlay with status 3, and 0 no reference; the path
  // comes from the 1 group.
  const std::vector<Case> cases{{"ATTACHED", 36, 1, 0, "a.dwg"}, {"OVERLAY", 12, 2, 3, "b.dwg"}, {"PLAIN", 0, 0, 0, ""}};
  DxfTextWriter blocks;
  for (const Case& c : cases) {
    DxfEntBlock(blocks, c.name, c.flags).pair(1, c.path).pair(0, "ENDBLK");
  }
  DxfEntReadBlocks(drawing, blocks);
  for (const Case& c : cases) {
    const engine::Block* block = drawing.blocks.findByName(c.name);
    ASSERT_NE(block, nullptr) << c.name;
    EXPECT_EQ(block->xrefType, c.kind) << c.name;
    EXPECT_EQ(block->xrefStatus, c.status) << c.name;
    EXPECT_EQ(block->xrefPath, c.path) << c.name;
  }
}

TEST_F(DxfBlocks, BlockRecordFillsWhatTheHeaderLeavesOut) {
  resetReadState();
  DxfTextWriter blocks;
  // The 4 group gives the description.
  DxfEntBlock(blocks, "FIXED").pair(4, "A fixed part").pair(0, "ENDBLK");
  DxfEntBlock(blocks, "LOOSE").pair(280, 1).pair(0, "ENDBLK");
  const std::string text = blocks.text() + DxfTextWriter().endSection().text();
  // Block record values set before reading fill in what the headers lack: FIXED becomes
  // non-explodable with uniform scale and units 4, while LOOSE, with {0, -1} and a 280 of 1 in its
  // header, stays explodable.
  readState().blockRecordFlags["FIXED"] = {0, 1};
  readState().blockRecordFlags["LOOSE"] = {0, -1};
  readState().blockRecordUnits["FIXED"] = 4;
  std::istringstream in(text);
  readBlocksSection(in, drawing);
  const engine::Block* fixed = drawing.blocks.findByName("FIXED");
  ASSERT_NE(fixed, nullptr);
  EXPECT_FALSE(fixed->explodable);
  EXPECT_TRUE(fixed->scaleUniform);
  EXPECT_EQ(fixed->insertUnits, 4);
  EXPECT_EQ(fixed->description, "A fixed part");
  const engine::Block* loose = drawing.blocks.findByName("LOOSE");
  ASSERT_NE(loose, nullptr);
  EXPECT_TRUE(loose->explodable);
}

TEST_F(DxfBlocks, PaperSpaceBlocksFillNumberedLayouts) {
  const std::size_t layoutsBefore = drawing.layouts.records.size();
  DxfTextWriter blocks;
  // The 330 group gives the owner handle recorded with each paper space block.
  blocks.pair(0, "BLOCK").pair(330, "1B").pair(2, "*Paper_Space");
  DxfEntLine(blocks, 1).pair(0, "ENDBLK");
  blocks.pair(0, "BLOCK").pair(330, "1C").pair(2, "*Paper_Space0");
  DxfEntLine(blocks, 2);
  DxfEntLine(blocks, 3).pair(0, "ENDBLK");
  blocks.pair(0, "BLOCK").pair(330, "1D").pair(2, "*Paper_Space1").pair(0, "ENDBLK");
  // *Paper_Space and *Paper_Space0 become layouts *TORV_PS1 and *TORV_PS2 with tab orders 1 and 2;
  // the empty *Paper_Space1 adds no layout but is still listed as *TORV_PS3.
  DxfEntReadBlocks(drawing, blocks);
  const engine::Layout* first = drawing.layouts.findByName("*TORV_PS1");
  const engine::Layout* second = drawing.layouts.findByName("*TORV_PS2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->tabOrder, 1);
  EXPECT_EQ(second->tabOrder, 2);
  EXPECT_EQ(first->entities().size(), 1u);
  EXPECT_EQ(second->entities().size(), 2u);
  EXPECT_EQ(drawing.layouts.records.size(), layoutsBefore + 2);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"*TORV_PS1", "1B"}, {"*TORV_PS2", "1C"}, {"*TORV_PS3", "1D"}};
  EXPECT_EQ(readState().paperSpaceBlocks, expected);
  // Paper space blocks are not added as block definitions.
  EXPECT_EQ(drawing.blocks.records.size(), blocksBefore);
}

TEST_F(DxfBlocks, BlockLeftOpenOrNamedLateIsHandledAsTheHeaderSays) {
  DxfTextWriter blocks;
  DxfEntBlock(blocks, "NAMED").pair(0, "ENDBLK");
  // No name before the first entity: its groups are read as the header.
  blocks.pair(0, "BLOCK").pair(0, "LINE").pair(2, "LATE").pair(10, 3.0).pair(20, 4.0);
  DxfEntLine(blocks, 1).pair(0, "ENDBLK");
  // No ENDBLK follows: the input ends inside this block, which is then not stored.
  DxfEntBlock(blocks, "UNFINISHED");
  DxfEntLine(blocks, 1);
  DxfEntReadBlocks(drawing, blocks);
  EXPECT_NE(drawing.blocks.findByName("NAMED"), nullptr);
  const engine::Block* late = drawing.blocks.findByName("LATE");
  ASSERT_NE(late, nullptr);
  // The 10 and 20 groups after the LINE set the base point and that LINE builds no entity, so only
  // the following line is kept.
  EXPECT_EQ(late->basePoint, (math::Vector2{3, 4}));
  EXPECT_EQ(late->entities.size(), 1u);
  EXPECT_EQ(drawing.blocks.findByName("UNFINISHED"), nullptr);
}

TEST_F(DxfBlocks, ExtendedDataStayWithTheEntityTheirRecordBuilt) {
  DxfTextWriter blocks;
  DxfEntBlock(blocks, "TAGGED");
  // An unknown kind builds no entity, so its extended data is dropped rather than joining the next
  // line's.
  blocks.pair(0, "UNKNOWN_KIND").pair(1001, "APP").pair(1000, "lost");
  DxfEntLine(blocks, 1).pair(1001, "APP").pair(1000, "own").pair(0, "ENDBLK");
  DxfEntReadBlocks(drawing, blocks);
  const engine::Block* block = drawing.blocks.findByName("TAGGED");
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->entities.size(), 1u);
  const auto* items = block->entities[0]->xdata("APP");
  ASSERT_NE(items, nullptr);
  // The line keeps only its own item.
  EXPECT_EQ(*items, (std::vector<engine::XdataValue>{{1000, std::string("own")}}));
}

TEST_F(DxfBlocks, WholeFileWithBlocksAndEntitiesLoads) {
  DxfTextWriter file;
  file.section("BLOCKS");
  DxfEntBlock(file, "DOOR");
  DxfEntLine(file, 1).pair(0, "ENDBLK").endSection();
  file.section("ENTITIES");
  DxfEntLine(file, 2).endSection().endOfFile();
  std::istringstream in(file.text());
  // Loads both sections through the whole-file entry point.
  EXPECT_EQ(loadDxfStream(drawing, in, file.text().size(), {}), "");
  ASSERT_NE(drawing.blocks.findByName("DOOR"), nullptr);
  // Only the ENTITIES line is in model space; the block's line stays in DOOR.
  EXPECT_EQ(drawing.entities().size(), 1u);
}

}  // namespace
}  // namespace torv::io::dxf
