/*
 * Shared helpers for the engine tests: Marker, a minimal Entity whose whole geometry is one point
 * of a chosen type, tolerance checks for 2D points, 3D points and boxes that print both values on
 * failure, and a factory that makes a Marker with a given handle.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine::fixture {

inline constexpr double pi = std::numbers::pi;

// A point-like entity of any kind: enough geometry to exercise the base.
class Marker : public Entity {
 public:
  // Defaults to a Point at the origin; kind_ lets the same class stand in for any entity type.
  explicit Marker(EntityType kind = EntityType::Point, math::Vector2 at = {}) : kind_(kind), at_(at) {}

  EntityType type() const override { return kind_; }
  math::Bounds2 bounds() const override {
    math::Bounds2 box;
    box.add(at_);
    return box;
  }
  void transform(const math::Matrix4& matrix) override { at_ = matrix.transformPoint(at_); }
  std::unique_ptr<Entity> clone() const override {
    auto copy = std::make_unique<Marker>(kind_, at_);
    // The base properties are copied as well, so tests of copying see them on the result.
    copy->copyPropertiesFrom(*this, true);
    return copy;
  }
  // Defers to the base, so the base's distance logic is what gets exercised.
  double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  math::Vector2 closestPoint(math::Vector2) const override { return at_; }
  std::vector<math::Vector2> gripPoints() const override { return {at_}; }
  void moveGrip(std::size_t index, math::Vector2 target) override {
    // The only grip is index 0; any other index is ignored.
    if (index == 0) at_ = target;
  }

 private:
  EntityType kind_;
  math::Vector2 at_;
};

// Both coordinates within `tolerance`, with the points shown on failure.
inline ::testing::AssertionResult near(math::Vector2 a, math::Vector2 b, double tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}

inline ::testing::AssertionResult near(math::Vector3 a, math::Vector3 b, double tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult near(const math::Bounds2& a, const math::Bounds2& b, double tolerance) {
  // A box is near another when both of its corners are within the tolerance.
  if (near(a.min, b.min, tolerance) && near(a.max, b.max, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "box (" << a.min.x << ", " << a.min.y << ")-(" << a.max.x << ", "
                                       << a.max.y << ") is not (" << b.min.x << ", " << b.min.y << ")-(" << b.max.x
                                       << ", " << b.max.y << ")";
}

inline std::unique_ptr<Marker> marker(std::uint64_t handle = 0) {
  auto m = std::make_unique<Marker>();
  m->handle = handle;
  return m;
}

}  // namespace torv::engine::fixture
