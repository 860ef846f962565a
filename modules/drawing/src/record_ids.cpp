#include "torv/drawing/record_ids.hpp"

#include <climits>
#include <cmath>
#include <string>

#include "torv/core/error.hpp"

namespace torv::kest::drawing::detail {

std::optional<int> recordId(const AppRecord& record) {
  const std::optional<double> number = record.number("id");
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // Compared as doubles before the cast: a cast of a value out of range is
  // undefined. INT_MIN and INT_MAX are exact in a double.
  if (*number <= static_cast<double>(INT_MIN) - 1 || *number >= static_cast<double>(INT_MAX) + 1) return std::nullopt;
  return static_cast<int>(*number);
}

core::Result<int> nextRecordId(std::optional<int> greatest, std::string_view what) {
  if (!greatest || *greatest < 1) return 1;
  if (*greatest == INT_MAX) return core::refused("the drawing has no " + std::string(what) + " id left");
  return *greatest + 1;
}

}  // namespace torv::kest::drawing::detail
