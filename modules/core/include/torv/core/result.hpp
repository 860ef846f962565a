#pragma once

#include <variant>

#include "torv/core/error.hpp"

namespace torv::core {

// The outcome of an operation: its value or an Error. Reading the value of an
// error throws std::bad_variant_access. Operations with no value of their own
// return Result<bool>.
template <class T>
using Result = std::variant<T, Error>;

template <class T>
[[nodiscard]] bool isError(const Result<T>& r) noexcept {
  return std::holds_alternative<Error>(r);
}

template <class T>
[[nodiscard]] const Error& errorOf(const Result<T>& r) {
  return std::get<Error>(r);
}

template <class T>
[[nodiscard]] const T& valueOf(const Result<T>& r) {
  return std::get<0>(r);
}

template <class T>
[[nodiscard]] T& valueOf(Result<T>& r) {
  return std::get<0>(r);
}

}  // namespace torv::core
