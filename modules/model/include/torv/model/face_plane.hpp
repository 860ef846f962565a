#pragma once

#include "torv/math/vector.hpp"

// Planes, axes and sketch frames, each in the coordinates of one component.
namespace torv::kest::model {

// A plane; its own y direction is normal x x.
struct FacePlane {
  math::Vector3 origin;
  math::Vector3 normal;  // unit
  math::Vector3 x;       // unit, in the plane

  [[nodiscard]] bool operator==(const FacePlane&) const = default;
};

struct AxisLine {
  math::Vector3 origin;
  math::Vector3 direction;

  [[nodiscard]] bool operator==(const AxisLine&) const = default;
};

// Where a sketch sits on its plane.
struct SketchPlacement {
  // Along the plane's own x and y, before turning or flipping; mm.
  math::Vector2 origin;
  // Counter-clockwise about the sketch's normal, seen from where it points; rad.
  double angle = 0;
  // Seen from the plane's other side: the sketch's normal is the plane's reversed.
  bool flipped = false;

  [[nodiscard]] bool operator==(const SketchPlacement&) const = default;
};

// A sketch's coordinate system: the sketch point (u, v) lies at
// origin + u x + v y. The default is the identity.
struct SketchFrame {
  math::Vector3 origin;
  math::Vector3 x{1, 0, 0};
  math::Vector3 y{0, 1, 0};
  math::Vector3 normal{0, 0, 1};

  // The model-space point at sketch coordinates (u, v).
  [[nodiscard]] math::Vector3 pointAt(const math::Vector2& uv) const noexcept;
  [[nodiscard]] bool operator==(const SketchFrame&) const = default;
};

// The frame of a sketch placed on the plane; the directions are taken as
// unit vectors and not normalised again.
[[nodiscard]] SketchFrame frameOnPlane(const math::Vector3& origin, const math::Vector3& normal,
                                       const math::Vector3& x, const SketchPlacement& placement);
[[nodiscard]] SketchFrame frameOnPlane(const FacePlane& plane, const SketchPlacement& placement);
// The placement a new sketch gets on a work plane or a face: turned half a
// turn when the plane's own y points downward, so that its y points up.
[[nodiscard]] SketchPlacement uprightPlacement(const FacePlane& plane);

}  // namespace torv::kest::model
