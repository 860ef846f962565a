#pragma once

#include <iosfwd>

#include "torv/headless/options.hpp"

namespace torv::kest::model {
class Design;
}

// The commands that write a design to other files or read one from them.
// Exit codes: 0 done, 2 done but with features in error (render, export) or
// with warnings (import), 1 refused (by a Failure).
namespace torv::kest::headless {

// A picture of the design, PNG or JPEG by --output's extension.
[[nodiscard]] int renderCommand(const Options& options, std::ostream& out, std::ostream& err);
// The design as STEP, IGES, STL, 3MF or a picture; the format from --format,
// --per-component, the output's extension or --per-body, in that order.
[[nodiscard]] int exportCommand(const Options& options, std::ostream& out, std::ostream& err);
// A STEP, IGES or STL file into a new design, saved to --output when given.
[[nodiscard]] int importCommand(const Options& options, std::ostream& out, std::ostream& err);

// Renders the opened design with the picture options the command line gives
// (view, style, size, section, analysis, transparent, quality) into the file
// named by `options.output`, which must be given. Throws Failure; nothing is
// written before every option has been read.
void renderDesign(const model::Design& design, const Options& options);

}  // namespace torv::kest::headless
