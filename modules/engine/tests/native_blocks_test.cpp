/*
 * Checks how block definitions are read from and written to a drawing record through the
 * tables_test Folder. Nameless blocks are skipped, and the first block of a name in any letter
 * case wins. Dynamic parameters, actions and lookup tables are clamped or defaulted on load, and
 * wrong member types end the load. A block reference inside a block binds to another block by name
 * but not to the block holding it.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// A minimal point record; its x shows which block's entities were kept.
Json blocksPoint(double x) { return {{"type", "Point"}, {"x", x}, {"y", 0}}; }

TEST(BlocksNative, NamelessBlocksAreSkippedAndTheFirstOfANameWins) {
  Folder folder;
  Drawing d;
  const Json blocks = Json::array({Json{{"description", "x"}},
                                   Json{{"name", ""}},
                                   {{"name", "Door"}, {"entities", Json::array({blocksPoint(1)})}},
                                   {{"name", "DOOR"}, {"entities", Json::array({blocksPoint(2), blocksPoint(3)})}}});
  // The first record has no name and the second an empty one, so both are skipped; DOOR clashes
  // with Door and is dropped with its two points.
  ASSERT_EQ(folder.load(d, {{"blocks", blocks}}), "");
  ASSERT_EQ(d.blocks.records.size(), 1u);
  const Block& door = *d.blocks.findByName("door");
  EXPECT_EQ(door.name, "Door");
  ASSERT_EQ(door.entities.size(), 1u);
  EXPECT_EQ(static_cast<const PointEntity&>(*door.entities[0]).position.x, 1);
}

TEST(BlocksNative, ClampsAndAWideRangeReadBackAsDefaults) {
  Folder folder;
  Drawing source;
  auto block = Block::make("DYN");
  block->isDynamic = true;
  DynamicParameter wide;
  wide.min = -5e11;
  wide.max = 5e11;
  block->dynParams.push_back(wide);
  DynamicParameter narrow;
  narrow.min = -2;
  narrow.valueList = {1, 2};
  block->dynParams.push_back(narrow);
  DynamicAction stretch;
  stretch.type = 2;
  stretch.stretchFrame = {{0, 0}, {1, 0}, {1, 1}};
  block->dynActions.push_back(stretch);
  block->lookupTable.columns = {{"c", 0, true}};  // no rows: not written
  ASSERT_TRUE(source.blocks.insert(std::move(block)));

  // A parameter without a value list writes no constraint, and empty visibility states, a row-less
  // lookup table and the insert units are left out.
  const Json saved = folder.save(source);
  const Json& record = saved["blocks"][0];
  EXPECT_FALSE(record["dynParams"][0].contains("constraint"));
  EXPECT_EQ(record["dynParams"][1]["constraint"]["valueList"], Json::array({1.0, 2.0}));
  EXPECT_FALSE(record.contains("visibilityStates"));
  EXPECT_FALSE(record.contains("lookupTable"));
  EXPECT_FALSE(record.contains("insertUnits"));

  Drawing loaded;
  ASSERT_EQ(folder.roundTrip(source, loaded), "");
  const Block& read = *loaded.blocks.findByName("DYN");
  // The ±5e11 range reads back as ±1e12, while the narrow parameter keeps -2 and its value list.
  EXPECT_EQ(read.dynParams[0].min, -1e12);
  EXPECT_EQ(read.dynParams[0].max, 1e12);
  EXPECT_EQ(read.dynParams[1].min, -2);
  EXPECT_EQ(read.dynParams[1].valueList, (std::vector<double>{1, 2}));
  EXPECT_EQ(read.dynActions[0].stretchFrame.size(), 3u);
  EXPECT_TRUE(read.lookupTable.columns.empty());

  Drawing clamped;
  Json dynamic = Json::object();
  dynamic["name"] = "C";
  dynamic["isDynamic"] = true;
  // Type 12, gripShape -1 and action type 8 become 1, 0 and 0. Of the stretch frame, [3, 4, 5]
  // gives (3, 4) and the one-number entry is dropped. A column without an index gets -1.
  dynamic["dynParams"] = Json::array({Json{{"type", 12}, {"gripShape", -1}}});
  Json frame = Json::array({Json::array({3}), Json::array({3, 4, 5})});
  dynamic["dynActions"] = Json::array({Json{{"type", 8}, {"stretchFrame", frame}}});
  dynamic["lookupTable"] = {{"columns", Json::array({Json{{"name", "a"}}})}, {"rows", Json::array({5})}};
  ASSERT_EQ(folder.load(clamped, {{"blocks", Json::array({dynamic})}}), "");
  const Block& c = *clamped.blocks.findByName("C");
  EXPECT_EQ(c.dynParams[0].type, 1);
  EXPECT_EQ(c.dynParams[0].gripShape, 0);
  EXPECT_EQ(c.dynActions[0].type, 0);
  ASSERT_EQ(c.dynActions[0].stretchFrame.size(), 1u);
  EXPECT_EQ(c.dynActions[0].stretchFrame[0], (math::Vector2{3, 4}));
  EXPECT_EQ(c.lookupTable.rows, (std::vector<std::vector<double>>{{5}}));
  EXPECT_EQ(c.lookupTable.columns[0].parameterIndex, -1);

  Drawing plain;
  // With isDynamic false, the same record loads no dynamic parameters.
  dynamic["isDynamic"] = false;
  ASSERT_EQ(folder.load(plain, {{"blocks", Json::array({dynamic})}}), "");
  EXPECT_TRUE(plain.blocks.findByName("C")->dynParams.empty());
}

TEST(BlocksNative, WrongTypesEndTheLoad) {
  const Json badAction = {{"affectedEntityIndices", Json::array({"x"})}};
  const Json cases[] = {
      {{"name", "B"}, {"isDynamic", true}, {"dynParams", Json::array({1})}},
      {{"name", "B"}, {"isDynamic", true}, {"dynActions", Json::array({badAction})}},
      {{"name", "B"}, {"baseX", "x"}},
  };
  for (const Json& block : cases) {
    Folder folder;
    Drawing d;
    EXPECT_NE(folder.load(d, {{"blocks", Json::array({block})}}), "") << block.dump();
  }
}

TEST(BlocksNative, AReferenceToItsOwnBlockStaysUnbound) {
  Folder folder;
  Drawing d;
  const Json self = {{"type", "BlockReference"}, {"blockName", "a"}};
  const Json other = {{"type", "BlockReference"}, {"blockName", "B"}};
  const Json blocks = Json::array({Json{{"name", "A"}, {"entities", Json::array({self, other})}}, Json{{"name", "B"}}});
  // The reference to "a" inside A stays null rather than binding A into itself, while the one to B
  // binds to B's record.
  ASSERT_EQ(folder.load(d, {{"blocks", blocks}}), "");
  const Block& a = *d.blocks.findByName("A");
  EXPECT_EQ(static_cast<const BlockReferenceEntity&>(*a.entities[0]).block, nullptr);
  EXPECT_EQ(static_cast<const BlockReferenceEntity&>(*a.entities[1]).block, d.blocks.findByName("B"));
}

}  // namespace
}  // namespace torv::engine
