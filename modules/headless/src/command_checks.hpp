#pragma once

#include <string>

#include "torv/headless/options.hpp"

// The checks of drawing, run and mcp that come before anything is opened or
// started. They stand alone until the commands themselves can run; each
// throws Failure with the text the user is shown.
namespace torv::kest::headless {

// Exactly one drawing word and --output.
void checkDrawingWords(const Options& options);
// ".pdf" or ".dxf", the output's extension in lower case; anything else is
// refused, a DWG included, since the DWG is the drawing itself.
[[nodiscard]] std::string drawingOutputKind(const std::string& output);
// Exactly one script word, and a place to save to when --save is given.
void checkRunWords(const Options& options);
// No words at all.
void checkMcpWords(const Options& options);

}  // namespace torv::kest::headless
