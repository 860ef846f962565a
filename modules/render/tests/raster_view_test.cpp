/*
 * Checks RasterView, which pairs a ViewCamera with a screen centre, scale and half sizes, and the
 * lighting function detail::litColour. The view tests pin project, towardEye, clipsDepth and the
 * lower and upper depth limits for parallel and perspective cameras and for each near and far cut
 * setting. The shading test pins the two-light model, the highlight and the warm/cool tone by
 * their channel values.
 */
#include <gtest/gtest.h>

#include <limits>

#include "shading.hpp"
#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

// Infinity marks a side with no depth cut: the lower limit is -kNoLimit whenever there is no far
// cut, and the upper limit is kNoLimit when there is no near cut.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

TEST(RasterView, TakesTheCameraViewMatrixAndCopiesTheRest) {
  math::ViewCamera c;
  c.eye = {1, -1, 1};
  c.up = {0, 0, 1};
  const RasterView v(c, 2, 3, 4, 5, 6);
  EXPECT_EQ(v.view, c.viewMatrix());
  EXPECT_EQ(v.centerX, 2);
  EXPECT_EQ(v.centerY, 3);
  EXPECT_EQ(v.scale, 4);
  EXPECT_EQ(v.halfWidth, 5);
  EXPECT_EQ(v.halfHeight, 6);
}

TEST(RasterView, ParallelProjectionScalesAboutTheCentre) {
  const RasterView v(math::ViewCamera{}, 1, 2, 10, 50, 40);
  // With the default camera, x maps to (3 - 1) x 10 + 50 = 70 and y to 40 - (5 - 2) x 10 = 10, so
  // screen y grows downward; z passes through unchanged.
  EXPECT_EQ(v.project({3, 5, 7}), (math::Vector3{70, 10, 7}));
  EXPECT_FALSE(v.clipsDepth());
  EXPECT_EQ(v.towardEye({3, 5, 7}), (math::Vector3{0, 0, 1}));
}

TEST(RasterView, PerspectiveDividesByTheEyeDistanceAndGuardsTheEye) {
  RasterView v(math::ViewCamera{}, 0, 0, 1, 0, 0);
  v.camera.perspective = true;
  v.camera.distance = 10;
  EXPECT_TRUE(v.clipsDepth());
  // Each point is scaled by distance / (distance - z): 10 / (10 - 5) = 2 gives x 4 and y -8, and z
  // becomes 1 / (10 - 5) = 0.2. For z 20 the gap of -10 is replaced by 0.01, giving the factor
  // 1000 and depth 100.
  EXPECT_EQ(v.project({2, 4, 5}), (math::Vector3{4, -8, 0.2}));
  // Behind the eye: as if 0.01 mm in front of it.
  EXPECT_EQ(v.project({1, 0, 20}), (math::Vector3{1000, 0, 100}));
  // The result is the eye at (0, 0, 10) minus the point.
  EXPECT_EQ(v.towardEye({1, 2, 3}), (math::Vector3{-1, -2, 7}));
  // The limit lies 0.1% short of the eye, 10 x 0.999; the fifth case below gives 7 x 0.999 in the
  // same way.
  EXPECT_DOUBLE_EQ(v.upperDepthLimit(), 9.99);
  EXPECT_EQ(v.lowerDepthLimit(), -kNoLimit);
  v.camera.distance = 0;  // no distance: parallel after all
  EXPECT_FALSE(v.clipsDepth());
}

TEST(RasterView, DepthLimitsFromTheCuts) {
  const struct {
    bool perspective, clipNear, nearAtEye, clipFar;
    double distance, eyeLength, lower, upper;
  } cases[] = {
      {false, true, false, false, 0, 1, -kNoLimit, 4},  // nearDepth
      {false, true, true, false, 7, 1, -kNoLimit, 7},   // the eye distance
      {false, true, true, false, 0, 3, -kNoLimit, 3},   // the length of eye
      {false, true, true, false, 0, 0, -kNoLimit, 1},   // nothing: 1
      {true, true, true, false, 7, 1, -kNoLimit, 7 - 0.007},
      {false, false, false, true, 0, 1, -2, kNoLimit},
  };
  for (const auto& c : cases) {
    // Each case uses near depth 4 and far depth -2. With nearAtEye, the upper limit comes from the
    // camera distance, else the eye's length, else 1. The far cut gives the lower limit -2, and
    // any cut makes clipsDepth true even for a parallel camera.
    RasterView v;
    v.camera.perspective = c.perspective;
    v.camera.clipNear = c.clipNear;
    v.camera.nearAtEye = c.nearAtEye;
    v.camera.nearDepth = 4;
    v.camera.clipFar = c.clipFar;
    v.camera.farDepth = -2;
    v.camera.distance = c.distance;
    v.camera.eye = {0, 0, c.eyeLength};
    EXPECT_TRUE(v.clipsDepth());
    EXPECT_EQ(v.lowerDepthLimit(), c.lower);
    EXPECT_DOUBLE_EQ(v.upperDepthLimit(), c.upper);
  }
}

TEST(Shading, TwoLightsAndTheWarmCoolTone) {
  const Rgb white{1, 1, 1}, black{0, 0, 0};
  const math::Vector3 up{0, 0, 1}, toEye{0, 0, 1};
  // Lighting is given positionally; in these cases {0, 1} adds the highlight and {1, ...} selects
  // the warm/cool tone.
  const detail::Lighting twoLights{0, 0};
  // Facing the viewer: 0.28 + 0.62 n.L1 + 0.22 n.L2.
  EXPECT_NEAR(detail::litColour(white, up, toEye, twoLights).red, 0.954767, 1e-6);
  // A normal turned away is reversed first; no normal gives 0.8.
  EXPECT_EQ(detail::litColour(white, -up, toEye, twoLights).green, detail::litColour(white, up, toEye, twoLights).green);
  EXPECT_FLOAT_EQ(detail::litColour(white, {}, toEye, twoLights).blue, 0.8f);
  // The highlight adds 0.3 (n.h)^p to every channel.
  EXPECT_NEAR(detail::litColour(black, up, toEye, {0, 1}).red, 0.288810, 1e-6);
  // A zero direction to the eye gives the same highlight as looking straight down.
  EXPECT_NEAR(detail::litColour(black, up, {0, 0, 0}, {0, 1}).red, 0.288810, 1e-6);
  // Without a normal there is no highlight, and white plus a highlight is clamped to 1.
  EXPECT_FLOAT_EQ(detail::litColour(black, {}, toEye, {0, 1}).red, 0.0f);
  EXPECT_FLOAT_EQ(detail::litColour(white, up, toEye, {0, 1}).red, 1.0f);
  // Warm/cool: t = (n.L1 + 1) / 2, no highlight.
  const Rgb tone = detail::litColour(white, up, toEye, {1, 8});
  EXPECT_NEAR(tone.red, 0.852413, 1e-6);
  EXPECT_NEAR(tone.blue, 0.603661, 1e-6);
  // With the tone on, black with no normal still gets 0.2 of blue.
  EXPECT_NEAR(detail::litColour(black, {}, toEye, {1, 0}).blue, 0.2, 1e-7);
}

}  // namespace
}  // namespace torv::render
