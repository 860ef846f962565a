/*
 * Describes and repairs the references that a feature's inputs hold. describeInputs first rebuilds
 * the bodies as they stood just before the feature. It does this by laying the cached writes of
 * each earlier feature over the given bodies. It then gives one description per entry of every
 * reference-list input, each with a text and a count of what that entry still matches in that
 * state. lostReferences keeps only the entries that match nothing. replaceReference puts a list of
 * the matching kind in place of one entry and then sets or unsets the input.
 */
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "torv/model/design.hpp"
#include "torv/model/subshape_name.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// A body as it stands at some place in the timeline.
struct BodyThen {
  geom::Body shape;
  Naming naming;
};

using BodiesThen = std::map<BodyId, BodyThen>;

// The given bodies as given, then what each feature before `id` left in
// the results cache: an empty shape is a body that feature deleted.
BodiesThen bodiesBefore(const Design& design, FeatureId id) {
  BodiesThen bodies;
  for (const DesignBody& b : design.bodies)
    if (!b.createdBy && !b.givenShape.isEmpty()) bodies[b.id] = {b.givenShape, namingOf(b)};
  for (const Feature& f : design.features) {
    // Stops before the feature itself, so neither its own output nor any later feature's output
    // counts; an id not in the list applies every feature.
    if (f.id == id) break;
    auto entry = design.cache.find(f.id);
    // A feature with no cache entry leaves the bodies as they were.
    if (entry == design.cache.end()) continue;
    for (const MadeBody& made : entry->second.writes) {
      // Later writes to the same body id replace earlier ones.
      if (made.shape.isEmpty())
        bodies.erase(made.id);
      else
        bodies[made.id] = {made.shape, made.naming};
    }
  }
  return bodies;
}

std::int32_t countIn(const BodyThen& body, const SubshapeName& name) {
  return static_cast<std::int32_t>(matchSubshapes(body.shape, body.naming, name).size());
}

// In the name's own body; when nothing is found there, in every other body
// of the feature's component that the design still has.
std::int32_t subshapeMatches(const Design& design, const BodiesThen& bodies, const SubshapeName& name,
                             ComponentId component) {
  if (name.body) {
    auto own = bodies.find(name.body);
    if (own != bodies.end())
      if (std::int32_t found = countIn(own->second, name); found > 0) return found;
  }
  std::int32_t found = 0;
  for (const auto& [id, body] : bodies) {
    // The own body was already searched, or is missing, so it is skipped.
    if (id == name.body) continue;
    const DesignBody* record = design.findBody(id);
    // Counts add up over bodies: two matches in one body and one in another give 3. Bodies whose
    // design record is gone are left out.
    if (record && record->component == component) found += countIn(body, name);
  }
  return found;
}

void describeObject(const Design& design, const BodiesThen& bodies, std::uint64_t id, InputDescription& out) {
  // By default, any id of a known kind counts as one match.
  out.matches = design.kindOf(id) != ObjectKind::none ? 1 : 0;
  if (const DesignBody* b = design.findBody(BodyId(id))) {
    out.text = core::quoted(b->name);
    // A body counts only if it exists at this point in the timeline, so a body made later or
    // deleted earlier gives 0.
    out.matches = bodies.contains(BodyId(id)) ? 1 : 0;
  } else if (const Feature* f = design.feature(FeatureId(id))) {
    out.text = core::quoted(f->name);
  } else if (auto holder = design.sketchHolding(id)) {
    out.text = "an entity of " + core::quoted(design.feature(*holder)->name);
  } else if (ObjectKind kind = design.kindOf(id); kind != ObjectKind::none) {
    out.text = std::string(objectKindPhrase(kind));
  } else {
    out.text = "something that is no longer in the design";
  }
}

void describeProfile(const Design& design, const ProfileRef& ref, InputDescription& out) {
  const Feature* sketch = design.feature(ref.sketch);
  if (!sketch) {
    out.text = "a profile of a sketch that is no longer in the design";
    out.matches = 0;
    return;
  }
  out.text = "a profile of " + core::quoted(sketch->name);
  // The profile counts as one match only when findProfile succeeds.
  out.matches = core::isError(design.findProfile(ref)) ? 0 : 1;
}

// The entries of a stored list with the one at `at` replaced by all of `with`.
template <class Entry>
std::vector<Entry> spliced(const std::vector<Entry>& list, std::size_t at, const std::vector<Entry>& with) {
  // With list [a, b, c], at 1 and with [x, y], the result is [a, x, y, c]; an empty `with` drops
  // the entry. `at` must be below the list size.
  std::vector<Entry> out(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), list.begin() + static_cast<std::ptrdiff_t>(at) + 1, list.end());
  return out;
}

// The stored list of references and its length, when the value is one.
std::optional<std::size_t> referenceCount(const FeatureInputValue& value) {
  // Alternatives 2, 3 and 6 are the reference lists (object ids, subshape names and profiles); any
  // other alternative has no count.
  if (auto* objects = std::get_if<2>(&value)) return objects->size();
  if (auto* names = std::get_if<3>(&value)) return names->size();
  if (auto* profiles = std::get_if<6>(&value)) return profiles->size();
  return std::nullopt;
}

