#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "torv/core/result.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch::fixture {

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

}  // namespace torv::kest::sketch::fixture
