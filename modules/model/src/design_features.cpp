/*
 * Adds features to the design's ordered list and edits their inputs. addFeature checks the type,
 * component and input keys, fills the other inputs from arguments, defaults or empties, makes a
 * model parameter for each value input, names the feature and inserts it early enough to come
 * before any earlier feature of another component that touches this component's bodies. An
 * operation of "new_component" is never stored: addFeature and setFeatureInput hand it to helpers
 * that make or reuse a component of the feature's own and store "new_body" there. setFeatureInput
 * and unsetFeatureInput change one input, routing value inputs through the parameters, and leave
 * the feature not computed.
 */
#include <algorithm>

#include "design_internal.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_input_check.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::dropQuotedName;

// Tolerance passed to buildProfiles whenever findProfile rebuilds a sketch's regions.
constexpr double kProfileTolerance = 1e-6;
// Index of the origin whose choice as a sketch's plane sets the sketch's placement to flipped.
constexpr std::int32_t kXzPlane = 1;

// Joins the type's input keys with ", ", for messages listing what a type accepts.
std::string inputKeys(const FeatureType& type) {
  std::string keys;
  for (const FeatureInput& in : type.inputs) keys += (keys.empty() ? "" : ", ") + in.key;
  return keys;
}

core::Error noSuchInput(const FeatureType& type, std::string_view key) {
  return refused(type.label + " has no input " + core::quoted(key) + " (it has: " + inputKeys(type) + ")");
}

std::string labelOf(const FeatureType& type, const FeatureInput& in) { return type.label + ": " + in.label; }

constexpr std::string_view kOperation = "operation";
constexpr std::string_view kNewBody = "new_body";

// Only a text argument equal to "new_component" asks for one.
bool asksNewComponent(const FeatureInputArgument& argument) {
  const std::string* text = std::get_if<0>(&argument);
  return text && *text == "new_component";
}

bool asksNewComponent(const FeatureArguments& inputs) {
  auto given = inputs.find(kOperation);
  return given != inputs.end() && asksNewComponent(given->second);
}

// The feature goes into a new component placed in the given one, as a new
// body there; when it is refused, the new component goes again.
core::Result<FeatureId> addInNewComponent(Design& d, const FeatureType& type, ComponentId component,
                                          const FeatureArguments& inputs, std::string_view name) {
  // The copy keeps every other argument and only sets the operation to "new_body".
  FeatureArguments asNewBody = inputs;
  asNewBody[std::string(kOperation)] = std::string(kNewBody);
  // An empty name lets addComponent choose the first free "ComponentN".
  auto occurrence = d.addComponent(component, "", math::Matrix4());
  if (core::isError(occurrence)) return core::errorOf(occurrence);
  const OccurrenceId placed = core::valueOf(occurrence);
  auto added = d.addFeature(type.key, d.findOccurrence(placed)->component, asNewBody, name);
  // On refusal the occurrence made here is removed again and the feature's error is returned; the
  // result of the removal is not checked.
  if (core::isError(added)) (void)d.removeOccurrence(placed);
  return added;
}

// "new_component" is stored as "new_body" of a feature in a component of its
// own: one is made unless the feature has one already, and the bodies it made
// go with it.
core::Result<bool> moveToNewComponent(Design& d, FeatureId id, const FeatureType& type, const FeatureInput& in) {
  const FeatureInputArgument newBody = std::string(kNewBody);
  // "new_body" is checked first, so a refused operation makes no component.
  auto value = checkInput(d, type, in, &newBody);
  if (core::isError(value)) return core::errorOf(value);
  const ComponentId holder = d.feature(id)->component;
  // The feature's component counts as its own when it is not the root, places nothing inside it
  // and holds no other feature; then nothing new is made.
  const bool ownComponent =
      holder != d.root && d.findComponent(holder) && d.findComponent(holder)->occurrences.empty() &&
      std::none_of(d.features.begin(), d.features.end(),
                   [&](const Feature& g) { return g.id != id && g.component == holder; });
  if (!ownComponent) {
    auto occurrence = d.addComponent(holder, "", math::Matrix4());
    if (core::isError(occurrence)) return core::errorOf(occurrence);
    const ComponentId made = d.findOccurrence(core::valueOf(occurrence))->component;
    std::vector<BodyId> created;
    // Only bodies the cached result says the feature created and that still exist are moved along.
    if (auto entry = d.cache.find(id); entry != d.cache.end())
      for (BodyId b : entry->second.created)
        if (d.findBody(b)) created.push_back(b);
    if (!created.empty()) (void)d.moveBodies(created, made);
    d.feature(id)->component = made;
  }
  // In both cases the input stores "new_body", never "new_component".
  d.feature(id)->inputs[in.key] = std::move(core::valueOf(value));
  return true;
}

}  // namespace

