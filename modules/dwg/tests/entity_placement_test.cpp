/*
 * Tests the placement stage of the object pass. Decoded entity records are built by hand and fed
 * to detail::placeDecodedEntity over a BuildState bound to an empty Database. The later
 * whole-state passes then run: polyline assembly, pending attribute attachment, insert clips,
 * style naming and layout filing. The helpers fix the conventions placement reads: a reference
 * code per handle, an entity mode, and a layer reference index that depends on that mode. Order
 * matters, because the later passes resolve what placement only recorded, such as attributes seen
 * before their insert or vertices collected by owner. Pure helpers like owned-order sorting,
 * viewport numbering and plot-transparency EED reading are called directly on entity lists.
 */
#include "torv/dwg/entity_placement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "building_state.hpp"
#include "table_record_builder.hpp"
#include "torv/dwg/acis_entities.hpp"
#include "torv/dwg/attribute_entities.hpp"
#include "torv/dwg/raster_entities.hpp"
#include "torv/dwg/simple_entities.hpp"
#include "torv/dwg/view_entities.hpp"

// The placement steps of the object pass on decoded entities made by hand,
// for the kinds whose decoders the dispatch does not have yet as much as
// for the others.
namespace kdraw {
namespace entity_placement_test {

using detail::BuildState;

// A build state over no objects, for one release.
struct Build {
  Database db;
  DwgReadResult result;
  SymbolNames names;
  // Declared after db, result and names because its initializer names them and members are built
  // in declaration order; moved above them, it would be constructed from members that do not yet
  // exist.
  BuildState state;

