#pragma once

#include <exception>
#include <stdexcept>
#include <string>

#include "torv/core/result.hpp"

namespace torv::kest::script {

// The one exception the bindings throw for a refusal; it reaches the script as
// the module's Error with the same text.
struct ScriptError : std::runtime_error {
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void raiseScriptError(const std::string& message);

// Registered with the binding library: turns a ScriptError into the module's
// Error and leaves every other exception to the library's own translation.
void translateScriptError(std::exception_ptr pending);

// The value of a core result, or a ScriptError carrying the error's message
// alone (its code and source place mean nothing to a script). A result left
// empty by a failed assignment throws std::bad_variant_access. Call it as
// script::valueOf: the core's own valueOf, found by argument lookup, would
// win for a result that is not const and throw std::bad_variant_access.
template <class T>
[[nodiscard]] T valueOf(const core::Result<T>& result) {
  if (const auto* error = std::get_if<core::Error>(&result)) raiseScriptError(error->message);
  return std::get<0>(result);
}

}  // namespace torv::kest::script
