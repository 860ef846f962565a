#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <numbers>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch::fixture {

inline constexpr double kPi = std::numbers::pi;

// The refusal a result holds, copied out of it (results are often temporaries);
// a default error and a test failure when it holds a value.
template <class T>
core::Error refusalOf(const core::Result<T>& r) {
  EXPECT_TRUE(core::isError(r));
  return core::isError(r) ? core::errorOf(r) : core::Error();
}

inline void expectNear(math::Vector2 got, math::Vector2 want, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

// A sketch holding the geometry in order, with ids 1, 2, 3, ...
inline Sketch sketchOf(std::initializer_list<Entity> geometry) {
  Sketch s;
  for (const auto& g : geometry) EXPECT_FALSE(core::isError(s.addEntity(g, false)));
  return s;
}

// A constraint with a zero id and no parameter.
inline Constraint constraintOf(ConstraintKind kind, std::vector<PointRef> points,
                               std::vector<std::uint64_t> entities, double value = 0,
                               bool driven = false, std::int32_t option = 0) {
  return Constraint{0, kind, std::move(points), std::move(entities), value, driven, option, 0};
}

// An id source as a design's allocator behaves: ids from `next` upward, never
// one at or below a reserved id.
class CountingIds : public params::IdSource {
 public:
  std::uint64_t next = 1;
  std::uint64_t nextId() override { return next++; }
  void reservePast(std::uint64_t id) override {
    if (id >= next) next = id + 1;
  }
};

// Where a point of the sketch is now.
inline math::Vector2 positionOf(const Sketch& s, PointRef ref) { return core::valueOf(s.pointPosition(ref)); }

}  // namespace torv::kest::sketch::fixture
