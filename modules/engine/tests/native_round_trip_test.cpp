/*
 * Round-trip checks for the native format. blocksFill builds one drawing holding a default entity
 * of each record kind, entities with filled lists, a dynamic block and a reference to it, two
 * layouts, named page setups, a layer state, a visual style and a material. The first test
 * requires that saving, loading and saving again gives identical JSON text. The second loads two
 * blocks that insert each other and checks that the links, dynamic evaluation and saving all still
 * work.
 */
#include <gtest/gtest.h>

#include "entity_json.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// One entity of every record kind, each from its record's defaults.
std::vector<std::unique_ptr<Entity>> blocksEveryKind() {
  std::vector<std::unique_ptr<Entity>> out;
  // A kind whose default record entityFromJson turns down yields null and is left out of the list.
  for (const EntityRecordKind& kind : entityRecordKinds())
    if (auto entity = entityFromJson({{"type", std::string(kind.type)}})) out.push_back(std::move(entity));
  return out;
}

std::unique_ptr<Entity> blocksReferenceTo(const std::string& name) {
  // Only the name is set here; the second test shows that loading links a reference to its block.
  auto reference = std::make_unique<BlockReferenceEntity>();
  reference->setBlockName(name);
  return reference;
}

// Indenting by two gives one fixed text per drawing, so two saves can be compared as plain
// strings.
std::string blocksSavedText(const Drawing& d, const Folder& folder) { return folder.save(d).dump(2); }

