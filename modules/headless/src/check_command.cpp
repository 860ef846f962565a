/*
 * Judges one design. It is opened and regenerated once more; then each feature left in error or
 * with a warning, and each body whose non-empty shape fails the kernel's check, is gathered into
 * Findings. The problem list in Findings feeds both the text and the JSON output. Warnings are
 * counted and listed but never fail the verdict, so the exit code is 2 only when ok() is false.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_commands.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/text_forms.hpp"
#include "torv/model/design.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// Filled by one pass over features and then one over bodies, so feature problems come in timeline
// order before body problems.
struct Findings {
  Json problems = Json::array();
  std::size_t features = 0, errors = 0, warnings = 0, unsoundBodies = 0;
  [[nodiscard]] bool ok() const { return errors == 0 && unsoundBodies == 0; }
};

void findFeatureProblems(const model::Design& design, Findings& found) {
  for (const model::Feature& f : design.features) {
    const bool error = f.health == model::FeatureHealth::error;
    if (!error && f.health != model::FeatureHealth::warning) continue;
    // The conditional yields the counter itself, so exactly one of the two counts goes up.
    ++(error ? found.errors : found.warnings);
    found.problems.push_back(Json{{"feature", f.name}, {"health", error ? "error" : "warning"}, {"message", f.message}});
  }
}

// An empty shape is no claim about soundness and is never reported.
void findUnsoundBodies(const model::Design& design, Findings& found) {
  for (const model::Component& c : design.components)
    for (model::BodyId id : c.bodies) {
      const model::DesignBody* body = design.findBody(id);
      // A body id the design cannot resolve is skipped without a report.
      if (!body || body->shape.isEmpty() || body->shape.isValid()) continue;
      ++found.unsoundBodies;
      found.problems.push_back(Json{{"body", body->name},
                                    {"health", "error"},
                                    {"message", "The body is not a sound shape (the kernel's check fails)."}});
    }
}

void writeCheckText(std::ostream& out, const Findings& found) {
  for (const Json& p : found.problems)
    out << (p.contains("feature") ? p["feature"] : p["body"]).get<std::string>() << ": "
        << p["health"].get<std::string>() << ": " << p["message"].get<std::string>() << "\n";
  // With 12 features, 1 in error, 2 warnings and no unsound body this prints "NOT OK: 12 features,
  // 1 in error, 2 with a warning, 0 unsound bodies". The error and warning counts are bare
  // numbers, not counted() forms.
  out << (found.ok() ? "OK: " : "NOT OK: ") << counted(found.features, "feature", "features") << ", " << found.errors
      << " in error, " << found.warnings << " with a warning, "
      << counted(found.unsoundBodies, "unsound body", "unsound bodies") << "\n";
}

Json checkJson(const Findings& found) {
  return Json{{"ok", found.ok()},
              {"features", found.features},
              {"errors", found.errors},
              {"warnings", found.warnings},
              {"unsound_bodies", found.unsoundBodies},
              {"problems", found.problems}};
}

}  // namespace

int checkCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = designWord(options, "Usage: quorvane-cli check <design> [--json]");
  model::Design design(model::featureRegistry());
  (void)openDesign(design, path, err);
  // What counts is the health each feature is left with, not the report.
  (void)model::regenerate(design, model::RegenOptions{});
  Findings found;
  // Counted after regeneration, from the features present then.
  found.features = design.features.size();
  findFeatureProblems(design, found);
  findUnsoundBodies(design, found);
  if (options.json)
    writeJson(out, checkJson(found));
  else
    writeCheckText(out, found);
  return found.ok() ? 0 : 2;
}

}  // namespace torv::kest::headless
