#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::geom::testing {

inline constexpr double pi = std::numbers::pi;
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline const Frame world{};

// The value of a result that must have succeeded.
template <class T>
T expectValue(core::Result<T> r) {
  if (core::isError(r)) {
    ADD_FAILURE() << "unexpected error: " << core::errorOf(r).message;
    return T{};
  }
  return std::move(core::valueOf(r));
}

template <class T>
void expectError(const core::Result<T>& r, int code, const std::string& message) {
  ASSERT_TRUE(core::isError(r)) << "expected: " << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

// The world frame moved to (x, y, z).
inline Frame at(double x, double y, double z) { return Frame{{x, y, z}, {0, 0, 1}, {1, 0, 0}}; }

inline double volumeOf(const Body& body) { return expectValue(massProperties(body)).volume; }
inline double areaOf(const Body& body) { return expectValue(massProperties(body)).area; }

// A counter-clockwise axis-aligned rectangle loop.
inline ProfileLoop rectangle(double x0, double y0, double x1, double y1) {
  ProfileLoop loop;
  loop.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return loop;
}

// A full circle as two half-circle bulge arcs.
inline ProfileLoop circleLoop(double cx, double cy, double r) {
  ProfileLoop loop;
  loop.points = {{cx - r, cy}, {cx + r, cy}};
  loop.bulges = {1, 1};
  return loop;
}

// A regular hexagon about the origin with corners sqrt(50) from it (area
// 75 sqrt(3), about 129.904), whose pieces are listed clockwise round it
// while each is drawn counter-clockwise, corner to corner without gaps.
inline ProfileLoop hexagonListedClockwise() {
  const double r = std::sqrt(50.0);
  const auto corner = [r](int k) {
    return math::Vector2{r * std::cos(k * M_PI / 3), r * std::sin(k * M_PI / 3)};
  };
  ProfileLoop loop;
  for (int k = 6; k > 0; --k) {
    ProfilePiece piece;
    piece.start = corner(k - 1);
    piece.end = corner(k % 6);
    loop.pieces.push_back(piece);
  }
  return loop;
}

inline Body box(double l, double w, double h, const Frame& frame = world) {
  return expectValue(makeBox(frame, l, w, h));
}

// Every face tagged with colour index = its position + 1.
inline Body everyFaceTagged(const Body& b) {
  std::vector<SubshapeTag> tags;
  for (int i = 0; i < b.faceCount(); ++i) tags.push_back(SubshapeColor{static_cast<std::uint32_t>(i + 1), {}});
  return b.withFaceTags(tags);
}

inline void expectNear(const math::Vector3& a, const math::Vector3& b, double tolerance = 1e-9) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void expectBounds(const math::Bounds3& b, const math::Vector3& min, const math::Vector3& max,
                         double tolerance = 1e-9) {
  expectNear(b.min, min, tolerance);
  expectNear(b.max, max, tolerance);
}

}  // namespace torv::geom::testing
