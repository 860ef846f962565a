#pragma once

#include <string_view>

namespace torv::kest::params {

// One of the twenty function names of the expression language.
[[nodiscard]] bool isFunctionName(std::string_view name);

}  // namespace torv::kest::params
