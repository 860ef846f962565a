/*
 * Checks how the DXF reader turns solid-history objects into reader state, and then into records
 * on 3D solids. History objects name an evaluation graph, and graphs list node handles. Each
 * ACSH_*_CLASS node fills a ProceduralRecords whose box, sweep, revolve or loft parts the tests
 * inspect after read() from the DxfObjectsReading fixture. Profile, path and section curves are
 * built bit by bit with DxfBitRecord and written as hex under code 310, so a test can compare both
 * the decoded points and the encoded bytes kept beside them. The second fixture writes whole
 * files, with 3DSOLID entities in ENTITIES and the history chain in OBJECTS, and loads them with
 * loadDxfStream to see which record each solid ends up with.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_bit_record.hpp"
#include "dxf_objects.hpp"
#include "dxf_objects_reading.hpp"
#include "dxf_sections.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_history_primitives.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/history_node.hpp"
#include "torv/engine/procedural_records.hpp"
#include "torv/engine/solid3d.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfTextWriter;

using HistoryCurveBits = testing::DxfBitRecord;

// Circle of radius 2 about (1, 1, 0) in the XY plane: type 18.
HistoryCurveBits circleRecord() {
  // Fields go in the order centre, radius, normal. The extrusion, sweep, revolve and loft tests
  // all expect this record to decode to a profile of two points, and the extrusion test also
  // expects it closed.
  HistoryCurveBits record;
  record.vector(1, 1, 0).bitDouble(2).vector(0, 0, 1);  // centre, radius, normal
  return record;
}

// Line from (0, 0, 0) to (0, 0, 5): type 19.
HistoryCurveBits lineRecord() {
  // Written as start, end and normal. Used as a sweep path, it decodes to exactly the points (0,
  // 0, 0) and (0, 0, 5).
  HistoryCurveBits record;
  record.vector(0, 0, 0).vector(0, 0, 5).vector(0, 0, 1);  // start, end, normal
  return record;
}

// Closed unit square: type 77.
HistoryCurveBits squareRecord() {
  HistoryCurveBits record;
  record.bits(0b00, 2).raw(512, 2);  // flags: closed
  record.bits(0b01, 2).raw(4, 1);    // point count 4
  // Eight raw doubles taken as x, y pairs: (0, 0), (1, 0), (1, 1), (0, 1). The extrusion test
  // expects them back in this order as points with z of 0.
  record.rawDouble(0).rawDouble(0).rawDouble(1).rawDouble(0);
  record.rawDouble(1).rawDouble(1).rawDouble(0).rawDouble(1);
  return record;
}

// The opening of every node: the subclass markers with the 90 and 91 pairs
// that follow them, and the node matrix in between.
void nodeHead(DxfTextWriter& w, const char* type, const char* handle) {
  // Writes no matrix codes of its own, so unless a test adds some, the node keeps the default node
  // matrix. The box test that reads 2B shows that this default puts a 30-high box at origin (0, 0,
  // -15).
  w.pair(0, type).pair(5, handle).pair(330, "2A");
  w.pair(100, "AcDbEvalExpr").pair(90, 1).pair(98, 33).pair(99, 1);
  w.pair(100, "AcDbShHistoryNode").pair(90, 8).pair(91, 1);
}

// Tests write pairs into w and call read(), which returns the DxfReadState the written pairs
// produced.
class DxfReadHistory : public testing::DxfObjectsReading {};

// Objects without the reference or handle they need are left out entirely, so each map ends with
// one entry.
TEST_F(DxfReadHistory, HistoryNamesItsFirstGraphAndGraphsListTheirNodesByNormalisedHandle) {
  // Normalisation drops leading zeros and upper-cases letters, so 00b1 is stored as B1 and its
  // graph 0c2 as C2.
  w.pair(0, "ACSH_HISTORY_CLASS").pair(5, "00b1").pair(330, "9").pair(100, "AcDbShHistory").pair(90, 1);
  // Only the first 360 counts as the history's graph; C3 appears nowhere in the maps checked
  // below.
  w.pair(360, "0c2").pair(360, "C3");
  // Node handles are normalised too, so 0001a becomes 1A, while a lone 0 stays 0 rather than
  // becoming empty. The list keeps file order.
  w.pair(0, "ACAD_EVALUATION_GRAPH").pair(5, "c2").pair(96, 1).pair(360, "0001a").pair(360, "1b").pair(360, "0");
  w.pair(0, "ACSH_HISTORY_CLASS").pair(5, "B4");  // no reference: nothing
  w.pair(0, "ACAD_EVALUATION_GRAPH").pair(360, "1C");  // no handle: nothing
  const DxfReadState& state = read();
  EXPECT_EQ(state.historyGraphOf.size(), 1u);
  EXPECT_EQ(state.historyGraphOf.at("B1"), "C2");
  EXPECT_EQ(state.graphNodes.size(), 1u);
  EXPECT_EQ(state.graphNodes.at("C2"), (std::vector<std::string>{"1A", "1B", "0"}));
}

// A node is read in stages set by its subclass markers. Pairs before AcDbEvalExpr are dropped,
// those after AcDbShHistoryNode fill the matrix, and those after the primitive markers fill values
// and the side count.
TEST_F(DxfReadHistory, BoxNodeReadsItsMatrixInStageOneAndItsValuesAfter) {
  w.pair(0, "ACSH_BOX_CLASS").pair(5, "0001a").pair(40, 99.0);  // stage 0: ignored
  w.pair(100, "AcDbEvalExpr").pair(90, 1);
  w.pair(100, "AcDbShHistoryNode").pair(90, 8).pair(91, 1);
  // Codes 40 to 55 fill nodeMatrix in order, so the 43 of 5 lands at index 3 and the 47 of 6 at
  // index 7. The translation therefore sits at the end of each row of four.
  w.pair(40, 1.0).pair(41, 0.0).pair(42, 0.0).pair(43, 5.0);
  w.pair(44, 0.0).pair(45, 1.0).pair(46, 0.0).pair(47, 6.0);
  w.pair(48, 0.0).pair(49, 0.0).pair(50, 90.0).pair(51, 7.0);
  w.pair(52, 0.0).pair(53, 0.0).pair(54, 0.0).pair(55, 180.0);
  w.pair(92, 4).pair(347, "0");                                     // stage 1: no side count
  w.pair(100, "AcDbShPrimitive").pair(100, "AcDbShBox").pair(90, 3);  // stage 2
  // The 50 after the side count adds nothing: values stays 10, 20, 30, and nodeMatrix[10] keeps
  // the π/2 from the earlier 50.
  w.pair(40, 10.0).pair(41, 20.0).pair(42, 30.0).pair(92, 5).pair(50, 1.0);
  const DxfReadState& state = read();
  ASSERT_EQ(state.historyNodes.size(), 1u);
  const engine::ProceduralRecords& node = state.historyNodes.at("1A");
  EXPECT_EQ(node.className, "ACSH_BOX_CLASS");
  EXPECT_EQ(node.values, (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(node.sideCount, 5);
  EXPECT_EQ(node.nodeMatrix[3], 5);
  EXPECT_EQ(node.nodeMatrix[7], 6);
  // Codes 50 to 55 come in degrees.
  EXPECT_DOUBLE_EQ(node.nodeMatrix[10], std::numbers::pi / 2);
  // The 51 of 7 degrees gives 7π/180, about 0.122, at index 11.
  EXPECT_DOUBLE_EQ(node.nodeMatrix[11], 7 * std::numbers::pi / 180);
  EXPECT_DOUBLE_EQ(node.nodeMatrix[15], std::numbers::pi);
  EXPECT_FALSE(node.sweep || node.revolve || node.loft);
}

// primitiveFromHistoryNode needs a usable matrix. 2B keeps the default and yields a box, while 2C
// has its first entry zeroed and yields nothing.
TEST_F(DxfReadHistory, BoxNodeReadFromTheFileGivesItsPrimitive) {
  nodeHead(w, "ACSH_BOX_CLASS", "2B");
  w.pair(100, "AcDbShPrimitive").pair(100, "AcDbShBox").pair(90, 3);
  w.pair(40, 10.0).pair(41, 20.0).pair(42, 30.0);
  nodeHead(w, "ACSH_BOX_CLASS", "2C");
  w.pair(40, 0.0);  // the x axis, the matrix's first column, is now zero
  w.pair(100, "AcDbShPrimitive").pair(100, "AcDbShBox").pair(40, 10.0).pair(41, 20.0).pair(42, 30.0);
  const DxfReadState& state = read();
  const auto primitive = primitiveFromHistoryNode(state.historyNodes.at("2B"));
  ASSERT_TRUE(primitive);
  EXPECT_EQ(primitive->kindName, "Box");
  // A box stands on the centre of its base, so a height of 30 puts the origin at z = -30 / 2 =
  // -15.
  EXPECT_EQ(primitive->origin, (math::Vector3{0, 0, -15}));
  EXPECT_FALSE(primitiveFromHistoryNode(state.historyNodes.at("2C")));
}

TEST_F(DxfReadHistory, ExtrusionKeepsTheCircleAndItsEncodedFormCutToItsBitCount) {
  const HistoryCurveBits circle = circleRecord();
  nodeHead(w, "ACSH_EXTRUSION_CLASS", "3C");
  w.pair(43, 4.0).pair(47, 5.0);  // node matrix translation
  w.pair(100, "AcDbShSweepBase").pair(90, 1);
  // The bit count bounds the stored bytes. The two FF bytes past it are cut off, so the kept
  // sourceEntity equals circle.bytes() exactly.
  w.pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex() + "FFFF");  // two bytes past the count
  // The 93 of 0 sets the path type an extrusion needs; the dropped-extrusion test shows what
  // happens without it.
  w.pair(93, 0).pair(90, 0);
  // 10/20/30 become the extrusion vector (0, 0, 7), 42 the extrusion value 0.25 and 48 the first
  // value 2. Code 45 is read only by sweeps, so secondValue stays 0.
  w.pair(10, 0.0).pair(20, 0.0).pair(30, 7.0).pair(42, 0.25).pair(45, 3.0).pair(48, 2.0);
  w.pair(292, 0).pair(293, 1).pair(294, 0).pair(70, 1);
  const DxfReadState& state = read();
  const engine::ProceduralRecords& node = state.historyNodes.at("3C");
  ASSERT_TRUE(node.sweep);
  const engine::SweepRecord& sweep = *node.sweep;
  EXPECT_TRUE(sweep.isExtrusion);
  EXPECT_EQ(sweep.profile.points.size(), 2u);
  EXPECT_TRUE(sweep.profile.closed);
  ASSERT_TRUE(sweep.sourceEntity);
  EXPECT_EQ(*sweep.sourceEntity, (engine::EncodedCurve{18, circle.bitCount(), circle.bytes()}));
  EXPECT_EQ(sweep.extrusionVector, (math::Vector3{0, 0, 7}));
  EXPECT_EQ(sweep.extrusionValue, 0.25);
  EXPECT_EQ(sweep.secondValue, 0);  // a twist belongs to sweeps only
  EXPECT_EQ(sweep.firstValue, 2);
  EXPECT_EQ(sweep.sweepOption, 1);
  EXPECT_EQ(sweep.sweepFlags, (std::array<bool, 3>{true, true, false}));
  // The node matrix translation from 43 and 47 appears in the sweep's matrix. firstMatrix has no
  // 46 codes to fill it, so it stays the identity.
  EXPECT_EQ(sweep.matrix[3], 4);
  EXPECT_EQ(sweep.matrix[7], 5);
  EXPECT_EQ(sweep.firstMatrix, engine::kIdentityRecordMatrix);
}

// Type 77 decodes to its full point list, so only the four points are kept and sourceEntity stays
// empty. The circle in the previous test keeps both forms.
TEST_F(DxfReadHistory, ExtrusionOfALightweightPolylineKeepsOnlyTheDecodedForm) {
  const HistoryCurveBits square = squareRecord();
  nodeHead(w, "ACSH_EXTRUSION_CLASS", "3D");
  w.pair(100, "AcDbShSweepBase").pair(92, 77).pair(90, square.bitCount()).pair(310, square.hex()).pair(93, 0);
  const engine::ProceduralRecords& node = read().historyNodes.at("3D");
  ASSERT_TRUE(node.sweep);
  EXPECT_EQ(node.sweep->profile.points,
            (std::vector<math::Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  EXPECT_FALSE(node.sweep->sourceEntity);
}

// Extrusions need an explicit path type of 0. Node 41 writes no 93 and node 42 writes a 93 of 1,
// and neither becomes a node.
TEST_F(DxfReadHistory, ExtrusionWithAPathTypeOtherThanZeroIsDropped) {
  const HistoryCurveBits circle = circleRecord();
  for (const char* handle : {"41", "42"}) {
    nodeHead(w, "ACSH_EXTRUSION_CLASS", handle);
    w.pair(100, "AcDbShSweepBase").pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex());
    if (std::string(handle) == "42") w.pair(93, 1);  // "41" has no path type at all
  }
  EXPECT_TRUE(read().historyNodes.empty());
}

// Type 17 does not decode here, yet the node is kept with an empty profile and the raw bytes. A
// sweep whose path fails to decode is dropped instead.
TEST_F(DxfReadHistory, ExtrusionKeepsAnEncodedFormThatDoesNotDecode) {
  nodeHead(w, "ACSH_EXTRUSION_CLASS", "43");
  w.pair(100, "AcDbShSweepBase").pair(92, 17).pair(90, 12).pair(310, "ABCDxy12").pair(93, 0);
  const engine::ProceduralRecords& node = read().historyNodes.at("43");
  ASSERT_TRUE(node.sweep);
  EXPECT_TRUE(node.sweep->profile.points.empty());
  // Hexadecimal text ends at "xy"; twelve bits take two bytes.
  EXPECT_EQ(node.sweep->sourceEntity, (engine::EncodedCurve{17, 12, {0xAB, 0xCD}}));
}

// A sweep takes its profile from 92 and its path from 93, and keeps no encoded form, even for the
// circle.
TEST_F(DxfReadHistory, SweepTakesBothCurvesTheMatricesAndTheTwist) {
  const HistoryCurveBits circle = circleRecord();
  const HistoryCurveBits line = lineRecord();
  nodeHead(w, "ACSH_SWEEP_CLASS", "50");
  w.pair(100, "AcDbShSweepBase").pair(90, 1);
  w.pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex());
  w.pair(93, 19).pair(90, line.bitCount()).pair(310, line.hex());
  // Each 46 fills the next entry of firstMatrix, so index 0 holds 1 and index 15 holds 16. Once
  // the matrix is full, the extra value is dropped.
  for (int i = 0; i < 17; ++i) w.pair(46, static_cast<double>(i + 1));  // the 17th is one too many
  // 47 starts secondMatrix at index 0, and 45 is the twist. 42 and 10 are for extrusions only, so
  // a sweep leaves the extrusion value and vector at zero.
  w.pair(47, 9.0).pair(45, 0.5).pair(42, 0.25).pair(10, 3.0);
  const engine::ProceduralRecords& node = read().historyNodes.at("50");
  ASSERT_TRUE(node.sweep);
  const engine::SweepRecord& sweep = *node.sweep;
  EXPECT_FALSE(sweep.isExtrusion);
  EXPECT_EQ(sweep.profile.points.size(), 2u);
  EXPECT_EQ(sweep.pathProfile.points, (std::vector<math::Vector3>{{0, 0, 0}, {0, 0, 5}}));
  EXPECT_FALSE(sweep.sourceEntity);
  EXPECT_EQ(sweep.firstMatrix[0], 1);
  EXPECT_EQ(sweep.firstMatrix[15], 16);
  EXPECT_EQ(sweep.secondMatrix[0], 9);
  EXPECT_EQ(sweep.secondMatrix[5], 1);  // the rest stays the identity
  EXPECT_EQ(sweep.secondValue, 0.5);
  EXPECT_EQ(sweep.extrusionValue, 0);  // draft and direction belong to extrusions
  EXPECT_EQ(sweep.extrusionVector, (math::Vector3{}));
}

// The path's 310 holds a single zero byte against a claim of 40 bits. It does not decode, and the
// whole sweep is dropped.
TEST_F(DxfReadHistory, SweepWhosePathDoesNotDecodeIsDropped) {
  const HistoryCurveBits circle = circleRecord();
  nodeHead(w, "ACSH_SWEEP_CLASS", "51");
  w.pair(100, "AcDbShSweepBase").pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex());
  w.pair(93, 19).pair(90, 40).pair(310, "00");
  EXPECT_TRUE(read().historyNodes.empty());
}

// 10/20/30 give the axis point, 11/21/31 the direction, and 40 and 41 the two angles. The 92, 90,
// 310 triple gives the profile, whose encoded form is kept.
TEST_F(DxfReadHistory, RevolveTakesItsAxisAnglesAndProfile) {
  const HistoryCurveBits circle = circleRecord();
  nodeHead(w, "ACSH_REVOLVE_CLASS", "60");
  w.pair(100, "AcDbShRevolve").pair(90, 1);
  w.pair(10, 5.0).pair(20, 0.0).pair(30, 0.0).pair(11, 0.0).pair(21, 1.0).pair(31, 0.0);
  w.pair(40, 6.25).pair(41, 0.5).pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex());
  nodeHead(w, "ACSH_REVOLVE_CLASS", "61");
  // With nothing but that data, 61 never becomes a node.
  w.pair(100, "AcDbShRevolve").pair(90, 40).pair(310, "00");  // data before any type: ignored
  const DxfReadState& state = read();
  EXPECT_FALSE(state.historyNodes.contains("61"));
  const engine::ProceduralRecords& node = state.historyNodes.at("60");
  ASSERT_TRUE(node.revolve);
  const engine::RevolveRecord& revolve = *node.revolve;
  EXPECT_EQ(revolve.axisPoint, (math::Vector3{5, 0, 0}));
  EXPECT_EQ(revolve.axisDirection, (math::Vector3{0, 1, 0}));
  EXPECT_EQ(revolve.angles, (std::array<double, 2>{6.25, 0.5}));
  EXPECT_EQ(revolve.profile.points.size(), 2u);
  EXPECT_EQ(revolve.sourceEntity, (engine::EncodedCurve{18, circle.bitCount(), circle.bytes()}));
}

// Without 11/21/31 the axis direction is (0, 0, 1). The square decodes, so no encoded form is
// kept.
TEST_F(DxfReadHistory, RevolveAxisDirectionDefaultsToZ) {
  const HistoryCurveBits square = squareRecord();
  nodeHead(w, "ACSH_REVOLVE_CLASS", "62");
  w.pair(100, "AcDbShRevolve").pair(92, 77).pair(90, square.bitCount()).pair(310, square.hex());
  const engine::ProceduralRecords& node = read().historyNodes.at("62");
  ASSERT_TRUE(node.revolve);
  EXPECT_EQ(node.revolve->axisDirection, (math::Vector3{0, 0, 1}));
  EXPECT_FALSE(node.revolve->sourceEntity);
}

// A loft keeps each cross-section at its index whether it decodes or not, while guides and the
// path are kept only in encoded form.
TEST_F(DxfReadHistory, LoftKeepsEveryCrossSectionInPlaceAndItsGuidesAndPathEncoded) {
  const HistoryCurveBits circle = circleRecord();
  const HistoryCurveBits square = squareRecord();
  nodeHead(w, "ACSH_LOFT_CLASS", "70");
  // Three sections follow, each written as a 93 type, a 94 bit count and 310 data.
  w.pair(100, "AcDbShLoft").pair(90, 1).pair(92, 3);
  w.pair(93, 18).pair(94, circle.bitCount()).pair(310, circle.hex());
  // This section fails to decode, so its profile is an empty ProfileRecord while its encoded form
  // stays at index 1.
  w.pair(93, 19).pair(94, 40).pair(310, "00");  // does not decode
  // The square decodes, so index 2 of sectionEntities is empty, just as for extrusions.
  w.pair(93, 77).pair(94, square.bitCount()).pair(310, square.hex());
  // 95, 96 and 97 start a guide of type 19, and ABCD is its data.
  w.pair(95, 1).pair(96, 19).pair(97, -5).pair(310, "ABCD");
  w.pair(98, 0).pair(99, 8).pair(310, "EE");  // path type 0: no entry, the 99 and 310 go to the guide
  // 98 of 17 gives the path its type and 99 its 4 bits, so F0F0 is cut to the single byte F0.
  w.pair(98, 17).pair(99, 4).pair(310, "F0F0");
  // 41 and 42 are the draft angles, 43 and 44 their magnitudes, and 70 the normal option.
  w.pair(41, 0.5).pair(42, 0.75).pair(43, 2.0).pair(44, 3.0).pair(70, 2);
  w.pair(290, 1).pair(291, 0).pair(297, 0);
  const engine::ProceduralRecords& node = read().historyNodes.at("70");
  ASSERT_TRUE(node.loft);
  const engine::LoftRecord& loft = *node.loft;
  ASSERT_EQ(loft.sections.size(), 3u);
  EXPECT_EQ(loft.sections[0].points.size(), 2u);
  EXPECT_EQ(loft.sections[1], engine::ProfileRecord{});
  EXPECT_EQ(loft.sections[2].points.size(), 4u);
  ASSERT_EQ(loft.sectionEntities.size(), 3u);
  EXPECT_EQ(loft.sectionEntities[0], (engine::EncodedCurve{18, circle.bitCount(), circle.bytes()}));
  EXPECT_EQ(loft.sectionEntities[1], (engine::EncodedCurve{19, 40, {0x00}}));
  EXPECT_FALSE(loft.sectionEntities[2]);
  // The guide's 97 of -5 counts as 0 bits, so a later 99 of 8 gives it one byte.
  EXPECT_EQ(loft.guideEntities, (std::vector<engine::EncodedCurve>{{19, 8, {0xAB}}}));
  EXPECT_EQ(loft.pathEntity, (engine::EncodedCurve{17, 4, {0xF0}}));
  // Encoded guides and an encoded path alone neither set hasPathCurve nor fill guideCurves.
  EXPECT_FALSE(loft.hasPathCurve);
  EXPECT_TRUE(loft.guideCurves.empty());
  EXPECT_EQ(loft.draftAngles, (std::array<double, 2>{0.5, 0.75}));
  EXPECT_EQ(loft.draftMagnitudes, (std::array<double, 2>{2, 3}));
  EXPECT_EQ(loft.normalOption, 2);
  EXPECT_EQ(loft.options, (std::array<bool, 8>{true, false, true, true, false, true, false, false}));
}

// Only the loft survives. The others lack a handle, have an empty name between ACSH_ and _CLASS,
// or are the history class rather than a node.
TEST_F(DxfReadHistory, LoftWithoutEntriesAndNodesWithoutHandlesOrOddNames) {
  nodeHead(w, "ACSH_LOFT_CLASS", "71");
  w.pair(0, "ACSH_SPHERE_CLASS").pair(100, "AcDbShHistoryNode").pair(100, "AcDbShSphere").pair(40, 1.0);
  w.pair(0, "ACSH__CLASS").pair(5, "72");  // too short for a node name
  w.pair(0, "ACSH_HISTORY_CLASS").pair(5, "73").pair(100, "AcDbShHistoryNode");
  const DxfReadState& state = read();
  ASSERT_EQ(state.historyNodes.size(), 1u);
  const engine::ProceduralRecords& node = state.historyNodes.at("71");
  ASSERT_TRUE(node.loft);
  // A loft with no entries still gets a LoftRecord, equal to a default one.
  EXPECT_EQ(*node.loft, engine::LoftRecord{});
}


// Whole files whose 3D solids name their history: the solids are written in
// ENTITIES, the history chain in OBJECTS.
class DxfReadHistorySolids : public ::testing::Test {
 protected:
  // Clears the reader state the load leaves behind, so handles from one test do not reach the
  // next.
  void TearDown() override { resetReadState(); }

  // Writes a 3DSOLID whose 350 names its history object. The writer is returned so that xdata can
  // follow in the same entity.
  DxfTextWriter& solid(const char* handle, const char* history) {
    w.pair(0, "3DSOLID").pair(5, handle).pair(100, "AcDbModelerGeometry").pair(70, 1).pair(1, "model");
    return w.pair(100, "AcDb3dSolid").pair(350, history);
  }
  // A history object naming its graph, and the graph naming its nodes.
  void chain(const char* history, const char* graph, std::initializer_list<const char*> nodes) {
    w.pair(0, "ACSH_HISTORY_CLASS").pair(5, history).pair(100, "AcDbShHistory").pair(90, 1).pair(360, graph);
    w.pair(0, "ACAD_EVALUATION_GRAPH").pair(5, graph).pair(96, 1);
    for (const char* node : nodes) w.pair(360, node);
  }
  void boxNode(const char* handle) {
    nodeHead(w, "ACSH_BOX_CLASS", handle);
    w.pair(100, "AcDbShPrimitive").pair(100, "AcDbShBox").pair(90, 3);
    w.pair(40, 10.0).pair(41, 20.0).pair(42, 30.0);
  }
  // Writes each XdataValue under the group code it carries, choosing the pair overload by whether
  // it holds a string, a double or an int32.
  void xdata(const char* application, const std::vector<engine::XdataValue>& items) {
    w.pair(1001, application);
    for (const engine::XdataValue& item : items) {
      if (const auto* text = std::get_if<std::string>(&item.value)) w.pair(item.code, *text);
      if (const auto* real = std::get_if<double>(&item.value)) w.pair(item.code, *real);
      if (const auto* integer = std::get_if<std::int32_t>(&item.value)) w.pair(item.code, *integer);
    }
  }
  // Looks the solid up by its numeric handle. When it is missing, the failure is recorded and a
  // static empty solid is returned, so the caller's checks still run instead of dereferencing
  // null.
  const engine::Solid3DEntity& solidOf(std::uint64_t handle) {
    const auto* found = dynamic_cast<const engine::Solid3DEntity*>(drawing.entityByHandle(handle));
    EXPECT_NE(found, nullptr) << handle;
    static const engine::Solid3DEntity kNone;
    return found != nullptr ? *found : kNone;
  }
  // Ends the file and loads it through the stream reader. The returned string is the error, empty
  // on success.
  std::string load() {
    w.endOfFile();
    std::istringstream in(w.text());
    return loadDxfStream(drawing, in, w.text().size(), {});
  }

  engine::Drawing drawing;
  DxfTextWriter w;
};

// Handles are written in mixed case and with leading zeros (00b1, c1, d1), so the chain links only
// after normalisation.
TEST_F(DxfReadHistorySolids, SolidWhoseHistoryLeadsToABoxNodeGetsTheBox) {
  w.section("ENTITIES");
  solid("20", "00b1");
  w.endSection().section("OBJECTS");
  chain("B1", "c1", {"D1"});
  boxNode("d1");
  w.endSection();
  ASSERT_EQ(load(), "");
  const engine::Solid3DEntity& box = solidOf(0x20);
  const std::optional<engine::PrimitiveRecord> primitive = box.primitiveRecord();
  ASSERT_TRUE(primitive);
  EXPECT_EQ(primitive->kindName, "Box");
  EXPECT_EQ(primitive->parameters,
            (std::vector<std::pair<std::string, double>>{{"Length", 10}, {"Width", 20}, {"Height", 30}}));
  EXPECT_TRUE(box.hasHistory);
  // A primitive obtained from history also registers the TORV_PRIMITIVE application name.
  EXPECT_TRUE(drawing.appIds.contains("TORV_PRIMITIVE"));
}

// Xdata already on the solid takes precedence, and the solid is then not marked as having history.
TEST_F(DxfReadHistorySolids, RecordTheFileGaveAsXdataWinsOverTheHistory) {
  engine::PrimitiveRecord cylinder;
  cylinder.kindName = "Cylinder";
  cylinder.parameters = {{"Radius", 3}, {"Height", 8}};
  w.section("ENTITIES");
  solid("21", "B1");
  xdata("TORV_PRIMITIVE", engine::primitiveValues(cylinder));
  w.endSection().section("OBJECTS");
  chain("B1", "C1", {"D1"});
  boxNode("D1");
  w.endSection();
  ASSERT_EQ(load(), "");
  const engine::Solid3DEntity& kept = solidOf(0x21);
  EXPECT_EQ(kept.primitiveRecord(), cylinder);
  EXPECT_FALSE(kept.hasHistory);
}

// Every link must hold: the history, its graph, exactly one node, and a node that was read.
TEST_F(DxfReadHistorySolids, BrokenChainsAndGraphsOfSeveralNodesGiveNothing) {
  w.section("ENTITIES");
  solid("22", "B9");  // no such history
  solid("23", "B2");  // its graph is missing
  solid("24", "B3");  // its graph holds two nodes
  solid("25", "B4");  // its graph's node was never read
  solid("26", "0");   // names no history
  w.endSection().section("OBJECTS");
  w.pair(0, "ACSH_HISTORY_CLASS").pair(5, "B2").pair(100, "AcDbShHistory").pair(360, "C2");
  // The same node listed twice still makes two entries, so B3 gets nothing.
  chain("B3", "C3", {"D1", "D1"});
  chain("B4", "C4", {"D4"});
  boxNode("D1");
  w.endSection();
  ASSERT_EQ(load(), "");
  for (const std::uint64_t handle : {0x22, 0x23, 0x24, 0x25, 0x26}) {
    const engine::Solid3DEntity& solid = solidOf(handle);
    EXPECT_FALSE(solid.hasProceduralRecord()) << handle;
    EXPECT_FALSE(solid.hasHistory) << handle;
  }
  EXPECT_FALSE(drawing.appIds.contains("TORV_PRIMITIVE"));
}

// A revolve node gives a revolve record instead of a primitive. A node that gives no record at all
// still sets hasHistory.
TEST_F(DxfReadHistorySolids, RevolveNodeComesBeforeThePrimitiveAndNodeWithoutShapeStillMarksTheSolid) {
  const HistoryCurveBits circle = circleRecord();
  w.section("ENTITIES");
  solid("27", "B1");
  solid("28", "B2");
  w.endSection().section("OBJECTS");
  chain("B1", "C1", {"D1"});
  chain("B2", "C2", {"D2"});
  nodeHead(w, "ACSH_REVOLVE_CLASS", "D1");
  w.pair(100, "AcDbShRevolve").pair(90, 1).pair(40, 6.25).pair(41, 0.5);
  w.pair(92, 18).pair(90, circle.bitCount()).pair(310, circle.hex());
  nodeHead(w, "ACSH_SPHERE_CLASS", "D2");  // no values: no primitive
  w.endSection();
  ASSERT_EQ(load(), "");
  const engine::Solid3DEntity& revolved = solidOf(0x27);
  ASSERT_TRUE(revolved.revolveRecord());
  EXPECT_EQ(revolved.revolveRecord()->angles, (std::array<double, 2>{6.25, 0.5}));
  EXPECT_FALSE(revolved.primitiveRecord());
  // The revolve registers TORV_REVOLVE as its application name.
  EXPECT_TRUE(drawing.appIds.contains("TORV_REVOLVE"));
  const engine::Solid3DEntity& bare = solidOf(0x28);
  EXPECT_FALSE(bare.hasProceduralRecord());
  EXPECT_TRUE(bare.hasHistory);
}

}  // namespace
}  // namespace torv::io::dxf
