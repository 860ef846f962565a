/*
 * Tests the default values of the symbol-table record types and the ownership rules of Block.
 * Layer, Linetype, TextStyle, View, Ucs and DimStyle are checked for the values a newly
 * constructed object holds. Block holds its entities through unique_ptr, so the tests track
 * destructions with CountedEntity. They show that moving a block or storing it in a NamedTable
 * keeps its entities alive, and that replacing or destroying the block frees each entity exactly
 * once.
 */
#include "torv/dwg/table_records.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "torv/dwg/block.hpp"
#include "torv/dwg/named_table.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace {

// Compares the three coordinates exactly, which is fine here because the expected values are only
// defaults or values copied as they were set.
void expectPoint(const Point3& p, double x, double y, double z) {
  EXPECT_EQ(p.x, x);
  EXPECT_EQ(p.y, y);
  EXPECT_EQ(p.z, z);
}

TEST(Layer, NewLayerIsWhiteContinuousPlottedAndUnlocked) {
  const Layer layer;
  EXPECT_EQ(layer.name, "");
  EXPECT_EQ(layer.color.index, 7);
  EXPECT_EQ(layer.color.hasRgb, 0);
  EXPECT_EQ(layer.color.red + layer.color.green + layer.color.blue, 0);
  EXPECT_EQ(layer.linetype, "Continuous");
  EXPECT_EQ(layer.lineweight, -3);
  EXPECT_FALSE(layer.frozen);
  EXPECT_FALSE(layer.locked);
  EXPECT_FALSE(layer.off);
  EXPECT_TRUE(layer.plot);
  EXPECT_EQ(layer.description, "");
  EXPECT_EQ(layer.transparency, 0);
  EXPECT_EQ(layer.plotStyle, "");
  EXPECT_EQ(layer.material, "");
}

TEST(Linetype, NewElementHasUnitScaleAndNoText) {
  const Linetype linetype;
  EXPECT_TRUE(linetype.dashes.empty());
  EXPECT_TRUE(linetype.elements.empty());
  const LinetypeElement element;
  EXPECT_EQ(element.flags, 0);
  EXPECT_EQ(element.shapeNumber, 0);
  EXPECT_EQ(element.text, "");
  EXPECT_EQ(element.scale, 1.0);
  EXPECT_EQ(element.rotation, 0.0);
  EXPECT_EQ(element.offsetX, 0.0);
  EXPECT_EQ(element.offsetY, 0.0);
  EXPECT_EQ(element.styleName, "");
}

TEST(TextStyle, NewStyleUsesTxtAtFullWidth) {
  const TextStyle style;
  EXPECT_EQ(style.fontFile, "txt");
  EXPECT_EQ(style.bigFontFile, "");
  EXPECT_EQ(style.height, 0.0);
  EXPECT_EQ(style.widthFactor, 1.0);
  EXPECT_EQ(style.obliqueAngle, 0.0);
  EXPECT_FALSE(style.vertical);
  EXPECT_EQ(style.generationFlags, 0);
}

TEST(View, NewViewLooksDownZWithAStandardLensAndWorldUcs) {
  const View view;
  EXPECT_FALSE(view.paperSpace);
  EXPECT_EQ(view.height, 1.0);
  EXPECT_EQ(view.width, 1.0);
  EXPECT_EQ(view.center.x, 0.0);
  EXPECT_EQ(view.center.y, 0.0);
  expectPoint(view.direction, 0, 0, 1);
  expectPoint(view.target, 0, 0, 0);
  EXPECT_EQ(view.lensLength, 50.0);
  EXPECT_EQ(view.twist, 0.0);
  EXPECT_FALSE(view.ucsAssociated);
  expectPoint(view.ucsOrigin, 0, 0, 0);
  expectPoint(view.ucsXAxis, 1, 0, 0);
  expectPoint(view.ucsYAxis, 0, 1, 0);
  EXPECT_EQ(view.ucsName, "");
  EXPECT_FALSE(view.cameraPlottable);
  EXPECT_TRUE(view.xdata.empty());
}

TEST(Ucs, NewUcsIsTheWorld) {
  const Ucs ucs;
  expectPoint(ucs.origin, 0, 0, 0);
  expectPoint(ucs.xAxis, 1, 0, 0);
  expectPoint(ucs.yAxis, 0, 1, 0);
  EXPECT_EQ(ucs.elevation, 0.0);
  EXPECT_EQ(ucs.orthographicType, 0);
}