// error, and any value not listed, maps to "error".
std::string_view healthWord(FeatureHealth health) {
  switch (health) {
    case FeatureHealth::notComputed: return "not_computed";
    case FeatureHealth::suppressed: return "suppressed";
    case FeatureHealth::ok: return "ok";
    case FeatureHealth::warning: return "warning";
    case FeatureHealth::rolledBack: return "rolled_back";
    case FeatureHealth::error: break;
  }
  return "error";
}

const FeatureInputValue* Feature::inputValue(std::string_view key) const {
  auto it = inputs.find(key);
  return it == inputs.end() ? nullptr : &it->second;
}

Feature* Design::feature(FeatureId id) {
  for (Feature& f : features)
    if (f.id == id) return &f;
  return nullptr;
}

const Feature* Design::feature(FeatureId id) const {
  for (const Feature& f : features)
    if (f.id == id) return &f;
  return nullptr;
}

const FeatureType* Design::featureTypeOf(FeatureId id) const {
  const Feature* f = feature(id);
  return f ? registry->find(f->type) : nullptr;
}

// Returns the list's size when no feature has the id.
std::size_t Design::featureIndex(FeatureId id) const {
  for (std::size_t i = 0; i < features.size(); ++i)
    if (features[i].id == id) return i;
  return features.size();
}

// Without a marker, or with one no longer in the list, nothing is rolled back and the index is the
// list's size.
std::size_t Design::rollbackIndex() const { return marker ? featureIndex(marker) : features.size(); }

// The first feature whose sketch holds the entity or constraint.
std::optional<FeatureId> Design::sketchHolding(std::uint64_t id) const {
  for (const Feature& f : features)
    if (f.sketch && (f.sketch->findEntity(id) || f.sketch->findConstraint(id))) return f.id;
  return std::nullopt;
}

// Profiles are rebuilt from the sketch on every call, and the region is looked up by the
// reference's key.
core::Result<sketch::Region> Design::findProfile(const ProfileRef& ref) const {
  const Feature* f = feature(ref.sketch);
  if (!f || !f->sketch) return core::notFound("the profile's sketch is no longer in the design");
  sketch::Profiles profiles = sketch::buildProfiles(*f->sketch, kProfileTolerance);
  auto index = sketch::findRegion(profiles, ref.key);
  if (core::isError(index)) return core::notFound(core::quoted(f->name) + ": " + core::errorOf(index).message);
  return profiles.regions[core::valueOf(index)];
}

