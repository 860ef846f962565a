#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// Hatches: boundary paths in the hatch's plane, a pattern of lines or a
// solid or gradient fill.
namespace kdraw {

namespace hatchedge {
inline constexpr std::int32_t line = 0, circularArc = 1, ellipticArc = 2, spline = 3;
}

// One edge of a path; the members its type does not use keep their defaults.
struct HatchEdge {
  std::int32_t type = hatchedge::line;
  Point2 start;      // line
  Point2 end;        // line
  Point2 center;     // arcs
  Point2 majorAxis;  // end of an ellipse's major axis relative to the centre
  double radius = 0.0;
  double startAngle = 0.0;  // degrees
  double endAngle = 0.0;    // degrees
  double ratio = 1.0;       // an ellipse's minor to major
  std::int32_t counterClockwise = 1;
  std::int32_t degree = 3;  // spline
  bool rational = false;
  bool periodic = false;
  std::vector<double> knots;
  std::vector<Point2> controlPoints;
  std::vector<double> weights;
  std::vector<Point2> fitPoints;
  Point2 startTangent;
  Point2 endTangent;
};

struct HatchPolylineVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
};

// One boundary path: a polyline or a list of edges.
struct HatchPath {
  std::int32_t flags = 0;   // 1 external, 2 polyline, 4 derived, 8 text box, 16 outermost
  bool isPolyline = false;  // the flags hold 2
  bool hasBulge = false;
  bool closed = false;
  std::vector<HatchPolylineVertex> polyline;
  std::vector<HatchEdge> edges;
  std::int32_t sourceCount = 0;  // source boundary objects
  std::vector<std::uint64_t> sourceHandles;
};

struct HatchPatternLine {
  double angle = 0;  // degrees
  Point2 basePoint;
  Point2 offset;
  std::vector<double> dashes;  // positive a dash, negative a gap, 0 a dot
};

struct HatchGradientStop {
  double value = 0;
  std::int32_t colorIndex = 0;
  std::int32_t rgb = 0;  // 0xRRGGBB
};

struct HatchGradient {
  std::string name = "LINEAR";
  double angle = 0.0;  // radians
  double shift = 0.0;
  double tint = 1.0;
  bool singleColor = false;
  std::int32_t reserved = 0;
  std::vector<HatchGradientStop> stops;
};

struct HatchEntity : EntityBase<HatchEntity, entitykind::hatch> {
  Point3 elevationPoint;  // only z, the hatch's elevation, counts
  Point3 normal{0, 0, 1};
  std::string patternName = "SOLID";
  bool solidFill = true;
  bool associative = false;
  std::vector<HatchPath> paths;
  std::int32_t style = 0;        // 0 normal (odd parity), 1 outer, 2 ignore
  std::int32_t patternType = 1;  // 0 user-defined, 1 predefined, 2 custom
  double patternAngle = 0.0;     // degrees
  double patternScale = 1.0;     // or line spacing
  bool patternDouble = false;    // a cross-hatched user pattern
  std::vector<HatchPatternLine> patternLines;
  double pixelSize = 0.0;
  std::vector<Point2> seedPoints;
  std::optional<HatchGradient> gradient;
};

}  // namespace kdraw
