/*
 * Tests the DXF writer and the structure checker used to judge its output. Whole-file tests save a
 * drawing into a temporary folder, read the bytes back and check sections, the handle seed, line
 * endings, repeatability and reloading. Handle-planning tests build a WriterContext on a drawing,
 * call planHandles on it and only then inspect the maps the plan fills (entity handles, reserved
 * handles, paper-space blocks, hatch links, dimension blocks, groups, plot styles, arrowheads), or
 * call nextFreeHandle directly. Checker tests start from a sound text, spoil one piece at a time
 * and expect one named problem per spoiling.
 */
#include "temp_folder.hpp"
#include "torv/engine/dxf_write.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <unordered_set>

#include "dxf_structure_checker.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/dxf_writer_context.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/leader.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using DxfWriteFolder = testing::TempFolder;

// Opens in binary mode so no line-ending translation happens, which the carriage-return check
// below depends on.
std::string dxfWriteFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Section names handed to the checker for a full save; the checker tests below pass a shorter list
// for partial texts.
const std::vector<std::string> kDxfWriteSections = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};

// saveDxf returns an empty string on success and a message otherwise, so every assertion on it
// compares with "".
TEST(DxfWrite, EmptyDrawingHasEverySectionAndASeed) {
  DxfWriteFolder folder;
  engine::Drawing drawing;
  const fs::path path = folder.path() / "empty.dxf";
  ASSERT_EQ(saveDxf(drawing, path), "");
  const std::string text = dxfWriteFileText(path);
  EXPECT_EQ(testing::dxfStructureProblems(text, kDxfWriteSections), std::vector<std::string>{});
  // The placeholder token must not survive, while the $HANDSEED header variable must be followed
  // by a group 5 value.
  EXPECT_EQ(text.find("@@HANDSEED@@"), std::string::npos);
  EXPECT_NE(text.find("  9\n$HANDSEED\n  5\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // An empty drawing must leave lastSolidsLeftOutOfThread() at zero.
  EXPECT_EQ(lastSolidsLeftOutOfThread(), 0u);

  // Written twice, the same bytes.
  ASSERT_EQ(saveDxf(drawing, folder.path() / "again.dxf"), "");
  // Byte-for-byte equality of two saves of the same drawing.
  EXPECT_EQ(dxfWriteFileText(folder.path() / "again.dxf"), text);

  // What is written reads back.
  engine::Drawing back;
  // Only the load's error string is checked, not what the loaded drawing holds.
  EXPECT_EQ(loadDxf(back, path), "");
}

TEST(DxfWrite, MissingFolderCreatesNothing) {
  DxfWriteFolder folder;
  engine::Drawing drawing;
  const fs::path path = folder.path() / "absent" / "plan.dxf";
  // The failure message ends with the full target path, and nothing is written when the parent
  // folder is absent.
  EXPECT_EQ(saveDxf(drawing, path), "Failed to open file for writing: " + path.string());
  // The writer must not create the missing parent folder on its own.
  EXPECT_FALSE(fs::exists(path.parent_path()));
}

// Planning keeps the first holder of a handle and every unique handle, and moves the clashing
// entity above the highest handle in use.
TEST(DxfWriteHandles, DuplicateHandleGoesAboveEveryHandle) {
  engine::Drawing drawing;
  auto* first = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  auto* second = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 1}, math::Vector2{1, 1}));
  auto* third = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 2}, math::Vector2{1, 2}));
  // Drawings read from damaged files can hold clashes the drawing itself
  // never makes.
  second->handle = first->handle;
  // With 0x40 the highest handle present, the renumbered duplicate lands at 0x41; first and third
  // are the two kept handles.
  third->handle = 0x40;
  WriterContext context(drawing);
  planHandles(context);
  EXPECT_EQ(context.entityHandles.at(first), first->handle);
  EXPECT_EQ(context.entityHandles.at(third), 0x40u);
  EXPECT_EQ(context.entityHandles.at(second), 0x41u);
  EXPECT_EQ(context.keptHandles.size(), 2u);
}