core::Result<FeatureId> Design::addFeature(std::string_view typeKey, ComponentId component,
                                           const FeatureArguments& inputs, std::string_view name) {
  const FeatureType* type = registry->find(typeKey);
  if (!type) return refused("there is no feature type " + core::quoted(typeKey));
  if (!findComponent(component)) return refused(type->label + ": no such component");
  if (auto objection = editableComponent(*this, component)) return refused(type->label + ": " + *objection);
  // Unknown keys are refused before anything is made.
  for (const auto& [key, argument] : inputs)
    if (!type->input(key)) return noSuchInput(*type, key);
  if (asksNewComponent(inputs)) return addInNewComponent(*this, *type, component, inputs, name);

  Feature f;
  f.type = type->key;
  f.component = component;
  // Inputs other than values take, in order, the checked argument, a non-empty default, an empty
  // value when optional, or else a refusal.
  for (const FeatureInput& in : type->inputs) {
    if (in.kind == FeatureInputKind::value) continue;
    auto given = inputs.find(in.key);
    if (given != inputs.end()) {
      auto value = checkInput(*this, *type, in, &given->second);
      if (core::isError(value)) return core::errorOf(value);
      f.inputs[in.key] = std::move(core::valueOf(value));
    } else if (FeatureInputValue fallback = defaultInputValue(in); fallback.index() != 0) {
      f.inputs[in.key] = std::move(fallback);
    } else if (in.optional) {
      f.inputs[in.key] = FeatureInputValue{};
    } else {
      return refused(labelOf(*type, in) + " is needed");
    }
  }

  // Parameters made so far are recorded so that any later refusal removes them again, newest
  // first.
  std::vector<std::uint64_t> made;
  auto undoParameters = [&] {
    for (auto it = made.rbegin(); it != made.rend(); ++it) (void)parameters.remove(*it, {});
  };
  for (const FeatureInput& in : type->inputs) {
    if (in.kind != FeatureInputKind::value) continue;
    std::string text = in.defaultText;
    if (auto given = inputs.find(in.key); given != inputs.end()) {
      const std::string* passed = std::get_if<0>(&given->second);
      // A value input accepts only text, the first alternative of the argument.
      if (!passed) {
        undoParameters();
        return refused(labelOf(*type, in) + " takes a value");
      }
      text = *passed;
    }
    // Text given or defaulted that is empty leaves an optional input empty and refuses a needed
    // one.
    if (text.empty()) {
      if (in.optional) {
        f.inputs[in.key] = FeatureInputValue{};
        continue;
      }
      undoParameters();
      return refused(labelOf(*type, in) + " is needed");
    }
    auto id = parameters.add(params::Parameter::model, "", in.dimension, text, "");
    if (core::isError(id)) {
      undoParameters();
      return refused(labelOf(*type, in) + ": " + dropQuotedName(core::errorOf(id).message));
    }
    made.push_back(core::valueOf(id));
    // The input stores the new parameter's id, the second alternative of the value.
    f.inputs[in.key] = FeatureInputValue(std::in_place_index<1>, core::valueOf(id));
  }

  f.name = std::string(name);
  // An empty name becomes the type's label with the first number no feature uses, as in Sketch1.
  for (int n = 1; f.name.empty(); ++n) {
    std::string candidate = type->label + std::to_string(n);
    if (std::none_of(features.begin(), features.end(), [&](const Feature& g) { return g.name == candidate; }))
      f.name = std::move(candidate);
  }

  if (type->key == "sketch") {
    f.sketch = std::make_shared<const sketch::Sketch>();
    // Only the first id of the plane input is looked at, and only when it is an origin.
    if (const FeatureInputValue* plane = f.inputValue("plane"))
      if (auto* ids = std::get_if<2>(plane); ids && !ids->empty())
        if (auto origin = originOwner(ids->front()); origin && origin->index == kXzPlane) f.placement.flipped = true;
  }

  // The id is taken after every refusal, so a refused feature uses none.
  f.id = FeatureId(allocateId(ObjectKind::feature));
  FeatureId id = f.id;

  // A feature of this component goes before the first earlier feature of
  // another component that reads or writes one of this component's bodies.
  auto ownBody = [&](std::uint64_t body) {
    // The kind is checked first, so ids of other objects in a feature's inputs never match a body.
    const DesignBody* b = kindOf(body) == ObjectKind::body ? findBody(BodyId(body)) : nullptr;
    return b && b->component == component;
  };
  auto touchesOwnBody = [&](const Feature& g) {
    for (const auto& [key, value] : g.inputs)
      if (auto* ids = std::get_if<2>(&value))
        if (std::any_of(ids->begin(), ids->end(), ownBody)) return true;
    // Besides reading a body through its inputs, a feature touches one when its cached result
    // writes it.
    auto result = cache.find(g.id);
    if (result == cache.end()) return false;
    return std::any_of(result->second.writes.begin(), result->second.writes.end(),
                       [&](const MadeBody& m) { return ownBody(m.id.value); });
  };
  std::size_t limit = rollbackIndex();
  std::size_t at = limit;
  // Only features before the rolled-back ones are searched. With [A of c1, B of c2 cutting a body
  // of c1] and no marker, a new feature of c1 goes at index 1, before B; without such a feature it
  // goes just before the rolled-back ones.
  for (std::size_t i = 0; i < limit; ++i)
    if (features[i].component != component && touchesOwnBody(features[i])) {
      at = i;
      break;
    }
  features.insert(features.begin() + static_cast<std::ptrdiff_t>(at), std::move(f));
  // Placed before a cut of its component's bodies, it must still follow all
  // it uses; when it would not, it goes before the rolled-back features.
  if (at < limit) {
    const std::vector<FeatureId> used = dependsOn(id);
    if (std::any_of(used.begin(), used.end(), [&](FeatureId g) { return featureIndex(g) > at; })) {
      Feature moved = std::move(features[at]);
      features.erase(features.begin() + static_cast<std::ptrdiff_t>(at));
      // After the insert the rolled-back features start at limit + 1; erasing the feature at at
      // brings them back to limit, so inserting at limit puts it right before them again.
      features.insert(features.begin() + static_cast<std::ptrdiff_t>(limit), std::move(moved));
    }
  }
  tidyGroups(id);
  return id;
}

