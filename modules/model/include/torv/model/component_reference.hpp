#pragma once

#include <cstdint>
#include <string>

#include "torv/model/id.hpp"

namespace torv::kest::model {

// One reference of a feature to something of another component.
struct ComponentReference {
  FeatureId feature;
  std::string input;        // empty: something projected into its sketch
  std::uint64_t index = 0;  // in the input's list, or among the projections
  ComponentId component;    // the other component
  std::uint64_t target = 0; // a body, feature, origin element or sketch entity
  std::string what;         // the reference in words

  [[nodiscard]] bool operator==(const ComponentReference&) const = default;
};

}  // namespace torv::kest::model
