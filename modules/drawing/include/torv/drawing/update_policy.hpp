#pragma once

#include <optional>
#include <string>

namespace torv::kest::drawing {

// When a drawing's views are to be brought up to date. Only stored and
// reported here; the front ends act on it.
enum class UpdatePolicy { request = 0, open = 1, automatic = 2 };

// "request", "automatic"; any other value "open".
[[nodiscard]] std::string updatePolicyName(UpdatePolicy policy);
// Exactly one of the three lower-case texts; anything else gives nothing.
[[nodiscard]] std::optional<UpdatePolicy> updatePolicyNamed(const std::string& text);

}  // namespace torv::kest::drawing
