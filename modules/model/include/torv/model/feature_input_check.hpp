#pragma once

#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::model {

class Design;

// The value to store for an object, sub-shape, choice, flag or profile input
// given `argument` (null: none given), or why it is refused (code 1). An
// argument of the wrong alternative counts as not given. Changes nothing.
[[nodiscard]] core::Result<FeatureInputValue> checkInput(const Design& design, const FeatureType& type,
                                                         const FeatureInput& input,
                                                         const FeatureInputArgument* argument);
// A choice's default option, a flag's default, unset for the other kinds.
[[nodiscard]] FeatureInputValue defaultInputValue(const FeatureInput& input);

// "a", "a or b", "a, b or c".
[[nodiscard]] std::string optionKeyList(const std::vector<InputOption>& options);
[[nodiscard]] std::string subshapeKindList(const std::vector<SubshapeKind>& kinds);
[[nodiscard]] std::string objectKindList(const std::vector<ObjectKind>& kinds);

}  // namespace torv::kest::model
