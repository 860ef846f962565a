/*
 * Tests the decoding of solid-history records: the per-class tables, the default loft settings,
 * raw bit reading, the node decoder for primitive, sweep, extrusion, revolve and loft classes, and
 * the history and evaluation-graph decoders. Records are built bit by bit with ObjectWriter,
 * turned into an ObjectRecord by finishedRecord, and then decoded. writeNodeStart and writeNodeEnd
 * supply the common opening and closing parts, so each node test writes only its class-specific
 * middle, in the order the decoder reads it. node.className is set before decoding because the
 * class name selects which middle part is read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "object_writing.hpp"
#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/solid_history.hpp"

namespace kdraw::dwg {
namespace {

using testing::bitsOf;
using testing::finishedRecord;
using testing::writeObjectLinks;
using testing::writeObjectStart;

// Class names match case-sensitively: the lower-case spellings and the empty name get no primitive
// values and are not swept. Only sweep and extrusion count as swept, and loft has neither values
// nor the swept flag.
TEST(SolidHistoryClasses, PrimitiveValueCountsAndSweptClasses) {
  struct Case {
    const char* name;
    int values;
    bool swept;
  };
  const Case cases[] = {
      {"ACSH_BOX_CLASS", 3, false},      {"ACSH_WEDGE_CLASS", 3, false},   {"ACSH_PYRAMID_CLASS", 3, false},
      {"ACSH_CYLINDER_CLASS", 4, false}, {"ACSH_CONE_CLASS", 4, false},    {"ACSH_TORUS_CLASS", 2, false},
      {"ACSH_SPHERE_CLASS", 1, false},   {"ACSH_SWEEP_CLASS", 0, true},    {"ACSH_EXTRUSION_CLASS", 0, true},
      {"ACSH_LOFT_CLASS", 0, false},     {"acsh_box_class", 0, false},     {"acsh_sweep_class", 0, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(acshPrimitiveValueCount(c.name), c.values);
    EXPECT_EQ(isSweptHistoryClass(c.name), c.swept);
  }
}

// The loft part's defaults and the decoded loft data, which holds the same flags as integers, must
// start from the same values.
TEST(SolidHistoryClasses, DefaultLoftPart) {
  const SolidHistoryLoftPart loft;
  EXPECT_EQ(loft.startDraftAngle, 1.5707963267948966);
  EXPECT_EQ(loft.endDraftAngle, 1.5707963267948966);
  const std::vector<bool> flags{loft.arcLengthParameterization, loft.noTwist,  loft.alignDirection,
                                loft.simpleSurfaces,            loft.closedSurfaces, loft.solid,
                                loft.ruledSurface,              loft.virtualGuide};
  EXPECT_EQ(flags, (std::vector<bool>{false, true, true, true, false, true, false, true}));
  const AcshLoftData decoded;
  EXPECT_EQ(decoded.startDraftAngle, loft.startDraftAngle);
  EXPECT_EQ((std::vector<std::int64_t>{decoded.arcLengthParameterization, decoded.noTwist, decoded.alignDirection,
                                       decoded.simpleSurfaces, decoded.closedSurfaces, decoded.solid,
                                       decoded.ruledSurface, decoded.virtualGuide}),
            (std::vector<std::int64_t>{0, 1, 1, 1, 0, 1, 0, 1}));
}

// readBits packs bits most significant first: 10110011 becomes 0xB3, and the leftover 1101 fills
// the top of a second byte, which gives 0xD0.
TEST(AcshDecoders, ReadBitsFillsBytesFromTheTop) {
  ObjectRecord record;
  record.data = bitsOf({"10110011", "1101", "1"});  // 12 bits to read, then one more
  ObjectReader reader(record, false);
  reader.dataEnd = reader.stringEnd = record.data.bitCount;  // no flag bit: plain data
  std::vector<std::uint8_t> bytes;
  reader.readBits(bytes, 12);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xB3, 0xD0}));
  EXPECT_EQ(reader.dataCursor.position, 12u);
  // Counts above 16777216 or below zero are refused outright: the output is cleared, the cursor
  // stays at 12, and the record is not marked malformed.
  for (std::int64_t n : {std::int64_t{16777217}, std::int64_t{-1}}) {
    SCOPED_TRACE(n);
    bytes.assign(3, 0xFF);
    reader.readBits(bytes, n);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(reader.dataCursor.position, 12u);
    EXPECT_FALSE(reader.malformed);
  }
  // A count within range that runs past the end is handled differently: nothing is read and the
  // record is marked malformed.
  reader.readBits(bytes, 2);  // more than the one bit left
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(reader.malformed);
  EXPECT_EQ(reader.dataCursor.position, 12u);
}

// The expression and history-node parts every node starts with.
void writeNodeStart(ObjectWriter& w) {
  // These values are what the node test checks: 0xFFFFFFFF must decode as exprNodeId -1, and
  // 0xD8F1 read as a signed 16-bit value is 55537 - 65536 = -9999.
  writeObjectStart(w, 0xB0);
  w.data.writeBitLong(0xFFFFFFFFu);  // exprNodeId -1
  w.data.writeBitLong(33);           // exprMajorVersion
  w.data.writeBitLong(427);          // exprMinorVersion
  w.data.writeBitShort(0xD8F1);      // exprValueCode -9999
  w.data.writeBitLong(1);            // exprValue
  w.data.writeBitLong(33);           // nodeMajorVersion
  w.data.writeBitLong(427);          // nodeMinorVersion
  // Index 3 gets 5.0, and otherwise indices 0, 5, 10 and 15 get 1.0, which gives an identity
  // matrix with element 3 set to 5.
  for (int i = 0; i < 16; ++i) w.data.writeBitDouble(i == 3 ? 5.0 : (i % 5 == 0 ? 1.0 : 0.0));  // transform
  writeCmColor(w, CmColor{2, 0, 0, {}, {}});  // color
  w.data.writeBitLong(4);            // stepId
}

void writeNodeEnd(ObjectWriter& w) {
  // The closing part holds the links and then the material handle (code 5, value 0x99), which the
  // decoder reads after the class-specific data.
  writeObjectLinks(w, 0xA0);
  w.handles.writeHandle(5, 0x99);  // material
}

// A pyramid reads a bit-long side count between its first and second values, while a box with the
// same three values reads none and leaves sideCount at 0.
TEST(AcshDecoders, PyramidReadsItsSideCountAfterTheFirstValue) {
  struct Case {
    const char* className;
    bool sideCount;
  };
  for (const Case c : {Case{"ACSH_PYRAMID_CLASS", true}, Case{"ACSH_BOX_CLASS", false}}) {
    SCOPED_TRACE(c.className);
    ObjectWriter w;
    writeNodeStart(w);
    w.data.writeBitLong(33);          // primitiveMajorVersion
    w.data.writeBitLong(427);         // primitiveMinorVersion
    w.data.writeBitDouble(10.0);      // value 1
    if (c.sideCount) w.data.writeBitLong(6);  // side count
    w.data.writeBitDouble(20.0);      // value 2
    w.data.writeBitDouble(30.0);      // value 3
    writeNodeEnd(w);
    AcshNodeData node;
    node.className = c.className;
    ASSERT_TRUE(decodeAcshNode(finishedRecord(w), false, node));
    EXPECT_EQ(node.primitiveValues, (std::vector<double>{10.0, 20.0, 30.0}));
    EXPECT_EQ(node.sideCount, c.sideCount ? 6 : 0);
    EXPECT_EQ(node.exprNodeId, -1);
    EXPECT_EQ(node.exprValueCode, -9999);
    EXPECT_EQ(node.transform[3], 5.0);
    EXPECT_EQ(node.color.index, 2);
    EXPECT_EQ(node.stepId, 4);
    EXPECT_EQ(node.material.value, 0x99u);
  }
}

// Writes the sweep part in the order the decoder reads it; the profile bit count and bits appear
// only for a nonzero profile type, while the path always carries its type, count and bits.
void writeSweepPart(ObjectWriter& w, std::uint32_t profileType) {
  w.data.writeBitLong(33);           // majorVersion
  w.data.writeBitLong(427);          // minorVersion
  writePoint3(w.data, {0, 0, 5});    // direction
  for (double v : {0.1, 0.0, 0.0, 0.2, 1.0, 0.0}) w.data.writeBitDouble(v);  // draft .. alignAngle
  w.data.writeBit(false);            // solid
  w.data.writeBitShort(1);           // alignment
  w.data.writeBitShort(2);           // option71
  for (bool b : {true, true, false, true}) w.data.writeBit(b);  // alignStart .. sweepTransformComputed
  writePoint3(w.data, {1, 1, 1});    // extraVector
  w.data.writeBit(true);             // pathTransformComputed
  // i % 16 % 5 == 0 picks indices 0, 5, 10 and 15 of each block of 16, so both matrices are
  // identity.
  for (int i = 0; i < 32; ++i) w.data.writeBitDouble(i % 16 % 5 == 0 ? 1.0 : 0.0);  // both transforms, identity
  w.data.writeBitLong(profileType);  // profileType
  if (profileType != 0) {
    w.data.writeBitLong(10);         // profileBitCount
    w.data.writeBits(0x3FF, 10);     // profile bits
  }
  w.data.writeBitLong(19);           // pathType
  w.data.writeBitLong(3);            // pathBitCount
  w.data.writeBits(0b101, 3);        // path bits
}

// Extrusion goes through the same sweep decoding and has no primitive values; the loop covers both
// profile forms in an R2013-or-later record, and true is passed to decodeAcshNode to match the
// writer.
TEST(AcshDecoders, ExtrusionDecodesLikeASweep) {
  for (const char* name : {"ACSH_SWEEP_CLASS", "ACSH_EXTRUSION_CLASS"}) {
    for (std::uint32_t profileType : {0u, 77u}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(profileType));
      ObjectWriter w;
      w.isR2013OrLater = true;
      writeNodeStart(w);
      writeSweepPart(w, profileType);
      writeNodeEnd(w);
      AcshNodeData node;
      node.className = name;
      ASSERT_TRUE(decodeAcshNode(finishedRecord(w), true, node));
      EXPECT_EQ(node.sweep.direction.z, 5.0);
      EXPECT_EQ(node.sweep.twistAngle, 0.2);
      EXPECT_EQ(node.sweep.solid, 0);
      EXPECT_EQ(node.sweep.alignment, 1);
      EXPECT_EQ(node.sweep.basePointSet, 0);
      EXPECT_EQ(node.sweep.pathTransform[15], 1.0);
      EXPECT_EQ(node.sweep.profileType, static_cast<std::int64_t>(profileType));
      // Ten one bits pack as 0xFF then 0xC0, and the path bits 101 pack as 0xA0.
      const std::vector<std::uint8_t> profileBits =
          profileType == 0 ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{0xFF, 0xC0};
      EXPECT_EQ(node.sweep.profileBits, profileBits);
      EXPECT_EQ(node.sweep.pathType, 19);
      EXPECT_EQ(node.sweep.pathBits, (std::vector<std::uint8_t>{0xA0}));
      EXPECT_TRUE(node.primitiveValues.empty());
    }
  }
}

// Unlike a sweep, a revolve reads the profile bit count and bits even when the profile type is 0,
// so 0x5A must still be recovered.
TEST(AcshDecoders, RevolveReadsItsProfileWhateverTheType) {
  ObjectWriter w;
  writeNodeStart(w);
  w.data.writeBitLong(33);          // majorVersion
  w.data.writeBitLong(427);         // minorVersion
  writePoint3(w.data, {1, 0, 0});   // axisPoint
  writePoint3(w.data, {0, 1, 0});   // axisDirection
  w.data.writeBitDouble(3.0);       // revolveAngle
  w.data.writeBitDouble(0.5);       // startAngle
  for (int i = 0; i < 4; ++i) w.data.writeBitDouble(0);  // draft .. twist
  w.data.writeBit(true);            // solid
  w.data.writeBit(true);            // closeToAxis
  w.data.writeBitLong(0);           // profileType 0, yet the bits follow
  w.data.writeBitLong(8);           // profileBitCount
  w.data.writeBits(0x5A, 8);        // profile bits
  writeNodeEnd(w);
  AcshNodeData node;
  node.className = "ACSH_REVOLVE_CLASS";
  ASSERT_TRUE(decodeAcshNode(finishedRecord(w), false, node));
  EXPECT_EQ(node.revolve.axisDirection.y, 1.0);
  EXPECT_EQ(node.revolve.revolveAngle, 3.0);
  EXPECT_EQ(node.revolve.closeToAxis, 1);
  EXPECT_EQ(node.revolve.profileBits, (std::vector<std::uint8_t>{0x5A}));
}

// Writes two cross-sections of entity type 77 with four bits each, no guides, and a path whose
// count and bits appear only for a nonzero type.
void writeLoftPart(ObjectWriter& w, std::uint32_t pathType) {
  w.data.writeBitLong(2);           // cross-section count
  for (int i = 0; i < 2; ++i) {
    w.data.writeBitLong(77);        // entityType
    w.data.writeBitLong(4);         // bitCount
    w.data.writeBits(0b1001, 4);    // bits
  }
  w.data.writeBitLong(0);           // no guides
  w.data.writeBitLong(pathType);    // path type
  if (pathType != 0) {
    w.data.writeBitLong(1);         // bitCount
    w.data.writeBit(true);          // bits
  }
  for (double v : {0.25, 0.5, 1.0, 2.0}) w.data.writeBitDouble(v);  // draft angles and magnitudes
  for (bool b : {true, false, false, false, true, false, true, false}) w.data.writeBit(b);  // the flags
  w.data.writeBitShort(3);          // normalOption
}

// With type 19 the path holds one entry, whose entityType is the path type and whose single set
// bit packs as 0x80; with type 0 the path stays empty and the doubles after it are still read in
// step.
TEST(AcshDecoders, LoftHasAPathOnlyForANonZeroType) {
  for (std::uint32_t pathType : {0u, 19u}) {
    SCOPED_TRACE(pathType);
    ObjectWriter w;
    writeNodeStart(w);
    writeLoftPart(w, pathType);
    writeNodeEnd(w);
    AcshNodeData node;
    node.className = "ACSH_LOFT_CLASS";
    ASSERT_TRUE(decodeAcshNode(finishedRecord(w), false, node));
    ASSERT_EQ(node.loft.crossSections.size(), 2u);
    EXPECT_EQ(node.loft.crossSections[1].bits, (std::vector<std::uint8_t>{0x90}));
    EXPECT_TRUE(node.loft.guides.empty());
    ASSERT_EQ(node.loft.path.size(), pathType == 0 ? 0u : 1u);
    if (pathType != 0) {
      EXPECT_EQ(node.loft.path[0].entityType, 19);
      EXPECT_EQ(node.loft.path[0].bits, (std::vector<std::uint8_t>{0x80}));
    }
    EXPECT_EQ(node.loft.endDraftMagnitude, 2.0);
    // Flags 1, 2, 5 and 8 of the written pattern land in arcLengthParameterization, noTwist,
    // closedSurfaces and virtualGuide, and normalOption is read after all eight.
    EXPECT_EQ(node.loft.arcLengthParameterization, 1);
    EXPECT_EQ(node.loft.noTwist, 0);
    EXPECT_EQ(node.loft.closedSurfaces, 1);
    EXPECT_EQ(node.loft.virtualGuide, 0);
    EXPECT_EQ(node.loft.normalOption, 3);
  }
}

// A count of 4096 chunks cannot fit in the few bits written, so the reader marks the record
// malformed and returns no chunks.
TEST(AcshDecoders, EntityChunkCountBeyondTheStreamIsRefused) {
  ObjectWriter w;
  w.data.writeBitLong(4096);  // chunk count, far more than the record holds
  ObjectReader reader(finishedRecord(w), false);
  std::vector<AcshEntityChunk> chunks;
  reader.readEntityChunks(chunks);
  EXPECT_TRUE(reader.malformed);
  EXPECT_TRUE(chunks.empty());
}

// The history record carries its node id, two flags and a handle to its graph, which here points
// at the graph record built next.
TEST(AcshDecoders, HistoryAndGraph) {
  ObjectWriter h;
  writeObjectStart(h, 0xC0);
  h.data.writeBitLong(33);   // majorVersion
  h.data.writeBitLong(427);  // minorVersion
  h.data.writeBitLong(2);    // nodeId
  h.data.writeBit(true);     // showHistory
  h.data.writeBit(false);    // recordHistory
  writeObjectLinks(h, 0xD0);
  h.handles.writeHandle(5, 0xC1);  // graph
  AcshHistoryData history;
  ASSERT_TRUE(decodeAcshHistory(finishedRecord(h), false, history));
  EXPECT_EQ(history.nodeId, 2);
  EXPECT_TRUE(history.showHistory);
  EXPECT_EQ(history.graph.value, 0xC1u);

  for (std::uint32_t edges : {0u, 1u}) {
    SCOPED_TRACE(edges);
    ObjectWriter g;
    writeObjectStart(g, 0xC1);
    g.data.writeBitLong(1);  // hasGraph
    g.data.writeBitLong(1);  // value2
    g.data.writeBitLong(2);  // node count
    for (std::uint32_t n = 0; n < 2; ++n) {
      g.data.writeBitLong(n);   // index
      g.data.writeBitLong(32);  // edgeFlags
      g.data.writeBitLong(1);   // nextId
      for (int i = 0; i < 4; ++i) g.data.writeBitLong(0xFFFFFFFFu);  // nodeIds
    }
    g.data.writeBitLong(edges);  // edgeCount; edges behind it are not decoded
    if (edges != 0) g.data.writeBitLong(7);
    writeObjectLinks(g, 0xC0);
    g.handles.writeHandle(5, 0xB0);  // expressions
    g.handles.writeHandle(5, 0xB1);
    EvaluationGraphData graph;
    // A nonzero edge count makes decoding return false, yet the two nodes read before it stay in
    // graph.nodes; their expression handles, assigned one per node in order, are checked only on
    // success.
    EXPECT_EQ(decodeEvaluationGraph(finishedRecord(g), false, graph), edges == 0);
    ASSERT_EQ(graph.nodes.size(), 2u);
    EXPECT_EQ(graph.nodes[1].index, 1);
    // A node id written as 0xFFFFFFFF reads back as -1.
    EXPECT_EQ(graph.nodes[1].nodeIds[3], -1);
    if (edges == 0) {
      EXPECT_EQ(graph.nodes[1].expression.value, 0xB1u);
    }
  }
}

}  // namespace
}  // namespace kdraw::dwg
