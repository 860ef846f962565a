/*
 * Exercises sketch frames and the design's reference geometry. It covers pointAt, the planes, axes
 * and points of a component's origin entries and of work planes, and the component an id belongs
 * to. It also covers the placements frameOnPlane and uprightPlacement put on a plane. A plane is
 * an origin, a normal and an x direction; a frame adds a y direction, which in the cases below is
 * the normal crossed with x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;

TEST(SketchFramePointAt, WalksAlongTheFrameAxes) {
  SketchFrame frame;
  frame.origin = {1, 2, 3};
  frame.x = {0, 1, 0};
  frame.y = {0, 0, -1};
  EXPECT_EQ(frame.pointAt({0, 0}), frame.origin);
  EXPECT_EQ(frame.pointAt({1, 0}), (math::Vector3{1, 3, 3}));
  // Origin plus 2 along x and 5 along y: (1, 2, 3) + (0, 2, 0) + (0, 0, −5).
  EXPECT_EQ(frame.pointAt({2, 5}), (math::Vector3{1, 4, -2}));
}
using testing::ok;
using testing::sharedRegistry;


// Adds a work_plane feature with no inputs; the tests rely on its frame not yet being computed.
FeatureId addWorkPlane(Design& d, ComponentId component) { return ok(d.addFeature("work_plane", component, {}, "")); }

TEST(DesignPlanes, OriginPlaneOfAPlacedComponentIsInItsOwnCoordinates) {
  Design d(sharedRegistry());
  // A rotated and shifted occurrence, whose move must not show in the part's own origin geometry.
  math::Matrix4 placed = math::Matrix4::rotation({0, 0, 1}, std::numbers::pi / 3) * math::Matrix4::translation({5, 6, 7});
  ComponentId part = d.findOccurrence(ok(d.addComponent(d.root, "Part", placed)))->component;
  // As used here, origin index 1 is the XZ plane, index 5 the Z axis and index 6 the origin point.
  FacePlane xz = ok(d.planeOf(d.findComponent(part)->origin[1]));
  EXPECT_EQ(xz.origin, (math::Vector3{0, 0, 0}));
  EXPECT_EQ(xz.normal, (math::Vector3{0, 1, 0}));
  EXPECT_EQ(xz.x, (math::Vector3{1, 0, 0}));
  EXPECT_EQ(ok(d.axisOf(d.findComponent(part)->origin[5])), (AxisLine{{0, 0, 0}, {0, 0, 1}}));
  EXPECT_EQ(ok(d.pointOf(d.findComponent(part)->origin[6])), (math::Vector3{0, 0, 0}));
}

TEST(DesignPlanes, WrongKindsAreNotInTheDesign) {
  Design d(sharedRegistry());
  const Component& root = *d.findComponent(d.root);
  const BodyId body = testing::addBody(d, d.root, testing::box(1));
  // Each lookup accepts only its own kind: index 3 is no plane, a body is no plane, index 0 is no
  // axis, and index 3 is no point.
  expectRefusal(d.planeOf(root.origin[3]), core::code::notFound, "that plane is not in the design");
  expectRefusal(d.planeOf(body.value), core::code::notFound, "that plane is not in the design");
  expectRefusal(d.axisOf(root.origin[0]), core::code::notFound, "that axis is not in the design");
  expectRefusal(d.pointOf(root.origin[3]), core::code::notFound, "that point is not in the design");
  // A work plane answers planeOf but not pointOf.
  expectRefusal(d.pointOf(addWorkPlane(d, d.root).value), core::code::notFound, "that point is not in the design");
}

TEST(DesignPlanes, WorkPlaneGivesItsComputedPlaneOnly) {
  Design d(sharedRegistry());
  FeatureId plane = addWorkPlane(d, d.root);
  // Until its frame is filled in, a work plane is refused rather than given a default plane.
  expectRefusal(d.planeOf(plane.value), core::code::refused, "\"Plane1\" has not been computed yet");
  const FacePlane computed{{0, 0, 4}, {0, 0, 1}, {1, 0, 0}};
  // Setting the frame by hand stands in for regeneration.
  d.feature(plane)->frame = computed;
  EXPECT_EQ(ok(d.planeOf(plane.value)), computed);
}

TEST(DesignPlanes, ComponentOfOwnersAndWorkFeaturesOnly) {
  Design d(sharedRegistry());
  ComponentId part = d.findOccurrence(ok(d.addComponent(d.root, "Part", {})))->component;
  const Component& c = *d.findComponent(part);
  FeatureId plane = addWorkPlane(d, part);
  FeatureId sketch = ok(d.addFeature("sketch", part, {{"plane", std::vector<std::uint64_t>{c.origin[0]}}}, ""));
  const BodyId body = testing::addBody(d, part, testing::box(1));
  EXPECT_EQ(d.componentOf(c.origin[4]), part);
  EXPECT_EQ(d.componentOf(plane.value), part);
  // Sketches and bodies map to no component through componentOf.
  EXPECT_EQ(d.componentOf(sketch.value), ComponentId());
  EXPECT_EQ(d.componentOf(body.value), ComponentId());
  EXPECT_EQ(d.planeComponent(c.origin[2]), part);
  EXPECT_EQ(d.planeComponent(plane.value), part);
  // componentOf maps origin index 4 to the part, but planeComponent gives nothing for it, so
  // planeComponent answers for planes only.
  EXPECT_EQ(d.planeComponent(c.origin[4]), ComponentId());
}

TEST(FrameOnPlane, PlacesTurnsAndFlipsAboutThePlacedOrigin) {
  const struct {
    const char* what;
    FacePlane plane;
    SketchPlacement placement;
    SketchFrame frame;
  } cases[] = {
      {"XY turned a quarter", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{10, 5}, std::numbers::pi / 2, false},
       {{10, 5, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
      {"XY flipped", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{10, 5}, 0, true},
       {{10, 5, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}}},
      {"XZ flipped", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0}, 0, true},
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
      {"raised plane, half a turn", {{0, 0, 3}, {0, 0, 1}, {1, 0, 0}}, {{1, 2}, std::numbers::pi, false},
       {{1, 2, 3}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The frame origin is the plane origin moved by the placement's 2D origin along the plane's x
    // and y. The angle turns x and y about the normal, and flipping negates y and the normal.
    SketchFrame f = frameOnPlane(c.plane, c.placement);
    expectNear(f.origin, c.frame.origin, "origin");
    expectNear(f.x, c.frame.x, "x");
    expectNear(f.y, c.frame.y, "y");
    expectNear(f.normal, c.frame.normal, "normal");
  }
}

TEST(UprightPlacement, TurnsHalfATurnOnlyWhenTheOwnYPointsDown) {
  const double tilt = 1e-6;
  const struct {
    const char* what;
    FacePlane plane;
    double angle;
  } cases[] = {
      {"XZ", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, std::numbers::pi},
      {"XY", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 0},
      {"own y down by exactly the tolerance", {{0, 0, 0}, {0, tilt, std::sqrt(1 - tilt * tilt)}, {1, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // For XZ the plane's y is (0, 0, −1), pointing down, so a half turn is added. A y that points
    // down by exactly the 1e-6 tolerance is left unturned.
    SketchPlacement p = uprightPlacement(c.plane);
    // Compared exactly, so the angle must be exactly 0 or pi.
    EXPECT_EQ(p.angle, c.angle);
    EXPECT_EQ(p.origin, (math::Vector2{0, 0}));
    EXPECT_FALSE(p.flipped);
  }
}

}  // namespace
}  // namespace torv::kest::model
