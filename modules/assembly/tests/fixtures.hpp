#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "torv/core/result.hpp"

namespace torv::kest::assembly::testing {

// The value, failing the test (with the message) on an error.
template <class T>
T ok(core::Result<T> r) {
  if (core::isError(r)) ADD_FAILURE() << core::errorOf(r).message;
  return core::valueOf(std::move(r));
}

}  // namespace torv::kest::assembly::testing
