#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

// The commands that work on a design file as a file, without loading the
// design. Each takes exactly one positional word, the design file.
namespace torv::kest::headless {

// The design and every design file it links to, copied into a new folder or
// ZIP (--output); 2 when a linked file was missing.
[[nodiscard]] int packCommand(const Options& options, std::ostream& out);
// Whether someone holds the design open; only reads the lock file.
[[nodiscard]] int lockCommand(const Options& options, std::ostream& out);
// The kept versions, as tab-separated lines or with --json as an array.
[[nodiscard]] int versionsCommand(const Options& options, std::ostream& out);
// The saved file as the next kept version, with --comment's text.
[[nodiscard]] int keepCommand(const Options& options, std::ostream& out);

}  // namespace torv::kest::headless