  // Defaults to R2004; the release and its flags drive release-dependent reads such as how
  // vertices are found and how long a viewport's reference tail is.
  explicit Build(DwgVersion version = DwgVersion::R2004)
      : state{db, {}, nullptr, version, dwg::releaseFlagsOf(version), result, names} {}
};

// Each ref becomes a handle reference with code 5, in the given order. The layer reference index
// is 1 for mode 0, where the owner reference comes first (as in {0x70, 0x10}), and 0 otherwise. In
// the tests below, mode 1 places into paper space and mode 2 into model space.
dwg::DecodedEntity decodedOf(std::unique_ptr<Entity> entity, std::uint64_t handle,
                             const std::vector<std::uint64_t>& refs = {}, std::uint8_t mode = 2,
                             std::uint64_t owner = 0) {
  dwg::DecodedEntity d;
  d.isEntity = true;
  d.decoded = true;
  d.handle = handle;
  // The handle is written on both the record and the entity, since the lists checked later are
  // read from the entities.
  entity->handle = handle;
  d.entity = std::move(entity);
  d.entityMode = mode;
  d.ownerHandle = owner;
  for (const std::uint64_t value : refs) d.handleRefs.push_back({5, value});
  d.layerRefIndex = mode == 0 ? 1 : 0;
  return d;
}

// Bulge 0.5 and flags 32 are fixed so a test can see them copied onto the assembled vertex; next
// is the link that R2000 ordering follows, with 0 for no link.
dwg::DecodedEntity vertexOf(std::uint64_t handle, std::uint64_t owner, Point3 at, std::uint64_t next = 0) {
  dwg::DecodedEntity d;
  d.isEntity = true;
  d.decoded = true;
  d.isVertex = true;
  d.handle = handle;
  d.ownerHandle = owner;
  d.vertexPoint = at;
  d.vertexBulge = 0.5;
  d.vertexFlags = 32;
  d.nextEntityHandle = next;
  return d;
}

dwg::DecodedEntity faceOf(std::uint64_t handle, std::uint64_t owner) {
  // A face record reuses the vertex fields at the origin and adds four indices; the negative one
  // checks that the sign survives assembly.
  dwg::DecodedEntity d = vertexOf(handle, owner, {});
  d.isFaceRecord = true;
  d.faceIndices = {1, 2, -3, 0};
  return d;
}

std::vector<std::uint64_t> handlesOf(const std::vector<std::unique_ptr<Entity>>& entities) {
  std::vector<std::uint64_t> handles;
  for (const auto& e : entities) handles.push_back(e->handle);
  return handles;
}

std::vector<std::unique_ptr<Entity>> linesWithHandles(const std::vector<std::uint64_t>& handles) {
  std::vector<std::unique_ptr<Entity>> lines;
  for (const std::uint64_t h : handles) {
    lines.push_back(std::make_unique<LineEntity>());
    lines.back()->handle = h;
  }
  return lines;
}

TEST(OwnedOrder, ListedEntitiesFirstTheOthersInTheirOrder) {
  const OwnedOrders orders = {{0x1F, {0x55, 0x51, 0x53}}, {0x20, {}}};
  std::vector<std::unique_ptr<Entity>> entities = linesWithHandles({0x50, 0x51, 0x52, 0x53, 0x54, 0x55});
  // Owner 0x1F lists 0x55, 0x51, 0x53, so those move to the front in that order and 0x50, 0x52,
  // 0x54 follow in their earlier relative order.
  sortEntitiesByOwnedOrder(orders, 0x1F, entities);
  EXPECT_EQ(handlesOf(entities), (std::vector<std::uint64_t>{0x55, 0x51, 0x53, 0x50, 0x52, 0x54}));
  sortEntitiesByOwnedOrder(orders, 0x20, entities);  // an empty order changes nothing
  // An owner with no entry at all also leaves the list as it was.
  sortEntitiesByOwnedOrder(orders, 0x99, entities);
  EXPECT_EQ(handlesOf(entities), (std::vector<std::uint64_t>{0x55, 0x51, 0x53, 0x50, 0x52, 0x54}));
}

TEST(Viewports, NumberedInListOrderAndNamedByStyle) {
  std::vector<std::unique_ptr<Entity>> entities;
  for (const std::uint64_t h : {0x90, 0x91, 0x92}) {
    entities.push_back(std::make_unique<ViewportEntity>());
    entities.back()->handle = h;
    if (h == 0x90) entities.push_back(std::make_unique<LineEntity>());
  }
  // Ids count viewports only, from 1 in list order: the line at index 1 takes no number, so the
  // viewports at 0, 2 and 3 get 1, 2 and 3.
  numberViewports(entities);
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[0]).id, 1);
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[2]).id, 2);
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[3]).id, 3);
  static_cast<ViewportEntity&>(*entities[3]).visualStyle = "Kept";
  // 0x90 maps to style 0xA0, which has a name; 0x91 maps to 0xA9, which has none; 0x92 has no
  // mapping, so its own value is left alone.
  nameViewportVisualStyles({{0x90, 0xA0}, {0x91, 0xA9}}, {{0xA0, "Realistic"}}, entities);
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[0]).visualStyle, "Realistic");
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[2]).visualStyle, "");  // a style without a name
  EXPECT_EQ(static_cast<ViewportEntity&>(*entities[3]).visualStyle, "Kept");
}

TEST(PlotTransparency, TheFirstDecidingItem) {
  const HandleNames apps = {{0x12, "PlotTransparency"}, {0x13, "OTHER"}};
  // The app handle decides whose data counts: 0x12 is named PlotTransparency and 0x13 is not, so
  // 'other' never decides.
  const dwg::DwgEed other = dwg::testing::eedOf(0x13, {71, 1, 0, 0, 0});
  const dwg::DwgEed none = dwg::testing::eedOf(0x12, {70, 1, 0});
  const dwg::DwgEed on = dwg::testing::eedOf(0x12, {70, 0, 0, 71, 1, 0, 0, 0, 71, 0, 0, 0, 0});
  const dwg::DwgEed off = dwg::testing::eedOf(0x12, {71, 0, 0, 0, 0});
  EXPECT_FALSE(plotTransparencyFromEed({}, apps, false));
  EXPECT_FALSE(plotTransparencyFromEed({other}, apps, false));
  // 'none' decides nothing and is passed over, so 'on' is the first deciding block and the later
  // 'off' is ignored; in the next line 'off' comes first and wins.
  EXPECT_TRUE(plotTransparencyFromEed({none, on, off}, apps, false));
  EXPECT_FALSE(plotTransparencyFromEed({off, on}, apps, false));
  // Without app names no block can be matched to the app, so the answer is false.
  EXPECT_FALSE(plotTransparencyFromEed({on}, {}, false));
}

