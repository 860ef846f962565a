#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

// The commands that open a design and judge or change it. Exit codes: 0
// done, 2 done but the design has something wrong, 1 refused (by a Failure).
namespace torv::kest::headless {

// Features in error or with a warning and unsound bodies, then the verdict;
// 2 when a feature is in error or a body is unsound.
[[nodiscard]] int checkCommand(const Options& options, std::ostream& out, std::ostream& err);
// New expressions by name, all at once, then a regeneration and a save to
// --output or the design itself; 2 when features end in error.
[[nodiscard]] int setCommand(const Options& options, std::ostream& out, std::ostream& err);
// Every plain-valued parameter at several values, each trial undone; 1 when
// a trial had a problem (listed on `err`).
[[nodiscard]] int sweepCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace torv::kest::headless
