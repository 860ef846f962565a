/*
 * Tests the steps that, once every record has been read, turn handles held by dimension styles,
 * layers, linetype dashes, UCS records, views and extended data into names. Each test fills a
 * BuildState by hand through Build: it sets the handle-to-name maps in SymbolNames, places records
 * in the Database, runs one detail step, then reads the results. Table names are matched ignoring
 * case throughout. A handle that no map holds leaves a field empty or unchanged, as each test
 * shows, and records whose names have no table entry add nothing.
 */
#include "torv/dwg/table_references.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "building_state.hpp"
#include "table_record_builder.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/xdata.hpp"

// The steps that name the references between symbol-table records once
// every record is known, on build states filled by hand.
namespace kdraw {
namespace table_references_test {

using detail::BuildState;

// db, result and names are declared before state, so they are constructed before state, which is
// given them at construction.
struct Build {
  Database db;
  DwgReadResult result;
  SymbolNames names;
  BuildState state;

  // The release flags come from the same version, so extended data decodes the way that release
  // stores it.
  explicit Build(DwgVersion version = DwgVersion::R2004)
      : state{db, {}, nullptr, version, dwg::releaseFlagsOf(version), result, names} {}
};

// Encodes the items as extended data of one application handle, with the flag that
// encodeXdataItems uses for releases before R2010.
dwg::DwgEed eedOf(std::uint64_t app, const std::vector<XdataItem>& items) {
  return dwg::testing::eedOf(app, dwg::encodeXdataItems(items, false, {}));
}

XdataItem handleItem(const std::string& text) {
  XdataItem item;
  item.code = 1005;
  item.text = text;
  return item;
}

// Characters are read as hex digits in turn, each shifting the total left by 4 bits. 'G' adds 16,
// so "4G" is 4*16 + 16 = 0x50. Seventeen '1's shift the first digit out of 64 bits and leave
// sixteen.
TEST(DimStyleXdataHandle, EveryCharacterCounts) {
  EXPECT_EQ(dimStyleXdataHandle("40"), 0x40u);
  EXPECT_EQ(dimStyleXdataHandle("aF"), 0xAFu);
  EXPECT_EQ(dimStyleXdataHandle("4G"), 0x50u);  // 'G' counts as 16
  EXPECT_EQ(dimStyleXdataHandle(""), 0u);
  EXPECT_EQ(dimStyleXdataHandle("11111111111111111"), 0x1111111111111111u);  // wraps past 64 bits
}

// When two tables hold the same handle, the first table added keeps it, so 0x31 stays a STYLE
// while 0x32 comes from LAYER.
TEST(HandleTableNames, TheFirstTableKeepsAHandle) {
  HandleTableNames map;
  addTableNames(map, "STYLE", {{0x31, "Notes"}});
  addTableNames(map, "LAYER", {{0x31, "Walls"}, {0x32, "Doors"}});
  EXPECT_EQ(map.at(0x31), (std::pair<std::string, std::string>{"STYLE", "Notes"}));
  EXPECT_EQ(map.at(0x32), (std::pair<std::string, std::string>{"LAYER", "Doors"}));
}

// Because refs.ok is set, every name comes from the references and the extended data, and the
// record's handles are not used. Application names are matched ignoring case. Item "zz" matches no
// linetype, so extLinetype1 is left empty. Application 0x16 has no linetype role here.
TEST(DimStyleReferences, NamesFromRecordReferencesAndExtendedData) {
  Build b;
  b.state.appNames = {{0x14, "acad_dstyle_dim_linetype"}, {0x15, "ACAD_DSTYLE_DIM_EXT1_LINETYPE"}, {0x16, "OTHER"}};
  b.names.textStyles = {{0x52, "Notes"}};
  b.names.blocks = {{0x25, "Door"}, {0x26, "Dot"}};
  b.names.linetypes = {{0x40, "Dashed"}, {0x41, "Fence"}};
  DimStyle old;
  old.name = "ISO";
  old.textStyle = "Old";
  old.extLinetype2 = "Kept until the references say otherwise";
  // The stored style "ISO" is found from the record named "iso".
  b.db.dimStyles.put(old);
  dwg::DecodedTableRecord record;
  record.name = "iso";
  record.arrowBlockHandle = 0x26;  // the record's own handles count first
  dwg::DimStyleRefs refs;
  refs.ok = true;
  refs.leaderBlock = 0x25;
  refs.linetype = 0x41;
  refs.eed = {eedOf(0x14, {handleItem("41"), handleItem("40")}), eedOf(0x15, {handleItem("zz")}),
              eedOf(0x16, {handleItem("40")})};
  b.state.dimStyleRecords = {record};
  b.state.dimStyleRefs = {refs};
  detail::nameDimStyleReferences(b.state);
  const DimStyle* style = b.db.dimStyles.find("ISO");
  EXPECT_EQ(style->textStyle, "");  // handle 0
  EXPECT_EQ(style->leaderArrowBlock, "Door");
  EXPECT_EQ(style->arrowBlock, "");  // the references replace what the record named
  EXPECT_EQ(style->dimLinetype, "Dashed");  // the last 1005 item of the application
  EXPECT_EQ(style->extLinetype1, "");       // no such handle
  EXPECT_EQ(style->extLinetype2, "");
}

// When the references are not ok, the record's own handles name the fields. A record whose style
// is not in the table, such as "Gone", is skipped and not created.
TEST(DimStyleReferences, RecordNamesStandWhenTheReferencesDoNot) {
  Build b;
  b.names.textStyles = {{0x52, "Notes"}};
  b.names.blocks = {{0x26, "Dot"}};
  DimStyle style;
  style.name = "ISO";
  b.db.dimStyles.put(style);
  dwg::DecodedTableRecord record;
  record.name = "ISO";
  record.textStyleHandle = 0x52;
  record.arrowBlock1Handle = 0x26;
  dwg::DecodedTableRecord missing;
  missing.name = "Gone";
  missing.textStyleHandle = 0x52;
  b.state.dimStyleRecords = {record, missing};
  b.state.dimStyleRefs = {dwg::DimStyleRefs{}, dwg::DimStyleRefs{}};
  detail::nameDimStyleReferences(b.state);
  EXPECT_EQ(b.db.dimStyles.find("ISO")->textStyle, "Notes");
  EXPECT_EQ(b.db.dimStyles.find("ISO")->arrowBlock1, "Dot");
  EXPECT_EQ(b.db.dimStyles.find("Gone"), nullptr);
}

// layerRefs are matched to layers ignoring case. The description comes from the second 1000 item
// under AcAecLayerStandard. Application 0x13 has no name in appNames and is ignored.
TEST(LayerReferences, LinetypeMaterialAndExtendedData) {
  Build b;
  b.state.appNames = {{0x12, "AcAecLayerStandard"}};
  b.names.linetypes = {{0x40, "Dashed"}};
  b.names.materials = {{0x90, "Steel"}};
  for (const char* name : {"Walls", "Doors"}) {
    Layer layer;
    layer.name = name;
    b.db.layers.put(layer);
  }
  dwg::LayerRefs walls;
  walls.linetype = 0x40;
  walls.material = 0x90;
  XdataItem text;
  text.code = 1000;
  text.text = "x";
  XdataItem description = text;
  description.text = "Outer walls";
  walls.eed = {eedOf(0x12, {text, description}), eedOf(0x13, {text, text})};
  dwg::LayerRefs doors;
  doors.linetype = 0x41;  // unknown: the layer keeps its linetype
  // "Gone" has no layer, so its references are dropped without adding one.
  b.state.layerRefs = {{"WALLS", walls}, {"Doors", doors}, {"Gone", walls}};
  detail::nameLayerLinetypes(b.state);
  detail::nameLayerMaterials(b.state);
  detail::applyLayerExtendedData(b.state);
  EXPECT_EQ(b.db.layers.find("Walls")->linetype, "Dashed");
  EXPECT_EQ(b.db.layers.find("Walls")->material, "Steel");
  EXPECT_EQ(b.db.layers.find("Walls")->description, "Outer walls");
  EXPECT_EQ(b.db.layers.find("Doors")->linetype, "Continuous");
  EXPECT_EQ(b.db.layers.find("Doors")->material, "");
  EXPECT_EQ(b.db.layers.find("Gone"), nullptr);
}

TEST(DashStyles, TextStyleOrShapeFile) {
  Build b;
  b.names.textStyles = {{0x52, "Notes"}, {0x51, "ShadowedByTheStyle"}};
  b.names.shapeFiles = {{0x51, "ltypeshp.shx"}, {0x53, "other.shx"}};
  Linetype fence;
  fence.name = "Fence";
  fence.elements.resize(3);
  fence.elements[2].styleName = "Kept";
  b.db.linetypes.put(fence);
  // Each entry gives a linetype name, an element index and a handle. Handle 0x99 has no name, so
  // the element keeps "Kept". Index 3 is past the three elements and is ignored without growing
  // the list.
  b.state.dashStyleRefs = {{"FENCE", 0, 0x53}, {"Fence", 1, 0x51}, {"Fence", 2, 0x99}, {"Fence", 3, 0x52},
                           {"Gone", 0, 0x52}};
  detail::nameDashStyles(b.state);
  const Linetype* filed = b.db.linetypes.find("Fence");
  EXPECT_EQ(filed->elements[0].styleName, "other.shx");
  EXPECT_EQ(filed->elements[1].styleName, "ShadowedByTheStyle");  // the text style comes first
  EXPECT_EQ(filed->elements[2].styleName, "Kept");
  EXPECT_EQ(filed->elements.size(), 3u);
}

// Both UCS records share handle 0x70, so the later "FRONT" wins in names.ucs and in the one table
// entry. Views take their UCS name from baseUcsHandle through that map, so 0x77 gives an empty
// name.
TEST(UcsAndViews, FiledWithTheirNamesAndExtendedData) {
  Build b(DwgVersion::R2010);
  b.state.appNames = {{0x12, "MYAPP"}};
  dwg::DecodedUcs front;
  front.handle = 0x70;
  front.name = "Front";
  front.origin = {1, 2, 3};
  // Encoded with the R2010 flag set, to match the version passed to Build.
  front.eed = {dwg::testing::eedOf(0x12, dwg::encodeXdataItems({handleItem("AB")}, true, {}))};
  dwg::DecodedUcs renamed = front;
  renamed.name = "FRONT";
  dwg::DecodedView plan;
  plan.handle = 0x71;
  plan.name = "Plan";
  plan.hasUcs = true;
  plan.baseUcsHandle = 0x70;
  plan.twist = 90;
  dwg::DecodedView loose = plan;
  loose.name = "Loose";
  loose.baseUcsHandle = 0x77;
  b.state.ucsRecords = {front, renamed};
  b.state.views = {plan, loose};
  detail::fileUcsAndViews(b.state);
  EXPECT_EQ(b.names.ucs, (HandleNames{{0x70, "FRONT"}}));  // the later one assigns
  ASSERT_EQ(b.db.ucsTable.items.size(), 1u);
  const Ucs* ucs = b.db.ucsTable.find("front");
  EXPECT_EQ(ucs->name, "FRONT");
  EXPECT_EQ(ucs->origin.y, 2);
  ASSERT_EQ(ucs->xdata.size(), 1u);
  EXPECT_EQ(ucs->xdata[0].items[0].text, "AB");
  EXPECT_EQ(b.db.views.find("Plan")->ucsName, "FRONT");
  EXPECT_EQ(b.db.views.find("Plan")->twist, 90);
  EXPECT_EQ(b.db.views.find("Loose")->ucsName, "");
}

// Each 1005 item's handle is searched in the tables in a fixed order. Handle 0x31 is both a text
// style and a layer, so it is named STYLE, and 0x99 matches nothing and keeps an empty table.
TEST(ExtendedDataHandles, NamedByTheFirstTable) {
  Build b;
  b.names.textStyles = {{0x31, "Notes"}};
  b.names.layers = {{0x31, "Walls"}, {0x32, "Doors"}};
  b.names.blocks = {{0x25, "Door"}};
  auto line = std::make_unique<LineEntity>();
  line->xdata = {{"APP", {handleItem("31"), handleItem("32"), handleItem("25"), handleItem("99")}}};
  b.db.addModelSpaceEntity(std::move(line));
  detail::nameExtendedDataHandles(b.state);
  const std::vector<XdataItem>& items = b.db.modelSpace[0]->xdata[0].items;
  EXPECT_EQ(items[0].refTable, "STYLE");
  EXPECT_EQ(items[0].refName, "Notes");
  EXPECT_EQ(items[1].refTable, "LAYER");
  EXPECT_EQ(items[2].refTable, "BLOCK_RECORD");
  EXPECT_EQ(items[2].refName, "Door");
  EXPECT_EQ(items[3].refTable, "");
}

}  // namespace table_references_test
}  // namespace kdraw
