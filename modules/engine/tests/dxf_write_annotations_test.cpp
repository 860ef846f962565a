/*
 * Tests that the DXF writer emits the expected group codes for dimensions, leaders, multileaders
 * and tolerance frames. Most tests build a small drawing, make a WriterContext current through
 * AnnCurrentWriter, plan handles, and write a single entity to a string. annGroupsOf then splits
 * that output into (code, value) pairs that annValue and annValues query. The read-back tests
 * instead save the whole drawing into a temporary folder and expect dxfReadBackProblems to report
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_annotation_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using AnnGroups = std::vector<std::pair<int, std::string>>;

// Reads the text as alternating code and value lines. A trailing code with no value line is
// dropped, and std::stoi throws if a code line is not numeric.
AnnGroups annGroupsOf(const std::string& text) {
  AnnGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Keeps every value of the given code in file order, so repeated codes such as 10 or 340 can be
// counted.
std::vector<std::string> annValues(const AnnGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

std::string annValue(const AnnGroups& groups, int code) {
  const auto values = annValues(groups, code);
  // "(none)" marks a missing code, so a failed expectation shows the absence instead of an empty
  // string.
  return values.empty() ? std::string("(none)") : values.front();
}

// Makes a context the current writer for one scope and puts the previous one back on destruction,
// so the next test never sees a context that has gone out of scope.
class AnnCurrentWriter {
 public:
  explicit AnnCurrentWriter(WriterContext& context) : before_(setCurrentWriter(&context)) {}
  // Copying is deleted so that only one object restores the previous writer.
  AnnCurrentWriter(const AnnCurrentWriter&) = delete;
  AnnCurrentWriter& operator=(const AnnCurrentWriter&) = delete;
  ~AnnCurrentWriter() { setCurrentWriter(before_); }

 private:
  WriterContext* before_;
};

// The entity's records written inside a planned write of its drawing.
AnnGroups annWritten(const engine::Drawing& drawing, const engine::Entity& entity) {
  // The context must be current before planHandles and writeEntity run, because both work through
  // the current writer rather than through a parameter.
  WriterContext context(drawing);
  const AnnCurrentWriter scope(context);
  // Handles are planned before any output, so pointer groups such as 340 can name entities that
  // are written elsewhere.
  planHandles(context);
  std::ostringstream out;
  writeEntity(out, entity);
  return annGroupsOf(out.str());
}

using AnnFolder = testing::TempFolder;

// Returns a raw pointer to the entity the drawing now owns; it stays valid only while the drawing
// lives.
engine::DimensionEntity* annAddDimension(engine::Drawing& drawing, std::uint8_t subType, math::Vector2 def1,
                                         math::Vector2 def2, math::Vector2 line) {
  auto dimension = std::make_unique<engine::DimensionEntity>(subType, def1, def2, line);
  auto* raw = dimension.get();
  drawing.addEntity(std::move(dimension));
  return raw;
}

TEST(DxfWriteDimensions, LinearDefinitionPointLinesUpWithTheSecondPoint) {
  engine::Drawing drawing;
  // With def1 (0,0), def2 (10,5) and line point (5,20), the point in groups 10/20 takes x 10 from
  // def2 and y 20 from the line point, and the measurement in group 42 is the x distance 10 at
  // angle 0.
  auto* dimension = annAddDimension(drawing, 0, {0, 0}, {10, 5}, {5, 20});
  const AnnGroups groups = annWritten(drawing, *dimension);
  EXPECT_EQ(annValue(groups, 0), "DIMENSION");
  EXPECT_EQ(annValue(groups, 2), "*D1");
  EXPECT_EQ(annValues(groups, 10), std::vector<std::string>{"10.0"});
  EXPECT_EQ(annValues(groups, 20), std::vector<std::string>{"20.0"});
  EXPECT_EQ(annValue(groups, 13), "0.0");
  EXPECT_EQ(annValue(groups, 23), "0.0");
  EXPECT_EQ(annValue(groups, 14), "10.0");
  EXPECT_EQ(annValue(groups, 24), "5.0");
  EXPECT_EQ(annValue(groups, 50), "0.0");
  EXPECT_EQ(annValue(groups, 70), "32");
  EXPECT_EQ(annValue(groups, 42), "10.0");
  EXPECT_EQ(annValues(groups, 100).back(), "AcDbRotatedDimension");
}

TEST(DxfWriteDimensions, KindNumbersAndFlags) {
  engine::Drawing drawing;
  // For the diameter, group 10 is def2 reflected through def1: 2*1-3 gives -1, while group 15
  // keeps def2.
  auto* diameter = annAddDimension(drawing, 4, {1, 1}, {3, 1}, {3, 1});
  const AnnGroups d = annWritten(drawing, *diameter);
  EXPECT_EQ(annValue(d, 10), "-1.0");
  EXPECT_EQ(annValue(d, 20), "1.0");
  EXPECT_EQ(annValue(d, 15), "3.0");
  EXPECT_EQ(annValue(d, 25), "1.0");
  EXPECT_EQ(annValue(d, 70), "35");
  EXPECT_EQ(annValues(d, 100).back(), "AcDbDiametricDimension");

  auto* placed = annAddDimension(drawing, 1, {0, 0}, {4, 3}, {0, 2});
  placed->userText = math::Vector2{1, 1};
  // A user text position adds 128 to the flags of the placed dimension, giving 161.
  EXPECT_EQ(annValue(annWritten(drawing, *placed), 70), std::to_string(1 + 32 + 128));

  auto* vertical = annAddDimension(drawing, 5, {2, 0}, {3, 10}, {3, 10});
  // The two ordinate cases differ only in def2, and their flag values differ by exactly 64.
  EXPECT_EQ(annValue(annWritten(drawing, *vertical), 70), "102");
  auto* horizontal = annAddDimension(drawing, 5, {2, 0}, {12, 1}, {12, 1});
  EXPECT_EQ(annValue(annWritten(drawing, *horizontal), 70), "38");

  auto* jogged = annAddDimension(drawing, 2, {0, 0}, {5, 0}, {5, 0});
  jogged->jogged = true;
  jogged->jogCenter = {8, 8};
  // A jogged subtype-2 dimension switches the record type and writes the jog center into group 13.
  const AnnGroups large = annWritten(drawing, *jogged);
  EXPECT_EQ(annValue(large, 0), "LARGE_RADIAL_DIMENSION");
  EXPECT_EQ(annValue(large, 70), "41");
  EXPECT_EQ(annValue(large, 13), "8.0");

  auto* arc = annAddDimension(drawing, 6, {0, 0}, {5, 0}, {0, 6});
  arc->def3 = {0, 5};
  const AnnGroups arcGroups = annWritten(drawing, *arc);
  EXPECT_EQ(annValue(arcGroups, 0), "ARC_DIMENSION");
  EXPECT_EQ(annValue(arcGroups, 70), "37");
  // Centre (0,0), first point (5,0) and def3 (0,5) span a quarter turn, so the last group 41 is
  // pi/2.
  EXPECT_NEAR(std::stod(annValues(arcGroups, 41).back()), M_PI / 2, 1e-12);
}

// The file keeps one point per dimension line, lined up with def2, and the
// jog point as drawn; the fixtures hold them so already.
TEST(DxfWriteDimensions, EverySubtypeReadsBack) {
  engine::Drawing drawing;
  // The fixtures cover every subtype, along with a text override, a jog point, both angular forms,
  // an ordinate with def3, text rotation and elevation.
  annAddDimension(drawing, 0, {0, 0}, {10, 5}, {10, 20});
  annAddDimension(drawing, 1, {0, 0}, {4, 3}, {-1, 4})->textOverride = "<> mm";
  annAddDimension(drawing, 2, {0, 0}, {5, 0}, {5, 0});
  auto* jogged = annAddDimension(drawing, 2, {20, 0}, {25, 0}, {25, 0});
  jogged->jogged = true;
  jogged->jogCenter = {30, 5};
  jogged->jogPoint = math::Vector2{27, 3};
  auto* angular = annAddDimension(drawing, 3, {0, 0}, {10, 0}, {6, 6});
  angular->def4 = {0, 10};
  auto* twoLine = annAddDimension(drawing, 3, {0, 0}, {10, 0}, {8, 8});
  twoLine->angularLines = std::array<math::Vector2, 4>{{{0, 0}, {10, 0}, {0, 0}, {0, 10}}};
  twoLine->def4 = {0, 10};
  annAddDimension(drawing, 4, {1, 1}, {3, 1}, {3, 1});
  auto* ordinate = annAddDimension(drawing, 5, {2, 0}, {3, 10}, {3, 10});
  ordinate->def3 = {0, 0};
  auto* arc = annAddDimension(drawing, 6, {0, 0}, {5, 0}, {0, 6});
  arc->def3 = {0, 5};
  auto* rotated = annAddDimension(drawing, 0, {0, 0}, {10, 5}, {10, 20});
  rotated->textRotation = 0.5;
  rotated->elevation = 2;
  const AnnFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

TEST(DxfWriteDimensions, DimensionSeenFromBelowTakesItsAnglesFromTheMirrorImage) {
  engine::Drawing drawing;
  // Aligned from (0,0) to (4,3), viewed along normal (0,0,-1).
  auto* aligned = annAddDimension(drawing, 1, {0, 0}, {4, 3}, {0, 2});
  aligned->normal = {0, 0, -1};
  const AnnGroups groups = annWritten(drawing, *aligned);
  // The stored points stay; the angle is that of the mirrored (-4, 3).
  EXPECT_EQ(annValue(groups, 14), "4.0");
  // atan2(3, -4) is about 143.13 degrees, not the 36.87 degrees of the unmirrored (4,3).
  EXPECT_NEAR(std::stod(annValue(groups, 50)), std::atan2(3.0, -4.0) * 180 / M_PI, 1e-9);
  // Group 230 carries the z of the normal.
  EXPECT_EQ(annValue(groups, 230), "-1.0");
}

// ---- leaders ----

TEST(DxfWriteLeaders, UnwrittenAnnotationLeavesTheLeaderUnattached) {
  engine::Drawing drawing;
  auto leader = std::make_unique<engine::LeaderEntity>(std::vector<math::Vector2>{{0, 0}, {5, 5}}, std::string());
  // No entity in the drawing has handle 0x7777, so the leader has nothing to point at.
  leader->annotationHandle = 0x7777;
  auto* raw = leader.get();
  drawing.addEntity(std::move(leader));
  const AnnGroups groups = annWritten(drawing, *raw);
  // Without a written annotation the leader writes 3 in group 73 and no 340 pointer; group 76
  // still counts the two vertices.
  EXPECT_EQ(annValue(groups, 73), "3");
  EXPECT_EQ(annValues(groups, 340), std::vector<std::string>{});
  EXPECT_EQ(annValue(groups, 76), "2");
  EXPECT_EQ(annValue(groups, 3), "Standard");
}

TEST(DxfWriteLeaders, KeptAnnotationIsNamed) {
  engine::Drawing drawing;
  auto text = std::make_unique<engine::MTextEntity>(math::Vector2{5, 5}, 20.0, 2.5, std::string("note"));
  text->handle = 0x500;
  drawing.addEntity(std::move(text));
  auto leader = std::make_unique<engine::LeaderEntity>(std::vector<math::Vector2>{{0, 0}, {5, 5}}, std::string());
  // Here the handle matches the MText added above, so 73 becomes 0, the width goes out in group
  // 41, and 340 names handle 500.
  leader->annotationHandle = 0x500;
  leader->annotationWidth = 20;
  auto* raw = leader.get();
  drawing.addEntity(std::move(leader));
  const AnnGroups groups = annWritten(drawing, *raw);
  EXPECT_EQ(annValue(groups, 73), "0");
  EXPECT_EQ(annValue(groups, 41), "20.0");
  EXPECT_EQ(annValues(groups, 340), std::vector<std::string>{"500"});
}

TEST(DxfWriteLeaders, OwnTextNamesItsCompanionText) {
  engine::Drawing drawing;
  auto leader = std::make_unique<engine::LeaderEntity>(
      std::vector<math::Vector2>{{0, 0}, {5, 5}, {10, 5}}, std::string("NOTE"));
  leader->hookLine = true;
  leader->hookDir = {-1, 0};
  auto* raw = leader.get();
  drawing.addEntity(std::move(leader));
  WriterContext context(drawing);
  const AnnCurrentWriter scope(context);
  planHandles(context);
  std::ostringstream out;
  // writeLeaderRecord is called directly with the same context setup that annWritten uses, so the
  // context stays in reach for checking handles afterwards.
  writeLeaderRecord(out, *raw);
  const AnnGroups groups = annGroupsOf(out.str());
  EXPECT_EQ(annValue(groups, 73), "0");
  EXPECT_EQ(annValue(groups, 1), "NOTE");
  EXPECT_EQ(annValue(groups, 74), "1");
  EXPECT_EQ(annValue(groups, 75), "1");
  // The hook point goes in before the last vertex, an arrow size away.
  EXPECT_EQ(annValue(groups, 76), "4");
  // The three given vertices become four; the third written x, 12, is the inserted hook point.
  EXPECT_EQ(annValues(groups, 10).at(2), "12.0");
  const auto pointers = annValues(groups, 340);
  ASSERT_EQ(pointers.size(), 1U);
  // The single pointer names the companion text, so it must differ from the leader's own planned
  // handle.
  EXPECT_NE(pointers.front(), handleToHex(context.entityHandles.at(raw)));
  // Writing the leader leaves no forced handle behind for later entities.
  EXPECT_TRUE(context.forcedHandle.empty());
}

TEST(DxfWriteLeaders, LeadersAndMultileadersReadBack) {
  engine::Drawing drawing;
  // The tolerance frame with handle 0x500 is the annotation for the splined leader below.
  auto frame = std::make_unique<engine::ToleranceEntity>(math::Vector2{5, 5});
  frame->handle = 0x500;
  drawing.addEntity(std::move(frame));
  auto attached = std::make_unique<engine::LeaderEntity>(std::vector<math::Vector2>{{0, 0}, {5, 5}}, std::string());
  attached->annotationHandle = 0x500;
  attached->splined = true;
  // Arrow sizes other than the style's travel in the "ACAD" overrides.
  attached->arrowSize = 2.5;
  attached->textHeight = 3;
  drawing.addEntity(std::move(attached));
  auto plain = std::make_unique<engine::LeaderEntity>(std::vector<math::Vector2>{{1, 1}, {4, 2}, {9, 2}}, std::string());
  // The second leader has no arrow but still sets an arrow size, so the size goes through the
  // write and the read back.
  plain->hasArrow = false;
  plain->arrowSize = 2.5;
  drawing.addEntity(std::move(plain));
  auto leader = std::make_unique<engine::MLeaderEntity>();
  leader->setMTextContent("hi");
  leader->contentPosX = 20;
  leader->contentPosY = 10;
  // Two leader lines, with three and two vertices, check that each line survives the round trip.
  leader->setLeaderLines({{{0, 0}, {5, 5}, {10, 10}}, {{0, 20}, {10, 12}}});
  drawing.addEntity(std::move(leader));
  const AnnFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// ---- multileaders ----

TEST(DxfWriteLeaders, MultileaderWithoutLinesHasNoLeaderBlock) {
  engine::Drawing drawing;
  auto leader = std::make_unique<engine::MLeaderEntity>();
  leader->setMTextContent("hi");
  leader->contentPosX = 4;
  leader->contentPosY = 6;
  auto* raw = leader.get();
  drawing.addEntity(std::move(leader));
  const AnnGroups groups = annWritten(drawing, *raw);
  EXPECT_EQ(annValue(groups, 0), "MULTILEADER");
  // With no leader lines, groups 110 and 120 are 0 and no LEADER{ block opens.
  EXPECT_EQ(annValue(groups, 110), "0.0");
  EXPECT_EQ(annValue(groups, 120), "0.0");
  for (const auto& value : annValues(groups, 302)) EXPECT_NE(value, "LEADER{");
  EXPECT_EQ(annValue(groups, 304), "hi");
  // The first 10 group falls back to the content position, x 4.
  EXPECT_EQ(annValues(groups, 10).front(), "4.0");  // no line: the content position
  // The flag value is compared as the exact signed integer the writer prints.
  EXPECT_EQ(annValue(groups, 90), "-1073741824");
}

TEST(DxfWriteLeaders, MultileaderLinesAndLanding) {
  engine::Drawing drawing;
  auto leader = std::make_unique<engine::MLeaderEntity>();
  leader->setMTextContent("hi");
  leader->contentPosX = 20;
  leader->contentPosY = 10;
  leader->arrowSize = 3;  // differs from the style's 2
  leader->setLeaderLines({{{0, 0}, {5, 5}, {10, 10}}});
  auto* raw = leader.get();
  drawing.addEntity(std::move(leader));
  const AnnGroups groups = annWritten(drawing, *raw);
  const auto xs = annValues(groups, 10);
  // The last vertex (10,10) plus a landing distance of 8 toward content at x 20 gives 18.
  EXPECT_EQ(xs.front(), "18.0");  // 10 + landing distance 8 toward the content
  EXPECT_EQ(annValues(groups, 302), std::vector<std::string>{"LEADER{"});
  EXPECT_EQ(annValues(groups, 304), (std::vector<std::string>{"hi", "LEADER_LINE{"}));
  EXPECT_EQ(annValue(groups, 110), "0.0");
  const auto flags = annValues(groups, 90);
  // Several 90 groups are written, so the test looks for this value among all of them instead of
  // checking only the first.
  EXPECT_NE(std::find(flags.begin(), flags.end(), std::to_string(279552 + 512)), flags.end());
  const AnnFolder folder;
  const fs::path path = folder.path() / "mleader.dxf";
  // saveDxf returns an empty string on success; the saved file must then contain every listed
  // section.
  ASSERT_EQ(saveDxf(drawing, path), "");
  EXPECT_EQ(testing::dxfStructureProblems(testing::dxfReadBackFileText(path),
                                          {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}),
            std::vector<std::string>{});
}

// ---- tolerances ----

TEST(DxfWriteTolerance, FrameTextIsTheEnginesTextOfItsRows) {
  engine::ToleranceRow first;
  first.symbol = 1;
  first.toleranceValue = "%%c0.1";
  first.toleranceMC = 1;
  first.datum1 = "A";
  engine::ToleranceRow second;
  second.symbol = 0;
  second.toleranceValue = "0.2";
  engine::Drawing drawing;
  engine::ToleranceEntity tolerance(math::Vector2{0, 0});
  tolerance.setRows({first, second});
  const AnnGroups groups = annWritten(drawing, tolerance);
  // Rows are split by a line feed, which a group value carries as "^J".
  std::string expected = engine::toleranceText({first, second});
  expected.replace(expected.find('\n'), 1, "^J");
  EXPECT_EQ(annValue(groups, 1), expected);
}

TEST(DxfWriteTolerance, ReadsBack) {
  engine::Drawing drawing;
  auto tolerance = std::make_unique<engine::ToleranceEntity>(math::Vector2{3, 4});
  engine::ToleranceRow row;
  row.symbol = 2;
  row.toleranceValue = "%%c0.05";
  row.toleranceMC = 2;
  row.datum1 = "A";
  row.datum2 = "B";
  row.datum2MC = 3;
  // Two identical rows, together with a rotation and a text height that are not the defaults, must
  // all come back unchanged from the saved file.
  tolerance->setRows({row, row});
  tolerance->rotation = 0.25;
  tolerance->textHeight = 3.5;
  drawing.addEntity(std::move(tolerance));
  const AnnFolder folder;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace torv::io::dxf
