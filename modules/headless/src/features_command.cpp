/*
 * Lists a design's features, either as a tab-separated table under a header row or, with --json,
 * as an ordered array of objects that also carries each feature's numeric id. Component ids are
 * turned into names through componentName, so a feature whose component cannot be found shows an
 * empty component.
 */
#include <nlohmann/json.hpp>
#include <ostream>

#include "command_support.hpp"
#include "torv/headless/design_files.hpp"
#include "torv/headless/read_commands.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {
namespace {

// Empty when no component has the id.
std::string componentName(const model::Design& design, model::ComponentId id) {
  const model::Component* c = design.findComponent(id);
  return c ? c->name : std::string();
}

void writeFeaturesText(std::ostream& out, const model::Design& design) {
  // The header columns must stay in the same order as the fields written on each row below.
  out << "name\ttype\tcomponent\thealth\tmessage\n";
  for (const model::Feature& f : design.features)
    out << f.name << "\t" << f.type << "\t" << componentName(design, f.component) << "\t"
        << model::healthWord(f.health) << "\t" << f.message << "\n";
}

nlohmann::ordered_json featuresJson(const model::Design& design) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const model::Feature& f : design.features)
    list.push_back({{"id", f.id.value},
                    {"name", f.name},
                    {"type", f.type},
                    {"component", componentName(design, f.component)},
                    {"health", model::healthWord(f.health)},
                    {"message", f.message}});
  return list;
}

}  // namespace

int featuresCommand(const Options& options, std::ostream& out, std::ostream& err) {
  const std::string& path = designWord(options, "Usage: quorvane-cli features <design> [--json]");
  model::Design design(model::featureRegistry());
  (void)openDesign(design, path, err);
  if (options.json)
    writeJson(out, featuresJson(design));
  else
    writeFeaturesText(out, design);
  // Returns 0 even when features are in error. Listing them is not treated as a failure here,
  // unlike in export.
  return 0;
}

}  // namespace torv::kest::headless
