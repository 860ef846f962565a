#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/params/expression.hpp"
#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {

// One named value of a design.
struct Parameter {
  enum Kind : std::int32_t { user = 0, model = 1 };

  std::uint64_t id = 0;  // never 0 inside a table
  std::string name;
  Kind kind = user;  // stored only; the table never acts on it
  Dimension dimension;
  const Unit* unit = nullptr;  // shown in; null means the design's units
  Expression expression;       // empty when the stored text could not be read
  std::string unreadText;      // that text; empty otherwise
  std::string comment;
  bool favourite = false;
  Quantity value;                    // the last value evaluated
  std::optional<std::string> error;  // why `value` is not current
};

// What an edit changed: ids of parameters whose value or error changed, or,
// after a rename, whose expression text was rewritten.
struct Changes {
  std::vector<std::uint64_t> changed;
};

}  // namespace torv::kest::params
