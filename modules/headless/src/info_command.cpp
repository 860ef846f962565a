/*
 * Summarises a loaded design for the info command. countsOf walks the features, the components
 * with their bodies, and the parameters to fill one Counts value. The same counts feed either an
 * aligned text block or an ordered JSON object, so both forms report the same numbers. The root
 * component's name and the unit names fall back to empty strings when missing, and the load report
 * supplies the file format and the application that saved it.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/read_commands.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {
namespace {

// Plain tallies; every field starts at zero, so countsOf only ever adds to them.
struct Counts {
  std::size_t features = 0, errors = 0, warnings = 0, suppressed = 0;
  std::size_t components = 0, occurrences = 0, bodies = 0, withoutShape = 0;
  std::size_t parameters = 0, user = 0;
};

Counts countsOf(const model::Design& design) {
  Counts n;
  n.features = design.features.size();
  for (const model::Feature& f : design.features) {
    // Each comparison adds 0 or 1. A feature has one health, so it counts in at most one of these
    // three.
    n.errors += f.health == model::FeatureHealth::error;
    n.warnings += f.health == model::FeatureHealth::warning;
    n.suppressed += f.health == model::FeatureHealth::suppressed;
  }
  // The component count comes from componentIds(), not from the components list that is walked
  // below for occurrences and bodies.
  n.components = design.componentIds().size();
  for (const model::Component& c : design.components) {
    n.occurrences += c.occurrences.size();
    for (model::BodyId id : c.bodies) {
      const model::DesignBody* body = design.findBody(id);
      n.bodies += 1;
      // A body id with no body in the design counts as without a shape, and so does a body whose
      // shape is empty. Example: 3 ids, one missing and one empty, give bodies 3 and withoutShape
      // 2.
      n.withoutShape += !body || body->shape.isEmpty();
    }
  }
  n.parameters = design.parameters.parameters().size();
  // Only parameters of kind user are added to user; all parameters count in the total.
  for (const params::Parameter& p : design.parameters.parameters()) n.user += p.kind == params::Parameter::user;
  return n;
}

std::string rootName(const model::Design& design) {
  const model::Component* root = design.findComponent(design.root);
  return root ? root->name : std::string();
}

// A null unit gives an empty name instead of failing, in both the text and JSON forms.
std::string unitName(const params::Unit* unit) { return unit ? std::string(unit->name) : std::string(); }

void writeInfoText(std::ostream& out, const model::Design& design, const std::string& path,
               const model::LoadReport& report, const Counts& n) {
  const params::DesignUnits& u = design.settings.units;
  // Each label is padded to 13 characters so the values line up; new rows must keep that width.
  out << "Design:      " << rootName(design) << "\n"
      << "File:        " << path << "\n"
      << "Format:      " << report.format << " (saved by " << report.application << ")\n"
      << "Identifier:  " << design.identifier << "\n"
      << "Units:       " << unitName(u.length) << ", " << unitName(u.angle) << ", " << unitName(u.mass) << ", "
      << unitName(u.time) << "; precision " << u.precision << "\n"
      << "Components:  " << n.components << "\n"
      << "Occurrences: " << n.occurrences << "\n"
      << "Bodies:      " << n.bodies << " (" << n.withoutShape << " without a shape)\n"
      << "Features:    " << n.features << " (" << n.errors << " in error, " << n.warnings << " with a warning, "
      << n.suppressed << " suppressed)\n"
      << "Parameters:  " << n.parameters << " (" << n.user << " user)\n";
}

nlohmann::ordered_json infoJson(const model::Design& design, const std::string& path, const model::LoadReport& report,
                              const Counts& n) {
  const params::DesignUnits& u = design.settings.units;
  nlohmann::ordered_json units{{"length", unitName(u.length)},
                               {"angle", unitName(u.angle)},
                               {"mass", unitName(u.mass)},
                               {"time", unitName(u.time)},
                               {"precision", u.precision}};
  // Keys come out in this fixed order because ordered_json keeps insertion order.
  return nlohmann::ordered_json{
      {"name", rootName(design)},
      {"file", path},
      {"format", report.format},
      {"savedBy", report.application},
      {"identifier", design.identifier},
      {"units", std::move(units)},
      {"components", n.components},
      {"occurrences", n.occurrences},
      {"bodies", {{"count", n.bodies}, {"withoutShape", n.withoutShape}}},
      {"features",
       {{"count", n.features}, {"errors", n.errors}, {"warnings", n.warnings}, {"suppressed", n.suppressed}}},
      {"parameters", {{"count", n.parameters}, {"user", n.user}}},
  };
}

}  // namespace

int infoCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = designWord(options, "Usage: quorvane-cli info <design> [--json]");
  model::Design design(model::featureRegistry());
  const model::LoadReport report = openDesign(design, path, err);
  const Counts counts = countsOf(design);
  if (options.json)
    writeJson(out, infoJson(design, path, report, counts));
  else
    writeInfoText(out, design, path, report, counts);
  // Returns 0 even when features are in error; info only reports them.
  return 0;
}

}  // namespace torv::kest::headless
