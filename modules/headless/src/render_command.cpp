/*
 * Builds view::ImageOptions from the command options and writes a picture of a design. An option
 * that is not given keeps the ImageOptions default. Named styles, sections and analyses are looked
 * up, and orFailure turns a failed lookup or a failed write into a thrown Failure. renderCommand
 * opens the design, renders it and then uses the feature-error report as its exit code.
 */
#include <ostream>

#include "command_support.hpp"
#include "option_numbers.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/exchange_commands.hpp"
#include "torv/headless/failure.hpp"
#include "torv/model/design.hpp"
#include "torv/view/analysis_colouring.hpp"
#include "torv/view/picture.hpp"
#include "torv/view/picture_names.hpp"

namespace torv::kest::headless {
namespace {

constexpr const char* kRenderUsage =
    "Usage: quorvane-cli render <design> --output <file.png> [--view <view>] [--style <style>] [--size <W>x<H>] "
    "[--section <plane>] [--analysis <name>]";

// Only the form is checked here; the renderer refuses sizes it cannot draw.
void readSizeOption(view::ImageOptions& picture, const std::string& text) {
  const auto size = readSize(text);
  if (!size) throw Failure("\"" + text + "\" is not a size: write it as <width>x<height>, for example 1200x800.");
  picture.width = size->first;
  picture.height = size->second;
}

// The picture writer checks the range.
void readQualityOption(view::ImageOptions& picture, const std::string& text) {
  // leadingInt ignores what follows the digits, so "80%" reads as 80.
  const auto quality = leadingInt(text);
  if (!quality) throw Failure("--quality takes a number from 1 to 100.");
  picture.quality = *quality;
}

}  // namespace

// Precondition: options.output must be set, because value() throws std::bad_optional_access when
// it is not.
void renderDesign(const model::Design& design, const Options& options) {
  view::ImageOptions picture;
  // The renderer refuses a view it does not know.
  if (options.view) picture.view = *options.view;
  if (options.style) picture.style = orFailure(view::styleNamed(*options.style));
  if (options.size) readSizeOption(picture, *options.size);
  if (options.section) picture.scene.section = orFailure(view::sectionNamed(*options.section));
  if (options.analysis) picture.scene.analysis.kind = orFailure(view::analysisNamed(*options.analysis));
  // Copied unconditionally, unlike the optional fields above, so the flag's absence sets it to
  // false.
  picture.transparent = options.transparent;
  if (options.quality) readQualityOption(picture, *options.quality);
  (void)orFailure(view::writeImage(design, filePath(options.output.value()), picture));
}

int renderCommand(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.positional.size() != 1 || !options.output) throw Failure(kRenderUsage);
  model::Design design(model::featureRegistry());
  (void)openDesign(design, options.positional.front(), err);
  renderDesign(design, options);
  // The message is printed before feature errors are reported, so the file is written even when
  // the exit code is not 0.
  out << "Wrote " << *options.output << "\n";
  return reportFeatureErrors(design, err);
}

}  // namespace torv::kest::headless
