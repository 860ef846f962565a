// Small steps shared by the programs that write designs through the public
// interface (the sample and the MCP client test's fixtures), as a user's
// program would.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "torv/core/result.hpp"
#include "torv/sketch/constraint.hpp"

namespace torv::samples {

// Stops the writer with the step's message: a design that cannot be made
// must fail its build or test, not leave a half-made file.
template <class T>
T need(core::Result<T> made, const char* step) {
  if (core::isError(made)) throw std::runtime_error(std::string(step) + ": " + core::errorOf(made).message);
  return std::move(core::valueOf(made));
}

// A driving distance between the two ends of a line.
inline kest::sketch::Constraint lengthOf(std::uint64_t line) {
  kest::sketch::Constraint c;
  c.kind = kest::sketch::ConstraintKind::distance;
  c.points = {{line, kest::sketch::PointRole::start, 0}, {line, kest::sketch::PointRole::end, 0}};
  return c;
}

}  // namespace torv::samples
