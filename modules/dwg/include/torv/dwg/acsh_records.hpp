#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/object_decoders.hpp"
#include "torv/dwg/solid_history.hpp"

// The decode records of the objects that carry a solid's history: the
// history object, its evaluation graph and the graph's nodes.
namespace kdraw::dwg {

struct ObjectRecord;

struct AcshHistoryData : ObjectCommon {
  std::int64_t majorVersion = 33;
  std::int64_t minorVersion = 427;
  std::int64_t nodeId = 1;
  bool showHistory = false;
  bool recordHistory = false;
  HandleRef graph;
};

struct EvaluationGraphNode {
  std::int64_t index = 0;
  std::int64_t edgeFlags = 32;
  std::int64_t nextId = 1;
  std::array<std::int64_t, 4> nodeIds{-1, -1, -1, -1};
  HandleRef expression;  // the node's object
};

struct EvaluationGraphData : ObjectCommon {
  std::int64_t hasGraph = 1;
  std::int64_t value2 = 1;
  std::vector<EvaluationGraphNode> nodes;
  std::int64_t edgeCount = 0;  // edges behind a non-zero count are not decoded
};

// Embedded entity data as decoded.
struct AcshEntityChunk {
  std::int64_t entityType = 0;
  std::int64_t bitCount = 0;
  std::vector<std::uint8_t> bits;
};

struct AcshSweepData {
  std::int64_t majorVersion = 33;
  std::int64_t minorVersion = 427;
  Point3 direction;
  double draftAngle = 0;
  double startDraftDistance = 0;
  double endDraftDistance = 0;
  double twistAngle = 0;
  double scaleFactor = 1.0;
  double alignAngle = 0;
  std::int64_t solid = 1;
  std::int64_t alignment = 2;
  std::int64_t option71 = 2;
  std::int64_t alignStart = 1;
  std::int64_t bank = 0;
  std::int64_t basePointSet = 1;
  std::int64_t sweepTransformComputed = 1;
  Point3 extraVector{1, 1, 1};
  std::int64_t pathTransformComputed = 1;
  std::array<double, 16> sweepTransform{};
  std::array<double, 16> pathTransform{};
  std::int64_t profileType = 77;  // 0: no bits follow
  std::int64_t profileBitCount = 0;
  std::int64_t pathType = 77;  // 0: no bits follow
  std::int64_t pathBitCount = 0;
  std::vector<std::uint8_t> profileBits;
  std::vector<std::uint8_t> pathBits;
};

struct AcshRevolveData {
  std::int64_t majorVersion = 33;
  std::int64_t minorVersion = 427;
  Point3 axisPoint;
  Point3 axisDirection{0, 0, 1};
  double revolveAngle = 0;
  double startAngle = 0;
  std::int64_t profileType = 77;
  std::int64_t profileBitCount = 0;
  std::vector<std::uint8_t> profileBits;
  double draftAngle = 0;
  double startDraftDistance = 0;
  double endDraftDistance = 0;
  double twistAngle = 0;
  std::int64_t solid = 1;
  std::int64_t closeToAxis = 0;
};

struct AcshLoftData {
  std::int64_t majorVersion = 33;  // not stored in the stream
  std::int64_t minorVersion = 427;
  std::vector<AcshEntityChunk> crossSections;
  std::vector<AcshEntityChunk> guides;
  std::vector<AcshEntityChunk> path;  // at most one
  std::int64_t normalOption = 0;
  double startDraftAngle = kLoftDefaultDraftAngle;
  double endDraftAngle = kLoftDefaultDraftAngle;
  double startDraftMagnitude = 0;
  double endDraftMagnitude = 0;
  std::int64_t arcLengthParameterization = 0;
  std::int64_t noTwist = 1;
  std::int64_t alignDirection = 1;
  std::int64_t simpleSurfaces = 1;
  std::int64_t closedSurfaces = 0;
  std::int64_t solid = 1;
  std::int64_t ruledSurface = 0;
  std::int64_t virtualGuide = 1;
};

// A node of an evaluation graph: a primitive, sweep, extrusion, revolution
// or loft.
struct AcshNodeData : ObjectCommon {
  std::string className;  // set by the caller: picks the class part
  std::int64_t exprNodeId = -1;
  std::int64_t exprMajorVersion = 33;
  std::int64_t exprMinorVersion = 427;
  std::int64_t exprValueCode = -9999;
  std::int64_t exprValue = 1;  // kept without use
  std::int64_t nodeMajorVersion = 33;
  std::int64_t nodeMinorVersion = 427;
  std::array<double, 16> transform = kIdentityTransform;
  CmColor color;
  std::int64_t stepId = 1;
  std::int64_t primitiveMajorVersion = 33;
  std::int64_t primitiveMinorVersion = 427;
  std::vector<double> primitiveValues;
  std::int64_t sideCount = 0;  // a pyramid's number of sides
  AcshSweepData sweep;
  AcshRevolveData revolve;
  AcshLoftData loft;
  HandleRef material;
};

[[nodiscard]] bool decodeAcshHistory(const ObjectRecord& record, bool isR2013OrLater, AcshHistoryData& out);
[[nodiscard]] bool decodeEvaluationGraph(const ObjectRecord& record, bool isR2013OrLater, EvaluationGraphData& out);
// The caller sets `className` first.
[[nodiscard]] bool decodeAcshNode(const ObjectRecord& record, bool isR2013OrLater, AcshNodeData& out);

}  // namespace kdraw::dwg
