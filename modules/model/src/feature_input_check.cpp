/*
 * Checks one argument given for one input of a feature type and turns it into the stored
 * FeatureInputValue, or refuses with a message prefixed by the type's and the input's labels.
 * checkInput picks the argument alternative that matches the input's kind and hands it to a
 * per-kind checker; a wrong alternative arrives as null and is refused. The list checkers share
 * one order: an empty list is unset or needed by optionality, then the count is checked against
 * many, then each element in turn, where a repeat of an earlier element is refused.
 * defaultInputValue gives the value an absent input takes, and the list helpers word the allowed
 * kinds and options.
 */
#include "torv/model/feature_input_check.hpp"

#include <algorithm>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

template <class Item, class Text>
std::string orList(const std::vector<Item>& items, Text text) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Joins with commas and puts "or" before the last item: a, b, c give "a, b or c", one item
    // gives just "a", none gives "".
    if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
    out += text(items[i]);
  }
  return out;
}

bool hasEmptyTags(const SubshapeName& n) {
  // A name with no tags at all, or with any empty tag, counts as unnamed.
  return n.tags.empty() || std::any_of(n.tags.begin(), n.tags.end(), [](const auto& t) { return t.empty(); });
}

// Drops everything up to the first space, so "a face" gives "face"; with no space, npos + 1 wraps
// to 0 and the whole phrase is kept.
std::string_view withoutArticle(std::string_view phrase) { return phrase.substr(phrase.find(' ') + 1); }

core::Result<FeatureInputValue> unsetOrNeeded(const FeatureInput& in, const std::string& p) {
  // An optional input left empty is stored as the unset value, alternative 0.
  if (in.optional) return FeatureInputValue{};
  return refused(p + " is needed");
}

core::Result<FeatureInputValue> checkObjects(const Design& design, const FeatureInput& in, const std::string& p,
                                             const std::vector<std::uint64_t>* ids) {
  if (!ids) return refused(p + " takes objects of the design");
  if (ids->empty()) return unsetOrNeeded(in, p);
  if (ids->size() > 1 && !in.many) return refused(p + " takes one object, " + std::to_string(ids->size()) + " given");
  for (std::size_t i = 0; i < ids->size(); ++i) {
    std::uint64_t id = (*ids)[i];
    ObjectKind kind = design.kindOf(id);
    // Each id is looked up in the design first, so an unknown id is refused before its kind is
    // compared with the kinds the input takes.
    if (kind == ObjectKind::none) return refused(p + ": there is no object " + std::to_string(id));
    if (std::find(in.objectKinds.begin(), in.objectKinds.end(), kind) == in.objectKinds.end())
      return refused(p + " cannot take " + std::string(objectKindPhrase(kind)) + " (it takes " +
                     objectKindList(in.objectKinds) + ")");
    // Only earlier elements are searched, so for [7, 9, 7] the refusal names 7 when the third
    // element is reached.
    if (std::find(ids->begin(), ids->begin() + i, id) != ids->begin() + i)
      return refused(p + ": object " + std::to_string(id) + " is given twice");
  }
  return FeatureInputValue(std::in_place_index<2>, *ids);
}

core::Result<FeatureInputValue> checkSubshapes(const FeatureInput& in, const std::string& p,
                                               const std::vector<SubshapeName>* names) {
  if (!names) return refused(p + " takes faces, edges or vertices");
  if (names->empty()) return unsetOrNeeded(in, p);
  if (names->size() > 1 && !in.many) return refused(p + " takes one, " + std::to_string(names->size()) + " given");
  for (std::size_t i = 0; i < names->size(); ++i) {
    const SubshapeName& n = (*names)[i];
    if (hasEmptyTags(n)) return refused(p + ": a face, edge or vertex is given without a name");
    // The stored integer kind is cast to SubshapeKind to compare it with the kinds the input
    // allows and to word the message.
    auto kind = static_cast<SubshapeKind>(n.kind);
    std::string_view phrase = subshapeKindPhrase(kind);
    if (std::find(in.subshapeKinds.begin(), in.subshapeKinds.end(), kind) == in.subshapeKinds.end())
      return refused(p + " cannot take " + std::string(phrase) + " (it takes " + subshapeKindList(in.subshapeKinds) +
                     ")");
    if (std::find(names->begin(), names->begin() + i, n) != names->begin() + i)
      return refused(p + ": the same " + std::string(withoutArticle(phrase)) + " is given twice");
  }
  return FeatureInputValue(std::in_place_index<3>, *names);
}

