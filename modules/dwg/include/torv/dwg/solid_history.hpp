#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/dwg/basic_types.hpp"

// The creation history of a 3D solid: the primitive, sweep, revolution or
// loft that made its shape. Plain values, copied deeply with their solid.
namespace kdraw {

inline constexpr std::array<double, 16> kIdentityTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A planar profile as a lightweight polyline.
struct SolidHistoryCurve {
  std::int64_t closed = 0;  // 1 when closed
  double constantWidth = 0;
  double elevation = 0;
  double thickness = 0;
  Point3 normal{0, 0, 1};
  std::vector<Point2> points;
  std::vector<double> bulges;
  std::vector<std::pair<double, double>> widths;  // start and end width per vertex
};

// An entity stored inside a history record.
struct SolidHistoryEntityData {
  std::int64_t entityType = 0;  // DWG object type: 77 polyline, 17 arc, 18 circle, 19 line
  std::int64_t bitCount = 0;
  std::vector<std::uint8_t> bits;  // most significant bit first, the last byte padded with 0
};

// A cross section, guide or path of a loft.
struct SolidHistoryEntry {
  std::int64_t entityType = 77;
  std::int64_t bitCount = 0;
  std::vector<std::uint8_t> bits;
  std::optional<SolidHistoryCurve> curve;  // when the data could be read as a curve
};

// Sweeps and extrusions.
struct SolidHistorySweepPart {
  Point3 direction;
  double draftAngle = 0;
  double startDraftDistance = 0;
  double endDraftDistance = 0;
  double twistAngle = 0;
  double scaleFactor = 1.0;
  double alignAngle = 0;
  bool solid = true;
  std::int32_t alignment = 2;
  std::int32_t option71 = 2;
  bool alignStart = true;
  bool bank = false;
  bool basePointSet = true;
  bool sweepTransformComputed = true;
  bool pathTransformComputed = true;
  Point3 extraVector{1, 1, 1};  // carried by the DWG form only
  Point3 referenceVector;       // carried by the DXF form only
  std::array<double, 16> sweepTransform = kIdentityTransform;  // row by row
  std::array<double, 16> pathTransform = kIdentityTransform;
  SolidHistoryCurve profileCurve;
  SolidHistoryCurve pathCurve;
  std::optional<SolidHistoryEntityData> profileData;
  std::optional<SolidHistoryEntityData> pathData;
};

struct SolidHistoryRevolvePart {
  Point3 axisPoint;
  Point3 axisDirection{0, 0, 1};
  double revolveAngle = 0;
  double startAngle = 0;
  SolidHistoryCurve profileCurve;
  std::optional<SolidHistoryEntityData> profileData;
  double draftAngle = 0;
  double startDraftDistance = 0;
  double endDraftDistance = 0;
  double twistAngle = 0;
  bool solid = true;
  bool closeToAxis = false;
};

inline constexpr double kLoftDefaultDraftAngle = 1.5707963267948966;  // a right angle

struct SolidHistoryLoftPart {
  std::vector<SolidHistoryEntry> crossSections;
  std::vector<SolidHistoryEntry> guides;
  std::optional<SolidHistoryEntry> path;
  std::int32_t normalOption = 0;
  double startDraftAngle = kLoftDefaultDraftAngle;
  double endDraftAngle = kLoftDefaultDraftAngle;
  double startDraftMagnitude = 0;
  double endDraftMagnitude = 0;
  bool arcLengthParameterization = false;
  bool noTwist = true;
  bool alignDirection = true;
  bool simpleSurfaces = true;
  bool closedSurfaces = false;
  bool solid = true;
  bool ruledSurface = false;
  bool virtualGuide = true;
};

struct SolidHistory {
  std::string className;  // of the history's node, e.g. "ACSH_BOX_CLASS"
  std::array<double, 16> transform = kIdentityTransform;
  std::vector<double> primitiveValues;  // the primitive's dimensions in file order
  std::int32_t sideCount = 0;           // a pyramid's number of sides
  std::int32_t stepId = 1;
  bool showHistory = false;
  bool recordHistory = false;
  std::optional<SolidHistorySweepPart> sweep;
  std::optional<SolidHistoryRevolvePart> revolve;
  std::optional<SolidHistoryLoftPart> loft;
};

// The number of dimensions a primitive history class stores (3 box, wedge
// and pyramid, 4 cylinder and cone, 2 torus, 1 sphere), 0 for any other
// name. Names compare exactly, case included.
[[nodiscard]] int acshPrimitiveValueCount(std::string_view className) noexcept;
// True for exactly "ACSH_SWEEP_CLASS" and "ACSH_EXTRUSION_CLASS".
[[nodiscard]] bool isSweptHistoryClass(std::string_view className) noexcept;

}  // namespace kdraw
