/*
 * Adds a feature read from a design file to the Design after checking its header, its stored
 * inputs and, for a sketch, the ids of its entities and constraints. completeStoredInputs fills
 * absent inputs from their defaults. It refuses unknown keys, missing required inputs, and values
 * whose alternative or count does not fit the input's kind. Only after every check passes is the
 * feature's id recorded in kinds and the feature appended to features.
 */
#include <algorithm>

#include "torv/model/design.hpp"
#include "torv/model/feature_input_check.hpp"

// Appending a feature as a design file stores it: its id, name and inputs are
// kept. Only the shape of the stored values is checked here; what they name
// is looked at when the feature is computed.
namespace torv::kest::model {
namespace {

using core::refused;

template <class List>
bool countFits(const FeatureInput& in, const List* list) {
  // Needs a present, non-empty list, with more than one element only when the input takes many.
  return list && !list->empty() && (in.many || list->size() == 1);
}

bool storedValueFits(const FeatureInput& in, const FeatureInputValue& value) {
  switch (in.kind) {
    case FeatureInputKind::value:
      return value.index() == 1;
    case FeatureInputKind::object:
      return countFits(in, std::get_if<2>(&value));
    case FeatureInputKind::subshape:
      return countFits(in, std::get_if<3>(&value));
    case FeatureInputKind::choice: {
      const std::string* key = std::get_if<4>(&value);
      // A stored choice must still be one of the type's option keys, compared exactly.
      return key &&
             std::any_of(in.options.begin(), in.options.end(), [&](const InputOption& o) { return o.key == *key; });
    }
    case FeatureInputKind::flag:
      return value.index() == 5;
    case FeatureInputKind::profile:
      return countFits(in, std::get_if<6>(&value));
  }
  return false;
}

// Absent inputs take their defaults; every input the type declares ends up
// stored, set or unset.
core::Result<bool> completeStoredInputs(Feature& f, const FeatureType& type) {
  const std::string n = core::quoted(f.name);
  // Unknown keys are refused before any declared input is looked at.
  for (const auto& [key, value] : f.inputs)
    if (!type.input(key)) return refused(n + ": " + type.label + " has no input " + core::quoted(key));
  for (const FeatureInput& in : type.inputs) {
    const std::string p = n + ": " + in.label;
    auto stored = f.inputs.find(in.key);
    if (stored == f.inputs.end()) {
      FeatureInputValue fallback = defaultInputValue(in);
      // Absent with no default, as for an object input, is refused unless optional; a choice with
      // options or a flag always gets a value.
      if (fallback.index() == 0 && !in.optional) return refused(p + " is missing");
      f.inputs.emplace(in.key, std::move(fallback));
    } else if (stored->second.index() == 0) {
      if (!in.optional) return refused(p + " is missing");
    } else if (!storedValueFits(in, stored->second)) {
      return refused(p + " does not fit what " + type.label + " takes");
    }
  }
  return true;
}

}  // namespace

core::Result<bool> Design::insertFeature(Feature f) {
  // Id 0, or one kinds already knows, is refused.
  if (!f.id || kindOf(f.id.value) != ObjectKind::none) return refused("a feature's id is missing or used twice");
  const FeatureType* type = registry->find(f.type);
  if (!type) return refused("there is no feature type " + core::quoted(f.type));
  if (f.name.empty()) return refused("feature " + std::to_string(f.id.value) + " has no name");
  if (auto complete = completeStoredInputs(f, *type); core::isError(complete)) return core::errorOf(complete);
  // A sketch-type feature stored without a sketch gets an empty one.
  if (f.type == "sketch" && !f.sketch) f.sketch = std::make_shared<const sketch::Sketch>();

  if (f.sketch) {
    const std::string n = core::quoted(f.name);
    // A sketch's entity and constraint ids share the design's id space: each must differ from the
    // feature's own id and be unknown to kinds.
    auto usable = [&](std::uint64_t id) { return id != f.id.value && kindOf(id) == ObjectKind::none; };
    for (const sketch::EntityRecord& e : f.sketch->entities) {
      if (!usable(e.id))
        return refused(n + ": the id of one of its entities (" + std::to_string(e.id) + ") is used twice");
      ids.reservePast(e.id);
    }
    for (const sketch::Constraint& c : f.sketch->constraints) {
      if (!usable(c.id))
        return refused(n + ": the id of one of its constraints (" + std::to_string(c.id) + ") is used twice");
      ids.reservePast(c.id);
    }
  }

  ids.reservePast(f.id.value);
  kinds.emplace(f.id.value, ObjectKind::feature);
  features.push_back(std::move(f));
  return true;
}

}  // namespace torv::kest::model
