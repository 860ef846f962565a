#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/engine/region.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class BlockReferenceEntity;
class DimensionEntity;
class DimStyleTable;
class Drawing;
class Entity;
class LeaderEntity;
class MLeaderEntity;
class SubDMeshEntity;
struct DimStyle;
struct SubDMeshData;
}  // namespace torv::engine

// Readers of the DXF kinds whose bodies are more than the record's slots:
// dimensions, block attributes, heavy polylines and meshes, hatch boundaries
// and patterns, leaders and multileaders.
namespace torv::io::dxf {

// A real read where the file means an integer (counts, types, degrees):
// truncated, NaN giving 0 and anything beyond 32 bits clamped, since a
// plain cast of such a value is undefined.
[[nodiscard]] std::int32_t truncatedInt(double value) noexcept;

// ---- Dimensions

struct DimensionRecord {
  bool arc = false;  // ARC_DIMENSION
  bool largeRadial = false;  // LARGE_RADIAL_DIMENSION
  std::int32_t flags = 0;  // 70; the kind is its low four bits
  math::Vector2 p10, p11, p13, p14, p15, p16;
  double real140 = 0, real41 = 0, real44 = 0, real45 = 0;
  double a50 = 0, a52 = 0, a53 = 0;  // degrees
  bool has50 = false, has52 = false, has53 = false;
  std::int32_t attachment = 0;  // 71
  std::string t1, t3, t4;
  bool mirrored = false;
  // ARC_DIMENSION only.
  double arcStart = 0, arcEnd = 0;  // radians
  bool arcAnglesDiffer = false;
  std::int32_t arcSecond70 = 0;
};

[[nodiscard]] std::unique_ptr<engine::DimensionEntity> buildDimension(const DimensionRecord& record,
                                                                      const engine::DimStyleTable* styles);
// Whether a rotated dimension is really aligned; may move the dimension
// line point of a horizontal or vertical one onto the points' midline.
[[nodiscard]] bool classifyLinearDimension(math::Vector2 p13, math::Vector2 p14, math::Vector2& dimLine,
                                           double angleDegrees);
[[nodiscard]] bool sameLineDirection(double a, double b) noexcept;
[[nodiscard]] math::Vector2 fartherPoint(math::Vector2 reference, math::Vector2 a, math::Vector2 b) noexcept;
[[nodiscard]] double directionAngle(math::Vector2 vector) noexcept;
void applyDimStyleDefaults(engine::DimensionEntity& dimension, const engine::DimStyle& style);

// ---- Attributes of block references

struct AttributeValues {
  std::string tag;
  std::string value;
  double x = 0, y = 0;
  double height = 0;
  double rotationDegrees = 0;
  std::string style;
  std::int32_t flags = 0;
  std::string layer;
  std::int32_t colorIndex = 256;
  std::int32_t trueColor = -1;
  std::uint8_t hAlign = 0, vAlign = 0;
  std::int32_t generation = 0;
  double widthFactor = 0;
  double obliqueDegrees = 0;
  bool negativeNormal = false;
};

void readAttribute(engine::BlockReferenceEntity& reference, const engine::Drawing& drawing,
                   const AttributeValues& values);
[[nodiscard]] double attributeScaleRatio(const engine::BlockReferenceEntity& reference) noexcept;

// ---- Heavy polylines and meshes

struct PolylineVertex {
  double x = 0, y = 0, z = 0;
  double startWidth = 0, endWidth = 0, bulge = 0;
  std::int32_t flags = 0;
  std::int32_t index71 = 0, index72 = 0, index73 = 0, index74 = 0;
};

void buildPolyline(std::vector<std::unique_ptr<engine::Entity>>& out, std::int32_t flags, std::int32_t surfaceType,
                   std::int32_t mCount, std::int32_t nCount, double defaultStartWidth, double defaultEndWidth,
                   const std::vector<PolylineVertex>& vertices);
[[nodiscard]] std::unique_ptr<engine::SubDMeshEntity> readSubDMesh(const std::vector<GroupCodePair>& pairs);
void readSubDMeshData(const std::vector<GroupCodePair>& pairs, engine::SubDMeshData& data);

// ---- Hatch boundaries

// Reads a pair list strictly in order.
struct PairCursor {
  const std::vector<GroupCodePair>& pairs;
  std::size_t index = 0;

  [[nodiscard]] bool at(std::int32_t code) const noexcept;
  // The pair's number when it has that code (and the cursor moves on), else
  // the default.
  double take(std::int32_t code, double fallback = 0) noexcept;
};

[[nodiscard]] std::vector<engine::HatchLoop> readHatchBoundaryPaths(const std::vector<GroupCodePair>& pairs);
[[nodiscard]] engine::HatchEllipseEdge makeEllipseEdge(math::Vector2 center, math::Vector2 major, double ratio,
                                                       double startDegrees, double endDegrees,
                                                       bool counterClockwise);

// ---- Hatch patterns and associations

struct HatchPatternLineRecord {
  double angle = 0;  // degrees
  math::Vector2 base;
  math::Vector2 offset;
  std::vector<double> dashes;
};

bool readHatchPatternLine(std::int32_t code, double value, std::vector<HatchPatternLineRecord>& records);
[[nodiscard]] engine::HatchPattern unitHatchPattern(const std::string& name,
                                                    const std::vector<HatchPatternLineRecord>& records,
                                                    double scale, double angle);
[[nodiscard]] bool hatchPatternsMatch(const engine::HatchPattern& a, const engine::HatchPattern& b);
void resolveHatchPattern(engine::HatchEntity& hatch, engine::Drawing& drawing,
                         const std::vector<HatchPatternLineRecord>& records);
void readHatchAssociations(engine::HatchEntity& hatch, const std::vector<GroupCodePair>& pairs);
void setHatchAssociations(engine::HatchEntity& hatch, const std::vector<std::pair<std::uint64_t, std::int32_t>>& entries);

// ---- Leaders and multileaders

struct MLeaderRead {
  std::unique_ptr<engine::MLeaderEntity> entity;
  bool annotative = false;
  std::optional<double> elevation;
  std::string styleHandle;
  std::string blockHandle;
};

[[nodiscard]] MLeaderRead readMLeader(const std::vector<GroupCodePair>& pairs);

}  // namespace torv::io::dxf
