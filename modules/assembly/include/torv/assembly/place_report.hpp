#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/model/id.hpp"

namespace torv::kest::assembly {

// A joint, or a rigid group, that did not hold, and why (the same text the
// joint's health message holds).
struct JointFailure {
  std::uint64_t joint = 0;
  std::string why;
};

struct PlaceReport {
  // One entry per placement written, in the order written.
  std::vector<model::OccurrenceId> moved;
  std::vector<JointFailure> failed;
};

}  // namespace torv::kest::assembly
