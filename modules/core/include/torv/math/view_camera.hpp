#pragma once

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"

namespace torv::math {

// Where a picture looks from. Lengths are millimetres, `roll` radians.
struct ViewCamera {
  Vector3 eye{0, 0, 1};     // from the target towards the eye; any non-zero length
  Vector3 target{};         // the point looked at
  Vector3 up{0, 1, 0};      // wanted up of the picture; need not be square to `eye`
  bool perspective = false;
  double distance = 0;      // eye distance from the target in perspective, used above 0
  double focalLength = 50;  // of the equivalent 35 mm camera
  double roll = 0;          // turn of the picture about the view direction
  bool clipNear = false;
  bool clipFar = false;
  // The near depth is the eye distance (`distance`, else the length of `eye`)
  // instead of `nearDepth`.
  bool nearAtEye = true;
  double nearDepth = 0;  // in view coordinates
  double farDepth = 0;   // in view coordinates

  // `eye` as a unit vector; (0, 0, 1) when it has no length.
  [[nodiscard]] Vector3 forward() const noexcept;
  // The picture's right as a unit vector, turned by `roll`.
  [[nodiscard]] Vector3 right() const noexcept;
  // From design coordinates to view coordinates: x to the right of the
  // picture, y up, z towards the eye (the camera looks along -z).
  [[nodiscard]] Matrix4 viewMatrix() const noexcept;
};

}  // namespace torv::math
