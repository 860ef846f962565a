/*
 * Checks how layouts, page setups, annotation scales and paper-space entities come out of a DXF
 * read, and the Drawing and Layout operations that move entities between model space and a layout.
 * The DxfSixLayouts fixture reads only OBJECTS pairs into the reader state, which tests seed with
 * paper-space blocks, block names and paper-space handles. resolve() then runs resolveLayouts as
 * the load would. The detach tests check that entities leaving the drawing drop out of both the id
 * and handle indexes and return to their old places when added back. The last test loads a whole
 * file to see the same end to end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

// Reads the written objects into a fresh reader state on a drawing without
// layouts; `resolve` then runs the layout step as the load would.
class DxfSixLayouts : public ::testing::Test {
 protected:
  // Starts each test with no layout records and no current name, so only what the test adds or
  // reads exists.
  void SetUp() override {
    resetReadState();
    drawing.layouts.records.clear();
    drawing.layouts.setCurrentName("");
  }
  void TearDown() override { resetReadState(); }
  // Ends the section, reads the written pairs as the body of OBJECTS into the drawing, and returns
  // the reader state they filled.
  DxfReadState& read() {
    w.endSection();
    std::istringstream in(w.text());
    readObjectsSection(in, drawing);
    return readState();
  }
  void resolve() { resolveLayouts(drawing); }
  // A model-space line with that handle; its id.
  std::uint64_t addLine(std::uint64_t handle) {
    auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0});
    // Setting the handle before adding lets paperSpaceHandles name the line.
    line->handle = handle;
    return drawing.addEntity(std::move(line))->id;
  }
  // Writes a LAYOUT whose AcDbLayout part gives the name, the tab order and, in 330, the block
  // record that owns it. The writer is returned for more pairs.
  DxfTextWriter& layout(const char* handle, const char* name, int tabOrder, const char* owner) {
    w.pair(0, "LAYOUT").pair(5, handle).pair(100, "AcDbPlotSettings").pair(1, "").pair(142, 1.0);
    return w.pair(100, "AcDbLayout").pair(1, name).pair(71, tabOrder).pair(330, owner);
  }
  std::vector<std::string> layoutNames() const { return drawing.layouts.namesInTabOrder(); }
  engine::Drawing drawing;
  DxfTextWriter w;
};

std::vector<std::string> scaleNames(const engine::AnnotationScaleList& scales) {
  std::vector<std::string> names;
  for (const engine::AnnotationScale& scale : scales) names.push_back(scale.name);
  return names;
}

// The expected order runs by the number after the letter (0, 0, 3, 9, 12), and X, with no digits
// at all, comes last. The unlisted S0 scale is not added.
TEST_F(DxfSixLayouts, ScaleListSortsByLetterAndNumber) {
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_SCALELIST").pair(350, "10");
  w.pair(0, "DICTIONARY").pair(5, "10");
  for (const char* entry : {"A0", "B3", "A12", "Z9", "X", "A99999999999"}) {
    w.pair(3, entry).pair(350, std::string("S") + entry);
  }
  for (const char* entry : {"A0", "B3", "A12", "Z9", "X", "A99999999999"}) {
    w.pair(0, "SCALE").pair(5, std::string("S") + entry).pair(300, std::string("1:1 ") + entry);
  }
  w.pair(0, "SCALE").pair(5, "S0").pair(300, "2:1").pair(140, 2.0);  // no list names it
  read();
  resolve();
  // "A99999999999" reads no number, so it sorts as A0 after it.
  EXPECT_EQ(scaleNames(drawing.annotationScales),
            (std::vector<std::string>{"1:1 A0", "1:1 A99999999999", "1:1 B3", "1:1 Z9", "1:1 A12", "1:1 X"}));
}

// A list whose only entry names no SCALE object leaves the drawing's scales untouched rather than
// emptying them.
TEST_F(DxfSixLayouts, ScaleListWithoutScaleRecordsKeepsTheDrawingsScales) {
  const engine::AnnotationScaleList before = drawing.annotationScales;
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_SCALELIST").pair(350, "10");
  w.pair(0, "DICTIONARY").pair(5, "10").pair(3, "A0").pair(350, "99");
  read();
  resolve();
  EXPECT_EQ(drawing.annotationScales, before);
}

// The dictionary names two setups. 23 is listed by none and goes to unnamedPageSetups, while the
// MODEL layout supplies the *Model setup and adds no layout record.
TEST_F(DxfSixLayouts, NamedPageSetupsAndTheModelLayout) {
  w.pair(0, "DICTIONARY").pair(5, "C").pair(3, "ACAD_PLOTSETTINGS").pair(350, "20");
  w.pair(0, "DICTIONARY").pair(5, "20").pair(3, "Draft").pair(350, "21").pair(3, "*Model").pair(350, "22");
  w.pair(0, "PLOTSETTINGS").pair(5, "21").pair(100, "AcDbPlotSettings").pair(2, "DWG To PDF.pc3").pair(142, 1.0);
  w.pair(0, "PLOTSETTINGS").pair(5, "22").pair(100, "AcDbPlotSettings").pair(142, 1.0).pair(77, 5).pair(78, 1);
  w.pair(0, "PLOTSETTINGS").pair(5, "23").pair(100, "AcDbPlotSettings").pair(142, 1.0);
  w.pair(0, "LAYOUT").pair(5, "24").pair(100, "AcDbPlotSettings").pair(142, 1.0).pair(77, 5).pair(78, 150);
  w.pair(100, "AcDbLayout").pair(1, "MODEL");
  const DxfReadState& state = read();
  resolve();
  ASSERT_TRUE(drawing.namedPageSetups.contains("Draft"));
  // DWG To PDF.pc3 comes back as DWG to PDF, without the .pc3 ending.
  EXPECT_EQ(drawing.namedPageSetups.at("Draft").plotDevice, "DWG to PDF");
  EXPECT_EQ(drawing.namedPageSetups.at("*Model").dpi, 150);  // the LAYOUT's, not the listed one
  EXPECT_EQ(drawing.namedPageSetups.size(), 2u);
  EXPECT_EQ(state.unnamedPageSetups.size(), 1u);
  EXPECT_TRUE(drawing.layouts.records.empty());
}

// Extended data written before AcDbPlotSettings still sets plotTransparency. The unnamed LAYOUT 31
// is not kept pending.
TEST_F(DxfSixLayouts, LayoutHandleAndExtendedDataAreReadFromTheirPlaces) {
  w.pair(0, "LAYOUT").pair(5, "30").pair(1001, "PLOTTRANSPARENCY").pair(1071, 1).pair(100, "AcDbPlotSettings");
  w.pair(5, "99").pair(142, 1.0).pair(100, "AcDbLayout").pair(1, "Sheet").pair(71, 3);
  w.pair(0, "LAYOUT").pair(5, "31").pair(100, "AcDbLayout").pair(71, 4);  // no name
  const DxfReadState& state = read();
  ASSERT_EQ(state.pendingLayouts.size(), 1u);
  EXPECT_EQ(state.pendingLayouts[0].name, "Sheet");
  EXPECT_EQ(state.pendingLayouts[0].tabOrder, 3);
  EXPECT_TRUE(state.pendingLayouts[0].pageSetup.plotTransparency);
}

// A paper-space block is matched to a LAYOUT through its block record handle, 1E, in the layout's
// 330. The block layout is renamed to the LAYOUT's name and takes its tab order.
TEST_F(DxfSixLayouts, BlockLayoutTakesTheNameOfTheLayoutThatOwnsIt) {
  DxfReadState& state = readState();
  drawing.layouts.add("*Paper_Space0");
  state.paperSpaceBlocks.emplace_back("*Paper_Space0", "1E");
  layout("40", "Sheet A", 2, "1E");
  read();
  resolve();
  EXPECT_EQ(layoutNames(), (std::vector<std::string>{"Sheet A"}));
  EXPECT_EQ(drawing.layouts.findByName("Sheet A")->tabOrder, 2);
}

// Sheet A and Layout1 are taken, so the block layout becomes Layout2 and the *Paper_Space0 record
// is gone.
TEST_F(DxfSixLayouts, BlockLayoutWhoseNameIsTakenGetsTheFirstFreeNumber) {
  DxfReadState& state = readState();
  drawing.layouts.add("*Paper_Space0");
  drawing.layouts.add("Sheet A");
  drawing.layouts.add("Layout1");
  state.paperSpaceBlocks.emplace_back("*Paper_Space0", "1E");
  layout("40", "Sheet A", 1, "1E");
  read();
  resolve();
  EXPECT_NE(drawing.layouts.findByName("Layout2"), nullptr);
  EXPECT_EQ(drawing.layouts.findByName("*Paper_Space0"), nullptr);
}

// With no LAYOUT objects, the block layout is renamed Layout1 and keeps its tab order 5. The
// second block has no layout record, and none is made for it.
TEST_F(DxfSixLayouts, WithoutLayoutObjectsBlockLayoutsAreNumbered) {
  DxfReadState& state = readState();
  drawing.layouts.add("*Paper_Space0")->tabOrder = 5;
  state.paperSpaceBlocks.emplace_back("*Paper_Space0", "1E");
  state.paperSpaceBlocks.emplace_back("*Paper_Space1", "1F");  // no layout of its own
  read();
  resolve();
  EXPECT_EQ(layoutNames(), (std::vector<std::string>{"Layout1"}));  // no page setup asked for Layout2
  EXPECT_EQ(drawing.layouts.findByName("Layout1")->tabOrder, 5);
}

// Paper-space entities move to the layout owned by the *PAPER_SPACE block record, and that layout
// becomes current.
TEST_F(DxfSixLayouts, PaperSpaceEntitiesGoToThePaperSpaceBlocksLayout) {
  DxfReadState& state = readState();
  state.blockNamesByHandle["1E"] = "*PAPER_SPACE";
  state.blockNamesByHandle["1F"] = "*Paper_Space0";
  const std::uint64_t first = addLine(0x100);
  const std::uint64_t kept = addLine(0x101);
  const std::uint64_t second = addLine(0x102);
  // Listed as 0x102 then 0x100, yet the layout still holds them in draw order.
  state.paperSpaceHandles = {0x102, 0x100};
  layout("40", "Front", 1, "1F");
  layout("41", "Sheet", 2, "1E");
  read();
  resolve();
  const engine::Layout* sheet = drawing.layouts.findByName("Sheet");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->entities().size(), 2u);
  EXPECT_EQ(sheet->entities()[0]->id, first);  // in draw order
  EXPECT_EQ(sheet->entities()[1]->id, second);
  ASSERT_EQ(drawing.entities().size(), 1u);
  EXPECT_EQ(drawing.entities()[0]->id, kept);
  // Moved entities leave the drawing's id index too.
  EXPECT_EQ(drawing.entityById(first), nullptr);
  EXPECT_EQ(drawing.layouts.currentName, "Sheet");
}

// With no layout at all, one named Layout1 with tab order 1 is made for the paper-space entities.
TEST_F(DxfSixLayouts, PaperSpaceEntitiesWithoutLayoutsMakeLayout1) {
  DxfReadState& state = readState();
  const std::uint64_t id = addLine(0x200);
  state.paperSpaceHandles = {0x200};
  read();
  resolve();
  const engine::Layout* layout = drawing.layouts.findByName("Layout1");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->tabOrder, 1);
  ASSERT_EQ(layout->entities().size(), 1u);
  EXPECT_EQ(layout->entities()[0]->id, id);
  EXPECT_TRUE(drawing.entities().empty());
}

// The current layout B keeps its place and receives the entities, although A comes first by tab
// order.
TEST_F(DxfSixLayouts, CurrentLayoutIsKeptAndTakesTheEntities) {
  DxfReadState& state = readState();
  drawing.layouts.add("A")->tabOrder = 1;
  drawing.layouts.add("B")->tabOrder = 2;
  drawing.layouts.setCurrentName("B");
  addLine(0x300);
  state.paperSpaceHandles = {0x300};
  read();
  resolve();
  EXPECT_EQ(drawing.layouts.findByName("B")->entities().size(), 1u);
  EXPECT_EQ(drawing.layouts.currentName, "B");
}

// Names match without regard to case. old to TAKEN fails because Taken exists, while OLD to New
// succeeds and the current name follows.
TEST(DxfSixRename, RenameMovesTheRecordAndTheCurrentName) {
  engine::Drawing drawing;
  drawing.layouts.records.clear();
  drawing.layouts.add("Old");
  drawing.layouts.add("Taken");
  drawing.layouts.setCurrentName("Old");
  EXPECT_FALSE(drawing.layouts.rename("old", "TAKEN"));
  EXPECT_FALSE(drawing.layouts.rename("Missing", "New"));
  EXPECT_TRUE(drawing.layouts.rename("OLD", "New"));
  ASSERT_NE(drawing.layouts.findByName("New"), nullptr);
  EXPECT_EQ(drawing.layouts.findByName("New")->name, "New");
  EXPECT_EQ(drawing.layouts.findByName("Old"), nullptr);
  EXPECT_EQ(drawing.layouts.currentName, "New");
}

// A detached entity leaves the id and handle indexes, and a second detach gives null. Adding it
// back puts it at index 1 again.
TEST(DxfSixDetach, DetachedEntityLeavesEveryIndexAndRemembersItsPlace) {
  engine::Drawing drawing;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}))->id);
  }
  const std::uint64_t handle = drawing.entityById(ids[1])->handle;
  std::unique_ptr<engine::Entity> detached = drawing.detachEntity(ids[1]);
  ASSERT_NE(detached, nullptr);
  EXPECT_EQ(drawing.entityById(ids[1]), nullptr);
  EXPECT_EQ(drawing.entityByHandle(handle), nullptr);
  EXPECT_EQ(drawing.entities().size(), 2u);
  EXPECT_EQ(drawing.detachEntity(ids[1]), nullptr);
  drawing.addEntity(std::move(detached));
  EXPECT_EQ(drawing.entities()[1]->id, ids[1]);  // back at its place
}

// Unknown handles such as 0xFFFFFF are skipped, and the rest come back in drawing order.
TEST(DxfSixDetach, EntitiesDetachedByHandleLeaveEveryIndexAndRememberTheirPlaces) {
  engine::Drawing drawing;
  std::vector<std::uint64_t> ids;
  std::vector<std::uint64_t> handles;
  for (int i = 0; i < 5; ++i) {
    engine::Entity* added =
        drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1}));
    ids.push_back(added->id);
    handles.push_back(added->handle);
  }
  std::vector<std::unique_ptr<engine::Entity>> detached =
      drawing.detachEntitiesByHandle({handles[1], handles[3], 0xFFFFFF});
  ASSERT_EQ(detached.size(), 2u);
  EXPECT_EQ(detached[0]->id, ids[1]);
  EXPECT_EQ(detached[1]->id, ids[3]);
  for (const int i : {1, 3}) {
    EXPECT_EQ(drawing.entityById(ids[i]), nullptr);
    EXPECT_EQ(drawing.entityByHandle(handles[i]), nullptr);
  }
  EXPECT_EQ(drawing.entityByHandle(handles[4])->id, ids[4]);
  // Each place is the one a detach of its own would have left, so putting
  // them back last first restores the order.
  drawing.addEntity(std::move(detached[1]));
  drawing.addEntity(std::move(detached[0]));
  ASSERT_EQ(drawing.entities().size(), 5u);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(drawing.entities()[i]->id, ids[i]) << i;
  EXPECT_EQ(drawing.entityByHandle(handles[3])->id, ids[3]);  // the handle was free to take again
}

// Handles of the given entities, in their order.
std::vector<std::uint64_t> handlesOf(const std::vector<std::unique_ptr<engine::Entity>>& entities) {
  std::vector<std::uint64_t> handles;
  for (const auto& entity : entities) handles.push_back(entity->handle);
  return handles;
}

// Six lines with handles 100 to 105 (hex).
void addSixLines(engine::Drawing& drawing) {
  for (std::uint64_t i = 0; i < 6; ++i) {
    auto line = std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 1});
    line->handle = 0x100 + i;
    drawing.addEntity(std::move(line));
  }
}

// Moving by place must leave both spaces as detaching by handle and adding
// to the layout does, down to the places remembered for a way back.
TEST(DxfSixDetach, MovingByPlaceMatchesDetachingByHandle) {
  engine::Drawing byPlace;
  engine::Drawing byHandle;
  addSixLines(byPlace);
  addSixLines(byHandle);
  engine::Layout* placed = byPlace.layouts.add("Sheet");
  engine::Layout* handled = byHandle.layouts.add("Sheet");
  ASSERT_TRUE(byPlace.moveEntitiesToLayout({0, 2, 3, 5}, *placed));
  handled->addEntities(byHandle.detachEntitiesByHandle({0x100, 0x102, 0x103, 0x105}));
  EXPECT_EQ(handlesOf(byPlace.entities()), (std::vector<std::uint64_t>{0x101, 0x104}));
  EXPECT_EQ(handlesOf(placed->entities()), (std::vector<std::uint64_t>{0x100, 0x102, 0x103, 0x105}));
  for (engine::Drawing* drawing : {&byPlace, &byHandle}) {
    engine::Layout* layout = drawing->layouts.findByName("Sheet");
    for (const auto& entity : layout->entities()) {
      EXPECT_EQ(drawing->entityByHandle(entity->handle), nullptr);
      EXPECT_EQ(drawing->entityById(entity->id), nullptr);
      EXPECT_EQ(layout->entityById(entity->id), entity.get());
    }
    EXPECT_NE(drawing->entityByHandle(0x104), nullptr);
    // Taken back last first, each returns to its place in model space.
    while (!layout->entities().empty()) drawing->addEntity(layout->remove(layout->entities().back()->id));
  }
  EXPECT_EQ(handlesOf(byPlace.entities()), handlesOf(byHandle.entities()));
  EXPECT_EQ(handlesOf(byPlace.entities()), (std::vector<std::uint64_t>{0x100, 0x101, 0x102, 0x103, 0x104, 0x105}));
  EXPECT_EQ(byPlace.entityByHandle(0x103)->handle, 0x103u);
}

TEST(DxfSixDetach, MovingByPlaceRefusesPlacesOutOfOrderOrBeyondTheEnd) {
  // A list out of order, a repeated position, and index 6 in a drawing of six lines (0 to 5) are
  // each refused, and nothing moves.
  const std::vector<std::size_t> cases[] = {{2, 1}, {1, 1}, {0, 6}, {6}};
  for (std::size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(c);
    const std::vector<std::size_t>& positions = cases[c];
    engine::Drawing drawing;
    addSixLines(drawing);
    engine::Layout* layout = drawing.layouts.add("Sheet");
    EXPECT_FALSE(drawing.moveEntitiesToLayout(positions, *layout));
    EXPECT_EQ(drawing.entities().size(), 6u);
    EXPECT_TRUE(layout->entities().empty());
    EXPECT_NE(drawing.entityByHandle(0x100), nullptr);
  }
}

// A whole file whose ENTITIES section has paper-space lines among the
// model-space ones.
TEST(DxfReadPaperSpace, MovedEntitiesKeepTheirOrderAndTheirModelSpacePlace) {
  DxfTextWriter w;
  w.section("ENTITIES");
  for (const char* handle : {"100", "101", "102", "103"}) {
    // The third character picks paper space: 100 and 102 get a 67 of 1, while 101 and 103 stay in
    // model space.
    const bool paper = handle[2] == '0' || handle[2] == '2';
    w.pair(0, "LINE").pair(5, handle).pair(8, "0").pair(67, paper ? 1 : 0);
    w.pair(10, 0.0).pair(20, 0.0).pair(30, 0.0).pair(11, 1.0).pair(21, 1.0).pair(31, 0.0);
  }
  w.endSection().endOfFile();
  engine::Drawing drawing;
  std::istringstream in(w.text());
  ASSERT_EQ(loadDxfStream(drawing, in, w.text().size(), {}), "");
  // With no LAYOUT objects in the file, the paper-space lines land in the active layout.
  engine::Layout* layout = drawing.layouts.active();
  ASSERT_NE(layout, nullptr);
  std::vector<std::uint64_t> handles;
  for (const auto& entity : layout->entities()) handles.push_back(entity->handle);
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x100, 0x102}));
  ASSERT_EQ(drawing.entities().size(), 2u);
  // Taken back to model space, an entity returns to where the file had it.
  const std::uint64_t id = layout->entities()[1]->id;
  drawing.addEntity(layout->remove(id));
  handles.clear();
  for (const auto& entity : drawing.entities()) handles.push_back(entity->handle);
  // 0x102 returns between 0x101 and 0x103, where the file had it.
  EXPECT_EQ(handles, (std::vector<std::uint64_t>{0x101, 0x102, 0x103}));
}

}  // namespace
}  // namespace torv::io::dxf
