#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

namespace torv::kest::headless {

// Serves the Model Context Protocol: one request per line of `in` (a final
// carriage return dropped, empty lines skipped), each answer a line of `out`,
// flushed before the next request is read. 0 when `in` ends.
[[nodiscard]] int mcpCommand(const Options& options, std::istream& in, std::ostream& out);

}  // namespace torv::kest::headless
