#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Constraints between sketch entities: geometric relations and dimensions.
namespace torv::kest::sketch {

enum class PointRole : std::int32_t { point, start, end, center, node };

// One point of one entity. `index` is the node number for role node, else 0.
struct PointRef {
  std::uint64_t entity = 0;
  PointRole role = PointRole::point;
  std::int32_t index = 0;

  [[nodiscard]] bool operator==(const PointRef&) const = default;
};

enum class ConstraintKind : std::int32_t {
  coincident,
  pointOnCurve,
  horizontal,
  vertical,
  fix,
  distance,
  parallel,
  perpendicular,
  collinear,
  concentric,
  midpoint,
  equal,
  tangent,
  symmetric,
  smooth,
  horizontalDistance,
  verticalDistance,
  lineDistance,
  radius,
  diameter,
  angle,
  arcLength,
  circleDistance,
  linearDiameter,
  offsetDistance,
};

struct Constraint {
  std::uint64_t id = 0;  // never 0 inside a sketch; shares the entities' id space
  ConstraintKind kind = ConstraintKind::coincident;
  std::vector<PointRef> points;         // in the order the kind reads them
  std::vector<std::uint64_t> entities;  // entity ids, in order
  // A dimension's value in millimetres or radians; 0 for other kinds.
  double value = 0;
  // A driven dimension only measures the geometry.
  bool driven = false;
  // Which side a dimension measures: for an angle of two lines bit 0 reverses
  // the first line and bit 1 the second; for a circle distance 0 is the near
  // side and 1 the far side. 0 otherwise.
  std::int32_t option = 0;
  // The design parameter whose value a driving dimension takes; 0 for none.
  std::uint64_t parameter = 0;
};

// The key in saved sketches and scripts ("point_on_curve"); any value past the
// last gives "offset_distance".
[[nodiscard]] std::string_view constraintKey(ConstraintKind kind) noexcept;
// The first word or words of messages ("Horizontal distance"); any value past
// the last gives "Offset".
[[nodiscard]] std::string_view constraintLabel(ConstraintKind kind) noexcept;
// "point", "start", "end", "center", and "node" for every other role.
[[nodiscard]] std::string_view pointRoleKey(PointRole role) noexcept;
// The 25 kinds in value order; a key is read back by comparing it with each
// kind's key in this order.
[[nodiscard]] const std::vector<ConstraintKind>& allConstraintKinds();
[[nodiscard]] bool isDimension(ConstraintKind kind) noexcept;
[[nodiscard]] bool isAngle(ConstraintKind kind) noexcept;

}  // namespace torv::kest::sketch
