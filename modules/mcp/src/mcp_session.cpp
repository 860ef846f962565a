/*
 * Holds the state that one server connection works on: the open design, its file, the recipe text
 * last saved and a table of handles. The constructor starts from an empty design and setDesign
 * replaces it. Both record the recipe text, so designInfo can report unsaved changes by comparing
 * the current text with the saved one.
 */
#include "torv/mcp/mcp_server.hpp"

#include <nlohmann/json.hpp>
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::headless {
namespace {

std::string rootName(const model::Design& design) {
  const model::Component* root = design.findComponent(design.root);
  // Gives an empty name when the root component cannot be found.
  return root ? root->name : std::string();
}

}  // namespace

McpSession::McpSession(script::ScriptHost* host)
    : host(host), design(std::make_unique<model::Design>(model::featureRegistry())) {
  // A new session takes its fresh design's text as saved, so it starts with no unsaved changes.
  savedText = model::recipeText(*design);
}

void McpSession::setDesign(std::unique_ptr<model::Design> next, const std::filesystem::path& path) {
  // Script objects of the old design must see it closed before it goes.
  if (host) script::setCurrentDesign(nullptr, {});
  design = std::move(next);
  file = path;
  savedText = model::recipeText(*design);
  // Handles referred to the old design, so they are dropped and numbering restarts at 1.
  handles.clear();
  nextHandle = 1;
}

nlohmann::ordered_json McpSession::designInfo() const {
  const model::Design& d = *design;
  std::size_t occurrences = 0, bodies = 0, withoutShape = 0;
  for (const model::Component& c : d.components) {
    occurrences += c.occurrences.size();
    for (model::BodyId id : c.bodies) {
      const model::DesignBody* body = d.findBody(id);
      ++bodies;
      // A body id with no body counts as having no shape, as does a body whose shape is empty.
      withoutShape += !body || body->shape.isEmpty();
    }
  }
  std::size_t userParameters = 0;
  for (const params::Parameter& p : d.parameters.parameters()) userParameters += p.kind == params::Parameter::user;
  return nlohmann::ordered_json{
      {"name", rootName(d)},
      {"file", file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(file.string())},
      {"unsaved_changes", model::recipeText(d) != savedText},
      {"identifier", d.identifier},
      {"units", unitsJson(d)},
      {"components", d.componentIds().size()},
      {"occurrences", occurrences},
      {"bodies", {{"count", bodies}, {"without_shape", withoutShape}}},
      {"features", d.features.size()},
      {"parameters", {{"count", d.parameters.parameters().size()}, {"user", userParameters}}},
      {"needs_regeneration", d.needsRegen()},
      {"errors", featureErrorsJson(d)},
      {"can_undo", !d.undoNames().empty()},
      {"can_redo", !d.redoNames().empty()},
  };
}

}  // namespace torv::kest::headless
