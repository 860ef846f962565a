#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/entity.hpp"

// Small reference tests shared by the sketch's lookups and edits.
namespace torv::kest::sketch::detail {

// The position of the geometry's point that the role and index name, or none
// when the geometry has no such point (as Sketch::pointPosition finds it).
[[nodiscard]] std::optional<math::Vector2> pointOn(const Entity& geometry, PointRole role, std::int32_t index);

// Whether the constraint names the entity in its points or its entities.
[[nodiscard]] inline bool namesEntity(const Constraint& c, std::uint64_t entity) noexcept {
  for (const auto& p : c.points) {
    if (p.entity == entity) return true;
  }
  for (auto e : c.entities) {
    if (e == entity) return true;
  }
  return false;
}

// Equal element by element, or two elements swapped: a relation between A and
// B is the same as one between B and A.
template <class T>
[[nodiscard]] bool listsMatch(const std::vector<T>& a, const std::vector<T>& b) {
  if (a == b) return true;
  return a.size() == 2 && b.size() == 2 && a[0] == b[1] && a[1] == b[0];
}

// A hash of the relation a constraint states, equal for two constraints that
// listsMatch in both their entities and their points and have the same kind:
// a list of two is hashed without its order.
[[nodiscard]] inline std::uint64_t relationHash(const Constraint& c) noexcept {
  auto mixed = [](std::uint64_t h, std::uint64_t v) -> std::uint64_t {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
  };
  auto pointHash = [&](const PointRef& p) -> std::uint64_t {
    return mixed(mixed(p.entity, static_cast<std::uint32_t>(p.role)), static_cast<std::uint32_t>(p.index));
  };
  auto listHash = [&](std::uint64_t h, const auto& list, auto&& itemHash) -> std::uint64_t {
    h = mixed(h, list.size());
    if (list.size() == 2) {
      const std::uint64_t a = itemHash(list[0]), b = itemHash(list[1]);
      return mixed(mixed(h, a < b ? a : b), a < b ? b : a);
    }
    for (const auto& item : list) h = mixed(h, itemHash(item));
    return h;
  };
  std::uint64_t h = mixed(0, static_cast<std::uint32_t>(c.kind));
  h = listHash(h, c.entities, [](std::uint64_t e) -> std::uint64_t { return e; });
  return listHash(h, c.points, pointHash);
}

}  // namespace torv::kest::sketch::detail