core::Result<FeatureInputValue> checkChoice(const FeatureInput& in, const std::string& p, const std::string* text) {
  if (!text) return refused(p + " takes one of its options");
  // A choice takes exactly one text that must equal an option key exactly; there is no unset case
  // here, even for an optional input.
  for (const InputOption& o : in.options)
    if (o.key == *text) return FeatureInputValue(std::in_place_index<4>, *text);
  return refused(p + " has no option " + core::quoted(*text) + " (it has: " + optionKeyList(in.options) + ")");
}

// Two references can only name the same profile when they come from the same sketch with the same
// sides.
bool sameSides(const ProfileRef& a, const ProfileRef& b) { return a.sketch == b.sketch && a.key.sides == b.key.sides; }

core::Result<FeatureInputValue> checkProfiles(const Design& design, const FeatureInput& in, const std::string& p,
                                              const std::vector<ProfileRef>* profiles) {
  if (!profiles) return refused(p + " takes profiles of sketches");
  if (profiles->empty()) return unsetOrNeeded(in, p);
  if (profiles->size() > 1 && !in.many)
    return refused(p + " takes one profile, " + std::to_string(profiles->size()) + " given");
  for (std::size_t k = 0; k < profiles->size(); ++k) {
    const ProfileRef& ref = (*profiles)[k];
    const Feature* sketchFeature = design.feature(ref.sketch);
    if (!sketchFeature || !sketchFeature->sketch) return refused(p + ": a profile's sketch is not in the design");
    // findProfile resolves the reference to a region; a failed resolve is refused with its own
    // message.
    auto region = design.findProfile(ref);
    if (core::isError(region)) return refused(p + ": " + core::errorOf(region).message);
    for (std::size_t j = 0; j < k; ++j) {
      const ProfileRef& earlier = (*profiles)[j];
      // A later profile repeats an earlier one when it shares sketch and sides and its region
      // contains the earlier one's inside point, so two refs with different inside points in one
      // region count as one profile.
      if (sameSides(earlier, ref) && core::valueOf(region).contains(earlier.key.inside))
        return refused(p + ": the same profile of " + core::quoted(sketchFeature->name) + " is given twice");
    }
  }
  return FeatureInputValue(std::in_place_index<6>, *profiles);
}

}  // namespace

core::Result<FeatureInputValue> checkInput(const Design& design, const FeatureType& type, const FeatureInput& input,
                                           const FeatureInputArgument* argument) {
  // Every refusal starts with this prefix, reading as "<type label>: <input label> ...".
  const std::string p = type.label + ": " + input.label;
  // Argument alternatives used: 1 ids, 2 sub-shape names, 0 text, 3 flag, 4 profiles; the results
  // are value alternatives 2 to 6. A null argument is passed on as null, and the checker refuses
  // it.
  switch (input.kind) {
    case FeatureInputKind::object:
      return checkObjects(design, input, p, argument ? std::get_if<1>(argument) : nullptr);
    case FeatureInputKind::subshape:
      return checkSubshapes(input, p, argument ? std::get_if<2>(argument) : nullptr);
    case FeatureInputKind::choice:
      return checkChoice(input, p, argument ? std::get_if<0>(argument) : nullptr);
    case FeatureInputKind::flag: {
      const bool* flag = argument ? std::get_if<3>(argument) : nullptr;
      if (!flag) return refused(p + " takes yes or no");
      return FeatureInputValue(std::in_place_index<5>, *flag);
    }
    case FeatureInputKind::profile:
      return checkProfiles(design, input, p, argument ? std::get_if<4>(argument) : nullptr);
    case FeatureInputKind::value:
      break;
  }
  // Value inputs become parameters; the caller never checks them here.
  return refused(p + " takes a value");
}

FeatureInputValue defaultInputValue(const FeatureInput& input) {
  // A choice defaults to defaultOption, else to the first option's key, else stays unset; a flag
  // always gets defaultFlag; every other kind defaults to unset.
  if (input.kind == FeatureInputKind::choice) {
    if (!input.defaultOption.empty()) return FeatureInputValue(std::in_place_index<4>, input.defaultOption);
    if (!input.options.empty()) return FeatureInputValue(std::in_place_index<4>, input.options.front().key);
    return {};
  }
  if (input.kind == FeatureInputKind::flag) return FeatureInputValue(std::in_place_index<5>, input.defaultFlag);
  return {};
}

std::string optionKeyList(const std::vector<InputOption>& options) {
  return orList(options, [](const InputOption& o) { return o.key; });
}

std::string subshapeKindList(const std::vector<SubshapeKind>& kinds) {
  return orList(kinds, [](SubshapeKind k) { return std::string(subshapeKindPhrase(k)); });
}

std::string objectKindList(const std::vector<ObjectKind>& kinds) {
  return orList(kinds, [](ObjectKind k) { return std::string(objectKindPhrase(k)); });
}

}  // namespace torv::kest::model
