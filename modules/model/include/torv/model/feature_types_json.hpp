#pragma once

#include <nlohmann/json_fwd.hpp>

#include "torv/model/feature_type.hpp"

// Descriptions of feature types for scripts and AI clients: keys, labels,
// and for each input its kind, defaults, options, conditions and help.
namespace torv::kest::model {

// {"key", "label", "description", "inputs": [...]}, inputs in declaration order.
[[nodiscard]] nlohmann::ordered_json featureTypeJson(const FeatureType& type);
// One description per registered type, in registration order.
[[nodiscard]] nlohmann::ordered_json featureTypesJson(const FeatureRegistry& registry);

}  // namespace torv::kest::model
