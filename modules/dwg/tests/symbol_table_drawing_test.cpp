/*
 * Builds one fixture drawing of table records and entities for each release and reads it as the
 * tests can for that release. R2000 and the R2004 family go through a complete file image; R2007
 * records go straight to the building step. The checks cover records of one table merging and
 * linking by handle, and the renaming of anonymous and duplicate block names. They also cover
 * which entities land in model space, paper space or a block, viewport numbering and frozen
 * layers, handles inside extended data, and R2000 true colours. Damaged records must be skipped
 * without failing the read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table_record_builder.hpp"
#include "torv/dwg/database.hpp"
#include "torv/dwg/read_dwg.hpp"
#include "torv/dwg/read_steps.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/view_entities.hpp"
#include "torv/dwg/xdata.hpp"

// Whole drawings of every release written record by record: applications,
// blocks, layers, styles, linetypes with text and shape dashes, a dimension
// style, a view with its UCS, two paper spaces and viewports, and entities
// in each space and block.
namespace kdraw {
namespace symbol_table_drawing_test {

using dwg::testing::Bytes;
using dwg::testing::DrawingObject;
using dwg::testing::EntitySpec;

const DwgVersion kAllReleases[] = {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007,
                                   DwgVersion::R2010, DwgVersion::R2013, DwgVersion::R2018};

// Wraps the encoded items as extended data under application handle app; the encoder's flag is set
// from R2007 on.
dwg::DwgEed eedItems(std::uint64_t app, const std::vector<XdataItem>& items, DwgVersion version) {
  return dwg::testing::eedOf(app, dwg::encodeXdataItems(items, version >= DwgVersion::R2007, {}));
}

XdataItem item(std::int32_t code, const std::string& text = {}, std::int32_t integer = 0) {
  XdataItem i;
  i.code = code;
  i.text = text;
  i.integer = integer;
  return i;
}

// Pairs the entity's handle with its encoded record.
DrawingObject entity(EntitySpec spec, std::int32_t type, DwgVersion version,
                     const std::function<void(dwg::BitWriter&)>& fields) {
  return {spec.handle, dwg::testing::entityRecord(spec, type, version, fields)};
}

// Every entity sits on layer 0x30, "0". Mode 2 puts it in model space, 1 in paper space and 0 in
// the block whose handle is owner, as the space checks below show.
EntitySpec specOf(std::uint64_t handle, std::uint8_t mode, std::uint64_t owner = 0) {
  EntitySpec spec;
  spec.handle = handle;
  spec.entityMode = mode;
  spec.owner = owner;
  spec.layer = 0x30;
  return spec;
}

std::vector<DrawingObject> tableRecords(DwgVersion v) {
  namespace t = dwg::testing;
  std::vector<DrawingObject> o = {
      {0x11, t::appIdRecord(0x11, "ACAD", v)},
      {0x12, t::appIdRecord(0x12, "AcAecLayerStandard", v)},
      {0x13, t::appIdRecord(0x13, "AcCmTransparency", v)},
      {0x14, t::appIdRecord(0x14, "ACAD_DSTYLE_DIM_LINETYPE", v)},
      {0x1F, t::blockRecord(0x1F, "*Model_Space", v)},
      {0x20, t::blockRecord(0x20, "*Paper_Space", v)},
      {0x21, t::blockRecord(0x21, "*Paper_Space", v)},
  };
  // These anonymous names repeat, and the read numbers them: *U, *u and *U become *U1 to *U3, the
  // two *D become *D1 and *D2, *X becomes *X1, and *1 stays as it is.
  for (const auto& [handle, name] : std::vector<std::pair<std::uint64_t, const char*>>{
           {0x22, "*U"}, {0x23, "*u"}, {0x24, "*U"}, {0x26, "*D"}, {0x27, "*D"}, {0x28, "*X"}, {0x29, "*1"}})
    o.push_back({handle, t::blockRecord(handle, name, v)});
  t::BlockSpec door;
  door.basePoint = {1, 2, 3};
  door.insertUnits = 4;
  door.owned = {0x84, 0x83};  // the stored order, against the walk's
  o.push_back({0x25, t::blockRecord(0x25, "Door", v, door)});

  // Walls and WALLS are two records of one layer, since names match without regard to case; the
  // second record's colour is the one kept.
  t::LayerSpec walls;
  walls.colorNumber = 1;
  walls.colorValue = 0xC3000001;
  walls.linetype = 0x40;
  t::LayerSpec wallsAgain;
  wallsAgain.colorNumber = 3;
  wallsAgain.colorValue = 0xC3000003;
  wallsAgain.linetype = 0x41;
  t::LayerSpec doors;
  // Under AcAecLayerStandard the second string becomes the description, and under AcCmTransparency
  // the 1071 integer becomes the transparency.
  doors.eed = {eedItems(0x12, {item(1000, "first"), item(1000, "Door leaves")}, v),
               eedItems(0x13, {item(1071, {}, 0x0200007F)}, v)};
  o.push_back({0x30, t::layerRecordOf(0x30, "0", v, {})});
  o.push_back({0x31, t::layerRecordOf(0x31, "Walls", v, walls)});
  o.push_back({0x32, t::layerRecordOf(0x32, "WALLS", v, wallsAgain)});
  o.push_back({0x33, t::layerRecordOf(0x33, "Doors", v, doors)});

  t::TextStyleSpec shapes;
  // A nameless shape-file style goes to db.shapeFiles, not the text styles, which is why
  // textStyleCount is 2.
  shapes.shapeFile = true;
  shapes.font = "ltypeshp.shx";
  t::TextStyleSpec notes;
  notes.oblique = 0.2617993877991494;
  notes.font = "romans.shx";
  o.push_back({0x50, t::textStyleRecord(0x50, "Standard", v)});
  o.push_back({0x51, t::textStyleRecord(0x51, "", v, shapes)});
  o.push_back({0x52, t::textStyleRecord(0x52, "Notes", v, notes)});

  t::LinetypeSpec dashed;
  dashed.dashes = {{0.5, {}, 0}, {-0.25, {}, 0}, {0.0, {}, 0}};
  t::LinetypeSpec fence;
  // Each Fence dash gets an element. The first points at style 0x52, Notes, with a rotation of
  // pi/2, and the strings area holds its text GAS; the third is shape 132 through the shape-file
  // style 0x51.
  fence.dashes = {{0.5, {3, 0.1, -0.05, 0.5, 1.5707963267948966, 2}, 0x52}, {-0.2, {}, 0},
                  {0.25, {132, 0, 0, 1, 0, 4}, 0x51}};
  fence.stringsArea = t::stringsAreaWith(v, 3, "GAS");
  o.push_back({0x40, t::linetypeRecord(0x40, "Dashed", v, dashed)});
  o.push_back({0x41, t::linetypeRecord(0x41, "Fence", v, fence)});

  t::DimStyleSpec iso;
  iso.handles = {0x52, 0, 0x25, 0, 0, 0x41, 0, 0};
  // The 1005 item "40" is a handle in hex, 0x40, the Dashed linetype.
  iso.eed = {eedItems(0x14, {item(1070, {}, 380), item(1005, "40")}, v)};
  o.push_back({0x60, t::dimStyleRecord(0x60, "ISO", v, iso)});

  t::ViewSpec plan;
  plan.twist = 1.5707963267948966;
  plan.hasUcs = true;
  // baseUcs links the view to UCS record 0x70, read back by its name Front.
  plan.baseUcs = 0x70;
  o.push_back({0x70, t::ucsRecord(0x70, "Front", v, {{5, 6, 7}})});
  o.push_back({0x71, t::viewRecord(0x71, "Plan", v, plan)});
  return o;
}

std::vector<DrawingObject> entities(DwgVersion v) {
  namespace t = dwg::testing;
  EntitySpec frozen = specOf(0x85, 1);
  // The viewport freezes layers 0x31 and 0x33, read back as Walls and Doors.
  frozen.moreHandles = t::viewportHandles({0x31, 0x33}, v);
  EntitySpec second = specOf(0x86, 1);
  second.moreHandles = t::viewportHandles({}, v);
  t::ViewportSpec view;
  view.frozenCount = 2;
  EntitySpec marked = specOf(0x87, 2);
  // "31" is handle 0x31, so the item resolves to the layer Walls.
  marked.eed = {eedItems(0x11, {item(1005, "31")}, v)};
  return {
      entity(specOf(0x80, 2), 19, v, t::lineFields({0, 0, 0}, {1, 0, 0})),
      entity(specOf(0x81, 1), 18, v, t::circleFields({5, 5, 0}, 1)),
      entity(specOf(0x82, 0, 0x21), 19, v, t::lineFields({0, 0, 0}, {2, 0, 0})),
      entity(specOf(0x83, 0, 0x25), 19, v, t::lineFields({0, 0, 0}, {3, 0, 0})),
      entity(specOf(0x84, 0, 0x25), 19, v, t::lineFields({0, 0, 0}, {4, 0, 0})),
      entity(frozen, 34, v, t::viewportFields(view, v)),
      entity(second, 34, v, t::viewportFields({}, v)),
      entity(marked, 18, v, t::circleFields({0, 0, 0}, 2)),
  };
}

std::vector<DrawingObject> fixtureObjects(DwgVersion version) {
  std::vector<DrawingObject> objects = tableRecords(version);
  for (DrawingObject& o : entities(version)) objects.push_back(std::move(o));
  return objects;
}

// Through the whole file where the tests can write its container, else
// straight from the records.
DwgReadResult readFixture(const std::vector<DrawingObject>& objects, DwgVersion version, Database& db) {
  if (version == DwgVersion::R2007) {
    DwgReadResult result;
    SymbolNames names;
    dwg::testing::buildFromRecords(objects, version, db, result, names);
    return result;
  }
  // r2004Drawing writes R2004, R2010, R2013 and R2018 alike, told apart only by the magic.
  const Bytes file = version == DwgVersion::R2000 ? dwg::testing::r2000Drawing(objects)
                                                  : dwg::testing::r2004Drawing(objects, {}, versionMagic(version));
  return readDwgBytes(file.data(), file.size(), db);
}

// Keeps list order, so each comparison also checks the order.
std::vector<std::uint64_t> handlesOf(const std::vector<std::unique_ptr<Entity>>& entities) {
  std::vector<std::uint64_t> handles;
  for (const auto& e : entities) handles.push_back(e->handle);
  return handles;
}

TEST(SymbolTableDrawing, TablesOfEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    Database db;
    const DwgReadResult result = readFixture(fixtureObjects(version), version, db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.layerCount, 3u);
    EXPECT_EQ(result.linetypeCount, 5u);
    EXPECT_EQ(result.textStyleCount, 2u);
    // Eleven blocks: model space, both paper spaces, the seven anonymous blocks and Door.
    EXPECT_EQ(result.blockCount, 11u);

    // Layers: "Walls" then "WALLS" are one layer under the first spelling.
    EXPECT_EQ(db.layers.order, (std::vector<std::string>{"0", "Walls", "Doors"}));
    // The map keeps the first spelling as its key, while the layer's name holds the later record's
    // WALLS.
    const Layer& walls = db.layers.items.find("Walls")->second;
    EXPECT_EQ(db.layers.items.find("Walls")->first, "Walls");
    EXPECT_EQ(walls.name, "WALLS");
    EXPECT_EQ(walls.color.index, 3);
    EXPECT_EQ(walls.linetype, "Fence");  // both records' linetypes apply, the second last
    const Layer* doors = db.layers.find("Doors");
    ASSERT_NE(doors, nullptr);
    EXPECT_EQ(doors->description, "Door leaves");
    EXPECT_EQ(doors->transparency, 0x0200007F);
    // Doors names no linetype and reads as Continuous.
    EXPECT_EQ(doors->linetype, "Continuous");

    // Styles and linetypes.
    EXPECT_EQ(db.shapeFiles, (std::vector<std::string>{"ltypeshp.shx"}));
    const TextStyle* notes = db.textStyles.find("Notes");
    ASSERT_NE(notes, nullptr);
    // Angles come back in degrees: 0.2617993877991494 radians is 15.
    EXPECT_NEAR(notes->obliqueAngle, 15, 1e-12);
    EXPECT_EQ(notes->fontFile, "romans.shx");
    const Linetype* dashed = db.linetypes.find("Dashed");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->dashes.size(), 3u);
    EXPECT_TRUE(dashed->elements.empty());
    const Linetype* fence = db.linetypes.find("Fence");
    ASSERT_NE(fence, nullptr);
    ASSERT_EQ(fence->elements.size(), 3u);
    EXPECT_EQ(fence->elements[0].text, "GAS");
    EXPECT_EQ(fence->elements[0].styleName, "Notes");
    EXPECT_NEAR(fence->elements[0].rotation, 90, 1e-12);
    EXPECT_EQ(fence->elements[1].styleName, "");
    EXPECT_EQ(fence->elements[2].shapeNumber, 132);
    EXPECT_EQ(fence->elements[2].styleName, "ltypeshp.shx");  // a shape file by its file

    // The dimension style and its references.
    const DimStyle* iso = db.dimStyles.find("ISO");
    ASSERT_NE(iso, nullptr);
    // The number of dimension values grows by release: 57 up to R2004, 63 in R2007, 66 from R2010.
    EXPECT_EQ(iso->values.size(), version >= DwgVersion::R2010 ? 66u : version == DwgVersion::R2007 ? 63u : 57u);
    EXPECT_EQ(iso->postfix, "<>mm");
    EXPECT_EQ(iso->textStyle, "Notes");
    EXPECT_EQ(iso->leaderArrowBlock, "");
    EXPECT_EQ(iso->arrowBlock, "Door");
    EXPECT_EQ(iso->dimLinetype, "Dashed");  // the extended data, also where the record names "Fence"
    EXPECT_EQ(iso->extLinetype1, "");

    // The view and its UCS.
    const Ucs* front = db.ucsTable.find("Front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->origin.z, 7);
    // Found as PLAN although the record says Plan, so view names match without regard to case.
    const View* plan = db.views.find("PLAN");
    ASSERT_NE(plan, nullptr);
    EXPECT_NEAR(plan->twist, 90, 1e-12);
    EXPECT_TRUE(plan->ucsAssociated);
    EXPECT_EQ(plan->ucsName, "Front");
  }
}

TEST(SymbolTableDrawing, BlocksSpacesAndViewportsOfEveryRelease) {
  for (const DwgVersion version : kAllReleases) {
    SCOPED_TRACE(versionName(version));
    Database db;
    const DwgReadResult result = readFixture(fixtureObjects(version), version, db);
    ASSERT_TRUE(result.ok) << result.message;
    // Blocks follow handle order except the paper spaces, which come last, the second renamed
    // *Paper_Space0.
    EXPECT_EQ(db.blocks.order,
              (std::vector<std::string>{"*Model_Space", "*U1", "*U2", "*U3", "Door", "*D1", "*D2", "*X1", "*1",
                                        "*Paper_Space", "*Paper_Space0"}));
    EXPECT_EQ(handlesOf(db.modelSpace), (std::vector<std::uint64_t>{0x80, 0x87}));
    // The first paper space owns nothing by owner handle: it is the active one.
    EXPECT_EQ(handlesOf(db.paperSpace), (std::vector<std::uint64_t>{0x81, 0x85, 0x86}));
    for (const auto& e : db.paperSpace) EXPECT_TRUE(e->paperSpace);
    const Block* second = db.blocks.find("*Paper_Space0");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(handlesOf(second->entities), (std::vector<std::uint64_t>{0x82}));
    EXPECT_FALSE(second->entities[0]->paperSpace);
    // The active paper space's entities are held in db.paperSpace, so its block holds none.
    EXPECT_TRUE(db.blocks.find("*Paper_Space")->entities.empty());

    const Block* door = db.blocks.find("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->basePoint.y, 2);
    // Insert units are read only from R2007 on.
    EXPECT_EQ(door->insertUnits, version >= DwgVersion::R2007 ? 4 : 0);
    // From R2010 the block header's owned list gives the order.
    const std::vector<std::uint64_t> stored = {0x84, 0x83};
    const std::vector<std::uint64_t> walked = {0x83, 0x84};
    EXPECT_EQ(handlesOf(door->entities), version >= DwgVersion::R2010 ? stored : walked);

    const auto& first = dynamic_cast<const ViewportEntity&>(*db.paperSpace[1]);
    const auto& next = dynamic_cast<const ViewportEntity&>(*db.paperSpace[2]);
    // Viewports are numbered 1 and 2 in the order read.
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(next.id, 2);
    EXPECT_EQ(first.frozenLayers, (std::vector<std::string>{"Walls", "Doors"}));
    EXPECT_TRUE(next.frozenLayers.empty());

    // A 1005 item names the record its handle points at.
    const Entity& marked = *db.modelSpace[1];
    ASSERT_EQ(marked.xdata.size(), 1u);
    ASSERT_EQ(marked.xdata[0].items.size(), 1u);
    EXPECT_EQ(marked.xdata[0].items[0].refTable, "LAYER");
    EXPECT_EQ(marked.xdata[0].items[0].refName, "Walls");
    // Five entities in the spaces, 0x80, 0x87, 0x81, 0x85 and 0x86, and three in blocks, 0x82,
    // 0x83 and 0x84.
    EXPECT_EQ(result.entityCount, 5u);
    EXPECT_EQ(result.blockEntityCount, 3u);
  }
}

TEST(SymbolTableDrawing, ALonePaperSpaceWithOwnedEntitiesIsActive) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004, DwgVersion::R2007}) {
    SCOPED_TRACE(versionName(version));
    // 0x82 is owned by the only paper space block and joins the mode-1 circle in db.paperSpace,
    // flagged as paper space.
    const std::vector<DrawingObject> objects = {
        {0x20, dwg::testing::blockRecord(0x20, "*PAPER_SPACE", version)},
        entity(specOf(0x81, 1), 18, version, dwg::testing::circleFields({5, 5, 0}, 1)),
        entity(specOf(0x82, 0, 0x20), 19, version, dwg::testing::lineFields({0, 0, 0}, {2, 0, 0})),
    };
    Database db;
    const DwgReadResult result = readFixture(objects, version, db);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(handlesOf(db.paperSpace), (std::vector<std::uint64_t>{0x81, 0x82}));
    EXPECT_TRUE(db.paperSpace[1]->paperSpace);
    EXPECT_EQ(db.blocks.order, (std::vector<std::string>{"*PAPER_SPACE"}));
  }
}

// Only R2000 keeps true colours in the extended data of the "ACAD"
// application, whatever the case of its name.
TEST(SymbolTableDrawing, R2000TrueColoursUnderTheAcadApplication) {
  for (const DwgVersion version : {DwgVersion::R2000, DwgVersion::R2004}) {
    SCOPED_TRACE(versionName(version));
    EntitySpec coloured = specOf(0x80, 2);
    // The R2000 read sets colorIndex 0 and fills trueColor from these bytes; R2004 leaves
    // colorIndex at 256 and trueColor zero.
    coloured.eed = {dwg::testing::eedOf(0x11, {71, 0x33, 0x22, 0x11, 0xC2})};
    const std::vector<DrawingObject> objects = {
        {0x11, dwg::testing::appIdRecord(0x11, "AcAd", version)},
        entity(coloured, 19, version, dwg::testing::lineFields({0, 0, 0}, {1, 0, 0})),
    };
    Database db;
    const DwgReadResult result = readFixture(objects, version, db);
    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_EQ(db.modelSpace.size(), 1u);
    const Entity& line = *db.modelSpace[0];
    const bool r2000 = version == DwgVersion::R2000;
    EXPECT_EQ(line.colorIndex, r2000 ? 0 : 256);
    EXPECT_EQ(line.trueColor[0], r2000 ? 1 : 0);
    EXPECT_EQ(line.trueColor[1], r2000 ? 0x11 : 0);
    EXPECT_EQ(line.trueColor[3], r2000 ? 0x33 : 0);
    ASSERT_EQ(line.xdata.size(), 1u);  // the application is known in both
    EXPECT_EQ(line.xdata[0].appName, "AcAd");
  }
}

// Damaged records of the fixture never fail the read, and never leave an
// entity twice or lose the spaces' order.
TEST(SymbolTableDrawing, DamagedRecordsAreSkipped) {
  const DwgVersion version = DwgVersion::R2004;
  const std::vector<DrawingObject> objects = fixtureObjects(version);
  // Every record is damaged in turn at byte 4, at its middle and three bytes before its end, so
  // each record must be longer than four bytes.
  for (std::size_t k = 0; k < objects.size(); ++k) {
    for (const std::size_t at : {std::size_t{4}, objects[k].record.size() / 2, objects[k].record.size() - 3}) {
      std::vector<DrawingObject> changed = objects;
      changed[k].record[at] ^= 0x24;
      Database db;
      const DwgReadResult result = readFixture(changed, version, db);
      EXPECT_TRUE(result.ok) << k << " " << at;
      // The fixture holds eight entities, so a total above eight would mean one was added twice.
      EXPECT_LE(result.entityCount + result.blockEntityCount, 8u);
    }
  }
}

}  // namespace symbol_table_drawing_test
}  // namespace kdraw