// Reactor handles are sorted three ways: one that names an entity, one free value and one outside
// the kept range.
TEST(DxfWriteHandles, SubRecordHandlesAreReservedOrRenumbered) {
  engine::Drawing drawing;
  auto* owner = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  auto* other = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 1}, math::Vector2{1, 1}));
  owner->handle = 0x10;
  other->handle = 0x11;
  // One sub-record names the other entity, one lies far above every handle,
  // one lies beyond the range handles are kept in.
  owner->reactorHandles = {0x11, 0x100, std::uint64_t{1} << 63};
  WriterContext context(drawing);
  planHandles(context);
  // The entity's handle 0x11 and the value with bit 63 set both come out as 0, while 0x100 is kept
  // as written.
  EXPECT_EQ(context.subRecordHandles.at(owner), (std::vector<std::uint64_t>{0, 0x100, 0}));
  EXPECT_TRUE(context.reservedHandles.contains(0x100));
  // With the counter sitting on the reserved 0x100, the allocator skips it and hands out 0x101.
  context.nextHandle = 0x100;
  EXPECT_EQ(nextFreeHandle(context), 0x101u);
}

// UINT64_MAX is replaced by a nonzero handle below 2^63, leaving room for the counter to grow.
TEST(DxfWriteHandles, HugeHandlesAreRenumberedSoTheCounterCannotWrap) {
  engine::Drawing drawing;
  auto* line = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  line->handle = UINT64_MAX;
  WriterContext context(drawing);
  planHandles(context);
  EXPECT_NE(context.entityHandles.at(line), 0u);
  EXPECT_LT(context.entityHandles.at(line), std::uint64_t{1} << 63);
}

// Each case lists layouts with tab orders, the current layout name and the expected (layout,
// block) pairs in planned order.
TEST(DxfWriteHandles, PaperSpaceBlocksFollowTheActiveLayout) {
  const struct { std::vector<std::pair<const char*, int>> layouts; const char* current;
                 std::vector<std::pair<std::string, std::string>> expected; } cases[] = {
      {{{"Layout1", 1}, {"Layout2", 2}}, "Layout2",
       {{"Layout1", "*Paper_Space0"}, {"Layout2", "*Paper_Space"}}},
      {{{"B", 1}, {"A", 2}}, "none", {{"B", "*Paper_Space"}, {"A", "*Paper_Space0"}}},
      {{{"B", 1}, {"A", 1}}, "b", {{"A", "*Paper_Space"}, {"B", "*Paper_Space0"}}},
      {{{"C", 1}, {"B", 2}, {"A", 3}}, "A",
       {{"C", "*Paper_Space0"}, {"B", "*Paper_Space1"}, {"A", "*Paper_Space"}}},
  };
  // The expected pairs show the rules: entries follow tab order with ties broken by name (A before
  // B), the current layout gets "*Paper_Space" and the rest are numbered from 0; "b" does not
  // match "B", and like "none" it falls back to the first layout in order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    engine::Drawing drawing;
    for (const auto& [name, tab] : c.layouts) drawing.layouts.add(name)->tabOrder = tab;
    drawing.layouts.setCurrentName(c.current);
    WriterContext context(drawing);
    planHandles(context);
    std::vector<std::pair<std::string, std::string>> got;
    // Collects name and block name in the order planHandles stored the layouts.
    for (const auto& entry : context.layouts) got.emplace_back(entry.layout->name, entry.blockName);
    EXPECT_EQ(got, c.expected);
  }
}

// With every layout record removed, one paper-space entry still exists, with layout handle "0" and
// a null layout pointer.
TEST(DxfWriteHandles, NoLayoutsGiveOnePaperSpaceWithoutLayout) {
  engine::Drawing drawing;
  drawing.layouts.records.clear();
  WriterContext context(drawing);
  planHandles(context);
  ASSERT_EQ(context.layouts.size(), 1u);
  EXPECT_EQ(context.layouts[0].blockName, "*Paper_Space");
  EXPECT_EQ(context.layouts[0].layoutHandle, "0");
  EXPECT_EQ(context.layouts[0].layout, nullptr);
}

