/*
 * Checks how decoded entity handles become names and placements. It covers absolute handles from
 * relative codes and the layer, linetype, material, style, block and shape-file names taken from
 * an entity's handle list. It also covers the owner-based choice of model space, paper space or a
 * block, a true colour read from application EED, names for hexadecimal xdata handles, dictionary
 * lookups, scale-entry ordering and unsupported type names. Most tests share the SymbolNames table
 * from sampleNames and build records through decodedWith, whose references all carry code 5 so
 * each value stands as the absolute handle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "torv/dwg/annotation_entities.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/entity_references.hpp"
#include "torv/dwg/file_sections.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/read_result.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/simple_entities.hpp"

namespace kdraw {
namespace entity_references_test {

using dwg::DecodedEntity;
using dwg::HandleRef;

// Names of the handles 0x10 and up: layers 0x10, 0x11; linetype 0x20;
// material 0x30; text style 0x40; dimension style 0x50; blocks 0x60, 0x61.
SymbolNames sampleNames() {
  SymbolNames names;
  names.layers = {{0x10, "Walls"}, {0x11, "Doors"}};
  names.linetypes = {{0x20, "Dashed"}};
  names.materials = {{0x30, "Steel"}};
  names.textStyles = {{0x40, "Notes"}};
  names.dimStyles = {{0x50, "Metric"}};
  // 0x61 and 0x62 name the two space blocks in different letter case, and 0x63 names a block that
  // the placement test never adds to the database, so each one drives a different branch of
  // placeEntity.
  names.blocks = {{0x60, "Arrow"}, {0x61, "*MODEL_SPACE"}, {0x62, "*paper_space"}, {0x63, "Missing"}};
  names.shapeFiles = {{0x70, "ltypeshp.shx"}};
  return names;
}

// Marks the record as a decoded entity and stores each handle with code 5, which absoluteHandle
// returns unchanged. layerAt is the index in handleRefs where the layer reference sits, and the
// other references are counted from it.
DecodedEntity decodedWith(std::unique_ptr<Entity> entity, std::vector<std::uint64_t> refs, std::uint64_t layerAt = 0) {
  DecodedEntity d;
  d.isEntity = d.decoded = true;
  d.entity = std::move(entity);
  for (std::uint64_t value : refs) d.handleRefs.push_back({5, value});
  d.layerRefIndex = layerAt;
  return d;
}

TEST(AbsoluteHandle, RelativeCodes) {
  // Against a base of 0x100 and a value of 9: code 6 gives base + 1 = 0x101, code 8 gives base − 1
  // = 0xFF, code 10 gives base + value = 0x109 and code 12 gives base − value = 0xF7, while codes
  // 4, 2 and 5 return the value itself.
  const struct {
    std::uint8_t code;
    std::uint64_t value;
    std::uint64_t absolute;
  } cases[] = {{6, 9, 0x101}, {8, 9, 0xFF}, {10, 9, 0x109}, {12, 9, 0xF7}, {4, 9, 9}, {2, 0, 0}, {5, 0x77, 0x77}};
  for (const auto& c : cases) EXPECT_EQ(dwg::absoluteHandle({c.code, c.value}, 0x100), c.absolute) << int{c.code};
  EXPECT_EQ(dwg::absoluteHandle({8, 0}, 0), ~std::uint64_t{0});  // unsigned, wrapping
}

TEST(EntityReferences, LayerLinetypeAndMaterial) {
  const SymbolNames names = sampleNames();
  // Flags 0, 1 and 2 give fixed names without reading a handle: the linetype becomes ByLayer,
  // ByBlock or Continuous, and the material becomes empty, ByBlock or Global. Only flag 3 consumes
  // a reference after the layer, the linetype before the material, and it falls back to ByLayer
  // and empty when none is left. An unknown layer handle such as 0x99 leaves the layer as 0.
  const struct {
    std::uint8_t linetypeFlags;
    std::uint8_t materialFlags;
    std::vector<std::uint64_t> refs;
    const char* layer;
    const char* linetype;
    const char* material;
  } cases[] = {
      {0, 0, {0x10}, "Walls", "ByLayer", ""},
      {1, 2, {0x11}, "Doors", "ByBlock", "Global"},
      {2, 1, {0x99}, "0", "Continuous", "ByBlock"},
      {3, 3, {0x10, 0x20, 0x30}, "Walls", "Dashed", "Steel"},
      // A linetype handle that names nothing: the material is looked up at the same place.
      {3, 3, {0x10, 0x30}, "Walls", "ByLayer", "Steel"},
      {3, 0, {0x10}, "Walls", "ByLayer", ""},
  };
  for (const auto& c : cases) {
    DecodedEntity d = decodedWith(std::make_unique<LineEntity>(), c.refs);
    d.common.linetypeFlags = c.linetypeFlags;
    d.common.materialFlags = c.materialFlags;
    DwgReadResult result;
    nameEntityReferences(*d.entity, d, names, result);
    EXPECT_EQ(d.entity->layer, c.layer);
    EXPECT_EQ(d.entity->linetype, c.linetype);
    EXPECT_EQ(d.entity->material, c.material);
    // Each case has its own result, so the count is 1 exactly when the layer handle was found in
    // names.layers, and 0 when the layer stayed 0.
    EXPECT_EQ(result.resolvedLayerCount, std::string(c.layer) == "0" ? 0u : 1u);
  }

  // A layer index of 1 points past the single reference. In that case not even the fixed ByBlock
  // name for linetype flag 1 is applied.
  DecodedEntity outside = decodedWith(std::make_unique<LineEntity>(), {0x10}, 1);
  outside.common.linetypeFlags = 1;
  DwgReadResult result;
  nameEntityReferences(*outside.entity, outside, names, result);
  EXPECT_EQ(outside.entity->layer, "0");
  EXPECT_EQ(outside.entity->linetype, "ByLayer");  // nothing named at all
}

TEST(EntityReferences, StylesAndBlocksWithinSixReferences) {
  const SymbolNames names = sampleNames();
  DwgReadResult result;
  // Every call shares one result and returns the style the text entity ends up with, Standard when
  // no text style is found in range.
  const auto textWith = [&](std::vector<std::uint64_t> refs) {
    DecodedEntity d = decodedWith(std::make_unique<TextEntity>(), std::move(refs));
    nameEntityReferences(*d.entity, d, names, result);
    return static_cast<const TextEntity&>(*d.entity).style;
  };
  EXPECT_EQ(textWith({0x10, 1, 2, 3, 4, 5, 0x40}), "Notes");     // the sixth after the layer
  EXPECT_EQ(textWith({0x10, 1, 2, 3, 4, 5, 6, 0x40}), "Standard");  // the seventh

  // For a dimension, the reference after the layer is the style and the next one is the block,
  // both looked up by handle.
  DecodedEntity dimension = decodedWith(std::make_unique<DimensionEntity>(), {0x10, 0x50, 0x60});
  nameEntityReferences(*dimension.entity, dimension, names, result);
  EXPECT_EQ(static_cast<DimensionEntity&>(*dimension.entity).dimStyle, "Metric");
  EXPECT_EQ(static_cast<DimensionEntity&>(*dimension.entity).block, "Arrow");
  DecodedEntity unstyled = decodedWith(std::make_unique<DimensionEntity>(), {0x10, 0x51, 0x60});
  nameEntityReferences(*unstyled.entity, unstyled, names, result);
  EXPECT_TRUE(static_cast<DimensionEntity&>(*unstyled.entity).block.empty());  // no style, no block

  // With contentType 1, the references after the layer are searched for one that names a block,
  // passing over the unnamed value 1. A leader left at its default content type gets no block name
  // from the same references.
  auto blockLeader = std::make_unique<MultiLeaderEntity>();
  blockLeader->contentType = 1;
  DecodedEntity searched = decodedWith(std::move(blockLeader), {0x10, 1, 0x60});
  nameEntityReferences(*searched.entity, searched, names, result);
  EXPECT_EQ(static_cast<MultiLeaderEntity&>(*searched.entity).blockContent, "Arrow");
  DecodedEntity textLeader = decodedWith(std::make_unique<MultiLeaderEntity>(), {0x10, 1, 0x60});
  nameEntityReferences(*textLeader.entity, textLeader, names, result);
  EXPECT_TRUE(static_cast<MultiLeaderEntity&>(*textLeader.entity).blockContent.empty());
  // A handle set in multileaderBlockHandle is named directly, without any reference after the
  // layer.
  DecodedEntity direct = decodedWith(std::make_unique<MultiLeaderEntity>(), {0x10});
  direct.multileaderBlockHandle = 0x61;
  nameEntityReferences(*direct.entity, direct, names, result);
  EXPECT_EQ(static_cast<MultiLeaderEntity&>(*direct.entity).blockContent, "*MODEL_SPACE");

  // The shape file comes from the reference after the layer, looked up in names.shapeFiles.
  DecodedEntity shape = decodedWith(std::make_unique<ShapeEntity>(), {0x10, 0x70});
  nameEntityReferences(*shape.entity, shape, names, result);
  EXPECT_EQ(static_cast<ShapeEntity&>(*shape.entity).shapeFile, "ltypeshp.shx");

  // firstNamedReference scans from the start index and returns the index of the first reference
  // named in the given table, writing the name to out. When nothing matches it returns
  // refs.size(), here 2, and leaves out untouched.
  std::string out = "kept";
  const std::vector<HandleRef> refs = {{5, 1}, {5, 0x40}};
  EXPECT_EQ(firstNamedReference(refs, 0, names.textStyles, out), 1u);
  EXPECT_EQ(out, "Notes");
  out = "kept";
  EXPECT_EQ(firstNamedReference(refs, 2, names.textStyles, out), 2u);
  EXPECT_EQ(firstNamedReference(refs, 0, names.layers, out), 2u);
  EXPECT_EQ(out, "kept");
}

TEST(PlaceEntity, ByModeAndOwner) {
  const SymbolNames names = sampleNames();
  Database db;
  Block arrow;
  arrow.name = "ARROW";
  db.blocks.put(std::move(arrow));
  // Sets mode and owner, then checks that placeEntity moved the entity out of the record and
  // returned where it now lives.
  const auto place = [&](std::uint8_t mode, std::uint64_t owner) {
    DecodedEntity d = decodedWith(std::make_unique<LineEntity>(), {});
    d.entityMode = mode;
    d.ownerHandle = owner;
    const Entity* placed = placeEntity(db, names, d);
    EXPECT_EQ(d.entity, nullptr);
    return placed;
  };
  // Each call first, then where the entity went: the arguments of one
  // comparison are evaluated in no fixed order.
  const Entity* placed = place(1, 0);
  // Mode 1 goes to paper space and flags the entity as paper space. Modes 2 and 3 go to model
  // space, mode 3 even with the block owner 0x60.
  EXPECT_EQ(placed, db.paperSpace.back().get());
  EXPECT_TRUE(db.paperSpace.back()->paperSpace);
  placed = place(2, 0);
  EXPECT_EQ(placed, db.modelSpace.back().get());
  placed = place(3, 0x60);
  EXPECT_EQ(placed, db.modelSpace.back().get());
  // Mode 0 follows the owner's block name: *MODEL_SPACE leads to model space and *paper_space, in
  // lower case, still leads to paper space.
  placed = place(0, 0x61);
  EXPECT_EQ(placed, db.modelSpace.back().get());
  placed = place(0, 0x62);
  EXPECT_EQ(placed, db.paperSpace.back().get());
  // The owner 0x60 names Arrow, and the block stored as ARROW receives the entity.
  placed = place(0, 0x60);
  EXPECT_EQ(placed, db.blocks.find("Arrow")->entities.back().get());
  placed = place(0, 0x63);  // a name without a block
  EXPECT_EQ(placed, db.modelSpace.back().get());
  placed = place(0, 0x99);  // an owner without a name
  EXPECT_EQ(placed, db.modelSpace.back().get());
  // Five entities are in model space (modes 2 and 3, owners 0x61, 0x63 and 0x99) and two are in
  // paper space (mode 1 and owner 0x62).
  EXPECT_EQ(db.modelSpace.size(), 5u);
  EXPECT_EQ(db.paperSpace.size(), 2u);
  // A default record holds no entity, so nothing is placed.
  DecodedEntity empty;
  EXPECT_EQ(placeEntity(db, names, empty), nullptr);
}

TEST(AcadTrueColor, FoundAfterTheItemsBeforeIt) {
  // The bytes are walked item by item, each a one-byte code and a payload: a string, a one-byte
  // control item, a 16-bit integer under code 70 and a 32-bit value under code 71.
  dwg::DwgEed acad;
  acad.appHandle = 0x12;
  acad.bytes = {0, 2, 0xE4, 0x04, 'h', 'i',  // a string
                2, 0,                        // "{"
                70, 1, 0,                    // a 16-bit integer
                71, 0x33, 0x22, 0x11, 0xC2};
  // Same items under another application handle; only EED whose appHandle equals the handle passed
  // in is read, so this one leaves colorIndex at 5.
  dwg::DwgEed other = acad;
  other.appHandle = 0x13;
  other.bytes = {71, 0x01, 0x02, 0x03, 0xC2};
  LineEntity line;
  line.colorIndex = 5;
  trueColorFromAcadEed(line, {other}, 0x12);
  EXPECT_EQ(line.colorIndex, 5);
  // The code-71 value, read lowest byte first, is 0xC2112233. It clears colorIndex and stores 1
  // followed by 0x11, 0x22 and 0x33.
  trueColorFromAcadEed(line, {other, acad}, 0x12);
  EXPECT_EQ(line.colorIndex, 0);
  EXPECT_EQ(line.trueColor, (std::array<std::uint8_t, 4>{1, 0x11, 0x22, 0x33}));

  // An unknown code 99 in front stops the walk before code 71, and a top byte of 0xC3 in place of
  // 0xC2 is not taken as a colour. In both cases trueColor[0] stays 0.
  LineEntity stopped;
  dwg::DwgEed unknown = acad;
  unknown.bytes.insert(unknown.bytes.begin(), {99, 0});  // an item the walk cannot pass
  trueColorFromAcadEed(stopped, {unknown}, 0x12);
  EXPECT_EQ(stopped.trueColor[0], 0);
  LineEntity plain;
  dwg::DwgEed notColour = acad;
  notColour.bytes.back() = 0xC3;
  trueColorFromAcadEed(plain, {notColour}, 0x12);
  EXPECT_EQ(plain.trueColor[0], 0);
}

TEST(XdataHandles, NamedFromHexadecimalText) {
  // Mapping handle 0 makes text that fails to parse, and so yields 0, visible as the name zero.
  const HandleTableNames map = {{0x1A2B, {"LAYER", "Walls"}}, {0, {"LAYER", "zero"}}};
  std::vector<std::unique_ptr<Entity>> entities;
  auto line = std::make_unique<LineEntity>();
  XdataApp app;
  app.appName = "APP";
  // Only code 1005 items are named. Their text is read as hexadecimal, with the inner space and
  // the leading tab skipped and letter case ignored, so the first two both give 0x1A2B.
  for (const char* text : {"1A 2b", "\t1a2B", "1G", "FFFF", "11112222333344445555"}) {
    XdataItem item;
    item.code = 1005;
    item.text = text;
    app.items.push_back(item);
  }
  XdataItem notHandle;
  notHandle.code = 1000;
  notHandle.text = "1A2B";
  app.items.push_back(notHandle);
  line->xdata.push_back(app);
  entities.push_back(std::move(line));
  nameXdataHandlesIn(map, entities);
  const std::vector<XdataItem>& items = entities[0]->xdata[0].items;
  EXPECT_EQ(items[0].refName, "Walls");
  EXPECT_EQ(items[0].refTable, "LAYER");
  EXPECT_EQ(items[1].refName, "Walls");
  EXPECT_EQ(items[2].refName, "zero");  // another character makes the handle 0
  // FFFF parses but maps to nothing, so it gets no name.
  EXPECT_EQ(items[3].refName, "");
  EXPECT_EQ(items[4].refName, "zero");  // more than 64 bits: no handle either
  // The code 1000 item has the same text but is not a handle, so it stays unnamed.
  EXPECT_EQ(items[5].refName, "");

  // nameXdataHandles also reaches entities inside blocks: the name cleared in block B's copy is
  // filled in again.
  Database db;
  Block block;
  block.name = "B";
  block.entities.push_back(entities[0]->clone());
  block.entities.back()->xdata[0].items[0].refName.clear();
  db.blocks.put(std::move(block));
  nameXdataHandles(db, map);
  EXPECT_EQ(db.blocks.find("B")->entities[0]->xdata[0].items[0].refName, "Walls");
}

TEST(DictionaryLookups, EntriesAndRootDictionaries) {
  // Keys are dictionary handles, and each value lists entries as a name and a target handle.
  const Dictionaries dictionaries = {
      {0x0C, {{"ACAD_GROUP", 0x0D}, {"acad_mlinestyle", 0x17}, {"Orphan", 0x99}}},
      {0x0D, {{"G1", 0x30}}},
      {0x17, {{"Standard", 0x18}, {"STANDARD", 0x19}}},
      {0x40, {{"ACAD_GROUP", 0x41}}},  // pointed at by nothing, but after 0x0C
      {0x41, {}},
  };
  // Entry names match regardless of case but must agree in length. Of Standard and STANDARD the
  // first wins, and an unknown dictionary gives 0.
  EXPECT_EQ(dictionaryEntryHandle(dictionaries, 0x17, "standard"), 0x18u);
  EXPECT_EQ(dictionaryEntryHandle(dictionaries, 0x17, "Standar"), 0u);
  EXPECT_EQ(dictionaryEntryHandle(dictionaries, 0x55, "Standard"), 0u);
  // A root is a dictionary whose handle is not in pointed. 0x0C and 0x40 both qualify and both
  // hold ACAD_GROUP; 0x0C is taken, giving G1 rather than the empty 0x41.
  const std::set<std::uint64_t> pointed = {0x0D, 0x17, 0x41};
  const DictionaryEntries* groups = findRootDictionary(dictionaries, pointed, "ACAD_GROUP");
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->front().name, "G1");
  // The upper-case name finds the entry stored as acad_mlinestyle.
  const DictionaryEntries* styles = findRootDictionary(dictionaries, pointed, "ACAD_MLINESTYLE");
  ASSERT_NE(styles, nullptr);
  EXPECT_EQ(styles->size(), 2u);
  EXPECT_EQ(findRootDictionary(dictionaries, pointed, "Orphan"), nullptr);  // its item is no dictionary
  // With 0x0C and 0x40 counted as pointed at, no remaining dictionary has an ACAD_GROUP entry.
  EXPECT_EQ(findRootDictionary(dictionaries, {0x0C, 0x40}, "ACAD_GROUP"), nullptr);
  // nameOfHandle returns an empty string for a handle absent from the map.
  EXPECT_EQ(nameOfHandle({{1, "a"}}, 1), "a");
  EXPECT_EQ(nameOfHandle({{1, "a"}}, 2), "");
}

TEST(ScaleEntries, LettersThenNumbersThenNames) {
  DictionaryEntries entries = {{"A10", 1}, {"B1", 2}, {"A2", 3}, {"Custom", 4}, {"b0", 5}, {"X99999999999999999999", 6},
                               {"Z9", 7},  {"1:1", 8}, {"C", 9}};
  std::vector<std::string> order;
  // One-digit names come first by letter, then digit, ignoring case; A10 follows. Names that do
  // not parse and the oversized X number come last, in name order.
  for (const DictionaryEntry& e : sortScaleEntries(entries)) order.push_back(e.name);
  EXPECT_EQ(order, (std::vector<std::string>{"A2", "b0", "B1", "Z9", "A10", "1:1", "C", "Custom",
                                             "X99999999999999999999"}));
  // A10 keys one past Z9. From there the key is the number plus 250, up to the largest signed
  // 64-bit number.
  EXPECT_EQ(scaleEntryKey({"Z9", 0}), 259u);
  EXPECT_EQ(scaleEntryKey({"A10", 0}), 260u);
  EXPECT_EQ(scaleEntryKey({"X9223372036854775807", 0}), 9223372036854775807u + 250);
  EXPECT_EQ(scaleEntryKey({"X9223372036854775808", 0}), std::uint64_t{1} << 40);  // past 64 signed bits
}

TEST(UnsupportedTypes, FixedNamesAndEntityClasses) {
  // Type 500 resolves to class 0, an entity, and takes its DXF name. 501 reaches DICTIONARYVAR,
  // which is not an entity, and 502 lies past both classes.
  dwg::DwgClasses classes;
  classes.ok = true;
  classes.classes.resize(2);
  classes.classes[0].dxfName = "ACAD_PROXY_ENTITY";
  classes.classes[0].isEntity = true;
  classes.classes[1].dxfName = "DICTIONARYVAR";
  const struct {
    std::int32_t type;
    std::optional<std::string> name;
  } cases[] = {{43, "OLEFRAME"}, {74, "OLE2FRAME"}, {8, "MINSERT"},  {33, "SHAPE"},   {46, "TOLERANCE"},
               {47, "MLINE"},    {42, std::nullopt}, {4, std::nullopt}, {10, std::nullopt}, {500, "ACAD_PROXY_ENTITY"},
               {501, std::nullopt}, {502, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(unsupportedTypeName(c.type, &classes), c.name) << c.type;
  // Without a class list, a type in the class range gets no name.
  EXPECT_EQ(unsupportedTypeName(500, nullptr), std::nullopt);
  // Letter case is ignored but lengths must match, so a name one character short or long differs.
  EXPECT_TRUE(equalsIgnoreCase("*Model_Space", "*MODEL_SPACE"));
  EXPECT_FALSE(equalsIgnoreCase("*Model_Spac", "*MODEL_SPACE"));
  EXPECT_FALSE(equalsIgnoreCase("*Model_Spaces", "*MODEL_SPACE"));
}

}  // namespace entity_references_test
}  // namespace kdraw
