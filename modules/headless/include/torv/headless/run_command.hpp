#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

namespace torv::kest::headless {

// Runs one script file in the embedded interpreter with the design of
// --design (or an empty one) as its current design, prints what the script
// printed, and saves to --output, or back to --design with --save. Exit
// codes: 1 when the script failed (nothing is saved), else 0, or 2 when the
// design has features in error.
[[nodiscard]] int runCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace torv::kest::headless