// The replacement alternative that goes with each stored reference list.
bool fitsStoredKind(const FeatureInputValue& stored, const FeatureInputArgument& replacement) {
  // Stored 2 pairs with argument 1, stored 3 with 2, and stored 6 with 4; replacedList relies on
  // this pairing having been checked.
  return (stored.index() == 2 && replacement.index() == 1) || (stored.index() == 3 && replacement.index() == 2) ||
         (stored.index() == 6 && replacement.index() == 4);
}

// The new list, as an argument of the same alternative as the replacement.
FeatureInputArgument replacedList(const FeatureInputValue& stored, std::size_t at,
                                  const FeatureInputArgument& replacement) {
  if (auto* objects = std::get_if<2>(&stored)) return spliced(*objects, at, std::get<1>(replacement));
  if (auto* names = std::get_if<3>(&stored)) return spliced(*names, at, std::get<2>(replacement));
  // Reached only for alternative 6, given the earlier fitsStoredKind check.
  return spliced(std::get<6>(stored), at, std::get<4>(replacement));
}

std::size_t entriesIn(const FeatureInputArgument& list) {
  if (auto* objects = std::get_if<1>(&list)) return objects->size();
  if (auto* names = std::get_if<2>(&list)) return names->size();
  if (auto* profiles = std::get_if<4>(&list)) return profiles->size();
  return 0;
}

}  // namespace

std::vector<InputDescription> Design::describeInputs(FeatureId id) const {
  const Feature* f = feature(id);
  // A missing feature or an unregistered type gives an empty list.
  const FeatureType* type = f ? registry->find(f->type) : nullptr;
  if (!type) return {};
  const BodiesThen bodies = bodiesBefore(*this, id);
  std::vector<InputDescription> described;
  for (const FeatureInput& in : type->inputs) {
    const FeatureInputValue* value = f->inputValue(in.key);
    // Inputs with no stored value give no descriptions.
    if (!value) continue;
    auto entry = [&](std::size_t index, ReferenceKind kind) -> InputDescription& {
      described.push_back(InputDescription{in.key, in.label, index, kind, {}, std::nullopt, 0, 0});
      // The returned reference stays valid because each description is filled in before the next
      // call pushes another one.
      return described.back();
    };
    if (auto* names = std::get_if<3>(value)) {
      for (std::size_t i = 0; i < names->size(); ++i) {
        InputDescription& d = entry(i, ReferenceKind::subshape);
        d.text = describeSubshape((*names)[i]);
        d.name = (*names)[i];
        // Matches are counted in the body as it stood before this feature, not in the current
        // body.
        d.matches = subshapeMatches(*this, bodies, (*names)[i], f->component);
      }
    } else if (auto* objects = std::get_if<2>(value)) {
      for (std::size_t i = 0; i < objects->size(); ++i) {
        InputDescription& d = entry(i, ReferenceKind::object);
        d.id = (*objects)[i];
        describeObject(*this, bodies, d.id, d);
      }
    } else if (auto* profiles = std::get_if<6>(value)) {
      for (std::size_t i = 0; i < profiles->size(); ++i) {
        InputDescription& d = entry(i, ReferenceKind::profile);
        // A profile's id is the id of its sketch.
        d.id = (*profiles)[i].sketch.value;
        describeProfile(*this, (*profiles)[i], d);
      }
    }
  }
  return described;
}

std::vector<InputDescription> Design::lostReferences(FeatureId id) const {
  std::vector<InputDescription> lost = describeInputs(id);
  std::erase_if(lost, [](const InputDescription& d) { return d.matches != 0; });
  return lost;
}

core::Result<bool> Design::replaceReference(FeatureId id, std::string_view inputKey, std::size_t number,
                                            const FeatureInputArgument* replacement) {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  const FeatureType* type = registry->find(f->type);
  const FeatureInput* in = type ? type->input(inputKey) : nullptr;
  const FeatureInputValue* stored = f->inputValue(inputKey);
  // Refused both when the type has no such input and when the feature stores no value for it.
  if (!in || !stored) return refused(core::quoted(f->name) + " has no input " + core::quoted(inputKey));
  const std::string prefix = type->label + ": " + in->label;
  const std::optional<std::size_t> count = referenceCount(*stored);
  if (!count) return refused(prefix + " does not refer to anything");
  // The kind is checked before the range, so a wrong kind is reported even for an index out of
  // range.
  if (!replacement || !fitsStoredKind(*stored, *replacement))
    return refused(prefix + ": what is put in its place must be of the kind the input holds");
  // `number` counts from zero, but the message counts from one: number 0 is "reference number 1".
  if (number >= *count) return refused(prefix + " has no reference number " + std::to_string(number + 1));

  const FeatureInputArgument list = replacedList(*stored, number, *replacement);
  // A list left empty unsets the input instead of storing an empty list, and the result of
  // unsetFeatureInput is returned as is.
  if (entriesIn(list) == 0) return unsetFeatureInput(id, inputKey);
  auto set = setFeatureInput(id, inputKey, &list);
  if (core::isError(set)) return core::errorOf(set);
  return true;
}

}  // namespace torv::kest::model
