#pragma once

#include <vector>

#include "torv/model/assembly_records.hpp"

namespace torv::kest::model::testing {

// A joint origin at the origin of the component the path leads to.
inline JointOrigin originOn(std::vector<OccurrenceId> path) {
  JointOrigin o;
  o.path = std::move(path);
  return o;
}

}  // namespace torv::kest::model::testing
