#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "system.hpp"

namespace torv::kest::sketch::fixture {

inline PointRef at(std::uint64_t entity, PointRole role = PointRole::point, std::int32_t index = 0) {
  return {entity, role, index};
}

// A sketch being drawn: entities with ids 1, 2, 3, ..., constraints added
// through the sketch's own checks after them.
struct Draft {
  Sketch sketch;

  explicit Draft(std::initializer_list<Entity> geometry) : sketch(sketchOf(geometry)) {}

  Draft& with(ConstraintKind kind, std::vector<PointRef> points, std::vector<std::uint64_t> entities,
              double value = 0, bool driven = false, std::int32_t option = 0) {
    auto added = sketch.addConstraint(constraintOf(kind, std::move(points), std::move(entities), value, driven, option));
    EXPECT_FALSE(core::isError(added)) << (core::isError(added) ? core::errorOf(added).message : "");
    return *this;
  }
};

// The derivative a residual holds for a variable; 0 when it has no partial.
inline double partialOf(const numeric::Dual& d, std::int32_t index) {
  for (std::int32_t k = 0; k < d.count; ++k) {
    if (d.indexAt(k) == index) return d.partialAt(k);
  }
  return 0.0;
}

inline std::vector<double> valuesOf(const std::vector<numeric::Dual>& residuals) {
  std::vector<double> out;
  for (const auto& r : residuals) out.push_back(r.value);
  return out;
}

// The test oracle for derivatives: every partial of every residual of `c`
// against a central difference over each free variable, and no partial on a
// held variable. The solver itself never differences.
inline void expectPartialsMatchDifferences(const Sketch& sketch, const Constraint& c) {
  System system(sketch, false);
  std::vector<numeric::Dual> exact;
  system.residuals(c, exact);
  std::vector<std::int32_t> free;
  for (const auto& g : groupsOf(system)) free.insert(free.end(), g.variables.begin(), g.variables.end());
  for (const auto& r : exact) {
    for (std::int32_t k = 0; k < r.count; ++k) {
      EXPECT_TRUE(std::find(free.begin(), free.end(), r.indexAt(k)) != free.end())
          << "a partial on held variable " << r.indexAt(k);
    }
  }
  constexpr double h = 1e-6;
  std::vector<numeric::Dual> up;
  std::vector<numeric::Dual> down;
  for (std::int32_t i : free) {
    const double keep = system.values[static_cast<std::size_t>(i)];
    system.values[static_cast<std::size_t>(i)] = keep + h;
    up.clear();
    system.residuals(c, up);
    system.values[static_cast<std::size_t>(i)] = keep - h;
    down.clear();
    system.residuals(c, down);
    system.values[static_cast<std::size_t>(i)] = keep;
    ASSERT_EQ(up.size(), exact.size());
    for (std::size_t k = 0; k < exact.size(); ++k) {
      const double difference = (up[k].value - down[k].value) / (2 * h);
      EXPECT_NEAR(partialOf(exact[k], i), difference, 1e-6 * std::max(1.0, std::abs(difference)))
          << "residual " << k << ", variable " << i;
    }
  }
}

}  // namespace torv::kest::sketch::fixture