TEST(Polylines, LaterReleasesNameTheirVerticesAndSeqend) {
  Build b;
  auto polyline = std::make_unique<PolylineEntity>();
  PolylineEntity* p = polyline.get();
  // The refs are the layer, four listed handles and the SEQEND; trailingHandleCount 4 makes the
  // four after the layer the vertex list and the last reference the SEQEND.
  dwg::DecodedEntity d = decodedOf(std::move(polyline), 0x60, {0x10, 0x61, 0x62, 0x63, 0x64, 0x65});
  d.trailingHandleCount = 4;
  d.polylineElevation = 7;
  detail::placeDecodedEntity(b.state, d);
  for (std::uint64_t h = 0x61; h <= 0x63; ++h) {
    dwg::DecodedEntity v = vertexOf(h, 0x60, {double(h), 1, 2});
    detail::placeDecodedEntity(b.state, v);
  }
  dwg::DecodedEntity face = faceOf(0x64, 0x60);
  detail::placeDecodedEntity(b.state, face);
  // Placement only records the polyline and its vertices; this pass joins them once every record
  // is placed, so vertices placed after their polyline still attach.
  detail::assemblePolylines(b.state);
  ASSERT_EQ(b.db.modelSpace.size(), 1u);
  EXPECT_EQ(p->seqendHandle, 0x65u);
  ASSERT_EQ(p->vertices.size(), 3u);
  EXPECT_EQ(p->vertices[0].position.x, 0x61);
  EXPECT_EQ(p->vertices[0].position.z, 7);  // a 2D polyline's elevation
  EXPECT_EQ(p->vertices[0].bulge, 0.5);
  EXPECT_EQ(p->vertices[0].flags, 32);
  ASSERT_EQ(p->faces.size(), 1u);
  EXPECT_EQ(p->faces[0][2], -3);
  // The face handle 0x64 is listed with the vertices, so vertexHandles has four entries while
  // vertices has three and faces one.
  EXPECT_EQ(p->vertexHandles, (std::vector<std::uint64_t>{0x61, 0x62, 0x63, 0x64}));
  EXPECT_EQ(b.result.undecodedCount, 0u);
}

TEST(Polylines, ACountBeyondTheReferencesGivesNoVertices) {
  Build b;
  auto polyline = std::make_unique<PolylineEntity>();
  polyline->is3d = true;
  PolylineEntity* p = polyline.get();
  dwg::DecodedEntity d = decodedOf(std::move(polyline), 0x60, {0x10, 0x61, 0x65});
  // A count far beyond the three references cannot be satisfied, so no vertex list is taken, yet
  // the last reference is still read as the SEQEND.
  d.trailingHandleCount = 0x7FFFFFFF;
  detail::placeDecodedEntity(b.state, d);
  dwg::DecodedEntity v = vertexOf(0x61, 0x60, {1, 2, 3});
  detail::placeDecodedEntity(b.state, v);
  detail::assemblePolylines(b.state);
  EXPECT_TRUE(p->vertices.empty());
  EXPECT_EQ(p->seqendHandle, 0x65u);
}

