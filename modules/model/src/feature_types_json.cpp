/*
 * Describes the registered feature types as ordered JSON: one record per type, with its key,
 * label, description and inputs in declaration order. Each input record starts with the members
 * every input has. Next come the members only its kind has, then optional, then any conditions and
 * any help text, so readers see a stable member order.
 */
#include "torv/model/feature_types_json.hpp"

#include <nlohmann/json.hpp>

#include "torv/model/dimension_json.hpp"
#include "torv/model/subshape_json.hpp"

namespace torv::kest::model {
namespace {
namespace typesjson {

using Json = nlohmann::ordered_json;

const char* kindWord(FeatureInputKind kind) {
  switch (kind) {
    case FeatureInputKind::value: return "value";
    case FeatureInputKind::object: return "object";
    case FeatureInputKind::subshape: return "subshape";
    case FeatureInputKind::choice: return "choice";
    case FeatureInputKind::flag: return "flag";
    case FeatureInputKind::profile: return "profile";
  }
  // Reached only for a kind outside the enumerators, which is then written as a value.
  return "value";
}

// The members only inputs of the kind have, in their order.
void putKindMembers(Json& out, const FeatureInput& input) {
  switch (input.kind) {
    case FeatureInputKind::value:
      // measures carries the dimension as a phrase, and dimension carries the same dimension in
      // JSON form.
      out["measures"] = params::dimensionPhrase(input.dimension);
      out["dimension"] = dimensionToJson(input.dimension);
      if (!input.defaultText.empty()) out["default"] = input.defaultText;
      break;
    case FeatureInputKind::object: {
      Json takes = Json::array();
      for (ObjectKind kind : input.objectKinds) takes.push_back(std::string(objectKindKey(kind)));
      out["takes"] = std::move(takes);
      out["many"] = input.many;
      break;
    }
    case FeatureInputKind::subshape: {
      Json takes = Json::array();
      for (SubshapeKind kind : input.subshapeKinds)
        takes.push_back(std::string(subshapeKindKey(static_cast<std::int32_t>(kind))));
      out["takes"] = std::move(takes);
      out["many"] = input.many;
      break;
    }
    case FeatureInputKind::choice: {
      Json options = Json::array();
      for (const InputOption& option : input.options) {
        Json one = Json::object();
        one["key"] = option.key;
        one["label"] = option.label;
        options.push_back(std::move(one));
      }
      out["options"] = std::move(options);
      // A choice always reports a default. With none declared, it is the first option's key; with
      // no options and no default, it is written as empty text.
      const bool firstOption = input.defaultOption.empty() && !input.options.empty();
      out["default"] = firstOption ? input.options.front().key : input.defaultOption;
      break;
    }
    // A flag always writes its default, true or false, while a value input writes one only when
    // default text is given.
    case FeatureInputKind::flag: out["default"] = input.defaultFlag; break;
    case FeatureInputKind::profile: out["many"] = input.many; break;
  }
}

Json inputJson(const FeatureInput& input) {
  Json out = Json::object();
  out["key"] = input.key;
  out["label"] = input.label;
  out["kind"] = kindWord(input.kind);
  putKindMembers(out, input);
  out["optional"] = input.optional;
  if (!input.when.empty()) {
    Json when = Json::array();
    for (const InputCondition& condition : input.when) {
      Json one = Json::object();
      // Each condition is written as the governing input's key together with the option values by
      // which this input applies.
      one["input"] = condition.by;
      one["options"] = condition.values;
      when.push_back(std::move(one));
    }
    out["when"] = std::move(when);
  }
  if (!input.help.empty()) out["help"] = input.help;
  return out;
}

}  // namespace typesjson
}  // namespace

nlohmann::ordered_json featureTypeJson(const FeatureType& type) {
  typesjson::Json out = typesjson::Json::object();
  out["key"] = type.key;
  out["label"] = type.label;
  out["description"] = type.description;
  typesjson::Json inputs = typesjson::Json::array();
  for (const FeatureInput& input : type.inputs) inputs.push_back(typesjson::inputJson(input));
  out["inputs"] = std::move(inputs);
  return out;
}

nlohmann::ordered_json featureTypesJson(const FeatureRegistry& registry) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const FeatureType& type : registry.types()) out.push_back(featureTypeJson(type));
  return out;
}

}  // namespace torv::kest::model
