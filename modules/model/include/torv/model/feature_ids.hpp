#pragma once

#include <cstdint>
#include <vector>

#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {

// The ids of the features the name's tags mention ("f" + 1 to 19 digits +
// ":" beginning a word), each once, ascending, as plain numbers.
[[nodiscard]] inline std::vector<std::uint64_t> featureIdsNamedBy(const SubshapeName& name) {
  std::vector<std::uint64_t> ids;
  for (const FeatureId id : referencedFeatures(name)) ids.push_back(id.value);
  return ids;
}

}  // namespace torv::kest::model