core::Result<params::Changes> Design::setFeatureInput(FeatureId id, std::string_view key,
                                                      const FeatureInputArgument* argument) {
  Feature* f = feature(id);
  if (!f) return refused("no such feature");
  const FeatureType* type = registry->find(f->type);
  if (!type) return refused(core::quoted(f->name) + " is of a feature type this program does not know (" + f->type + ")");
  const FeatureInput* in = type->input(key);
  if (!in) return noSuchInput(*type, key);

  params::Changes changes;
  // The "new_component" operation goes to the helper instead of being checked as an ordinary
  // argument.
  if (in->key == kOperation && argument && asksNewComponent(*argument)) {
    auto moved = moveToNewComponent(*this, id, *type, *in);
    if (core::isError(moved)) return core::errorOf(moved);
    // The feature is looked up again, as the helper edits the design in between.
    f = feature(id);
  } else if (in->kind != FeatureInputKind::value) {
    auto value = checkInput(*this, *type, *in, argument);
    if (core::isError(value)) return core::errorOf(value);
    f->inputs[in->key] = std::move(core::valueOf(value));
  } else {
    const std::string* text = argument ? std::get_if<0>(argument) : nullptr;
    if (!text) return refused(labelOf(*type, *in) + " takes a value");
    const FeatureInputValue* stored = f->inputValue(key);
    const std::uint64_t* parameter = stored ? std::get_if<1>(stored) : nullptr;
    // An input that already holds a parameter gets a new expression, and the parameters' own list
    // of changes is returned.
    if (parameter) {
      auto set = parameters.setExpression(*parameter, *text);
      if (core::isError(set)) return refused(labelOf(*type, *in) + ": " + dropQuotedName(core::errorOf(set).message));
      changes = std::move(core::valueOf(set));
    } else if (text->empty()) {
      if (!in->optional) return refused(labelOf(*type, *in) + " is needed");
      f->inputs[in->key] = FeatureInputValue{};
    } else {
      auto added = parameters.add(params::Parameter::model, "", in->dimension, *text, "");
      if (core::isError(added))
        return refused(labelOf(*type, *in) + ": " + dropQuotedName(core::errorOf(added).message));
      // A new parameter is reported as changed and stored in the input.
      changes.changed.push_back(core::valueOf(added));
      f->inputs[in->key] = FeatureInputValue(std::in_place_index<1>, core::valueOf(added));
    }
  }
  // Every accepted edit leaves the feature not computed, with its message cleared.
  f->health = FeatureHealth::notComputed;
  f->message.clear();
  return changes;
}

core::Result<bool> Design::unsetFeatureInput(FeatureId id, std::string_view key) {
  Feature* f = feature(id);
  if (!f) return refused("no such feature");
  const FeatureType* type = registry->find(f->type);
  const FeatureInput* in = type ? type->input(key) : nullptr;
  if (!in) return refused(core::quoted(f->name) + " has no input " + core::quoted(key));
  if (!in->optional) return refused(labelOf(*type, *in) + " is needed and cannot be left unset");
  // A parameter held by the input is removed first; when its removal is refused the input stays as
  // it was.
  if (const FeatureInputValue* stored = f->inputValue(key))
    if (auto* parameter = std::get_if<1>(stored)) {
      auto removed = parameters.remove(*parameter, {});
      if (core::isError(removed)) return refused(labelOf(*type, *in) + ": " + core::errorOf(removed).message);
    }
  f->inputs[in->key] = FeatureInputValue{};
  f->health = FeatureHealth::notComputed;
  f->message.clear();
  return true;
}

}  // namespace torv::kest::model
