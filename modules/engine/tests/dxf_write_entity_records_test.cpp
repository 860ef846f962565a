/*
 * Tests how single entity records and their xdata are written as DXF group pairs. Some tests write
 * one entity or xdata block into a string stream. Others save a whole drawing into a temporary
 * folder, cut one record out of the file text, and use dxfReadBackProblems to check that reading
 * it back gives the same drawing. entRecordsGroupsOf turns written text into (code, value) pairs,
 * and entRecordsValues filters those pairs by code. An EntRecordsCurrentWriter makes a
 * WriterContext current for its scope; tests that depend on handles, text styles or kept handles
 * must create it after the context and before writing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "temp_folder.hpp"
#include "dxf_read_back.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/text_style.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;

using EntRecordsGroups = std::vector<std::pair<int, std::string>>;

// Reads the text two lines at a time, a code line then a value line; std::stoi skips the padding
// in codes such as "  0". A trailing code line with no value line is dropped, and a code line that
// is not a number makes std::stoi throw.
EntRecordsGroups entRecordsGroupsOf(const std::string& text) {
  EntRecordsGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Keeps the order in which values were written, duplicates included. An empty result means the
// code never appears, which is how tests check that a group was left out.
std::vector<std::string> entRecordsValues(const EntRecordsGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// Writes with whatever writer context is current at the call, so the result depends on whether an
// EntRecordsCurrentWriter is alive.
EntRecordsGroups entRecordsWritten(const engine::Entity& entity) {
  std::ostringstream out;
  writeEntity(out, entity);
  return entRecordsGroupsOf(out.str());
}

// The groups of the first record of the type in a whole file.
EntRecordsGroups entRecordsRecord(const std::string& fileText, const std::string& type) {
  // A code-0 group starts a record, and inside becomes true only on an exact, case-sensitive type
  // match. Example: for {0,SECTION},{2,ENTITIES},{0,CIRCLE},{10,1.0},{0,ENDSEC} the result is
  // {0,CIRCLE},{10,1.0}; the loop stops at ENDSEC. The result is empty if no record has the type.
  const EntRecordsGroups all = entRecordsGroupsOf(fileText);
  EntRecordsGroups record;
  bool inside = false;
  for (const auto& group : all) {
    if (group.first == 0) {
      if (inside) break;
      inside = group.second == type;
    }
    if (inside) record.push_back(group);
  }
  return record;
}

// Scope guard: the constructor makes the context current and keeps what setCurrentWriter returned,
// and the destructor puts that back. Copying is deleted so the restore happens exactly once. The
// context must outlive the guard, which is why each test declares the guard after the context.
class EntRecordsCurrentWriter {
 public:
  explicit EntRecordsCurrentWriter(WriterContext& context) : before_(setCurrentWriter(&context)) {}
  EntRecordsCurrentWriter(const EntRecordsCurrentWriter&) = delete;
  EntRecordsCurrentWriter& operator=(const EntRecordsCurrentWriter&) = delete;
  ~EntRecordsCurrentWriter() { setCurrentWriter(before_); }

 private:
  WriterContext* before_;
};

using EntRecordsFolder = testing::TempFolder;

// EXPECT_EQ is not fatal, so when saveDxf returns a non-empty message the file is still read and
// the test goes on.
std::string entRecordsSaved(const engine::Drawing& drawing, const fs::path& path) {
  EXPECT_EQ(saveDxf(drawing, path), "");
  return testing::dxfReadBackFileText(path);
}

// Each vector holds the expected values of one group code (62 for index, 420 for true colour); an
// empty vector means that group must be absent.
struct EntRecordsColourCase {
  engine::Color colour;
  std::vector<std::string> index;
  std::vector<std::string> trueColour;
};

// ByLayer writes neither group and ByBlock writes index 0. Red 255,0,0 writes both index 1 and the
// packed true colour 255·65536 = 16711680.
TEST(EntRecordsHeader, ColourGroups) {
  const std::vector<EntRecordsColourCase> cases = {
      {engine::Color::fromIndex(7), {"7"}, {}},
      {engine::Color::byBlock(), {"0"}, {}},
      {engine::Color::byLayer(), {}, {}},
      {engine::Color::fromRgb(255, 0, 0), {"1"}, {"16711680"}},
  };
  for (const auto& c : cases) {
    engine::LineEntity line({0, 0}, {1, 0});
    line.color = c.colour;
    const EntRecordsGroups groups = entRecordsWritten(line);
    EXPECT_EQ(entRecordsValues(groups, 62), c.index);
    EXPECT_EQ(entRecordsValues(groups, 420), c.trueColour);
  }
}

// The ByLayer linetype is matched by exact case: "bylayer" is written as group 6, while "ByLayer"
// leaves group 6 out. A material of "bylayer" never produces a 347 group.
TEST(EntRecordsHeader, OnlyTheExactByLayerLinetypeIsLeftOut) {
  engine::LineEntity line({0, 0}, {1, 0});
  line.linetype = "bylayer";
  line.material = "bylayer";
  EntRecordsGroups groups = entRecordsWritten(line);
  EXPECT_EQ(entRecordsValues(groups, 6), std::vector<std::string>{"bylayer"});
  EXPECT_TRUE(entRecordsValues(groups, 347).empty());
  line.linetype = "ByLayer";
  EXPECT_TRUE(entRecordsValues(entRecordsWritten(line), 6).empty());
}

// With no current writer the full group order is fixed: the handle is in hex (0x2F as "2F") and no
// 330 owner group appears. Plot style "byblock" becomes 380 "1", and the normal comes before
// thickness and the centre.
TEST(EntRecordsHeader, GroupOrderWithoutAWrite) {
  engine::CircleEntity circle({1, 2}, 3);
  circle.handle = 0x2F;
  circle.layer = "Walls";
  circle.lineweight = 25;
  circle.linetypeScale = 2;
  circle.transparency = 33554559;
  circle.plotStyleName = "byblock";
  circle.normal = {0, 0.6, 0.8};
  circle.thickness = 4;
  const EntRecordsGroups expected = {
      {0, "CIRCLE"}, {5, "2F"}, {100, "AcDbEntity"}, {8, "Walls"}, {370, "25"}, {48, "2.0"},
      {440, "33554559"}, {380, "1"}, {100, "AcDbCircle"}, {210, "0.0"}, {220, "0.6"}, {230, "0.8"},
      {39, "4.0"}, {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {40, "3.0"},
  };
  EXPECT_EQ(entRecordsWritten(circle), expected);
}

// The forced handle "ABC" serves only the first record. The second takes nextHandle 0x40, written
// as "40", and currentEntityHandle afterwards holds the handle just used.
TEST(EntRecordsHeader, ForcedHandleServesOneRecord) {
  engine::Drawing drawing;
  WriterContext context(drawing);
  context.nextHandle = 0x40;
  const EntRecordsCurrentWriter scope(context);
  context.forcedHandle = "ABC";
  engine::LineEntity first({0, 0}, {1, 0});
  engine::LineEntity second({0, 1}, {1, 1});
  EXPECT_EQ(entRecordsValues(entRecordsWritten(first), 5), std::vector<std::string>{"ABC"});
  EXPECT_EQ(entRecordsValues(entRecordsWritten(second), 5), std::vector<std::string>{"40"});
  EXPECT_EQ(context.currentEntityHandle, "40");
}

// The reserved handles go to the sub-records in order, the last to the
// SEQEND; where they run short, fresh handles fill in.
TEST(EntRecordsHeader, SubRecordsTakeTheReservedHandles) {
  struct Case {
    std::vector<std::uint64_t> reserved;
    std::vector<std::string> handles;  // main record, three vertices, SEQEND
  };
  // Traces: four reserved handles give vertices 10, 11 and 12 and SEQEND 13. Two reserved handles
  // give the first vertex 20 and SEQEND 21, and the middle vertices take fresh A and B from
  // nextHandle. No reserved handles gives A to D. The main record always takes 9.
  const std::vector<Case> cases = {
      {{0x10, 0x11, 0x12, 0x13}, {"9", "10", "11", "12", "13"}},
      {{0x20, 0x21}, {"9", "20", "A", "B", "21"}},
      {{}, {"9", "A", "B", "C", "D"}},
  };
  for (const Case& c : cases) {
    engine::Drawing drawing;
    WriterContext context(drawing);
    const EntRecordsCurrentWriter scope(context);
    engine::LineEntity line({0, 0}, {1, 0});
    // The entity's address is the key, so this handle beats nextHandle for the main record.
    context.entityHandles[&line] = 9;
    context.nextHandle = 0xA;
    context.subRecordHandles[&line] = c.reserved;
    std::ostringstream out;
    writeEntityHeader(out, line, "AcDbLine");
    // Passing currentEntityHandle, which the header left as "9", makes each sub-record's 330 owner
    // the main record.
    for (int i = 0; i < 3; ++i) writeSubRecordHeader(out, "VERTEX", line.layer, context.currentEntityHandle);
    writeSubRecordHeader(out, "SEQEND", line.layer, context.currentEntityHandle);
    const EntRecordsGroups groups = entRecordsGroupsOf(out.str());
    EXPECT_EQ(entRecordsValues(groups, 5), c.handles);
    // The entity's owner, then its sub-records' owner.
    EXPECT_EQ(entRecordsValues(groups, 330), (std::vector<std::string>{"0", "9", "9", "9", "9"}));
  }
}

// A flipped circle with its normal untouched is saved with normal (0,0,-1) and centre x mirrored,
// 3 becoming -3 while y stays 4. The flip is applied only to the written copy.
TEST(EntRecordsFlip, CircleReadUpsideDownIsWrittenSo) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* circle = static_cast<engine::CircleEntity*>(
      drawing.addEntity(std::make_unique<engine::CircleEntity>(math::Vector2{3, 4}, 2)));
  circle->handle = 0x2A;
  circle->extrusionFlipped = true;
  const EntRecordsGroups record = entRecordsRecord(entRecordsSaved(drawing, folder.path() / "flipped.dxf"), "CIRCLE");
  EXPECT_EQ(entRecordsValues(record, 5), std::vector<std::string>{"2A"});
  EXPECT_EQ(entRecordsValues(record, 210), std::vector<std::string>{"0.0"});
  EXPECT_EQ(entRecordsValues(record, 220), std::vector<std::string>{"0.0"});
  EXPECT_EQ(entRecordsValues(record, 230), std::vector<std::string>{"-1.0"});
  EXPECT_EQ(entRecordsValues(record, 10), std::vector<std::string>{"-3.0"});
  EXPECT_EQ(entRecordsValues(record, 20), std::vector<std::string>{"4.0"});
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
  EXPECT_EQ(circle->normal.z, 1.0);  // the drawing's own entity is left alone
}

TEST(EntRecordsFlip, EditedNormalIsWrittenAsItIs) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* circle = drawing.addEntity(std::make_unique<engine::CircleEntity>(math::Vector2{3, 4}, 2));
  circle->handle = 0x2A;
  circle->extrusionFlipped = true;
  circle->normal = {0, 0.6, 0.8};
  const EntRecordsGroups record = entRecordsRecord(entRecordsSaved(drawing, folder.path() / "edited.dxf"), "CIRCLE");
  EXPECT_EQ(entRecordsValues(record, 5), std::vector<std::string>{"2A"});
  EXPECT_EQ(entRecordsValues(record, 230), std::vector<std::string>{"0.8"});
  EXPECT_EQ(entRecordsValues(record, 10), std::vector<std::string>{"3.0"});
}

// For a line the flag changes nothing: no normal groups are written and x stays 3.0.
TEST(EntRecordsFlip, UnflippableKindIsWrittenUnchanged) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* line = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{3, 4}, math::Vector2{5, 6}));
  line->extrusionFlipped = true;
  const EntRecordsGroups record = entRecordsRecord(entRecordsSaved(drawing, folder.path() / "line.dxf"), "LINE");
  EXPECT_TRUE(entRecordsValues(record, 230).empty());
  EXPECT_EQ(entRecordsValues(record, 10), std::vector<std::string>{"3.0"});
}

// Radians are written as degrees: π/2 gives 90, 2π−1e-15 gives "0.0", −π/2 gives 270 and 7π gives
// 180. Arcs carry three subclass markers because they share the circle's.
TEST(EntRecordsCurves, ArcAnglesInDegrees) {
  struct Case {
    double start;
    double end;
    std::string startText;
    std::string endText;
  };
  const std::vector<Case> cases = {
      {0.5 * 3.141592653589793, 6.283185307179586 - 1e-15, "90.0", "0.0"},
      {-0.5 * 3.141592653589793, 3.141592653589793, "270.0", "180.0"},
      {7 * 3.141592653589793, 0, "180.0", "0.0"},
  };
  for (const Case& c : cases) {
    const engine::ArcEntity arc({0, 0}, 1, c.start, c.end);
    const EntRecordsGroups groups = entRecordsWritten(arc);
    EXPECT_EQ(entRecordsValues(groups, 50), std::vector<std::string>{c.startText});
    EXPECT_EQ(entRecordsValues(groups, 51), std::vector<std::string>{c.endText});
    EXPECT_EQ(entRecordsValues(groups, 100), (std::vector<std::string>{"AcDbEntity", "AcDbCircle", "AcDbArc"}));
  }
}

// Covers elevation, split end heights, thickness, true colour, linetype scale, lineweight and
// ByBlock colour in one round trip.
TEST(EntRecordsCurves, LinesCirclesArcsAndPointsReadBack) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* flat = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{10, 5}));
  flat->elevation = 2.5;
  flat->color = engine::Color::fromRgb(10, 200, 30);
  auto* sloped = static_cast<engine::LineEntity*>(
      drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{1, 1}, math::Vector2{2, 3})));
  sloped->setHeights(0.25, 7.75);
  sloped->thickness = 1.5;
  auto* circle = drawing.addEntity(std::make_unique<engine::CircleEntity>(math::Vector2{-4, 6}, 0.125));
  circle->linetypeScale = 3;
  circle->lineweight = 50;
  drawing.addEntity(std::make_unique<engine::ArcEntity>(math::Vector2{2, 2}, 4, 0.25, 2.5));
  auto* point = drawing.addEntity(std::make_unique<engine::PointEntity>(math::Vector2{7, -8}));
  point->thickness = 2;
  point->color = engine::Color::byBlock();
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// With all widths zero, no 40 group is written. Once any vertex width is nonzero, every vertex
// writes both 40 and 41, zeros included, while group 42 appears only for the one nonzero bulge,
// 0.5.
TEST(EntRecordsCurves, OneWidthGivesEveryVertexWidths) {
  engine::PolylineEntity polyline({{0, 0}, {1, 0}, {1, 1}}, {0, 0.5, 0}, false);
  EXPECT_TRUE(entRecordsValues(entRecordsWritten(polyline), 40).empty());
  polyline.startWidths = {0, 0.25, 0};
  polyline.endWidths = {0, 0, 0};
  const EntRecordsGroups groups = entRecordsWritten(polyline);
  EXPECT_EQ(entRecordsValues(groups, 40), (std::vector<std::string>{"0.0", "0.25", "0.0"}));
  EXPECT_EQ(entRecordsValues(groups, 41), (std::vector<std::string>{"0.0", "0.0", "0.0"}));
  EXPECT_EQ(entRecordsValues(groups, 42), std::vector<std::string>{"0.5"});
}

// A flipped LWPOLYLINE writes its normal once, as the last three groups. Its x coordinates are
// mirrored (1 to -1 and 2 to -2), and elevation -2 is written as 38 "2.0".
TEST(EntRecordsCurves, LwpolylineNormalComesOnceAndLast) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* polyline = drawing.addEntity(
      std::make_unique<engine::PolylineEntity>(std::vector<math::Vector2>{{1, 0}, {2, 0}, {2, 3}}, true));
  polyline->extrusionFlipped = true;
  polyline->elevation = -2;
  const EntRecordsGroups record =
      entRecordsRecord(entRecordsSaved(drawing, folder.path() / "lw.dxf"), "LWPOLYLINE");
  // Guards the iterator arithmetic on the next line, which needs at least three groups.
  ASSERT_GE(record.size(), 3U);
  const EntRecordsGroups last(record.end() - 3, record.end());
  EXPECT_EQ(last, (EntRecordsGroups{{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}}));
  EXPECT_EQ(entRecordsValues(record, 230).size(), 1U);
  EXPECT_EQ(entRecordsValues(record, 10), (std::vector<std::string>{"-1.0", "-2.0", "-2.0"}));
  EXPECT_EQ(entRecordsValues(record, 38), std::vector<std::string>{"2.0"});
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// Adds an open three-vertex polyline with spline fit data of curve type 6 and four fit records.
// The reference points into the drawing, so it stays valid only while the drawing lives.
engine::PolylineEntity& entRecordsFittedPolyline(engine::Drawing& drawing) {
  auto* polyline = static_cast<engine::PolylineEntity*>(drawing.addEntity(
      std::make_unique<engine::PolylineEntity>(std::vector<math::Vector2>{{0, 0}, {4, 0}, {4, 4}}, false)));
  engine::PolylineFit fit;
  fit.spline = true;
  fit.curveType = 6;
  fit.records = {{0, 0, 0, 0, 0, 8}, {2, -1, 0, 0, 0, 16}, {4, 0, 0, 0, 0, 8}, {4, 4, 0, 0, 0, 8}};
  polyline->fit = fit;
  return *polyline;
}

// The fitted form is written as POLYLINE with one VERTEX per fit record (four, though the entity
// has three vertices). Group 70 holds 4 for the header, then each record's flag. Moving vertex 1
// from x=4 to x=5 makes keepsPolylineVertices false, so a single LWPOLYLINE is written.
TEST(EntRecordsCurves, StoredVerticesKeepThePolylineForm) {
  engine::Drawing drawing;
  engine::PolylineEntity& polyline = entRecordsFittedPolyline(drawing);
  EXPECT_TRUE(keepsPolylineVertices(polyline));
  const EntRecordsGroups groups = entRecordsWritten(polyline);
  EXPECT_EQ(entRecordsValues(groups, 0),
            (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(entRecordsValues(groups, 70), (std::vector<std::string>{"4", "8", "16", "8", "8"}));
  EXPECT_EQ(entRecordsValues(groups, 75), std::vector<std::string>{"6"});
  polyline.vertices[1].x = 5;
  EXPECT_FALSE(keepsPolylineVertices(polyline));
  EXPECT_EQ(entRecordsValues(entRecordsWritten(polyline), 0), std::vector<std::string>{"LWPOLYLINE"});
}

// Dropping the second fit record leaves three VERTEX records plus SEQEND, four sub-records that
// take reactor handles 0x50 to 0x53 in order. Each one names the polyline, handle 40, as its 330
// owner. The searches match the writer's exact padded code format.
TEST(EntRecordsCurves, PolylineSubRecordsTakeTheReservedHandles) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  engine::PolylineEntity& polyline = entRecordsFittedPolyline(drawing);
  polyline.fit->records.erase(polyline.fit->records.begin() + 1);
  polyline.handle = 0x40;
  polyline.reactorHandles = {0x50, 0x51, 0x52, 0x53};
  const std::string text = entRecordsSaved(drawing, folder.path() / "reserved.dxf");
  EXPECT_NE(text.find("  0\nPOLYLINE\n  5\n40\n"), std::string::npos);
  for (const char* expected :
       {"  0\nVERTEX\n  5\n50\n  330\n40\n", "  0\nVERTEX\n  5\n51\n  330\n40\n",
        "  0\nVERTEX\n  5\n52\n  330\n40\n", "  0\nSEQEND\n  5\n53\n  330\n40\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// One round trip covers an ellipse with trimmed parameters, an xline, a ray, a closed 3D polyline
// and a closed polyline with bulges.
TEST(EntRecordsCurves, OtherCurvesReadBack) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* ellipse = static_cast<engine::EllipseEntity*>(
      drawing.addEntity(std::make_unique<engine::EllipseEntity>(math::Vector2{1, 2}, math::Vector2{3, 1}, 0.5)));
  ellipse->startParam = 0.5;
  ellipse->endParam = 4;
  drawing.addEntity(std::make_unique<engine::XlineEntity>(math::Vector2{1, 1}, math::Vector2{0.6, 0.8}));
  drawing.addEntity(std::make_unique<engine::RayEntity>(math::Vector2{-1, 2}, math::Vector2{0, 1}));
  drawing.addEntity(std::make_unique<engine::Polyline3DEntity>(
      std::vector<math::Vector3>{{0, 0, 0}, {1, 2, 3}, {4, 5, -6}}, true));
  drawing.addEntity(std::make_unique<engine::PolylineEntity>(
      std::vector<math::Vector2>{{0, 0}, {3, 0}, {3, 3}}, std::vector<double>{0.25, 0, -1}, true));
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// For a spline whose normal is off the Z axis, the normal follows the AcDbSpline marker directly
// and comes before flag 70 "8". Group 210 appears only once.
TEST(EntRecordsCurves, SplineOutOfThePlaneWritesItsNormalFirst) {
  engine::SplineEntity spline({{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3, false);
  spline.normal = {1, 0, 0};
  const EntRecordsGroups groups = entRecordsWritten(spline);
  const auto marker = std::find(groups.begin(), groups.end(), std::pair<int, std::string>{100, "AcDbSpline"});
  ASSERT_LE(marker + 5, groups.end());
  EXPECT_EQ(EntRecordsGroups(marker + 1, marker + 5),
            (EntRecordsGroups{{210, "1.0"}, {220, "0.0"}, {230, "0.0"}, {70, "8"}}));
  EXPECT_EQ(entRecordsValues(groups, 210).size(), 1U);
}

// The style name is built from the last constructor argument, "TORV_MLINE_3". Each of the two
// vertices writes the same six 41 values, and mlineStyleName(2) gives "Standard".
TEST(EntRecordsCurves, MultilineOffsetsFromTheLastElement) {
  engine::MLineEntity mline({{0, 0}, {10, 0}}, 2, 3);
  const EntRecordsGroups groups = entRecordsWritten(mline);
  EXPECT_EQ(entRecordsValues(groups, 2), std::vector<std::string>{"TORV_MLINE_3"});
  const std::vector<std::string> perVertex = {"1.0", "0.0", "0.0", "0.0", "-1.0", "0.0"};
  std::vector<std::string> expected = perVertex;
  expected.insert(expected.end(), perVertex.begin(), perVertex.end());
  EXPECT_EQ(entRecordsValues(groups, 41), expected);
  EXPECT_EQ(mlineStyleName(2), "Standard");
}

// Checks that spline weights, control-point heights and a multiline justification of 0 survive the
// round trip.
TEST(EntRecordsCurves, SplinesAndMultilinesReadBack) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* spline = static_cast<engine::SplineEntity*>(drawing.addEntity(std::make_unique<engine::SplineEntity>(
      std::vector<math::Vector2>{{0, 0}, {1, 2}, {3, 2}, {4, 0}}, 3, false)));
  spline->weights = {1, 0.5, 2, 1};
  spline->controlZ = {0, 1, 0.5, 0};
  auto* mline = static_cast<engine::MLineEntity*>(drawing.addEntity(
      std::make_unique<engine::MLineEntity>(std::vector<math::Vector2>{{0, 0}, {10, 0}, {10, 5}}, 2, 3)));
  mline->justification = 0;
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// Arguments: insertion (5,5), rotation 0, height 2, width 10. Horizontal 1 gives x = 5−10/2 = 0,
// and with backward and upside-down it gives 5+5 = 10. Vertical 1 raises y by 2/3, and alignment
// (2,3) gives (5−10, 5−2) = (−5,3).
TEST(EntRecordsTexts, FirstAlignmentPoint) {
  struct Case {
    std::int32_t horizontal;
    std::int32_t vertical;
    bool backward;
    bool upsideDown;
    math::Vector2 expected;
  };
  const std::vector<Case> cases = {
      {1, 0, false, false, {0, 5}},
      {1, 0, true, true, {10, 5}},
      {0, 1, false, false, {5, 5 + 2.0 / 3.0}},
      {2, 3, false, false, {-5, 3}},
  };
  for (const Case& c : cases) {
    const math::Vector2 p = textAlignmentPoint({5, 5}, 0, 2, 10, c.horizontal, c.vertical, c.backward, c.upsideDown);
    EXPECT_NEAR(p.x, c.expected.x, 1e-12);
    EXPECT_NEAR(p.y, c.expected.y, 1e-12);
  }
  // At a quarter turn the width offset runs along −y: alignment 2 from the origin lands at
  // (0,−10).
  const math::Vector2 turned = textAlignmentPoint({0, 0}, 3.141592653589793 / 2, 2, 10, 2, 0, false, false);
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, -10, 1e-12);
}

// The style is stored as "Slanted" with width factor 0.8 and looked up here as "slanted". With no
// width given, 41 comes from the style, and the oblique of 15 degrees (converted with 180/π) is
// written as 51 "15.0". textStyleNameFor ignores case and falls back to "Standard".
TEST(EntRecordsTexts, ObliqueOverrideOnAnUprightStyle) {
  engine::Drawing drawing;
  auto style = std::make_unique<engine::TextStyle>();
  style->name = "Slanted";
  style->widthFactor = 0.8;
  drawing.textStyles.records["Slanted"] = std::move(style);
  WriterContext context(drawing);
  const EntRecordsCurrentWriter scope(context);
  std::ostringstream out;
  writeTextWidthAndOblique(out, "slanted", std::nullopt, 15 / 57.29577951308232, 1);
  EXPECT_EQ(entRecordsGroupsOf(out.str()), (EntRecordsGroups{{41, "0.8"}, {51, "15.0"}}));
  EXPECT_EQ(textStyleNameFor("SLANTED"), "Slanted");
  EXPECT_EQ(textStyleNameFor("Missing"), "Standard");
}

// Centred text keeps its insertion point in 11/21 and writes 72 "1". Group 10 moves left by half
// the written width, which must be positive for that shift to show.
TEST(EntRecordsTexts, JustifiedTextKeepsItsPointInTheSecondGroup) {
  engine::TextEntity text({5, 5}, 2, 0, "centred");
  text.hAlign = 1;
  const EntRecordsGroups groups = entRecordsWritten(text);
  EXPECT_EQ(entRecordsValues(groups, 11), std::vector<std::string>{"5.0"});
  EXPECT_EQ(entRecordsValues(groups, 21), std::vector<std::string>{"5.0"});
  EXPECT_EQ(entRecordsValues(groups, 72), std::vector<std::string>{"1"});
  ASSERT_EQ(entRecordsValues(groups, 10).size(), 1U);
  EXPECT_NEAR(std::stod(entRecordsValues(groups, 10).front()), 5 - text.writtenWidth() / 2, 1e-9);
  EXPECT_GT(text.writtenWidth(), 0);
}

TEST(EntRecordsTexts, TextsReadBack) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* plain = static_cast<engine::TextEntity*>(
      drawing.addEntity(std::make_unique<engine::TextEntity>(math::Vector2{1, 2}, 2.5, 0.5, "Plain ^ text")));
  plain->oblique = 0.25;
  plain->widthFactor = 0.75;
  plain->backward = true;
  auto* centred = static_cast<engine::TextEntity*>(
      drawing.addEntity(std::make_unique<engine::TextEntity>(math::Vector2{5, 5}, 2, 0, "Centred")));
  centred->hAlign = 1;
  centred->vAlign = 2;
  auto* fitted = static_cast<engine::TextEntity*>(
      drawing.addEntity(std::make_unique<engine::TextEntity>(math::Vector2{0, 0}, 1, 0, "Fitted")));
  fitted->fit = 2;
  fitted->fitEnd = {8, 0};
  // The reader gives every text its overrides; the defaults are left out.
  for (engine::TextEntity* text : {centred, fitted}) {
    text->widthFactor = 1.0;
    text->oblique = 0.0;
  }
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// The exact group list: the name follows the height, rotation π/2 is written as 50 "90.0", and the
// width factor 0.5 comes last.
TEST(EntRecordsTexts, ShapeGroups) {
  engine::ShapeEntity shape({1, 2}, "BOX", 3);
  shape.rotation = 3.141592653589793 / 2;
  shape.widthFactor = 0.5;
  const EntRecordsGroups expected = {{0, "SHAPE"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbShape"},
                                     {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {40, "3.0"}, {2, "BOX"},
                                     {50, "90.0"}, {41, "0.5"}};
  EXPECT_EQ(entRecordsWritten(shape), expected);
}

// Writes only the entity's xdata, with no record header.
EntRecordsGroups entRecordsXdata(const engine::Entity& entity) {
  std::ostringstream out;
  writeXdata(out, entity);
  return entRecordsGroupsOf(out.str());
}

// Stored TORV_ANNOTATIVE xdata is ignored; the record comes only from the annotative flag, as a
// single 1070 "1".
TEST(EntRecordsXdata, AnnotativeRecordIsMadeFromTheFlagOnly) {
  engine::LineEntity line({0, 0}, {1, 0});
  line.setXdata("TORV_ANNOTATIVE", {{1070, std::int32_t{5}}});
  EXPECT_EQ(entRecordsXdata(line), EntRecordsGroups{});
  line.annotative = true;
  EXPECT_EQ(entRecordsXdata(line), (EntRecordsGroups{{1001, "TORV_ANNOTATIVE"}, {1070, "1"}}));
}

// "ACAD" and "acad" merge into one 1001 record named after the first entry of xdataApplications().
// Their 1000 items follow that same order.
TEST(EntRecordsXdata, NamesDifferingInCaseMergeIntoOneRecord) {
  engine::LineEntity line({0, 0}, {1, 0});
  line.setXdata("ACAD", {{1000, std::string("upper")}});
  line.setXdata("acad", {{1000, std::string("lower")}});
  const EntRecordsGroups groups = entRecordsXdata(line);
  ASSERT_EQ(entRecordsValues(groups, 1001).size(), 1U);
  const std::vector<std::string> applications = line.xdataApplications();
  std::vector<std::string> expected;
  for (const std::string& name : applications) expected.push_back(name == "ACAD" ? "upper" : "lower");
  EXPECT_EQ(entRecordsValues(groups, 1001), std::vector<std::string>{applications.front()});
  EXPECT_EQ(entRecordsValues(groups, 1000), expected);
}

// Entries are sorted by index, so P0 comes before P2 whatever the insertion order. Parameters use
// 1040 and come before flips, which use 1070.
TEST(EntRecordsXdata, DynamicBlockValuesInIndexOrder) {
  engine::BlockReferenceEntity reference;
  reference.dynParamValues = {{2, 1.5}, {0, 2.25}};
  reference.dynFlipValues = {{1, true}};
  const EntRecordsGroups expected = {{1001, "TORV_DYNBLOCK"}, {1000, "P0"}, {1040, "2.25"}, {1000, "P2"},
                                     {1040, "1.5"},           {1000, "F1"}, {1070, "1"}};
  EXPECT_EQ(entRecordsXdata(reference), expected);
}

// Setting bgFlags and bgScale adds a block between the BEGIN and END markers at the front of the
// ACAD record, ahead of the stored "kept" item.
TEST(EntRecordsXdata, TextFrameItemsJoinTheAcadRecord) {
  engine::MTextEntity mtext({0, 0}, 10, 2, "framed");
  mtext.bgFlags = 16;
  mtext.bgScale = 1.25;
  mtext.setXdata("ACAD", {{1000, std::string("kept")}});
  const EntRecordsGroups expected = {
      {1001, "ACAD"}, {1000, "ACAD_MTEXT_TEXT_BORDERS_BEGIN"}, {1070, "80"}, {1070, "16"}, {1070, "46"},
      {1040, "1.25"}, {1070, "81"}, {1070, "1"}, {1000, "ACAD_MTEXT_TEXT_BORDERS_END"}, {1000, "kept"}};
  EXPECT_EQ(entRecordsXdata(mtext), expected);
}

// With no writer context, 1005 handles are written as stored. With a context keeping only 0x30,
// "77" becomes "0", while "zz" and the 19-digit value, too long for 64 bits, pass through. The
// 1000 string "77" is not a handle and stays.
TEST(EntRecordsXdata, HandlesNamingNoRecordBecomeZero) {
  engine::CircleEntity circle({0, 0}, 1);
  circle.setXdata("EntRecordsApp", {{1005, std::string("30")},
                                    {1005, std::string("77")},
                                    {1005, std::string("zz")},
                                    {1005, std::string("123456789ABCDEF0123")},
                                    {1000, std::string("77")}});
  const std::vector<std::string> stored = {"30", "77", "zz", "123456789ABCDEF0123"};
  EXPECT_EQ(entRecordsValues(entRecordsXdata(circle), 1005), stored);
  engine::Drawing drawing;
  WriterContext context(drawing);
  context.keptHandles.insert(0x30);
  const EntRecordsCurrentWriter scope(context);
  const EntRecordsGroups groups = entRecordsXdata(circle);
  EXPECT_EQ(entRecordsValues(groups, 1005), (std::vector<std::string>{"30", "0", "zz", "123456789ABCDEF0123"}));
  EXPECT_EQ(entRecordsValues(groups, 1000), std::vector<std::string>{"77"});
}

// Handle "30" survives because a saved line has handle 0x30, and the point's y of 5 is written as
// 1020 "5.0".
TEST(EntRecordsXdata, StoredApplicationsReadBack) {
  EntRecordsFolder folder;
  engine::Drawing drawing;
  auto* target = drawing.addEntity(std::make_unique<engine::LineEntity>(math::Vector2{0, 0}, math::Vector2{1, 0}));
  target->handle = 0x30;
  auto* source = drawing.addEntity(std::make_unique<engine::CircleEntity>(math::Vector2{0, 0}, 1));
  source->setXdata("EntRecordsApp", {{1005, std::string("30")},
                                     {1000, std::string("77")},
                                     {1040, 2.5},
                                     {1070, std::int32_t{-3}},
                                     {1010, math::Vector2{4, 5}}});
  const EntRecordsGroups record = entRecordsRecord(entRecordsSaved(drawing, folder.path() / "x.dxf"), "CIRCLE");
  EXPECT_EQ(entRecordsValues(record, 1005), std::vector<std::string>{"30"});
  EXPECT_EQ(entRecordsValues(record, 1020), std::vector<std::string>{"5.0"});
  EXPECT_EQ(testing::dxfReadBackProblems(drawing, folder.path()), std::vector<std::string>{});
}

// Areas are signed: a counter-clockwise unit square gives +1 and a clockwise one gives −1. Two
// points with bulge 1 form a unit circle (π). Bulge 1 on the closing edge of the 2×2 square adds a
// radius-1 half disc, 4+π/2. Empty bulges mean straight edges, and an empty loop gives 0.
TEST(EntRecordsArea, BulgedLoops) {
  struct Case {
    std::vector<math::Vector2> points;
    std::vector<double> bulges;
    double area;
  };
  const double pi = 3.141592653589793;
  const std::vector<Case> cases = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}, 1.0},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {}, -1.0},
      {{{-1, 0}, {1, 0}}, {1, 1}, pi},
      {{{-1, 0}, {1, 0}}, {-1, -1}, -pi},
      {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0, 0, 1}, 4 + pi / 2},  // half disc out of the left side
      {{}, {}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(hatchLoopArea(c.points, c.bulges), c.area, 1e-12);
}

}  // namespace
}  // namespace torv::io::dxf