// Kinds with lists, the lists filled.
void blocksAddListed(Drawing& d) {
  d.addEntity(std::make_unique<PolylineEntity>(std::vector<math::Vector2>{{0, 0}, {5, 0}, {5, 5}},
                                               std::vector<double>{0, 0.5, 0}, true));
  HatchLoop outer;
  outer.vertices = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The island starts as a copy of the outer loop, so only its vertices and inner flag differ from
  // it.
  HatchLoop island = outer;
  island.vertices = {{2, 2}, {4, 2}, {4, 4}};
  island.inner = true;
  d.addEntity(std::make_unique<HatchEntity>(std::vector<HatchLoop>{outer, island}, 1, "ANSI31"));
  d.addEntity(std::make_unique<SplineEntity>(std::vector<math::Vector2>{{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3, false));
  d.addEntity(std::make_unique<TextEntity>(math::Vector2{1, 1}, 2.5, 0.5, "Door"));
}

void blocksFill(Drawing& d) {
  for (auto& entity : blocksEveryKind()) d.addEntity(std::move(entity));
  blocksAddListed(d);

  // Door fills every dynamic list. It has one line, a Width parameter with a minimum and a value
  // list, and an action of type 2 on parameter 0 that affects entity 0 within a three-point frame.
  // It also has one visibility state and a one-column lookup table of two rows.
  auto door = Block::make("Door");
  door->isDynamic = true;
  door->addEntity(std::make_unique<LineEntity>(math::Vector2{0, 0}, math::Vector2{10, 0}));
  DynamicParameter width;
  width.name = "Width";
  width.endPoint = {10, 0};
  width.value = 10;
  width.min = 5;
  width.valueList = {10, 20};
  door->dynParams.push_back(width);
  DynamicAction stretch;
  stretch.type = 2;
  stretch.parameterIndex = 0;
  stretch.affectedEntityIndices = {0};
  stretch.stretchFrame = {{9, -1}, {11, -1}, {11, 1}};
  door->dynActions.push_back(stretch);
  door->visibilityStates.push_back({"Open", {0}});
  door->lookupTable.columns = {{"W", 0, true}};
  door->lookupTable.rows = {{10}, {20}};
  // The insert must succeed so the reference added next names a block that exists.
  ASSERT_TRUE(d.blocks.insert(std::move(door)));
  d.addEntity(blocksReferenceTo("Door"));

  // Each layout gets a two-point plot window and one point entity, so both layout windows and
  // layout entities are saved.
  for (const auto& [name, order] : {std::pair{"Sheet 1", 1}, {"Sheet 2", 2}}) {
    Layout* layout = d.layouts.add(name);
    layout->tabOrder = order;
    layout->pageSetup.plotWindow.add(math::Vector2{0, 0});
    layout->pageSetup.plotWindow.add(math::Vector2{100, 50});
    layout->add(std::make_unique<PointEntity>(math::Vector2{1, 2}));
  }
  d.layouts.setCurrentName("Sheet 1");
  // These two setups carry a changed paper width and the inch flag.
  d.namedPageSetups.add("A3")->paperWidth = 420;
  d.namedPageSetups.add("Inch")->paperInches = true;
  d.addLayerState("Plan");
  d.setLayerStateLayer("Plan", "0", LayerProperties{});

  VisualStyle style;
  style.name = "Shaded";
  // fillDefaults runs before properties[6] is changed, so the style keeps its defaults apart from
  // that one entry.
  style.fillDefaults();
  style.properties[6].color = 0xC2102030u;
  style.properties[6].colorIndex = 7;
  d.visualStyles.push_back(style);
  Material steel;
  steel.name = "Steel";
  // The material sets gloss, a diffuse colour, a bump map with a file and one transform entry,
  // xdata and extension data. It is then made current by name.
  steel.gloss = 0.75;
  steel.diffuse.value = 0xC2808080u;
  steel.bumpMap.fileName = "bump.png";
  steel.bumpMap.transform[12] = 3;
  steel.xdata = {{1001, "APP"}, {1000, "x"}};
  steel.extension = {{"K", {{5, "1F"}}}};
  d.materials.push_back(steel);
  d.setCurrentMaterial("Steel");
}

TEST(BlocksRoundTrip, ASecondSaveOfALoadedDrawingIsByteForByteTheFirst) {
  Folder folder;
  Drawing source;
  blocksFill(source);
  ASSERT_GE(source.entities().size(), 35u);
  const std::string first = blocksSavedText(source, folder);
  Drawing loaded;
  // roundTrip saves source and loads the result into loaded, returning an empty string on success.
  // The spot checks cover the block action, layouts, style and material before the full text
  // comparison.
  ASSERT_EQ(folder.roundTrip(source, loaded), "");
  EXPECT_EQ(loaded.blocks.findByName("Door")->dynActions.size(), 1u);
  EXPECT_EQ(loaded.layouts.records.size(), 2u);
  EXPECT_EQ(loaded.visualStyles.size(), 1u);
  EXPECT_EQ(loaded.materials.size(), 1u);
  // Any member that is lost, reordered or formatted differently on load makes the second text
  // differ from the first.
  EXPECT_EQ(blocksSavedText(loaded, folder), first);
}

// Only a block that inserts itself is refused a link: a pair that inserts
// each other loads, saves and evaluates, and the walks end at their limits.
TEST(BlocksRoundTrip, APairOfBlocksInsertingEachOtherLoadsAndEvaluates) {
  Folder folder;
  const Json a = {{"name", "A"},
                  {"isDynamic", true},
                  {"dynParams", Json::array()},
                  {"dynActions", Json::array()},
                  {"entities", Json::array({Json{{"type", "BlockReference"}, {"blockName", "B"}},
                                            Json{{"type", "Point"}, {"x", 1}, {"y", 1}}})}};
  const Json b = {{"name", "B"}, {"entities", Json::array({Json{{"type", "BlockReference"}, {"blockName", "A"}}})}};
  const Json model = Json::array({Json{{"type", "BlockReference"}, {"blockName", "A"}}});
  Drawing d;
  // A holds a reference to B plus a point, B holds a reference back to A, and the model space
  // references A.
  ASSERT_EQ(folder.load(d, {{"blocks", Json::array({a, b})}, {"entities", model}}), "");
  const Block& blockA = *d.blocks.findByName("A");
  const Block& blockB = *d.blocks.findByName("B");
  EXPECT_EQ(static_cast<const BlockReferenceEntity&>(*blockA.entities[0]).block, &blockB);
  EXPECT_EQ(static_cast<const BlockReferenceEntity&>(*blockB.entities[0]).block, &blockA);

  auto& reference = static_cast<BlockReferenceEntity&>(*d.entities().front());
  ASSERT_EQ(reference.block, &blockA);
  // Evaluating the model reference gives A's two entities, the reference to B and the point at (1,
  // 1), so the bounds are not empty.
  blockA.evaluateDynamic(reference);
  EXPECT_EQ(reference.evaluatedEntities.size(), 2u);
  const math::Bounds2 box = reference.bounds();
  EXPECT_FALSE(box.isEmpty());
  // Saving still yields JSON with the cycle in place.
  EXPECT_NE(folder.save(d), nullptr);
}

}  // namespace
}  // namespace torv::engine
