#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

// The commands that compute a report from a design without changing it.
// Each takes exactly one positional word, the design file, and returns 0.
namespace torv::kest::headless {

// Body count, volume, area, centroid, bounds and mass of the root or of
// --component with its sub-components, in the design's units.
[[nodiscard]] int masspropsCommand(const Options& options, std::ostream& out, std::ostream& err);
// The bill of materials as a table, as JSON, or written to --output.
[[nodiscard]] int bomCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace torv::kest::headless