// R2000 polylines find their vertices by owner and order them by the
// vertices' next links when these chain all of them.
TEST(Polylines, R2000VerticesFollowTheirChain) {
  // Case traces: in the first, nothing links to 0x63, so it starts the chain 0x63, 0x61, 0x62, and
  // 0x62's link to 0x70 leaves the set; in the last, 0x63 and 0x62 both have no incoming link, so
  // the order falls back to ascending handles.
  const struct {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> vertices;  // handle, next
    std::vector<std::uint64_t> order;
  } cases[] = {
      {{{0x63, 0x61}, {0x61, 0x62}, {0x62, 0x70}}, {0x63, 0x61, 0x62}},  // the last link leaves the set
      {{{0x61, 0x62}, {0x62, 0x63}, {0x63, 0x62}}, {0x61, 0x62, 0x63}},  // a loop back is not followed
      {{{0x62, 0x61}, {0x61, 0x63}, {0x63, 0x62}}, {0x61, 0x62, 0x63}},  // a ring has no start: ascending
      {{{0x63, 0x61}, {0x61, 0}, {0x62, 0}}, {0x61, 0x62, 0x63}},        // two starts: ascending
  };
  for (const auto& c : cases) {
    Build b(DwgVersion::R2000);
    auto polyline = std::make_unique<PolylineEntity>();
    polyline->is3d = true;
    PolylineEntity* p = polyline.get();
    dwg::DecodedEntity d = decodedOf(std::move(polyline), 0x60, {0x10, 0x6F});
    // With no handle count, the vertices are found by their owner 0x60 rather than by listed
    // handles.
    d.trailingHandleCount = -1;
    detail::placeDecodedEntity(b.state, d);
    for (const auto& [handle, next] : c.vertices) {
      dwg::DecodedEntity v = vertexOf(handle, 0x60, {double(handle), 0, 3}, next);
      detail::placeDecodedEntity(b.state, v);
    }
    detail::assemblePolylines(b.state);
    EXPECT_EQ(p->vertexHandles, c.order);
    ASSERT_EQ(p->vertices.size(), 3u);
    // x was set from each vertex's handle, so this checks that positions moved with their
    // vertices, not only the handle list.
    EXPECT_EQ(p->vertices[0].position.x, double(c.order[0]));
    EXPECT_EQ(p->vertices[0].position.z, 3);  // a 3D polyline keeps its z
  }
}

TEST(Attributes, WaitForTheirInsert) {
  Build b;
  b.names.blocks = {{0x1F, "*Model_Space"}};
  auto insert = std::make_unique<InsertEntity>();
  InsertEntity* i = insert.get();
  // Mode 1 puts the insert in paper space; its attributes take that space when attached.
  dwg::DecodedEntity ins = decodedOf(std::move(insert), 0x70, {0x10}, 1);
  auto attribute = std::make_unique<AttribEntity>();
  attribute->tag = "NUMBER";
  // Mode 0 with owner 0x70: this attribute belongs to its insert, not to a space.
  dwg::DecodedEntity attached = decodedOf(std::move(attribute), 0x71, {0x70, 0x10}, 0, 0x70);
  // Owner 0x7F is neither a placed insert nor a named block.
  dwg::DecodedEntity orphan = decodedOf(std::make_unique<AttribEntity>(), 0x72, {0x7F, 0x10}, 0, 0x7F);
  // Owner 0x1F names the *Model_Space block, so this attribute is placed straight into model
  // space.
  dwg::DecodedEntity inModel = decodedOf(std::make_unique<AttribEntity>(), 0x73, {0x1F, 0x10}, 0, 0x1F);
  // The attribute comes before its insert in the walk.
  for (dwg::DecodedEntity* d : {&attached, &ins, &orphan, &inModel}) detail::placeDecodedEntity(b.state, *d);
  // Before attachment only the model-space attribute is placed; the attached one and the orphan
  // wait.
  EXPECT_EQ(handlesOf(b.db.modelSpace), (std::vector<std::uint64_t>{0x73}));
  detail::attachPendingAttributes(b.state);
  ASSERT_EQ(i->attributes.size(), 1u);
  EXPECT_EQ(i->attributes[0].tag, "NUMBER");
  EXPECT_TRUE(i->attributes[0].paperSpace);  // its insert's space
  EXPECT_EQ(b.result.attributeCount, 1u);
  // The orphan, whose owner never appeared, lands in model space after the pass, behind what was
  // already there.
  EXPECT_EQ(handlesOf(b.db.modelSpace), (std::vector<std::uint64_t>{0x73, 0x72}));
  EXPECT_EQ(handlesOf(b.db.paperSpace), (std::vector<std::uint64_t>{0x70}));
}

