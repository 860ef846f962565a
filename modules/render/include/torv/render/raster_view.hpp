#pragma once

#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/math/view_camera.hpp"

namespace torv::render {

// The view a scene is drawn through. View coordinates: x to the right, y up,
// z toward the viewer (a larger z is nearer). Screen positions are in pixels
// of the buffer drawn into, y down; a larger projected depth is nearer.
struct RasterView {
  // Only `perspective`, `distance`, the clipping fields and the length of
  // `eye` are read.
  math::ViewCamera camera;
  math::Matrix4 view;        // model to view coordinates
  double centerX = 0;        // view coordinates (mm) at the picture's centre
  double centerY = 0;
  double scale = 1;          // pixels per millimetre
  double halfWidth = 0;      // half the picture in pixels
  double halfHeight = 0;

  RasterView() = default;
  // The view matrix is the camera's.
  RasterView(const math::ViewCamera& camera, double centerX, double centerY, double scale,
             double halfWidth, double halfHeight);

  // The camera is in perspective and its distance above 0.
  [[nodiscard]] bool perspectiveApplies() const noexcept;
  // Clipping by view-space z: under perspective or with a near or far cut.
  [[nodiscard]] bool clipsDepth() const noexcept;
  // The view-space z kept: from the lower limit to the upper one, both
  // infinite when there is no cut on that side.
  [[nodiscard]] double lowerDepthLimit() const noexcept;
  [[nodiscard]] double upperDepthLimit() const noexcept;
  // A view-space point as (screen x, screen y, depth).
  [[nodiscard]] math::Vector3 project(math::Vector3 viewPoint) const noexcept;
  // From a view-space point toward the eye; (0, 0, 1) in parallel projection.
  [[nodiscard]] math::Vector3 towardEye(math::Vector3 viewPoint) const noexcept;
};

}  // namespace torv::render
