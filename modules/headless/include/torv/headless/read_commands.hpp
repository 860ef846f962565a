#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

// The commands that only print what a design holds, as labelled lines or
// tab-separated rows for people, or with --json as one JSON document. Each
// takes exactly one positional word, the design file, and returns exit code 0.
namespace torv::kest::headless {

// A summary: name, file, format, identifier, units and counts.
[[nodiscard]] int infoCommand(const Options& options, std::ostream& out, std::ostream& err);
// The parameter table.
[[nodiscard]] int paramsCommand(const Options& options, std::ostream& out, std::ostream& err);
// The timeline with each feature's health.
[[nodiscard]] int featuresCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace torv::kest::headless
