#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/assembly_records.hpp"

namespace torv::kest::assembly::testing {

// The value, failing the test (with the message) on an error.
template <class T>
T ok(core::Result<T> r) {
  if (core::isError(r)) ADD_FAILURE() << core::errorOf(r).message;
  return core::valueOf(std::move(r));
}

// A joint origin at the origin of the component the path leads to.
inline model::JointOrigin originOn(std::vector<model::OccurrenceId> path) {
  model::JointOrigin o;
  o.path = std::move(path);
  return o;
}

}  // namespace torv::kest::assembly::testing
