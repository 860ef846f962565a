#pragma once

#include <string>
#include <string_view>

#include "torv/core/error_codes.hpp"
#include "torv/core/source_location.hpp"

namespace torv::core {

// A failure reported as a value: what kind (see error_codes.hpp), the text a
// user reads, and the place in our code that raised it.
struct Error {
  int code = 0;
  std::string message;
  SourceLocation where;

  Error() = default;
  Error(int code, std::string message, SourceLocation where = SourceLocation::current())
      : code(code), message(std::move(message)), where(where) {}
};

// A refusal of the caller's input (code 1). The location defaults to the call
// site, so every source file's `refused(...)` records its own place.
[[nodiscard]] inline Error refused(std::string message,
                                   SourceLocation where = SourceLocation::current()) {
  return Error(code::refused, std::move(message), where);
}

// A named thing that is not there (code 3).
[[nodiscard]] inline Error notFound(std::string message,
                                    SourceLocation where = SourceLocation::current()) {
  return Error(code::notFound, std::move(message), where);
}

// A name as it stands inside a message: between double quotes. The overload
// for std::string is an exact match, so an unqualified call never picks
// std::quoted through argument-dependent lookup.
[[nodiscard]] std::string quoted(std::string_view name);
[[nodiscard]] inline std::string quoted(const std::string& name) { return quoted(std::string_view(name)); }
[[nodiscard]] inline std::string quoted(const char* name) { return quoted(std::string_view(name)); }

}  // namespace torv::core