// A hatch's TORV_ASSOC xdata names its boundary entity; planning links both ways only when the
// named entity exists.
TEST(DxfWriteHandles, HatchSourcesNeedOneGatheredEntityPerLoop) {
  engine::Drawing drawing;
  auto* boundary = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  engine::HatchLoop loop;
  auto hatchOwned = std::make_unique<engine::HatchEntity>(std::vector<engine::HatchLoop>{loop}, std::uint8_t{1}, "SOLID");
  auto* hatch = drawing.addEntity(std::move(hatchOwned));
  // Builds the xdata: group 1071 carries the handle narrowed to int32, then a 1070 zero.
  const auto assoc = [](std::uint64_t handle) {
    return std::vector<engine::XdataValue>{{1071, static_cast<std::int32_t>(handle)}, {1070, std::int32_t{0}}};
  };
  hatch->setXdata("TORV_ASSOC", assoc(boundary->handle));
  {
    WriterContext context(drawing);
    planHandles(context);
    // The hatch lists the boundary's hex handle as a source, and the boundary gains the hatch's
    // handle as an extra reactor.
    EXPECT_EQ(context.hatchSources[hatch], std::vector<std::string>{handleToHex(boundary->handle)});
    EXPECT_EQ(context.extraReactors[boundary], std::vector<std::string>{handleToHex(hatch->handle)});
  }
  // 0x999 names no entity, so the one loop has no gathered entity and neither map gets any entry.
  hatch->setXdata("TORV_ASSOC", assoc(0x999));
  WriterContext missing(drawing);
  planHandles(missing);
  EXPECT_TRUE(missing.hatchSources.empty());
  EXPECT_TRUE(missing.extraReactors.empty());
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// The existing block "*d1" takes that name for the dimensions even though its case differs, so the
// two dimensions get "*D2" and "*D3" in the order they were added, each with a planned block
// record.
TEST(DxfWriteHandles, AnonymousDimensionBlocksSkipTakenNames) {
  engine::Drawing drawing;
  drawing.blocks.add("*d1");
  auto* first = drawing.addEntity(std::make_unique<engine::DimensionEntity>(
      std::uint8_t{0}, math::Vector2{0, 0}, math::Vector2{10, 0}, math::Vector2{5, 5}));
  auto* second = drawing.addEntity(std::make_unique<engine::DimensionEntity>(
      std::uint8_t{0}, math::Vector2{0, 1}, math::Vector2{10, 1}, math::Vector2{5, 6}));
  WriterContext context(drawing);
  planHandles(context);
  EXPECT_EQ(context.dimensionBlockNames.at(first), "*D2");
  EXPECT_EQ(context.dimensionBlockNames.at(second), "*D3");
  EXPECT_TRUE(context.blockRecordHandles.contains("*D2"));
}

// A group becomes a reactor only of members that exist; the id 0x777 is dropped without error.
TEST(DxfWriteHandles, GroupsBecomeReactorsOfTheirMembersAfterAssociations) {
  engine::Drawing drawing;
  auto* member = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  engine::Group* group = drawing.groups.add("G");
  ASSERT_NE(group, nullptr);
  group->addMember(member->id);
  group->addMember(0x777);  // no entity has this id
  WriterContext context(drawing);
  planHandles(context);
  ASSERT_EQ(context.groupHandles.size(), 1u);
  // The member's extra reactors hold exactly the one group's handle.
  EXPECT_EQ(context.extraReactors[member], std::vector<std::string>{context.groupHandles[0].second});
  // The group's handle is drawn right after the group dictionary's.
  EXPECT_EQ(std::stoull(context.groupHandles[0].second, nullptr, 16),
            std::stoull(context.groupDictionary, nullptr, 16) + 1);
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// The layer's "thin" and the line's "Thin" fold to one THIN entry, BYBLOCK gets none, and "Normal"
// is always present.
TEST(DxfWriteHandles, PlotStylesInByteOrderLastOfACaseClashWins) {
  engine::Drawing drawing;
  drawing.layers.add("Walls")->plotStyleName = "thin";
  auto* line = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  line->plotStyleName = "Thin";
  auto* other = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 1}, math::Vector2{1, 1}));
  other->plotStyleName = "BYBLOCK";
  WriterContext context(drawing);
  planHandles(context);
  // Byte order: "Normal" < "Thin" < "thin"; the two spellings share one entry.
  ASSERT_EQ(context.plotStyleHandles.size(), 2u);
  // Handles go to Normal, Thin and thin in that order, so THIN ends on the last, Normal+2, and the
  // dictionary follows at Normal+3.
  const auto normal = std::stoull(context.plotStyleHandles.at("Normal"), nullptr, 16);
  EXPECT_EQ(std::stoull(context.plotStyleHandles.at("THIN"), nullptr, 16), normal + 2);
  EXPECT_EQ(std::stoull(context.plotStyleDictionary, nullptr, 16), normal + 3);
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// Of five arrowhead names, only one yields a block: "ARCHTICK" folds into "_ArchTick", "DOT" is
// covered by the existing "_Dot", and neither "ClosedFilled" nor "MyArrow" adds one.
TEST(DxfWriteHandles, BuiltInArrowheadsUsedButUndefinedGetOneBlockEach) {
  engine::Drawing drawing;
  drawing.blocks.add("_Dot");
  for (const char* arrow : {"_ArchTick", "ARCHTICK", "DOT", "ClosedFilled", "MyArrow"}) {
    auto leader = std::make_unique<engine::LeaderEntity>(
        std::vector<math::Vector2>{{0, 0}, {1, 1}}, std::string("note"));
    leader->arrowBlock = arrow;
    drawing.addEntity(std::move(leader));
  }
  WriterContext context(drawing);
  planHandles(context);
  ASSERT_EQ(context.arrowheadBlocks.size(), 1u);
  // The block keeps the spelling seen first, "_ArchTick".
  EXPECT_EQ(context.arrowheadBlocks[0].first, "_ArchTick");
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// The checker itself must catch the faults it is there for.
TEST(DxfStructureChecker, FindsEachSpoiledRule) {
  // A minimal TABLES section: one LAYER table declaring one entry, with one LAYER record (handle
  // 10) owned by the table (handle 2).
  const std::string sound =
      "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n  0\nLAYER\n  5\n10\n"
      "330\n2\n  2\n0\n 70\n0\n  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n";
  ASSERT_EQ(testing::dxfStructureProblems(sound, {"TABLES"}), std::vector<std::string>{});
  // Each case swaps one fragment and names the problem the checker must report for it.
  const struct { std::string from, to, says; } cases[] = {
      {" 70\n1\n", " 70\n2\n", "table LAYER says 2 entries, has 1"},
      {"330\n2\n", "330\n7\n", "group 330 names no record: 7"},
      {"  5\n10\n", "  5\n2\n", "handle 2 twice"},
      {" 70\n0\n", " 70\nx\n", "group 70 at line 21 holds x"},
      {"  0\nENDSEC\n", "", "EOF inside section TABLES"},
      {"  0\nEOF\n", "", "no EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::string spoiled = sound;
    // Only the first occurrence is replaced, so " 70\n1\n" hits the table's count rather than the
    // record's flags.
    spoiled.replace(spoiled.find(c.from), c.from.size(), c.to);
    const auto problems = testing::dxfStructureProblems(spoiled, {"TABLES"});
    // The message only has to be among the problems; other reports from the same spoiling are
    // allowed.
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.says), problems.end()) << ::testing::PrintToString(problems);
  }
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// Code outside the writer (records written for it, the DWG bridge) draws
// from the same allocator through the public context.
TEST(DxfWriteHandles, NextFreeHandleSkipsReservedValues) {
  // Reserved values are skipped only where the counter meets them: {5, 6} yields 7 and leaves 8,
  // while 4 and 7 do not affect a counter at 5.
  const struct { std::uint64_t counter; std::unordered_set<std::uint64_t> reserved; std::uint64_t got, after; } cases[] = {
      {5, {5, 6}, 7, 8},
      {5, {}, 5, 6},
      {5, {4, 7}, 5, 6},
  };
  engine::Drawing drawing;
  for (const auto& c : cases) {
    WriterContext context(drawing);
    context.nextHandle = c.counter;
    context.reservedHandles = c.reserved;
    EXPECT_EQ(nextFreeHandle(context), c.got);
    EXPECT_EQ(context.nextHandle, c.after);
  }
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

// Turns alternating code and value items into DXF lines, right-aligning each code to width 3 ("5"
// becomes "  5") and leaving values untouched.
std::string spineDxfLines(std::initializer_list<const char*> pairs) {
  std::string text;
  bool code = true;
  for (const char* item : pairs) {
    const std::size_t length = std::strlen(item);
    // Only items in code position are padded; a three-character code such as "330" is left as is.
    if (code && length < 3) text.append(3 - length, ' ');
    text += item;
    text += '\n';
    code = !code;
  }
  return text;
}

// Every kind of owner: a table, block records in BLOCKS and in ENTITIES, an
// entity owning its vertices, dictionaries owning entries and an entity
// owning its extension dictionary.
const std::string kSpineOwnedText = spineDxfLines({
    "0", "SECTION", "2", "TABLES",
    "0", "TABLE", "2", "BLOCK_RECORD", "5", "1", "330", "0", "70", "2",
    "0", "BLOCK_RECORD", "5", "2", "330", "1", "2", "*Model_Space",
    "0", "BLOCK_RECORD", "5", "3", "330", "1", "2", "Door",
    "0", "ENDTAB", "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS",
    "0", "BLOCK", "5", "4", "330", "3", "2", "Door",
    "0", "LINE", "5", "5", "330", "3",
    "0", "ENDBLK", "5", "6", "330", "3",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "POLYLINE", "5", "7", "102", "{ACAD_XDICTIONARY", "360", "C", "102", "}", "330", "2",
    "0", "VERTEX", "5", "8", "330", "7",
    "0", "SEQEND", "5", "9", "330", "7",
    "0", "ENDSEC",
    "0", "SECTION", "2", "OBJECTS",
    "0", "DICTIONARY", "5", "A", "330", "0", "3", "ACAD_GROUP", "350", "B",
    "0", "DICTIONARY", "5", "B", "330", "A",
    "0", "DICTIONARY", "5", "C", "330", "7",
    "0", "ENDSEC", "0", "EOF"});

// The owned text must pass as sound before any case spoils it.
TEST(DxfStructureChecker, OwnersMustPointBack) {
  const std::vector<std::string> sections = {"TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  ASSERT_EQ(testing::dxfStructureProblems(kSpineOwnedText, sections), std::vector<std::string>{});
  // The last-but-one and the case before it use the same replacement, since pointing dictionary A
  // at C yields two separate problems.
  const struct { std::string from, to, says; } cases[] = {
      {"  5\n3\n330\n1\n", "  5\n3\n330\n2\n", "owner 2 does not name BLOCK_RECORD 3"},
      {"  0\nBLOCK_RECORD\n  5\n3\n", "  0\nENDTAB\n  0\nTABLE\n  2\nLAYER\n  5\nD\n 70\n1\n  0\nBLOCK_RECORD\n  5\n3\n",
       "BLOCK_RECORD 3 names table 1 but lies outside it"},
      {"  5\n2\n330\n1\n  2\n*Model_Space\n", "  5\n2\n330\n1\n  2\nFrame\n", "POLYLINE 7 in ENTITIES is owned by block Frame"},
      {"LINE\n  5\n5\n330\n3\n", "LINE\n  5\n5\n330\n2\n", "LINE 5 lies in the block of 3 but is owned by 2"},
      {"BLOCK\n  5\n4\n330\n3\n  2\nDoor\n", "BLOCK\n  5\n4\n330\n3\n  2\nWindow\n", "block Window names the record of block Door"},
      {"VERTEX\n  5\n8\n330\n7\n", "VERTEX\n  5\n8\n330\n9\n", "VERTEX 8 is owned by 9, not by 7"},
      {"350\nB\n", "350\nC\n", "owner A does not list DICTIONARY B"},
      {"350\nB\n", "350\nC\n", "dictionary A lists C owned by 7"},
      {"  5\nC\n330\n7\n", "  5\nC\n330\nA\n", "extension dictionary C of 7 is owned by A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    std::string spoiled = kSpineOwnedText;
    const auto at = spoiled.find(c.from);
    // Each fragment must occur in the text; otherwise replace would be called with npos.
    ASSERT_NE(at, std::string::npos);
    spoiled.replace(at, c.from.size(), c.to);
    const auto problems = testing::dxfStructureProblems(spoiled, sections);
    EXPECT_NE(std::find(problems.begin(), problems.end(), c.says), problems.end()) << ::testing::PrintToString(problems);
  }
}

}  // namespace
}  // namespace torv::io::dxf
