#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/params/parameter_table.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::model {

// The recipe of a pattern kept inside a sketch feature. Counts, spacings and
// the angle are ids of model parameters (0 for none). The sources are
// instance 0; the instances after them are reference entities of the sketch.
struct SketchPattern {
  int kind = 0;  // 0 rectangular, 1 circular
  std::vector<std::uint64_t> sources;
  math::Vector2 direction{1, 0};   // rectangular: along a row, unit
  math::Vector2 direction2{0, 1};  // rectangular: from row to row, unit
  std::uint64_t count = 0;         // instances in a row, or around the point
  std::uint64_t spacing = 0;       // rectangular only
  std::uint64_t count2 = 0;        // rows; 0: one row
  std::uint64_t spacing2 = 0;      // 0 when count2 is 0
  sketch::PointRef about;          // circular: the point it goes round
  std::uint64_t angle = 0;         // circular: the angle it spans
  // Instance k at index k - 1, one entity id per source; 0: not made yet.
  std::vector<std::vector<std::uint64_t>> made;

  // The non-zero ids of count, spacing, second count, second spacing and angle.
  [[nodiscard]] std::vector<std::uint64_t> parameterIds() const;
};

// A circular pattern to add: `count` instances in all, the sources included,
// spread over `angle` about the point (a whole turn spaces them evenly).
// The numbers are expressions.
struct CircularPatternSpec {
  std::vector<std::uint64_t> sources;
  sketch::PointRef about;
  std::string count;
  std::string angle;
};

// A rectangular pattern to add: rows of `count` instances, the sources
// included, `spacing` apart along `direction`; `count2` rows `spacing2` apart
// along `direction2`. The numbers are expressions; the directions may have
// any length but zero, the second one even for a single row.
struct RectangularPatternSpec {
  std::vector<std::uint64_t> sources;
  std::string count;
  std::string spacing;
  math::Vector2 direction{1, 0};
  std::string count2;    // empty: one row
  std::string spacing2;  // empty exactly when count2 is
  math::Vector2 direction2{0, 1};
};

// Brings every pattern's instances up to date with its parameters and its
// sources: moves instances, makes missing ones with ids from `nextId`, and
// removes those past the count. True when the sketch changed. A pattern
// whose sources are gone is left alone. On a failure the patterns before it
// stay refreshed: callers work on copies. Reads the table only, so it may run
// on a worker thread with a thread-local id source.
[[nodiscard]] core::Result<bool> refreshPatterns(sketch::Sketch& sketch, std::vector<SketchPattern>& patterns,
                                                 const params::ParameterTable& parameters,
                                                 const std::function<std::uint64_t()>& nextId);

}  // namespace torv::kest::model
