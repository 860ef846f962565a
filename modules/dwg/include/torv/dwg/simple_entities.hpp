#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// The entities of a few points, a radius or a text. "normal" is the
// extrusion direction of the entity's object coordinate system.
namespace kdraw {

struct LineEntity : EntityBase<LineEntity, entitykind::line> {
  Point3 start;
  Point3 end;
};

struct PointEntity : EntityBase<PointEntity, entitykind::point> {
  Point3 position;
};

struct CircleEntity : EntityBase<CircleEntity, entitykind::circle> {
  Point3 center;
  double radius = 0.0;
  Point3 normal{0, 0, 1};
};

struct ArcEntity : EntityBase<ArcEntity, entitykind::arc> {
  Point3 center;
  double radius = 0.0;
  double startAngle = 0.0;  // degrees
  double endAngle = 0.0;    // degrees
  Point3 normal{0, 0, 1};
};

struct TextEntity : EntityBase<TextEntity, entitykind::text> {
  Point3 insertionPoint;  // first alignment point
  Point3 alignmentPoint;  // second alignment point
  std::string text;
  double height = 1.0;
  double rotation = 0.0;  // degrees
  double widthFactor = 1.0;
  double oblique = 0.0;              // degrees
  std::int32_t generationFlags = 0;  // 2 backwards, 4 upside down
  std::int32_t horizontalAlignment = 0;
  std::int32_t verticalAlignment = 0;
  std::string style = "Standard";
  Point3 normal{0, 0, 1};
};

struct EllipseEntity : EntityBase<EllipseEntity, entitykind::ellipse> {
  Point3 center;
  Point3 majorAxis;                         // end of the major axis relative to the centre
  double ratio = 1.0;                       // minor to major
  double startParameter = 0.0;              // radians
  double endParameter = 6.283185307179586;  // radians: a full ellipse
  Point3 normal{0, 0, 1};
};

struct RayEntity : EntityBase<RayEntity, entitykind::ray> {
  Point3 basePoint;
  Point3 direction{1, 0, 0};
};

// A construction line, infinite both ways.
struct XlineEntity : EntityBase<XlineEntity, entitykind::xline> {
  Point3 basePoint;
  Point3 direction{1, 0, 0};
};

struct Face3DEntity : EntityBase<Face3DEntity, entitykind::face3d> {
  std::array<Point3, 4> corners{};
  std::int32_t invisibleEdges = 0;  // 1, 2, 4, 8 for the first to fourth edge
};

// Both SOLID and TRACE.
struct SolidEntity : EntityBase<SolidEntity, entitykind::solid> {
  std::array<Point3, 4> corners{};
  bool isTrace = false;
  Point3 normal{0, 0, 1};
};

// A feature control frame.
struct ToleranceEntity : EntityBase<ToleranceEntity, entitykind::tolerance> {
  std::string dimStyle = "Standard";
  Point3 insertionPoint;
  Point3 xAxis{1, 0, 0};  // direction of the frame
  Point3 normal{0, 0, 1};
  std::string text;  // the frame's contents with their control codes
};

// A shape from a shape file. Read from DXF it has a name and no number,
// from DWG a number and no name, until the shape files fill the other.
struct ShapeEntity : EntityBase<ShapeEntity, entitykind::shape> {
  Point3 insertionPoint;
  double size = 1.0;
  std::string name;
  std::int32_t number = 0;  // inside its shape file
  std::string shapeFile;    // the shape-file or font file the shape comes from
  double rotation = 0.0;    // degrees
  double widthFactor = 1.0;
  double oblique = 0.0;  // degrees
  Point3 normal{0, 0, 1};
};

}  // namespace kdraw
