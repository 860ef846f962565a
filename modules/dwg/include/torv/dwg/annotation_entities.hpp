#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// Multi-line text, dimensions, leaders and multileaders.
namespace kdraw {

struct MTextEntity : EntityBase<MTextEntity, entitykind::mtext> {
  Point3 insertionPoint;
  Point3 xAxis{1, 0, 0};  // text direction
  Point3 normal{0, 0, 1};
  double height = 1.0;  // nominal text height
  double rectangleWidth = 0.0;
  double rectangleHeight = 0.0;      // of the text box
  std::int32_t attachment = 1;       // 1 to 9, top left first
  std::int32_t drawingDirection = 1;
  std::int32_t lineSpacingStyle = 1;
  double lineSpacingFactor = 1.0;
  std::string text;  // with its formatting codes
  std::string style = "Standard";
  std::int32_t backgroundFlags = 0;  // 1 fill on, 2 the drawing's background colour, 16 text frame
  std::int32_t backgroundColorIndex = 1;
  // Flag (1 when an RGB colour is set), red, green, blue. Setting the index
  // clears it; setting it leaves the index.
  std::array<std::uint8_t, 4> backgroundTrueColor{};
  double backgroundScale = 1.5;  // border offset factor
  std::int32_t backgroundTransparency = 0;
  std::int32_t columnType = 0;  // 0 none, 1 static, 2 dynamic
  std::int32_t columnCount = 0;
  double columnWidth = 0.0;
  double columnGutter = 0.0;
  bool columnAutoHeight = false;
  bool columnFlowReversed = false;
  // Only dynamic columns without auto height have them, one per column.
  std::vector<double> columnHeights;
};

// Dimension types.
namespace dimtype {
inline constexpr std::uint8_t rotated = 0, aligned = 1, angular2Line = 2, diameter = 3, radius = 4,
                              angular3Point = 5, ordinate = 6, arcLength = 7, joggedRadius = 8;
}

struct DimensionEntity : EntityBase<DimensionEntity, entitykind::dimension> {
  std::uint8_t type = dimtype::aligned;
  Point3 textMidpoint;
  Point3 definitionPoint;
  Point3 definitionPoint2;
  Point3 definitionPoint3;
  Point3 definitionPoint4;
  Point3 definitionPoint5;  // of an arc-length dimension, its first leader point
  Point3 normal{0, 0, 1};
  std::string text;  // empty: the measurement
  std::string dimStyle = "Standard";
  std::string block;  // holds the dimension's graphics
  double elevation = 0.0;
  double textRotation = 0.0;         // degrees
  double horizontalDirection = 0.0;  // degrees
  double measurement = 0.0;
  double oblique = 0.0;   // extension lines of linear dimensions, degrees
  double rotation = 0.0;  // of a rotated dimension, degrees
  double leaderLength = 0.0;  // of radius and diameter dimensions
  // 32 block used by this dimension alone, 64 ordinate of an X value, 128
  // text placed by the user; from DXF the low three bits also give the type.
  std::int32_t flags = 0;
  std::int32_t attachment = 5;
  std::int32_t lineSpacingStyle = 1;
  double lineSpacingFactor = 1.0;
  double arcStartParameter = 0.0;  // arc-length dimensions from here on
  double arcEndParameter = 0.0;
  bool arcPartial = false;
  bool arcHasLeader = false;
  Point3 arcLeaderPoint;  // the second leader point
};

struct LeaderEntity : EntityBase<LeaderEntity, entitykind::leader> {
  std::string dimStyle = "Standard";
  std::int32_t annotationType = 3;  // 0 text, 1 tolerance, 2 block reference, 3 none
  std::int32_t pathType = 0;        // 0 straight segments, 1 spline
  bool hasArrowhead = true;
  bool hooklineDirection = true;  // the hook line runs along the horizontal direction
  bool hasHookline = true;
  Point3 normal{0, 0, 1};
  Point3 horizontalDirection{1, 0, 0};
  Point3 blockOffset;       // from the block reference's insertion point
  Point3 annotationOffset;  // of the last vertex from the annotation's placement
  Point3 planeOrigin;
  std::vector<Point3> vertices;
  double textHeight = 1.0;
  double textWidth = 0.0;
};

// One branch of a multileader. A dogleg length of -1 was not given.
struct MultiLeaderLeader {
  Point3 lastPoint;  // where the branch meets the landing
  Point3 doglegDirection{1, 0, 0};
  double doglegLength = -1.0;
  std::vector<std::vector<Point3>> lines;  // each leader line's vertices
};

// Lengths and sizes of -1 were not given.
struct MultiLeaderEntity : EntityBase<MultiLeaderEntity, entitykind::multiLeader> {
  std::string style = "Standard";
  std::int32_t contentType = 2;  // 0 none, 1 block, 2 multi-line text
  std::string textContent;       // with its formatting codes
  // The block's name; while a DXF file is read, possibly the byte 0x01
  // followed by the block record's hexadecimal handle.
  std::string blockContent;
  Point3 textLocation;
  Point3 textNormal{0, 0, 1};
  // Every leader point in reading order: each branch's last point, then the
  // vertices of its lines.
  std::vector<Point3> points;
  double textHeight = 1.0;
  double scale = 1.0;  // of the whole content
  double doglegLength = -1.0;  // of the first branch
  double arrowheadSize = -1.0;
  double landingGap = -1.0;
  double entityDoglegLength = -1.0;  // the entity's own
  std::vector<MultiLeaderLeader> leaders;
};

}  // namespace kdraw