// The values map is copied along with the style, so changing or erasing variables in the copy
// leaves the source as it was.
TEST(DimStyle, CopyHasItsOwnVariables) {
  DimStyle source;
  source.name = "ISO-25";
  source.values = {{"DIMASZ", 2.5}, {"DIMTAD", 1}};
  source.arrowBlock = "_ArchTick";
  DimStyle copy = source;
  copy.values["DIMASZ"] = 3.5;
  copy.values.erase("DIMTAD");
  copy.arrowBlock = "_Dot";
  EXPECT_EQ(source.values.at("DIMASZ"), 2.5);
  EXPECT_EQ(source.values.count("DIMTAD"), 1u);
  EXPECT_EQ(source.arrowBlock, "_ArchTick");
  EXPECT_TRUE(DimStyle{}.values.empty());
}

// Counts its destructions, to show who owns it.
struct CountedEntity : EntityBase<CountedEntity, entitykind::point> {
  // The test owns the counter, and the pointer must be set before the entity is destroyed, because
  // the destructor dereferences it.
  int* destroyed = nullptr;
  ~CountedEntity() override { ++*destroyed; }
};

// Returns the entity already upcast to Entity, the form addEntity takes.
std::unique_ptr<Entity> counted(int& destroyed) {
  auto entity = std::make_unique<CountedEntity>();
  entity->destroyed = &destroyed;
  return entity;
}

// Block can only be moved. The move moves the entity pointers themselves, so the same object is
// still at the same address and nothing is destroyed.
TEST(Block, IsMovedNeverCopied) {
  static_assert(!std::is_copy_constructible_v<Block>);
  static_assert(!std::is_copy_assignable_v<Block>);
  static_assert(std::is_nothrow_move_constructible_v<Block>);
  int destroyed = 0;
  Block source;
  source.name = "B1";
  Entity* added = source.addEntity(counted(destroyed));
  Block moved = std::move(source);
  ASSERT_EQ(moved.entities.size(), 1u);
  EXPECT_EQ(moved.entities[0].get(), added);
  EXPECT_EQ(destroyed, 0);
}

TEST(Block, DestroysEachEntityExactlyOnce) {
  int destroyed = 0;
  {
    Block block;
    for (int i = 0; i < 3; ++i) block.addEntity(counted(destroyed));
    Block other;
    other.addEntity(counted(destroyed));
    // Move assignment frees the one entity that other held and takes over the three from block.
    // Leaving the scope then frees those three, giving 4 in all.
    other = std::move(block);  // the entity other held goes
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 4);
}

// Entities live on the heap behind unique_ptr, so the pointer returned by addEntity stays valid
// after 100 more additions have grown the vector.
TEST(Block, AddedEntityStaysWhereTheReturnedPointerSays) {
  Block block;
  auto line = std::make_unique<LineEntity>();
  line->end = {1, 2, 3};
  Entity* first = block.addEntity(std::move(line));
  for (int i = 0; i < 100; ++i) block.addEntity(std::make_unique<PointEntity>());
  ASSERT_EQ(block.entities.size(), 101u);
  EXPECT_EQ(block.entities.front().get(), first);
  EXPECT_EQ(first->kind(), entitykind::line);
  EXPECT_EQ(static_cast<LineEntity*>(first)->end.y, 2.0);
}

// put moves the block into the table without destroying its entities, and find matches the name
// ignoring case.
TEST(Block, MovesIntoANamedTableWithItsEntities) {
  int destroyed = 0;
  NamedTable<Block> blocks;
  {
    Block block;
    block.name = "B1";
    block.basePoint = {1, 2, 0};
    block.insertUnits = 4;
    for (int i = 0; i < 3; ++i) block.addEntity(counted(destroyed));
    blocks.put(std::move(block));
  }
  EXPECT_EQ(destroyed, 0);
  const Block* found = blocks.find("b1");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "B1");
  EXPECT_EQ(found->basePoint.y, 2.0);
  EXPECT_EQ(found->insertUnits, 4);
  ASSERT_EQ(found->entities.size(), 3u);
  for (const auto& entity : found->entities) EXPECT_EQ(entity->kind(), entitykind::point);

  // Storing another block under the name releases the old one's entities.
  Block replacement;
  replacement.name = "b1";
  // Storing the replacement under "b1" overwrites the entry for "B1" and frees its three entities.
  blocks.put(std::move(replacement));
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(blocks.find("B1")->entities.empty());
}

}  // namespace
}  // namespace kdraw
