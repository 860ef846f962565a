/*
 * Sets parameter expressions from <name>=<expression> words, regenerates the design and saves it.
 * Every word is resolved to a parameter id before anything changes, so a bad word throws while the
 * design is still untouched. All expressions then go to one setExpressions call. After
 * regeneration each value is printed in the order typed, and the file is saved to --output or over
 * the source.
 */
#include <ostream>
#include <utility>
#include <vector>

#include "torv/headless/design_commands.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/dispatch.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::headless {
namespace {

using Assignments = std::vector<std::pair<std::uint64_t, std::string>>;

// Name and expression are taken exactly as typed: a blank belongs to the
// name, and the expression may hold further "=" or be empty.
std::pair<std::uint64_t, std::string> assignmentOf(const model::Design& design, const std::string& word) {
  const std::size_t equals = word.find('=');
  // equals == 0 refuses "=5", and npos refuses "w" or an empty word.
  if (equals == std::string::npos || equals == 0) throw Failure("\"" + word + "\" is not <name>=<expression>.");
  const std::string name = word.substr(0, equals);
  const params::Parameter* p = design.parameters.findByName(name);
  // The name keeps any blank, so "w =5" looks for a parameter named "w ".
  if (!p) throw Failure("There is no parameter \"" + name + "\".");
  // Everything after the first '=' is the expression: "a=b=c" gives a the text "b=c", and "a="
  // gives it an empty one.
  return {p->id, word.substr(equals + 1)};
}

}  // namespace

int setCommand(const Options& options, std::ostream& out, std::ostream& err) {
  // The design word plus at least one assignment.
  if (options.positional.size() < 2)
    throw Failure("Usage: quorvane-cli set <design> <name>=<expression>... [--output <file>]");
  const std::string& path = options.positional.front();
  model::Design design(model::featureRegistry());
  (void)openDesign(design, path, err);
  Assignments assignments;
  for (std::size_t i = 1; i < options.positional.size(); ++i)
    assignments.push_back(assignmentOf(design, options.positional[i]));
  // All at once, so expressions that read one another are evaluated together.
  auto set = design.parameters.setExpressions(assignments);
  // A refusal such as one parameter named twice throws before regeneration and saving, so no file
  // is written.
  if (core::isError(set)) throw Failure(core::errorOf(set).message);
  const model::RegenReport report = model::regenerate(design, model::RegenOptions{});
  // Values are read after regeneration, so each one reflects every assignment; the ids come from
  // assignmentOf, so findById finds them.
  for (const auto& [id, expression] : assignments)
    out << design.parameters.findById(id)->name << " = " << design.parameters.valueText(id) << "\n";
  out << "Recomputed " << counted(report.recomputed.size(), "feature", "features") << ".\n";
  const std::string& target = options.output ? *options.output : path;
  saveDesignFile(design, target);
  out << "Saved " << target << "\n";
  // The save happens before feature errors turn into the exit code, so a design with features in
  // error is still written.
  return reportFeatureErrors(design, err);
}

}  // namespace torv::kest::headless
