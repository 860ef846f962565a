/*
 * Usage and output-kind checks for the drawing, run and mcp commands. Each refuses with the exact
 * text the user is shown, before any file is opened.
 */
#include "command_checks.hpp"

#include "command_support.hpp"
#include "torv/core/ascii_case.hpp"
#include "torv/headless/failure.hpp"

namespace torv::kest::headless {

void checkDrawingWords(const Options& options) {
  // --sheet values are not checked here; any number of them passes, none included.
  if (options.positional.size() != 1 || !options.output)
    throw Failure(
        "Usage: quorvane-cli drawing <drawing.dwg|dxf|kxcad> --output <file.pdf|file.dxf> [--sheet <name>]...");
}

std::string drawingOutputKind(const std::string& output) {
  // Lower-cased first, so "PLAN.PDF" gives ".pdf". A name without an extension gives an empty
  // kind, which is refused.
  const std::string kind = core::asciiLower(filePath(output).extension().string());
  if (kind != ".pdf" && kind != ".dxf")
    throw Failure("A drawing is written as .pdf or .dxf (the DWG is the drawing itself).");
  return kind;
}

void checkRunWords(const Options& options) {
  if (options.positional.size() != 1)
    throw Failure("Usage: quorvane-cli run <script.py> [--design <file>] [--save] [--output <file>] [-- <arguments>...]");
  // --output alone is a place to save to, so --save with only --output passes.
  if (options.save && !options.design && !options.output)
    throw Failure("--save needs --design (the file to save to), or use --output <file>.");
}

void checkMcpWords(const Options& options) {
  if (!options.positional.empty()) throw Failure("Usage: quorvane-cli mcp");
}

}  // namespace torv::kest::headless
