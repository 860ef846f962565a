/*
 * Lists the design's features and parameters as JSON, each in the order the design stores them. A
 * feature carries its inputs in the order its type declares them, each converted by the kind of
 * value stored. It also lists the ids of its body outputs and, when it holds one, its sketch
 * detail. A parameter gives its expression and value text, a rounded number in its unit, and its
 * error and comment when present.
 */
#include "torv/mcp/design_listings.hpp"

#include <nlohmann/json.hpp>

#include "torv/mcp/tool_dispatch.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

const std::string& expressionText(const params::Parameter& p) {
  // Text that could not be read is shown as written, in place of the parsed expression.
  return p.unreadText.empty() ? p.expression.text() : p.unreadText;
}

std::string componentName(const model::Design& design, model::ComponentId id) {
  const model::Component* c = design.findComponent(id);
  return c ? c->name : std::string();
}

// One stored input as the client reads it; profiles are not described.
Json inputJson(const model::Design& design, const model::FeatureInputValue& value) {
  // One case for each kind of stored value. A parameter id expands to its name, expression and
  // value, or to null when the parameter is gone. Subshapes are described by the design, object
  // ids stay plain numbers, and profiles become null.
  struct Visit {
    const model::Design& design;
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(std::uint64_t parameterId) const {
      const params::Parameter* p = design.parameters.findById(parameterId);
      if (!p) return nullptr;
      return Json{{"parameter", p->name},
                  {"expression", expressionText(*p)},
                  {"value", design.parameters.valueText(parameterId)}};
    }
    Json operator()(const std::vector<std::uint64_t>& ids) const { return ids; }
    Json operator()(const std::vector<model::SubshapeName>& names) const {
      Json list = Json::array();
      for (const model::SubshapeName& name : names) list.push_back(design.describeSubshape(name));
      return list;
    }
    Json operator()(const std::string& option) const { return option; }
    Json operator()(bool flag) const { return flag; }
    Json operator()(const std::vector<model::ProfileRef>&) const { return nullptr; }
  };
  return std::visit(Visit{design}, value);
}

Json inputsJson(const model::Design& design, const model::Feature& feature) {
  Json inputs = Json::object();
  const model::FeatureType* type = design.featureTypeOf(feature.id);
  // A feature whose type the design cannot find lists no inputs.
  if (!type) return inputs;
  for (const model::FeatureInput& input : type->inputs) {
    const model::FeatureInputValue* stored = feature.inputValue(input.key);
    // A declared input the feature has not stored appears as null, so every key of the type is
    // present.
    inputs[input.key] = stored ? inputJson(design, *stored) : Json(nullptr);
  }
  return inputs;
}

Json bodyIds(const model::Design& design, const model::Feature& feature) {
  Json ids = Json::array();
  for (std::uint64_t id : feature.outputs)
    if (design.kindOf(id) == model::ObjectKind::body) ids.push_back(id);
  return ids;
}

Json featureJson(const model::Design& design, const model::Feature& f) {
  Json item{{"id", f.id.value},
            {"name", f.name},
            {"type", f.type},
            {"component", componentName(design, f.component)},
            {"component_id", f.component.value},
            {"suppressed", f.suppressed}};
  // "rolled_back" appears only when it is true, and is absent otherwise.
  if (design.isRolledBack(f.id)) item["rolled_back"] = true;
  item["health"] = model::healthWord(f.health);
  item["message"] = f.message;
  item["inputs"] = inputsJson(design, f);
  item["bodies"] = bodyIds(design, f);
  if (f.sketch) item["sketch"] = sketchJson(design, f);
  return item;
}

Json parameterJson(const model::Design& design, const params::Parameter& p) {
  const params::DesignUnits& units = design.settings.units;
  Json item{{"id", p.id},
            {"name", p.name},
            {"kind", p.kind == params::Parameter::user ? "user" : "model"},
            {"expression", expressionText(p)},
            {"value", design.parameters.valueText(p.id)},
            {"number", params::roundTo15Digits(p.value.valueIn(units, p.unit))},
            {"unit", p.unit ? std::string(p.unit->symbol) : params::unitLabel(p.dimension, units)}};
  if (p.error) item["error"] = *p.error;
  if (!p.comment.empty()) item["comment"] = p.comment;
  return item;
}

}  // namespace

nlohmann::ordered_json listFeatures(const model::Design& design) {
  Json list = Json::array();
  for (const model::Feature& f : design.features) list.push_back(featureJson(design, f));
  return list;
}

nlohmann::ordered_json listParameters(const model::Design& design) {
  Json list = Json::array();
  for (const params::Parameter& p : design.parameters.parameters()) list.push_back(parameterJson(design, p));
  return list;
}

}  // namespace torv::kest::headless
