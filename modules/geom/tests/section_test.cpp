/*
 * Checks sectionByPlane, which cuts a body with a plane given by a point and a normal: faces come
 * back for solids, curves for sheets, and neither when the plane misses. Also checks edgeCurve,
 * which describes one edge of a body by index. Empty bodies, zero or non-finite normals, and
 * non-finite points are refused with exact messages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/edge_curve.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/section.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;

TEST(PlaneSection, BoxCutThroughItsMiddleGivesOneFace) {
  const PlaneSection s = expectValue(sectionByPlane(box(10, 10, 10), {0, 0, 5}, {0, 0, 1}));
  ASSERT_TRUE(s.faces.has_value());
  EXPECT_EQ(s.faces->faceCount(), 1);
  EXPECT_NEAR(expectValue(massProperties(*s.faces)).area, 100, 1e-9);
  EXPECT_TRUE(s.curves.empty());
}

TEST(PlaneSection, FarBodyIsCutAndMissedPlaneGivesNothing) {
  const Frame far{{1000, 1000, 1000}, {0, 0, 1}, {1, 0, 0}};
  // The normal need not be unit length. The plane z = 1001 crosses the far box one unit above its
  // base, giving a 2×3 face of area 6.
  const PlaneSection cut = expectValue(sectionByPlane(box(2, 3, 4, far), {0, 0, 1001}, {0, 0, 7}));
  ASSERT_TRUE(cut.faces.has_value());
  EXPECT_NEAR(expectValue(massProperties(*cut.faces)).area, 6, 1e-9);
  const PlaneSection missed = expectValue(sectionByPlane(box(1, 1, 1), {0, 0, 5}, {0, 0, 1}));
  EXPECT_FALSE(missed.faces.has_value());
  EXPECT_TRUE(missed.curves.empty());
}

TEST(PlaneSection, SheetGivesExactCurves) {
  ProfileLoop disc;
  // Two points joined by two bulge-1 arcs make a disc of radius 2 about the origin, which the
  // plane x = 0 cuts along its 4-long diameter.
  disc.points = {{-2, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(testing::world, {disc}));
  const PlaneSection s = expectValue(sectionByPlane(sheet, {0, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(s.faces.has_value());
  ASSERT_EQ(s.curves.size(), 1u);
  EXPECT_EQ(s.curves[0].kind, EdgeCurve::Line);
  EXPECT_NEAR(math::distance(s.curves[0].start, s.curves[0].end), 4, 1e-9);
  const PlaneSection missed = expectValue(sectionByPlane(sheet, {5, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(missed.faces.has_value());
  EXPECT_TRUE(missed.curves.empty());
}

TEST(PlaneSection, RefusesEmptyBodyAndZeroNormal) {
  expectError(sectionByPlane(Body{}, {0, 0, 0}, {0, 0, 1}), core::code::refused, "no body to section");
  const struct {
    math::Vector3 point;
    math::Vector3 normal;
  } noPlane[] = {
      {{0, 0, 5}, {0, 0, 0}},
      {{0, 0, 5}, {0, 0, 9e-13}},
      {{0, 0, 5}, {0, 0, NAN}},
      {{0, 0, 5}, {0, 0, INFINITY}},
      {{0, 0, NAN}, {0, 0, 1}},
      {{0, -INFINITY, 5}, {0, 0, 1}},
  };
  for (const auto& c : noPlane) {
    expectError(sectionByPlane(box(10, 10, 10), c.point, c.normal), core::code::refused, "no plane to section with");
  }
  // Long enough to pass the refusal, too short to give a direction.
  const auto tiny = sectionByPlane(box(10, 10, 10), {0, 0, 5}, {0, 0, 1e-11});
  ASSERT_TRUE(core::isError(tiny));
  EXPECT_EQ(core::errorOf(tiny).code, core::code::kernel);
  EXPECT_EQ(core::errorOf(tiny).message.rfind("section failed in the geometry kernel", 0), 0u);
}

TEST(EdgeCurve, CirclesArcsAndRefusals) {
  ProfileLoop disc;
  disc.points = {{-2, 0}, {2, 0}};
  disc.bulges = {1, 1};
  const Body sheet = expectValue(makeRegion(testing::world, {disc}));
  const EdgeCurve circle = expectValue(edgeCurve(sheet, 0));
  EXPECT_EQ(circle.kind, EdgeCurve::Circle);
  EXPECT_NEAR(circle.radius, 2, 1e-12);
  // The disc's two arcs come back as one edge, so index 1 is already out of range.
  expectError(edgeCurve(sheet, 1), core::code::refused, "no such edge");
  expectError(edgeCurve(sheet, -1), core::code::refused, "no such edge");

  ProfileLoop ellipse;
  // A full ellipse with ratio 0.5 is reported as sampled points, with its ellipse details kept
  // alongside.
  ellipse.ellipse = EllipseArc2{{0, 0}, {3, 0}, 0.5, 0, 2 * M_PI};
  const EdgeCurve e = expectValue(edgeCurve(expectValue(makeRegion(testing::world, {ellipse})), 0));
  EXPECT_EQ(e.kind, EdgeCurve::Sampled);
  ASSERT_TRUE(e.ellipse.has_value());
  EXPECT_NEAR(e.ellipse->ratio, 0.5, 1e-12);
  EXPECT_GT(e.points.size(), 2u);
  testing::expectNear(e.normal, {0, 0, 1});
}

}  // namespace
}  // namespace torv::geom
