/*
 * Implements set_parameters and mass_properties. set_parameters checks the whole request into a
 * list of parameter ids and expression texts before opening a transaction. It then applies them
 * together, regenerates, settles the assembly and commits, and reports what was set, which
 * features were recomputed and which are in error. mass_properties finds a component by name,
 * takes its physical properties and converts them from model lengths into the design's units.
 */
#include "parameter_tools.hpp"

#include <utility>
#include <vector>

#include "torv/core/error.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/physical_properties.hpp"
#include "torv/model/regeneration.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using ParameterChanges = std::vector<std::pair<std::uint64_t, std::string>>;

// Every problem throws before the design is touched. A number becomes expression text through
// numberText, so a bare number and an expression are both sent as text.
ParameterChanges checkedChanges(const model::Design& design, const Json& args) {
  const auto values = args.is_object() ? args.find("values") : args.end();
  if (!args.is_object() || values == args.end() || !values->is_object() || values->empty())
    throw ToolError("set_parameters needs " + core::quoted("values") + ": an object of parameter names and expressions.");
  ParameterChanges changes;
  for (const auto& [name, value] : values->items()) {
    const params::Parameter* p = design.parameters.findByName(name);
    if (!p) throw ToolError("There is no parameter " + core::quoted(name) + ".");
    if (value.is_string())
      changes.emplace_back(p->id, value.get<std::string>());
    else if (value.is_number())
      changes.emplace_back(p->id, params::numberText(value.get<double>()));
    else
      throw ToolError("The value of " + core::quoted(name) + " must be an expression (text) or a number.");
  }
  return changes;
}

// Reads each parameter back after the change, so expression and value show what the design now
// holds. An id that is no longer found is skipped. unreadText, when present, is shown in place of
// the parsed expression.
Json parametersSetJson(const model::Design& design, const ParameterChanges& changes) {
  Json set = Json::array();
  for (const auto& [id, expression] : changes) {
    const params::Parameter* p = design.parameters.findById(id);
    if (!p) continue;
    set.push_back(Json{{"name", p->name},
                       {"expression", p->unreadText.empty() ? p->expression.text() : p->unreadText},
                       {"value", design.parameters.valueText(id)}});
  }
  return set;
}

// Snapped to 15 significant digits after dividing by `divisor`.
double snappedIn(double value, double divisor) { return params::roundTo15Digits(value / divisor); }

// An empty name means the root. Names are compared exactly, and when several components share a
// name the last one in componentIds order is returned. An unknown name throws.
const model::Component* componentByName(const model::Design& design, const std::string& name) {
  if (name.empty()) return design.findComponent(design.root);
  const model::Component* found = nullptr;
  for (model::ComponentId id : design.componentIds()) {
    const model::Component* c = design.findComponent(id);
    if (c && c->name == name) found = c;
  }
  if (!found) throw ToolError("There is no component " + core::quoted(name) + ".");
  return found;
}

std::string unitSymbol(const params::Unit* unit) { return unit ? std::string(unit->symbol) : std::string(); }

}  // namespace

nlohmann::ordered_json setParametersTool(McpSession& session, const nlohmann::ordered_json& args) {
  model::Design& design = *session.design;
  // The check comes before the transaction begins, so a refused request creates no undo step.
  const ParameterChanges changes = checkedChanges(design, args);
  model::Design::Transaction step = design.beginTransaction("Set parameters");
  const auto applied = design.parameters.setExpressions(changes);
  // A failure here throws before commit is reached.
  if (core::isError(applied)) throw ToolError(core::errorOf(applied).message);
  // Regeneration and settling run inside the same transaction, so they undo together with the
  // parameter change.
  const model::RegenReport report = model::regenerate(design, model::RegenOptions{});
  settleAssembly(design);
  step.commit();

  Json recomputed = Json::array();
  // A recomputed id whose feature cannot be found is left out.
  for (model::FeatureId id : report.recomputed)
    if (const model::Feature* f = design.feature(id)) recomputed.push_back(f->name);
  return toolResult(jsonText(Json{{"set", parametersSetJson(design, changes)},
                                  {"recomputed", std::move(recomputed)},
                                  {"errors", featureErrorsJson(design)}}),
                    false);
}

nlohmann::ordered_json massPropertiesTool(McpSession& session, const nlohmann::ordered_json& args) {
  const model::Design& design = *session.design;
  const model::Component* component = componentByName(design, textArgument(args, "component", ""));
  // This can only be reached for an empty name whose root is not found, since a named lookup
  // throws by itself.
  if (!component) throw ToolError("There is no component " + core::quoted("") + ".");
  const auto measured = model::propertiesOf(design, component->id, true);
  if (core::isError(measured)) throw ToolError(core::errorOf(measured).message);
  const model::PhysicalProperties& p = std::get<0>(measured);

  const params::DesignUnits& units = design.settings.units;
  const double f = lengthFactor(design);
  const std::string length = unitSymbol(units.length);
  Json out{{"component", component->name},
           {"bodies", p.bodies},
           {"volume", snappedIn(p.volume, f * f * f)},
           {"area", snappedIn(p.area, f * f)},
           {"centroid", pointJson(design, p.centroid)},
           {"units", Json{{"length", length},
                          {"area", length + "^2"},
                          {"volume", length + "^3"},
                          {"mass", unitSymbol(units.mass)}}}};
  if (!p.bounds.isEmpty())
    out["bounds"] = Json{{"min", pointJson(design, p.bounds.min)}, {"max", pointJson(design, p.bounds.max)}};
  if (p.massData)
    out["mass"] = snappedIn(p.massData->mass, units.mass ? units.mass->toBase(1.0) : 1.0);
  else
    out["mass"] = nullptr;
  return toolResult(jsonText(out), false);
}

}  // namespace torv::kest::headless
