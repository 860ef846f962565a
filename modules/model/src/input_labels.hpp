#pragma once

#include <string>
#include <string_view>

#include "torv/model/regen_pass.hpp"

// The words input resolution names inputs and features with.
namespace torv::kest::model::detail {

// The input label under the type computing now (inside a repetition, the
// repeated feature's type).
[[nodiscard]] std::string labelOf(const RegenPass& pass, std::string_view key);
// The input's own label without the type's, or the key.
[[nodiscard]] std::string shortLabel(const RegenPass& pass, std::string_view key);
// Appends the warning unless the feature has that very text already.
void warnOnce(RegenPass& pass, std::string text);

}  // namespace torv::kest::model::detail