TEST(Viewports, FrozenLayersAndVisualStyleFromTheTail) {
  const struct {
    DwgVersion version;
    std::size_t tail;
  } cases[] = {{DwgVersion::R2000, 4}, {DwgVersion::R2004, 3}, {DwgVersion::R2010, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(versionName(c.version));
    Build b(c.version);
    b.names.layers = {{0x31, "Walls"}, {0x33, "Doors"}};
    std::vector<std::uint64_t> refs = {0x10, 0x31, 0x32, 0x33};
    // Trace for R2004, tail 3: i = 0 gives 0xA5, then 0x31 twice, so refs are 0x10, 0x31, 0x32,
    // 0x33, 0xA5, 0x31, 0x31; for every tail 0xA5 lands third from the end.
    for (std::size_t i = 0; i < c.tail; ++i) refs.push_back(i + 1 == c.tail - 2 ? 0xA5 : 0x31);
    auto viewport = std::make_unique<ViewportEntity>();
    ViewportEntity* v = viewport.get();
    dwg::DecodedEntity d = decodedOf(std::move(viewport), 0x90, refs, 1);
    d.trailingHandleCount = 3;
    detail::placeDecodedEntity(b.state, d);
    EXPECT_EQ(v->frozenLayers, (std::vector<std::string>{"Walls", "Doors"}));  // 0x32 has no name
    // Only R2007 and later take a visual style handle from the tail; earlier releases record none.
    const bool later = c.version >= DwgVersion::R2007;
    EXPECT_EQ(b.state.viewportVisualStyles, (later ? std::map<std::uint64_t, std::uint64_t>{{0x90, 0xA5}}
                                                   : std::map<std::uint64_t, std::uint64_t>{}));
    // A count that the list cannot hold names nothing.
    Build tooShort(c.version);
    tooShort.names.layers = b.names.layers;
    auto lone = std::make_unique<ViewportEntity>();
    ViewportEntity* l = lone.get();
    dwg::DecodedEntity e = decodedOf(std::move(lone), 0x91, refs, 1);
    // The layer reference, four frozen layers and the tail need one reference more than the list
    // has (R2004: 1 + 4 + 3 = 8 against 7), so no run fits.
    e.trailingHandleCount = 4;
    detail::placeDecodedEntity(tooShort.state, e);
    EXPECT_TRUE(l->frozenLayers.empty());
  }
}

TEST(Tables, StyleAndCellTextStyles) {
  Build b;
  b.state.tableStyleNames = {{0xB0, "Schedule"}};
  b.names.textStyles = {{0x52, "Notes"}, {0x2A, "Titles"}};
  auto table = std::make_unique<TableEntity>();
  table->rowCount = 2;
  table->columnCount = 3;
  TableEntity* t = table.get();
  // Layer, block, the style, then one reference per cell-data entry.
  dwg::DecodedEntity d = decodedOf(std::move(table), 0xC0, {0x10, 0x25, 0xB0, 0x52, 0x52, 0x53, 0x52, 0x52});
  // Each entry names the cell one cell-data reference styles: 0x52 to cell 5, 0x52 to 0, 0x53 to
  // 4, 0x52 to 6, 0x52 to -1. The 2 by 3 grid has cells 0 to 5, so 6 and -1 are dropped.
  d.tableHandleOrder = {5, 0, 4, 6, -1};
  detail::placeDecodedEntity(b.state, d);
  detail::nameMultiLeaderAndTableStyles(b.state);
  EXPECT_EQ(t->style, "Schedule");
  // cellFormats grows to the six cells of the grid, and cells no reference reaches keep an empty
  // style.
  ASSERT_EQ(t->cellFormats.size(), 6u);
  EXPECT_EQ(t->cellFormats[5].textStyle, "Notes");
  EXPECT_EQ(t->cellFormats[0].textStyle, "Notes");
  EXPECT_EQ(t->cellFormats[4].textStyle, "");  // 0x53 names no style
  EXPECT_EQ(t->cellFormats[1].textStyle, "");
}

TEST(Tables, MarkedHandlesAndTheGridCap) {
  Build b;
  b.names.textStyles = {{0x52, "Notes"}, {0x2A, "Titles"}};
  auto table = std::make_unique<TableEntity>();
  // 2^20 rows by 2^20 columns is 2^40 cells.
  table->rowCount = 0x100000;
  table->columnCount = 0x100000;  // the product needs 64 bits
  table->cellFormats.resize(3);
  // A style starting with 0x1F holds a hex handle resolved through the text style names: 2A finds
  // Titles, while 77 finds nothing and becomes empty.
  table->cellFormats[0].textStyle = "\x1F" "2A";
  table->cellFormats[1].textStyle = "\x1F" "77";
  table->cellFormats[2].textStyle = "Kept";
  TableEntity* t = table.get();
  dwg::DecodedEntity d = decodedOf(std::move(table), 0xC0, {0x10, 0x52, 0x52, 0x52});
  // Neither order entry leads to a styled cell, so only the marked styles change and the list is
  // not grown to the grid.
  d.tableHandleOrder = {0x100000, -5};
  detail::placeDecodedEntity(b.state, d);
  detail::nameMultiLeaderAndTableStyles(b.state);
  EXPECT_EQ(t->style, "Standard");  // no table style named
  ASSERT_EQ(t->cellFormats.size(), 3u);  // no cell at or past the cap is styled
  EXPECT_EQ(t->cellFormats[0].textStyle, "Titles");
  EXPECT_EQ(t->cellFormats[1].textStyle, "");
  EXPECT_EQ(t->cellFormats[2].textStyle, "Kept");
}

TEST(Styles, MultileadersAndMlinesByHandle) {
  Build b;
  b.state.mleaderStyleNames = {{0xB1, "Callout"}, {0xB2, "Second"}};
  b.names.mlineStyles = {{0xB3, "Walls"}};
  auto leader = std::make_unique<MultiLeaderEntity>();
  MultiLeaderEntity* m = leader.get();
  // 0x99 names no style; of the two known handles 0xB2 and 0xB1, the result must be 0xB2's name.
  dwg::DecodedEntity dl = decodedOf(std::move(leader), 0xD0, {0x10, 0x99, 0xB2, 0xB1});
  auto mline = std::make_unique<MLineEntity>();
  MLineEntity* ml = mline.get();
  dwg::DecodedEntity dm = decodedOf(std::move(mline), 0xD1, {0x10, 0xB3});
  auto unnamed = std::make_unique<MLineEntity>();
  MLineEntity* un = unnamed.get();
  // 0xB4 is not a known multiline style, so the style falls back to Standard.
  dwg::DecodedEntity du = decodedOf(std::move(unnamed), 0xD2, {0x10, 0xB4});
  for (dwg::DecodedEntity* d : {&dl, &dm, &du}) detail::placeDecodedEntity(b.state, *d);
  // Multiline and multileader/table naming are separate passes, and both run after all placement.
  detail::nameMLineStyles(b.state);
  detail::nameMultiLeaderAndTableStyles(b.state);
  EXPECT_EQ(m->style, "Second");
  EXPECT_EQ(ml->style, "Walls");
  EXPECT_EQ(un->style, "Standard");
}

TEST(OwnedRecords, ImagesSectionsLightsAndSolids) {
  Build b(DwgVersion::R2010);
  // Image definition 0xE0 supplies the file, pixel size and resolution units that the image
  // copies.
  b.state.imageDefs[0xE0] = {"plan.png", {0.5, 0.25}, 5};
  b.state.sectionSettings[0xE1] = 1;
  // 'Missing' points at 0xE4, which has no xrecord, so only the photometric entry yields an
  // extension record.
  b.state.dictionaries[0xE2] = {{"ADSK_XREC_PHOTOMETRICLIGHTINFO", 0xE3}, {"Missing", 0xE4}};
  b.state.xrecordItems[0xE3] = {{90, "", 0, 0, 0, 7, 0}, {330, "", 0, 0, 0, 0, 0x55}};
  dwg::AcshHistoryData history;
  history.showHistory = true;
  history.graph.value = 0xE6;
  b.state.historyRecords[0xE5] = history;
  // Graph 0xE6 has a single node, 0xE7, whose class record carries the primitive data that the
  // solid's history copies.
  b.state.evaluationGraphs[0xE6] = {0xE7};
  dwg::AcshNodeData node;
  node.className = "ACSH_BOX_CLASS";
  node.primitiveValues = {1, 2, 3};
  node.sideCount = 9;
  node.stepId = 4;
  b.state.historyClasses[0xE7] = node;

  auto image = std::make_unique<ImageEntity>();
  ImageEntity* im = image.get();
  dwg::DecodedEntity di = decodedOf(std::move(image), 0xF0, {0x10, 0xE0, 0x00});
  auto section = std::make_unique<SectionEntity>();
  SectionEntity* se = section.get();
  dwg::DecodedEntity ds = decodedOf(std::move(section), 0xF1, {0x10, 0xE1});
  auto light = std::make_unique<LightEntity>();
  LightEntity* li = light.get();
  dwg::DecodedEntity dli = decodedOf(std::move(light), 0xF2, {0x9A, 0xE2, 0x10}, 2);
  dli.common.reactorCount = 1;
  dli.common.xdictionaryMissing = false;
  // With one reactor and an xdictionary present, the refs read as reactor 0x9A, xdictionary 0xE2,
  // then layer 0x10, hence index 2.
  dli.layerRefIndex = 2;
  auto solid = std::make_unique<Solid3DEntity>();
  Solid3DEntity* so = solid.get();
  dwg::DecodedEntity dso = decodedOf(std::move(solid), 0xF3, {0x10, 0xE5});
  for (dwg::DecodedEntity* d : {&di, &ds, &dli, &dso}) detail::placeDecodedEntity(b.state, *d);

  EXPECT_EQ(im->imageDefHandle, 0xE0u);
  EXPECT_EQ(im->imageFile, "plan.png");
  EXPECT_EQ(im->pixelSize.y, 0.25);
  EXPECT_EQ(im->resolutionUnits, 5);
  EXPECT_EQ(se->sectionType, 1);
  ASSERT_EQ(li->extensionRecords.size(), 1u);
  EXPECT_EQ(li->extensionRecords[0].name, "ADSK_XREC_PHOTOMETRICLIGHTINFO");
  ASSERT_EQ(li->extensionRecords[0].items.size(), 1u);  // the handle item is left out
  EXPECT_EQ(li->extensionRecords[0].items[0].integer, 7);
  ASSERT_TRUE(so->history.has_value());
  EXPECT_EQ(so->history->className, "ACSH_BOX_CLASS");
  EXPECT_EQ(so->history->primitiveValues, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(so->history->sideCount, 0);  // a box has no sides to count
  EXPECT_EQ(so->history->stepId, 4);
  EXPECT_TRUE(so->history->showHistory);
  EXPECT_FALSE(so->history->recordHistory);
  // All four use mode 2, so each is in model space once placed.
  EXPECT_EQ(b.db.modelSpace.size(), 4u);
}

TEST(OwnedRecords, AHistoryNeedsAGraphOfOneNode) {
  Build b(DwgVersion::R2010);
  dwg::AcshHistoryData history;
  history.graph.value = 0xE6;
  b.state.historyRecords[0xE5] = history;
  // Two nodes in the graph: no history is built even though node 0xE7 is known.
  b.state.evaluationGraphs[0xE6] = {0xE7, 0xE8};
  dwg::AcshNodeData node;
  node.className = "ACSH_PYRAMID_CLASS";
  b.state.historyClasses[0xE7] = node;
  auto solid = std::make_unique<Solid3DEntity>();
  Solid3DEntity* so = solid.get();
  dwg::DecodedEntity d = decodedOf(std::move(solid), 0xF3, {0x10, 0xE5});
  detail::placeDecodedEntity(b.state, d);
  EXPECT_FALSE(so->history.has_value());
}

TEST(InsertClips, TheSpatialFilterOfTheInsertsDictionary) {
  Build b;
  b.state.appNames = {{0x12, "ACAD"}};
  // From the insert's xdictionary 0x80, ACAD_FILTER leads to 0x81, whose 'spatial' entry leads to
  // the kept spatial filter 0x82.
  b.state.dictionaries[0x80] = {{"ACAD_FILTER", 0x81}};
  b.state.dictionaries[0x81] = {{"spatial", 0x82}};
  // The filter's own xdictionary 0x83 leads through ACAD_XREC_ROUNDTRIP to the inverted clip list
  // 0x84.
  b.state.dictionaries[0x83] = {{"ACAD_XREC_ROUNDTRIP", 0x84}};
  detail::KeptSpatialFilter filter;
  filter.filter.boundary = {{0, 0}, {1, 1}};
  filter.xdictionary = 0x83;
  filter.eed = {dwg::testing::eedOf(0x12, {70, 5, 0})};
  b.state.spatialFilters[0x82] = filter;
  b.state.invertedClipLists[0x84] = {{1, 2, 0}, {3, 4, 0}};
  auto clipped = std::make_unique<InsertEntity>();
  InsertEntity* c = clipped.get();
  dwg::DecodedEntity dc = decodedOf(std::move(clipped), 0x70, {0x80, 0x10});
  dc.common.xdictionaryMissing = false;
  // The xdictionary reference 0x80 comes first, so the layer sits at index 1.
  dc.layerRefIndex = 1;
  auto plain = std::make_unique<InsertEntity>();
  InsertEntity* p = plain.get();
  dwg::DecodedEntity dp = decodedOf(std::move(plain), 0x71, {0x10});
  for (dwg::DecodedEntity* d : {&dc, &dp}) detail::placeDecodedEntity(b.state, *d);
  detail::attachInsertClips(b.state);
  ASSERT_TRUE(c->clip.has_value());
  EXPECT_EQ(c->clip->boundary.size(), 2u);
  ASSERT_EQ(c->clip->invertedClipData.size(), 2u);
  // The second list entry becomes inverted clip data with code 10 and y 4.
  EXPECT_EQ(c->clip->invertedClipData[1].code, 10);
  EXPECT_EQ(c->clip->invertedClipData[1].y, 4);
  ASSERT_EQ(c->clip->xdata.size(), 1u);
  // The filter's EED app handle 0x12 is named ACAD through appNames.
  EXPECT_EQ(c->clip->xdata[0].appName, "ACAD");
  // The plain insert has no xdictionary, so it gets no clip, and clipCount counts only the first.
  EXPECT_FALSE(p->clip.has_value());
  EXPECT_EQ(b.result.clipCount, 1u);
}

TEST(Layouts, BlockNamePlotTransparencyAndTabOrder) {
  Build b;
  // The app name is upper case here, unlike the plot transparency test, and it still decides.
  b.state.appNames = {{0x12, "PLOTTRANSPARENCY"}};
  b.names.blocks = {{0x1F, "*MODEL_SPACE"}, {0x20, "*Paper_Space"}, {0x21, "*Paper_Space0"}, {0x22, "*paper_space"},
                    {0x25, "Door"}};
  const auto layout = [](const char* name, std::int32_t tab, std::vector<std::uint64_t> refs) {
    detail::KeptLayout l;
    l.name = name;
    l.tabOrder = tab;
    // Layout references use code 4, not the code 5 that decodedOf gives entity references.
    for (const std::uint64_t r : refs) l.handleRefs.push_back({4, r});
    return l;
  };
  // Input order is not tab order. Layouts are filed by tab order, keeping input order for equal
  // tabs: Sheet 1 before Odd, Sheet 2 before Also 2.
  b.state.layouts = {layout("Sheet 2", 2, {0x25, 0x21}), layout("Model", 0, {0x1F}), layout("Sheet 1", 1, {0x20}),
                     layout("Odd", 1, {0x22, 0x25}), layout("Also 2", 2, {})};
  // Index 2 is Sheet 1, the only layout with EED and so the only one expected to plot
  // transparency.
  b.state.layouts[2].eed = {dwg::testing::eedOf(0x12, {71, 1, 0, 0, 0})};
  detail::fileLayouts(b.state);
  ASSERT_EQ(b.db.layouts.size(), 5u);
  // Sheet 2 passes over Door (0x25) to take *Paper_Space0; Odd's two references give no block
  // name; Also 2 has no references at all.
  const std::vector<std::pair<std::string, std::string>> expected = {{"Model", "*MODEL_SPACE"},
                                                                     {"Sheet 1", "*Paper_Space"},
                                                                     {"Odd", ""},  // the prefix is case-sensitive
                                                                     {"Sheet 2", "*Paper_Space0"},
                                                                     {"Also 2", ""}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(b.db.layouts[i].name, expected[i].first);
    EXPECT_EQ(b.db.layouts[i].blockName, expected[i].second);
    // Every layout gets plot settings, including those without EED.
    ASSERT_TRUE(b.db.layouts[i].plotSettings.has_value());
    EXPECT_EQ(b.db.layouts[i].plotSettings->plotTransparency, expected[i].first == "Sheet 1");
  }
}

}  // namespace entity_placement_test
}  // namespace kdraw
