/*
 * Tests the writing of solid history: the 350 link on each solid, and the history, evaluation
 * graph and node objects queued in the writer context. It also tests the per-kind node fields
 * built by the historyOf functions and the binary curve encoding used for profiles. Output is
 * parsed into code/value groups with histGroupsOf and searched with histValues and histFrom.
 * HistWrite drives the writer in order through one shared context: all links first, then all
 * queued objects. nodeReadBack feeds a written node to readHistoryNodeObject, so revolves, sweeps
 * and lofts are checked as round trips.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf_objects.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_write_solid_history.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_curve_bits.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/history_node.hpp"
#include "torv/engine/ocs.hpp"
#include "torv/engine/solid3d.hpp"

namespace torv::io::dxf {
namespace {

using HistGroups = std::vector<engine::RawGroup>;

HistGroups histGroupsOf(const std::string& text) {
  HistGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.push_back({std::stoi(code), value});
  return groups;
}

// The values of the groups of that code, in order.
std::vector<std::string> histValues(const HistGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& group : groups) {
    if (group.code == code) values.push_back(group.value);
  }
  return values;
}

// The groups from the first (code, value) on.
HistGroups histFrom(const HistGroups& groups, int code, const std::string& value) {
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Returns the suffix starting at the match, so index 0 is the matched group itself. When
    // nothing matches, it records a failure and gives an empty list.
    if (groups[i].code == code && groups[i].value == value) return {groups.begin() + static_cast<long>(i), groups.end()};
  }
  ADD_FAILURE() << "no group " << code << " " << value;
  return {};
}

// Placed at (1, 2, 3) with the x axis fixed; the tests vary only the normal to make the axes
// valid, scaled or degenerate.
engine::PrimitiveRecord boxRecord(math::Vector3 normal) {
  engine::PrimitiveRecord box;
  box.kindName = "Box";
  box.origin = {1, 2, 3};
  box.xAxis = {1, 0, 0};
  box.zAxis = normal;
  box.parameters = {{"Length", 10}, {"Width", 20}, {"Height", 30}};
  return box;
}

std::shared_ptr<engine::Solid3DEntity> solidWith(const engine::PrimitiveRecord& record) {
  auto solid = std::make_shared<engine::Solid3DEntity>();
  solid->setPrimitiveRecord(record);
  return solid;
}

engine::ProfileRecord historySquare() {
  engine::ProfileRecord square;
  square.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  square.closed = true;
  return square;
}

// Writes the solids' links, then their history objects, under one context.
struct HistWrite {
  engine::Drawing drawing;
  WriterContext context{drawing};
  std::string links;
  std::string objects;

  // Each solid gets the next free handle as its entity handle before its link is written, and the
  // link step queues a pending history in the context. The queued objects are written only after
  // all links, so both strings share one handle sequence.
  void write(const std::vector<std::shared_ptr<engine::Solid3DEntity>>& solids) {
    std::ostringstream linkOut;
    for (const auto& solid : solids) {
      context.currentEntityHandle = handleToHex(nextFreeHandle(context));
      writeSolidHistoryLink(linkOut, context, *solid);
    }
    links = linkOut.str();
    std::ostringstream objectOut;
    writeSolidHistoryObjects(objectOut, context);
    objects = objectOut.str();
  }
};

TEST(DxfWriteHistory, BoxNodeCarriesItsPlacementAndDimensions) {
  HistWrite w;
  w.write({solidWith(boxRecord({0, 0, 1}))});
  // The solid takes handle 1, and its history, graph and node take 2, 3 and 4; the link names the
  // history, 2.
  EXPECT_EQ(w.links, "  350\n2\n");
  const HistGroups groups = histGroupsOf(w.objects);
  const HistGroups node = histFrom(groups, 0, "ACSH_BOX_CLASS");
  const HistGroups matrix = histFrom(node, 100, "AcDbShHistoryNode");
  // The first ten matrix entries for a box at (1, 2, 3): an identity rotation with x offset 1 and
  // y offset 2.
  const std::vector<std::string> expected{"1.0", "0.0", "0.0", "1.0", "0.0", "1.0", "0.0", "2.0", "0.0", "0.0"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(histValues(matrix, 40 + i).front(), expected[static_cast<std::size_t>(i)]);
  // Groups 50 and 51 continue the matrix. Multiplied by pi/180 they give entries 10 and 11: 1, and
  // the centre height 3 + 30 / 2 = 18. Group 55 repeats the value of group 50.
  EXPECT_EQ(std::stod(histValues(matrix, 50).front()) * 0.017453292519943295, 1.0);
  EXPECT_DOUBLE_EQ(std::stod(histValues(matrix, 51).front()) * 0.017453292519943295, 18.0);
  EXPECT_EQ(histValues(matrix, 55).front() , histValues(matrix, 50).front());
  const HistGroups box = histFrom(node, 100, "AcDbShBox");
  ASSERT_GE(box.size(), 6u);
  // Indexes 0 to 2 hold the subclass marker and two other groups; the three dimensions follow in
  // groups 40, 41 and 42 as fixed reals.
  EXPECT_EQ(box[3], (engine::RawGroup{40, "10.0"}));
  EXPECT_EQ(box[4], (engine::RawGroup{41, "20.0"}));
  EXPECT_EQ(box[5], (engine::RawGroup{42, "30.0"}));
  // The history belongs to the solid, the graph to the history, the node to the graph.
  EXPECT_EQ(histFrom(groups, 0, "ACSH_HISTORY_CLASS")[2], (engine::RawGroup{330, "1"}));
  EXPECT_EQ(histFrom(groups, 0, "ACAD_EVALUATION_GRAPH")[2], (engine::RawGroup{330, "2"}));
  EXPECT_EQ(node[2], (engine::RawGroup{330, "3"}));
}

TEST(DxfWriteHistory, PrimitiveAxesDecideWhetherThereIsAHistory) {
  const auto reference = historyOfPrimitive(boxRecord({0, 0, 1}));
  ASSERT_TRUE(reference);
  const auto scaled = historyOfPrimitive(boxRecord({0, 0, 2}));
  ASSERT_TRUE(scaled);
  // Only the direction of the normal counts: (0, 0, 2) gives the same transform as (0, 0, 1).
  EXPECT_EQ(scaled->transform, reference->transform);
  // A zero normal, a normal not perpendicular to x, or a kind name in a different case gives no
  // history.
  EXPECT_FALSE(historyOfPrimitive(boxRecord({0, 0, 0})));
  EXPECT_FALSE(historyOfPrimitive(boxRecord({0.1, 0, 1})));  // not perpendicular to x
  engine::PrimitiveRecord unknown = boxRecord({0, 0, 1});
  unknown.kindName = "box";
  EXPECT_FALSE(historyOfPrimitive(unknown));

  HistWrite w;
  w.write({solidWith(boxRecord({0, 0, 0}))});
  // Without a history the link is still written, naming handle 0, and nothing is queued or written
  // as objects.
  EXPECT_EQ(w.links, "  350\n0\n");
  EXPECT_EQ(w.objects, "");
  EXPECT_TRUE(w.context.pendingHistories.empty());
}

TEST(DxfWriteHistory, PrimitiveValuesByKind) {
  struct Case {
    std::string kind;
    std::vector<std::pair<std::string, double>> parameters;
    std::string className;
    std::vector<double> values;
    double centreZ;
  };
  // These records keep their default placement, so transform entry 11 is half the height, or 0 for
  // the sphere and the torus. A cylinder with only Radius repeats it three times. A missing
  // parameter, such as the cone's base major radius or the wedge's width, comes out as 0.
  const Case cases[] = {
      {"Cylinder", {{"Height", 4}, {"Radius", 2}}, "ACSH_CYLINDER_CLASS", {4, 2, 2, 2}, 2},
      {"Cylinder", {{"Height", 4}, {"Minor radius", 1}, {"Major radius", 3}}, "ACSH_CYLINDER_CLASS", {4, 1, 3, 1}, 2},
      {"Cone", {{"Height", 6}, {"Base radius", 2}, {"Top radius", 1}}, "ACSH_CONE_CLASS", {6, 2, 2, 1}, 3},
      {"Cone",
       {{"Height", 6}, {"Base minor radius", 1}, {"Base major radius", 2}, {"Top major radius", 4}},
       "ACSH_CONE_CLASS",
       {6, 1, 2, 2},
       3},
      {"Cone", {{"Height", 6}, {"Base minor radius", 1}, {"Top major radius", 4}}, "ACSH_CONE_CLASS", {6, 1, 0, 0}, 3},
      {"Sphere", {{"Radius", 5}}, "ACSH_SPHERE_CLASS", {5}, 0},
      {"Torus", {{"Torus radius", 5}, {"Tube radius", 1}}, "ACSH_TORUS_CLASS", {5, 1}, 0},
      {"Wedge", {{"Length", 1}, {"Height", 8}}, "ACSH_WEDGE_CLASS", {1, 0, 8}, 4},
  };
  for (const Case& c : cases) {
    engine::PrimitiveRecord record;
    record.kindName = c.kind;
    record.parameters = c.parameters;
    const auto history = historyOfPrimitive(record);
    ASSERT_TRUE(history) << c.kind;
    EXPECT_EQ(history->className, c.className);
    EXPECT_EQ(history->values, c.values) << c.kind;
    EXPECT_EQ(history->transform[11], c.centreZ) << c.kind;
  }
}

TEST(DxfWriteHistory, ParameterLookupIsExactAndTakesTheFirst) {
  engine::PrimitiveRecord record;
  record.parameters = {{"Height", 2}, {"height", 5}, {"Height", 9}};
  // Lookup is case-sensitive and the first of duplicate names wins; a missing name reads as 0.
  EXPECT_TRUE(record.has("Height"));
  EXPECT_FALSE(record.has("HEIGHT"));
  EXPECT_EQ(record.value("Height"), 2);
  EXPECT_EQ(record.value("height"), 5);
  EXPECT_EQ(record.value("Width"), 0);
}

TEST(DxfWriteHistory, PyramidSidesAreRoundedOnlyWhenTheyFit) {
  engine::PrimitiveRecord pyramid;
  pyramid.kindName = "Pyramid";
  pyramid.parameters = {{"Height", 3}, {"Inscribed base radius", 2}, {"Inscribed top radius", 1}, {"Number of sides", 5.5}};
  HistWrite w;
  w.write({solidWith(pyramid)});
  const HistGroups shape = histFrom(histGroupsOf(w.objects), 100, "AcDbShPyramid");
  ASSERT_GE(shape.size(), 7u);
  EXPECT_EQ(shape[3], (engine::RawGroup{40, "3.0"}));
  // The side count sits in group 92 between height and radii; 5.5 rounds to 6.
  EXPECT_EQ(shape[4], (engine::RawGroup{92, "6"}));
  EXPECT_EQ(shape[5], (engine::RawGroup{41, "2.0"}));
  EXPECT_EQ(shape[6], (engine::RawGroup{42, "1.0"}));
  // -2.5 rounds away from zero to -3 and is kept. NaN, infinity and 3e9, which is outside the
  // int32 range, give no history at all.
  for (const double sides : {-2.5, std::numeric_limits<double>::quiet_NaN(), 3e9,
                             std::numeric_limits<double>::infinity()}) {
    pyramid.parameters.back().second = sides;
    const auto history = historyOfPrimitive(pyramid);
    if (sides == -2.5) {
      ASSERT_TRUE(history);
      EXPECT_EQ(history->sides, -3);
    } else {
      EXPECT_FALSE(history) << sides;
    }
  }
}

TEST(DxfWriteHistory, EachSolidTakesThreeHandlesAndTheNextIndex) {
  HistWrite w;
  w.write({solidWith(boxRecord({0, 0, 1})), solidWith(boxRecord({0, 0, 1}))});
  // Each solid uses four handles: its own, plus history, graph and node. So the second solid is 5,
  // with history 6, graph 7 and node 8.
  EXPECT_EQ(w.links, "  350\n2\n  350\n6\n");
  ASSERT_EQ(w.context.pendingHistories.size(), 2u);
  const PendingHistory& second = w.context.pendingHistories[1];
  EXPECT_EQ(second.ownerHandle, "5");
  EXPECT_EQ(second.graphHandle, "7");
  EXPECT_EQ(second.nodeHandle, "8");
  std::vector<std::string> indexes;
  const HistGroups groups = histGroupsOf(w.objects);
  // A node's index is the 92 group directly after a 62 group of 256; the two nodes are numbered 1
  // and 2 in write order.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].code == 62 && groups[i].value == "256" && groups[i + 1].code == 92) indexes.push_back(groups[i + 1].value);
  }
  EXPECT_EQ(indexes, (std::vector<std::string>{"1", "2"}));
}

TEST(DxfWriteHistory, NodeNamesTheByLayerMaterialWhenThereIsOne) {
  HistWrite w;
  // A BYLAYER material handle in the context is written as one 347 group on the node; without one,
  // no 347 group appears.
  w.context.materialHandles["BYLAYER"] = "3A";
  w.write({solidWith(boxRecord({0, 0, 1}))});
  EXPECT_EQ(histValues(histGroupsOf(w.objects), 347), (std::vector<std::string>{"3A"}));
  HistWrite without;
  without.write({solidWith(boxRecord({0, 0, 1}))});
  EXPECT_TRUE(histValues(histGroupsOf(without.objects), 347).empty());
}

TEST(DxfWriteHistory, ClosedSquareEncodesAsALightweightPolyline) {
  const std::vector<std::uint8_t> bytes = encodeProfileCurve(historySquare());
  // "00" + 512 low byte first, then "01" + 4, then eight raw doubles.
  ASSERT_EQ(bytes.size(), 68u);
  EXPECT_EQ(bytesToHex(bytes, 0, 4), "00009040");
  // The bit count passed is the byte count times 8.
  const auto back = readPolylineCurve(bytes, static_cast<std::int32_t>(bytes.size() * 8));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, historySquare());
}

TEST(DxfWriteHistory, EveryPolylineFieldReadsBack) {
  engine::ProfileRecord curve;
  const math::Vector3 normal = math::Vector3{0, 0.6, 0.8};
  const engine::Ocs ocs = engine::ocsFromNormal(normal);
  // Points are built in the OCS of a tilted normal at elevation 2.5 and converted to world, so the
  // reader must undo the OCS. -0.0 as a coordinate and as a bulge checks that signs survive.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {4, 0}, {4, 3}, {-0.0, 300}}) {
    curve.points.push_back(ocs.toWorld({x, y, 2.5}));
  }
  curve.bulges = {0, 1, -0.5, -0.0};
  curve.normal = normal;
  curve.constantWidth = 0.25;
  const std::vector<std::uint8_t> bytes = encodeProfileCurve(curve);
  // 77 is the curve type the writer puts in group 92 for an encoded profile, as the revolve test
  // below shows.
  const auto back = readCurveData(77, bytes, static_cast<std::int32_t>(bytes.size() * 8));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(distance(back->points[i], curve.points[i]), 0, 1e-12);
  EXPECT_EQ(back->bulges, curve.bulges);
  EXPECT_TRUE(std::signbit(back->bulges[3]));
  EXPECT_EQ(back->constantWidth, 0.25);
  EXPECT_NEAR(distance(back->normal, normal), 0, 1e-15);
  EXPECT_FALSE(back->closed);
}

TEST(DxfWriteHistory, CurveDataIsChunkedAt254Digits) {
  // 19 goes out under the first code and 2000 under the second. The 250 bytes make 500 hex digits,
  // split into one line of 254 and one of 246.
  engine::EncodedCurve raw{19, 2000, std::vector<std::uint8_t>(250, 0xAB)};
  std::ostringstream out;
  writeCurveData(out, raw, 96, 97);
  const HistGroups groups = histGroupsOf(out.str());
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], (engine::RawGroup{96, "19"}));
  EXPECT_EQ(groups[1], (engine::RawGroup{97, "2000"}));
  EXPECT_EQ(groups[2].value.size(), 254u);
  EXPECT_EQ(groups[3].value.size(), 246u);
  std::ostringstream empty;
  // No bytes means no data lines, only the two header groups.
  writeCurveData(empty, engine::EncodedCurve{5, 0, {}}, 98, 99);
  EXPECT_EQ(empty.str(), "  98\n5\n  99\n0\n");
}

// The node as the reader sees it, after the writer wrote it.
engine::ProceduralRecords nodeReadBack(const PendingHistory& pending) {
  std::ostringstream out;
  writeSolidHistoryObjects(out, pending, WriterContext(engine::Drawing()));
  const HistGroups groups = histGroupsOf(out.str());
  // Finds the node by its class name and drops that 0 group, since the class name is passed
  // separately and the reader takes the groups after it.
  HistGroups node = histFrom(groups, 0, pending.history.className);
  node.erase(node.begin());
  DxfReadState state;
  readHistoryNodeObject(pending.history.className, node, state);
  EXPECT_EQ(state.historyNodes.count(pending.nodeHandle), 1u);
  // operator[] would insert an empty record if the node were missing; the EXPECT above reports
  // that case first.
  return state.historyNodes[pending.nodeHandle];
}

PendingHistory pendingOf(SolidHistory history) {
  return PendingHistory{"A1", "A2", "A3", "9", std::move(history), 1};
}

TEST(DxfWriteHistory, RevolveWithoutRawDataEncodesItsProfile) {
  engine::RevolveRecord revolve;
  revolve.profile = historySquare();
  revolve.axisPoint = {1, 2, 3};
  revolve.axisDirection = {0, 1, 0};
  revolve.angles = {0.5, 6.25};
  revolve.matrix[3] = 7;
  std::ostringstream out;
  const PendingHistory pending = pendingOf(historyOfRevolve(revolve));
  writeSolidHistoryObjects(out, pending, WriterContext(engine::Drawing()));
  const HistGroups shape = histFrom(histGroupsOf(out.str()), 100, "AcDbShRevolve");
  // Without a sourceEntity, the square is encoded as curve type 77 with 544 bits (68 bytes times
  // 8), and its data starts like the direct encoding above.
  EXPECT_EQ(histValues(shape, 92).front(), "77");
  EXPECT_EQ(histValues(shape, 90)[1], "544");
  EXPECT_EQ(histValues(shape, 310).front().substr(0, 8), "00009040");
  const engine::ProceduralRecords back = nodeReadBack(pending);
  ASSERT_TRUE(back.revolve);
  EXPECT_EQ(*back.revolve, revolve);
}

TEST(DxfWriteHistory, RawCurvesGoBackUnchanged) {
  engine::RevolveRecord revolve;
  revolve.profile = historySquare();
  revolve.sourceEntity = engine::EncodedCurve{19, 13, {0x12, 0x34}};
  std::ostringstream out;
  writeSolidHistoryObjects(out, pendingOf(historyOfRevolve(revolve)), WriterContext(engine::Drawing()));
  const HistGroups shape = histFrom(histGroupsOf(out.str()), 100, "AcDbShRevolve");
  // A sourceEntity replaces the profile encoding. There is exactly one 92 group and one 310 group,
  // carrying 19 and the raw bytes as hex.
  EXPECT_EQ(histValues(shape, 92), (std::vector<std::string>{"19"}));
  EXPECT_EQ(histValues(shape, 310), (std::vector<std::string>{"1234"}));
}

void expectSameSweep(const engine::SweepRecord& back, const engine::SweepRecord& sweep) {
  EXPECT_EQ(back.profile, sweep.profile);
  EXPECT_EQ(back.pathProfile, sweep.pathProfile);
  EXPECT_EQ(back.firstMatrix, sweep.firstMatrix);
  EXPECT_EQ(back.secondMatrix, sweep.secondMatrix);
  EXPECT_EQ(back.matrix, sweep.matrix);
  EXPECT_EQ(back.firstValue, sweep.firstValue);
  EXPECT_EQ(back.secondValue, sweep.secondValue);
  EXPECT_EQ(back.isExtrusion, sweep.isExtrusion);
  EXPECT_EQ(back.extrusionVector, sweep.extrusionVector);
  EXPECT_EQ(back.extrusionValue, sweep.extrusionValue);
  EXPECT_EQ(back.sourceEntity, sweep.sourceEntity);
  EXPECT_EQ(back.sweepOption, sweep.sweepOption);
  EXPECT_EQ(back.sweepFlags, sweep.sweepFlags);
}

TEST(DxfWriteHistory, SweepAndExtrusionReadBackGroupForGroup) {
  engine::SweepRecord sweep;
  sweep.profile = historySquare();
  sweep.pathProfile.points = {{0, 0, 0}, {9, 0, 0}, {9, 4, 0}};
  sweep.firstMatrix[3] = 2;
  sweep.secondMatrix[7] = -4;
  sweep.matrix[11] = 5;
  sweep.firstValue = 1.5;
  sweep.secondValue = 0.25;
  sweep.sweepOption = 1;
  sweep.sweepFlags = {true, true, false};
  // Every sweep field, including the three matrices, both values, the option and the flags, must
  // survive the write and the read.
  const engine::ProceduralRecords sweptBack = nodeReadBack(pendingOf(historyOfSweep(sweep)));
  ASSERT_TRUE(sweptBack.sweep);
  expectSameSweep(*sweptBack.sweep, sweep);

  // An extrusion always goes out with option 0, so that is what comes back.
  engine::SweepRecord extrusion;
  extrusion.profile = historySquare();
  extrusion.isExtrusion = true;
  extrusion.extrusionVector = {0, 0, 12};
  extrusion.extrusionValue = 0.1;
  extrusion.sweepOption = 0;
  extrusion.sweepFlags = {false, true, false};
  const PendingHistory pending = pendingOf(historyOfSweep(extrusion));
  EXPECT_EQ(pending.history.className, "ACSH_EXTRUSION_CLASS");
  const engine::ProceduralRecords extrudedBack = nodeReadBack(pending);
  ASSERT_TRUE(extrudedBack.sweep);
  expectSameSweep(*extrudedBack.sweep, extrusion);
}

TEST(DxfWriteHistory, LoftKeepsSectionsGuidesAndPath) {
  engine::LoftRecord loft;
  engine::ProfileRecord higher = historySquare();
  for (math::Vector3& point : higher.points) point.z = 1;
  loft.sections = {historySquare(), higher};
  // The first section has no raw entity, so it is encoded from its profile; only that section is
  // compared by points.
  loft.sectionEntities = {std::nullopt, engine::EncodedCurve{19, 16, {0xAA, 0xBB}}};
  loft.guideEntities = {engine::EncodedCurve{19, 8, {0x01}}};
  loft.pathEntity = engine::EncodedCurve{19, 8, {0x02}};
  loft.normalOption = 3;
  loft.draftAngles = {0.5, 0.75};
  loft.draftMagnitudes = {2, 3};
  loft.options = {true, false, true, false, true, false, true, false};
  loft.matrix[3] = 4;
  const engine::ProceduralRecords back = nodeReadBack(pendingOf(historyOfLoft(loft)));
  ASSERT_TRUE(back.loft);
  EXPECT_EQ(back.loft->sectionEntities, loft.sectionEntities);
  EXPECT_EQ(back.loft->sections[0], loft.sections[0]);
  EXPECT_EQ(back.loft->guideEntities, loft.guideEntities);
  EXPECT_EQ(back.loft->pathEntity, loft.pathEntity);
  EXPECT_EQ(back.loft->normalOption, 3);
  EXPECT_EQ(back.loft->draftAngles, loft.draftAngles);
  EXPECT_EQ(back.loft->draftMagnitudes, loft.draftMagnitudes);
  EXPECT_EQ(back.loft->options, loft.options);
  EXPECT_EQ(back.loft->matrix, loft.matrix);

  engine::LoftRecord bare;
  std::ostringstream out;
  writeSolidHistoryObjects(out, pendingOf(historyOfLoft(bare)), WriterContext(engine::Drawing()));
  const HistGroups shape = histFrom(histGroupsOf(out.str()), 100, "AcDbShLoft");
  // An empty loft still writes group 98 and group 95 once each, with value 0.
  EXPECT_EQ(histValues(shape, 98), (std::vector<std::string>{"0"}));
  EXPECT_EQ(histValues(shape, 95), (std::vector<std::string>{"0"}));
}

TEST(DxfWriteHistory, ClassesCountEachSolidHistory) {
  engine::Drawing drawing;
  for (const math::Vector3 normal : {math::Vector3{0, 0, 1}, math::Vector3{0, 0, 0}}) {
    auto solid = std::make_unique<engine::Solid3DEntity>();
    solid->setPrimitiveRecord(boxRecord(normal));
    drawing.addEntity(std::move(solid));
  }
  WriterContext context(drawing);
  std::map<std::string, std::int32_t> counts;
  // Of the two solids, only the one with a usable normal has a history, so each of the three
  // classes counts one instance. The wedge reads 0, which operator[] also gives if that class is
  // absent.
  for (const DxfClassRecord& record : classRecords(context)) counts[record.recordName] = record.instanceCount;
  EXPECT_EQ(counts["ACSH_HISTORY_CLASS"], 1);
  EXPECT_EQ(counts["ACAD_EVALUATION_GRAPH"], 1);
  EXPECT_EQ(counts["ACSH_BOX_CLASS"], 1);
  EXPECT_EQ(counts["ACSH_WEDGE_CLASS"], 0);
}

}  // namespace
}  // namespace torv::io::dxf
