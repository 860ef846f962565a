#pragma once

#include <cstdint>
#include <vector>

#include "torv/sketch/constraint.hpp"

// Small reference tests shared by the sketch's lookups and edits.
namespace torv::kest::sketch::detail {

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

}  // namespace torv::kest::sketch::detail
