/*
 * Finds a primitive record's named parameters by scanning its list from the front.
 */
#include <algorithm>

#include "torv/engine/procedural_records.hpp"

namespace torv::engine {

bool PrimitiveRecord::has(std::string_view name) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](const auto& entry) { return entry.first == name; });
}

double PrimitiveRecord::value(std::string_view name) const {
  const auto found =
      std::find_if(parameters.begin(), parameters.end(), [&](const auto& entry) { return entry.first == name; });
  // The first match wins. A missing name gives 0, so only has can tell a stored 0 from no entry.
  return found != parameters.end() ? found->second : 0.0;
}

}  // namespace torv::engine
