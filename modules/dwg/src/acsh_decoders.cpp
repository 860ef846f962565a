/*
 * Decodes the solid-history objects: a history record, an evaluation graph, and a history node
 * whose tail depends on its class name (loft, revolve, sweep or a primitive). Each public decode
 * function passes a lambda to decodeWholeRecord, which supplies an ObjectReader. Data fields come
 * from the reader's dataCursor in stream order; readObjectHandles and readHandle then take
 * references from the handle part. List counts and embedded bit blobs are clamped and checked
 * against the bits the data stream still holds, so a corrupt count gives an empty list or blob
 * instead of a huge allocation.
 */
#include <algorithm>

#include "bit_access.hpp"
#include "decode_fields.hpp"
#include "torv/dwg/acsh_records.hpp"
#include "torv/dwg/object_record.hpp"

namespace kdraw::dwg {
namespace {

using detail::bitDoubleOf;
using detail::signedLongOf;

// 2^24 bits, so 2 MiB. readBits turns any count above this, or below zero, into an empty blob.
constexpr std::int64_t kMaxEmbeddedBits = 16777216;
constexpr std::int64_t kMaxAcshListCount = 4096;
// The fewest data bits one listed element takes: a chunk is two BL, a graph
// node seven.
constexpr unsigned kLeastChunkBits = 4;
// A BL takes at least its two-bit prefix, so a chunk needs 2 × 2 = 4 bits and a node needs 7 × 2 =
// 14.
constexpr unsigned kLeastGraphNodeBits = 14;

// A list count clamped to 0 .. 4096 that the data stream must still be
// able to hold; otherwise the reader is marked malformed.
bool acshListCountFits(ObjectReader& reader, std::int64_t& count, unsigned leastBits) {
  // The clamp writes back through the reference. For example, -5 becomes 0 and gives an empty
  // list, and 100000 becomes 4096 before the stream test. On false the callers return before
  // resizing, so their list keeps its previous contents.
  count = std::clamp<std::int64_t>(count, 0, kMaxAcshListCount);
  return detail::countFitsStream(reader, count, detail::dataBitsLeft(reader), leastBits);
}

// Reads the 16 elements as BD, one after another in array order.
void readTransform(BitReader& in, std::array<double, 16>& matrix) {
  for (double& element : matrix) element = bitDoubleOf(in);
}

bool readFlag(BitReader& in) { return in.readBit() != 0; }

}  // namespace

// Packs n bits into (n + 7) / 8 bytes, most significant bit first. The vector is cleared before
// the fit test, so a count that is refused leaves it empty rather than stale.
void ObjectReader::readBits(std::vector<std::uint8_t>& bytes, std::int64_t n) {
  if (n < 0 || n > kMaxEmbeddedBits) n = 0;
  bytes.clear();
  if (!detail::countFitsStream(*this, n, detail::dataBitsLeft(*this), 1)) return;
  bytes.assign(static_cast<std::size_t>((n + 7) / 8), 0);
  std::int64_t left = n;
  for (std::uint8_t& byte : bytes) {
    const unsigned take = left >= 8 ? 8 : static_cast<unsigned>(left);
    // A short last byte is left-aligned. For example, with n = 11 the second byte takes 3 bits,
    // shifted up by 5, and its low 5 bits are zero.
    byte = static_cast<std::uint8_t>(detail::takeBits(dataCursor, take) << (8 - take));
    left -= take;
  }
}

// Reads a BL count, then for each chunk its entity type, its bit count and that many bits.
void ObjectReader::readEntityChunks(std::vector<AcshEntityChunk>& chunks) {
  std::int64_t count = signedLongOf(dataCursor);
  if (!acshListCountFits(*this, count, kLeastChunkBits)) return;
  chunks.resize(static_cast<std::size_t>(count));
  for (AcshEntityChunk& chunk : chunks) {
    chunk.entityType = signedLongOf(dataCursor);
    chunk.bitCount = signedLongOf(dataCursor);
    readBits(chunk.bits, chunk.bitCount);
  }
}

// When the node count does not fit, the method returns before edgeCount and the handle references
// are read, so those stay as they were.
void ObjectReader::readEvaluationGraph(EvaluationGraphData& graph) {
  readObjectCommon(graph);
  graph.hasGraph = signedLongOf(dataCursor);
  graph.value2 = signedLongOf(dataCursor);
  std::int64_t count = signedLongOf(dataCursor);
  if (!acshListCountFits(*this, count, kLeastGraphNodeBits)) return;
  graph.nodes.resize(static_cast<std::size_t>(count));
  for (EvaluationGraphNode& node : graph.nodes) {
    node.index = signedLongOf(dataCursor);
    node.edgeFlags = signedLongOf(dataCursor);
    node.nextId = signedLongOf(dataCursor);
    for (std::int64_t& id : node.nodeIds) id = signedLongOf(dataCursor);
  }
  graph.edgeCount = signedLongOf(dataCursor);
  readObjectHandles(graph);
  // The expressions come from the handle stream after the common handles, one per node in node
  // order. They cannot be read inside the first loop.
  for (EvaluationGraphNode& node : graph.nodes) node.expression = readHandle();
}

// Reads every field in fixed stream order. The profile and path each carry a bit count and blob
// only when their type is non-zero; otherwise their count and bits are left unchanged.
void ObjectReader::readAcshSweep(AcshSweepData& sweep) {
  BitReader& in = dataCursor;
  sweep.majorVersion = signedLongOf(in);
  sweep.minorVersion = signedLongOf(in);
  sweep.direction = readPoint3();
  sweep.draftAngle = bitDoubleOf(in);
  sweep.startDraftDistance = bitDoubleOf(in);
  sweep.endDraftDistance = bitDoubleOf(in);
  sweep.twistAngle = bitDoubleOf(in);
  sweep.scaleFactor = bitDoubleOf(in);
  sweep.alignAngle = bitDoubleOf(in);
  sweep.solid = readFlag(in);
  sweep.alignment = detail::signedShortOf(in);
  sweep.option71 = detail::signedShortOf(in);
  sweep.alignStart = readFlag(in);
  sweep.bank = readFlag(in);
  sweep.basePointSet = readFlag(in);
  sweep.sweepTransformComputed = readFlag(in);
  sweep.extraVector = readPoint3();
  sweep.pathTransformComputed = readFlag(in);
  readTransform(in, sweep.sweepTransform);
  readTransform(in, sweep.pathTransform);
  sweep.profileType = signedLongOf(in);
  if (sweep.profileType != 0) {
    sweep.profileBitCount = signedLongOf(in);
    readBits(sweep.profileBits, sweep.profileBitCount);
  }
  sweep.pathType = signedLongOf(in);
  if (sweep.pathType != 0) {
    sweep.pathBitCount = signedLongOf(in);
    readBits(sweep.pathBits, sweep.pathBitCount);
  }
}

void ObjectReader::readAcshRevolve(AcshRevolveData& revolve) {
  BitReader& in = dataCursor;
  revolve.majorVersion = signedLongOf(in);
  revolve.minorVersion = signedLongOf(in);
  revolve.axisPoint = readPoint3();
  revolve.axisDirection = readPoint3();
  revolve.revolveAngle = bitDoubleOf(in);
  revolve.startAngle = bitDoubleOf(in);
  revolve.draftAngle = bitDoubleOf(in);
  revolve.startDraftDistance = bitDoubleOf(in);
  revolve.endDraftDistance = bitDoubleOf(in);
  revolve.twistAngle = bitDoubleOf(in);
  revolve.solid = readFlag(in);
  revolve.closeToAxis = readFlag(in);
  revolve.profileType = signedLongOf(in);
  revolve.profileBitCount = signedLongOf(in);  // read whatever the type
  readBits(revolve.profileBits, revolve.profileBitCount);
}

// Cross-sections come before guides, and each list has its own count.
void ObjectReader::readAcshLoft(AcshLoftData& loft) {
  BitReader& in = dataCursor;
  readEntityChunks(loft.crossSections);
  readEntityChunks(loft.guides);
  const std::int64_t pathType = signedLongOf(in);
  if (pathType != 0) {
    // The path is held as a one-element chunk list whose entityType is the type just read. A zero
    // type leaves loft.path untouched.
    loft.path.assign(1, AcshEntityChunk{});
    AcshEntityChunk& path = loft.path.front();
    path.entityType = pathType;
    path.bitCount = signedLongOf(in);
    readBits(path.bits, path.bitCount);
  }
  loft.startDraftAngle = bitDoubleOf(in);
  loft.endDraftAngle = bitDoubleOf(in);
  loft.startDraftMagnitude = bitDoubleOf(in);
  loft.endDraftMagnitude = bitDoubleOf(in);
  // Each of the eight flags is one bit, stored as 0 or 1 in this exact order.
  for (std::int64_t* flag : {&loft.arcLengthParameterization, &loft.noTwist, &loft.alignDirection,
                             &loft.simpleSurfaces, &loft.closedSurfaces, &loft.solid, &loft.ruledSurface,
                             &loft.virtualGuide})
    *flag = readFlag(in);
  loft.normalOption = detail::signedShortOf(in);
}

// The common part and the expression and node headers come first. The class name then chooses
// which tail follows, and the handle references and the material handle come last.
void ObjectReader::readAcshNode(AcshNodeData& node) {
  BitReader& in = dataCursor;
  readObjectCommon(node);
  node.exprNodeId = signedLongOf(in);
  node.exprMajorVersion = signedLongOf(in);
  node.exprMinorVersion = signedLongOf(in);
  node.exprValueCode = detail::signedShortOf(in);
  node.exprValue = signedLongOf(in);
  node.nodeMajorVersion = signedLongOf(in);
  node.nodeMinorVersion = signedLongOf(in);
  readTransform(in, node.transform);
  readCmColor(node.color);
  node.stepId = signedLongOf(in);
  if (node.className == "ACSH_LOFT_CLASS") {
    readAcshLoft(node.loft);
  } else if (node.className == "ACSH_REVOLVE_CLASS") {
    readAcshRevolve(node.revolve);
  } else if (isSweptHistoryClass(node.className)) {
    readAcshSweep(node.sweep);
  } else {
    node.primitiveMajorVersion = signedLongOf(in);
    node.primitiveMinorVersion = signedLongOf(in);
    // The number of primitive values depends only on the class name. A count of zero reads no
    // values at all.
    node.primitiveValues.assign(static_cast<std::size_t>(acshPrimitiveValueCount(node.className)), 0.0);
    for (std::size_t i = 0; i < node.primitiveValues.size(); ++i) {
      node.primitiveValues[i] = bitDoubleOf(in);
      // A pyramid's side count sits right after its first dimension.
      if (i == 0 && node.className == "ACSH_PYRAMID_CLASS") node.sideCount = signedLongOf(in);
    }
  }
  readObjectHandles(node);
  node.material = readHandle();
}

// Returns decodeWholeRecord's result. The graph handle is read only after the common handle
// references.
bool decodeAcshHistory(const ObjectRecord& record, bool isR2013OrLater, AcshHistoryData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) {
    BitReader& in = reader.dataCursor;
    reader.readObjectCommon(out);
    out.majorVersion = signedLongOf(in);
    out.minorVersion = signedLongOf(in);
    out.nodeId = signedLongOf(in);
    out.showHistory = readFlag(in);
    out.recordHistory = readFlag(in);
    reader.readObjectHandles(out);
    out.graph = reader.readHandle();
  });
}

bool decodeEvaluationGraph(const ObjectRecord& record, bool isR2013OrLater, EvaluationGraphData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readEvaluationGraph(out); });
}

bool decodeAcshNode(const ObjectRecord& record, bool isR2013OrLater, AcshNodeData& out) {
  return detail::decodeWholeRecord(record, isR2013OrLater, [&out](ObjectReader& reader) { reader.readAcshNode(out); });
}

}  // namespace kdraw::dwg
