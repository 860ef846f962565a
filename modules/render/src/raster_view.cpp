/*
 * Maps view-space points to screen coordinates for rasterizing. The constructor computes the
 * camera's view matrix once. project applies an optional perspective divide, then centre, scale
 * and a y flip so that screen y runs downward. The depth limits tell callers which view-space z
 * values to keep. In perspective the returned depth is the reciprocal distance to the eye plane,
 * so larger means nearer; otherwise it is the raw z.
 */
#include "torv/render/raster_view.hpp"

#include <algorithm>
#include <limits>

namespace torv::render {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The nearest a point may come to the eye in perspective: points nearer, or
// behind the eye, are projected as if they stood this far away.
double eyeGuard(double distance) { return std::max(distance * 0.001, 1e-9); }

}  // namespace

RasterView::RasterView(const math::ViewCamera& camera, double centerX, double centerY, double scale,
                       double halfWidth, double halfHeight)
    : camera(camera),
      view(camera.viewMatrix()),
      centerX(centerX),
      centerY(centerY),
      scale(scale),
      halfWidth(halfWidth),
      halfHeight(halfHeight) {}

// A perspective camera with a distance of 0 or less is projected orthographically.
bool RasterView::perspectiveApplies() const noexcept { return camera.perspective && camera.distance > 0; }

bool RasterView::clipsDepth() const noexcept {
  return perspectiveApplies() || camera.clipNear || camera.clipFar;
}

double RasterView::lowerDepthLimit() const noexcept { return camera.clipFar ? camera.farDepth : -kInfinity; }

double RasterView::upperDepthLimit() const noexcept {
  const double d = camera.distance;
  // E.g. d = 100 gives a guard of 0.1 and an upper limit of 99.9.
  double upper = perspectiveApplies() ? d - eyeGuard(d) : kInfinity;
  if (camera.clipNear) {
    double cut = camera.nearDepth;
    if (camera.nearAtEye) {
      cut = d > 0 ? d : camera.eye.length();
      // Neither the distance nor the eye's length is positive (or either is NaN): cut at 1.
      if (!(cut > 0)) cut = 1;
    }
    upper = std::min(upper, cut);
  }
  return upper;
}

math::Vector3 RasterView::project(math::Vector3 p) const noexcept {
  double f = 1, depth = p.z;
  if (perspectiveApplies()) {
    const double d = camera.distance;
    // E.g. d = 100, z = 50: c = 50, f = 2, depth 0.02; z = 200 lies behind the eye and gets c =
    // 0.1.
    const double c = std::max(d - p.z, eyeGuard(d));
    f = d / c;
    depth = 1 / c;
  }
  return {(f * p.x - centerX) * scale + halfWidth, halfHeight - (f * p.y - centerY) * scale, depth};
}

math::Vector3 RasterView::towardEye(math::Vector3 p) const noexcept {
  // The direction from the point to the eye at (0, 0, d) in view space; orthographic views all
  // look along +z.
  if (perspectiveApplies()) return {-p.x, -p.y, camera.distance - p.z};
  return {0, 0, 1};
}

}  // namespace torv::render
