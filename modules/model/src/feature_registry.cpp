/*
 * Declares and checks feature types. Builder functions make input declarations, FeatureType
 * answers lookups and attaches conditions, and FeatureRegistry::add admits a type only after
 * typeProblem finds nothing wrong. The checks run in a fixed order and stop at the first problem,
 * returning it as text that add prefixes with the type's key. Every input is checked before any
 * condition, so conditions are judged only once all keys are well formed and unique. The shared
 * registry is built on first use by registerModelTypes, and the phrase and key functions give
 * display words and JSON keys for object kinds.
 */
#include <algorithm>
#include <array>

#include "torv/model/feature_type.hpp"
#include "torv/model/sketch_feature.hpp"
#include "torv/params/evaluation.hpp"
#include "torv/params/expression.hpp"

namespace torv::kest::model {
namespace {

// Input keys become keyword arguments in scripts, so Python's words are out.
constexpr std::array<std::string_view, 32> kPythonWords{
    "and",   "as",     "assert", "async",    "await", "break",  "class",  "continue",
    "def",   "del",    "elif",   "else",     "except", "finally", "for",  "from",
    "global", "if",    "import", "in",       "is",    "lambda", "nonlocal", "not",
    "or",    "pass",   "raise",  "return",   "try",   "while",  "with",   "yield"};

constexpr const char* kKeyRule = "its key must be lower case letters, digits and underscores, starting with a letter";

// Example: "depth_2" passes, while "2nd", "Depth" and "" fail. The first character must be a
// lower-case letter; the rest may also be digits or underscores.
bool wellFormed(std::string_view key) {
  if (key.empty() || key[0] < 'a' || key[0] > 'z') return false;
  return std::all_of(key.begin(), key.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

std::string defaultProblem(const FeatureInput& in) {
  // A default must stand alone. It is parsed, must name no parameter, and must evaluate with no
  // parameters in the input's own dimension. As in every check here, an empty returned string
  // means no problem.
  auto parsed = params::Expression::parse(in.defaultText);
  if (core::isError(parsed)) return "its default is not an expression: " + core::errorOf(parsed).message;
  const params::Expression& e = core::valueOf(parsed);
  if (!e.names().empty()) return "its default may not read a parameter";
  auto value = e.evaluate(params::noParameters(), in.dimension, "");
  if (core::isError(value)) return "its default: " + core::errorOf(value).message;
  return {};
}

std::string choiceProblem(const FeatureInput& in) {
  if (in.many) return "a choice cannot be several";
  if (in.options.empty()) return "a choice needs options";
  // Each option is compared only with the ones before it, so a repeated key is reported at its
  // second occurrence.
  for (std::size_t i = 0; i < in.options.size(); ++i) {
    const InputOption& o = in.options[i];
    if (!wellFormed(o.key)) return "option " + core::quoted(o.key) + " must be lower case letters, digits and underscores";
    for (std::size_t j = 0; j < i; ++j)
      if (in.options[j].key == o.key) return "option " + core::quoted(o.key) + " is given twice";
    if (o.label.empty()) return "option " + core::quoted(o.key) + " needs a label";
  }
  // An empty default is allowed; featureTypesJson then reports the first option's key as the
  // default.
  if (!in.defaultOption.empty() &&
      std::none_of(in.options.begin(), in.options.end(), [&](const InputOption& o) { return o.key == in.defaultOption; }))
    return "its default " + core::quoted(in.defaultOption) + " is not one of its options";
  return {};
}

std::string kindProblem(const FeatureInput& in) {
  switch (in.kind) {
    case FeatureInputKind::value:
      if (in.many) return "a value cannot be several";
      // An empty default text skips the expression checks entirely.
      return in.defaultText.empty() ? std::string() : defaultProblem(in);
    case FeatureInputKind::object:
      return in.objectKinds.empty() ? "it must say which kinds of object it takes" : "";
    case FeatureInputKind::subshape:
      return in.subshapeKinds.empty() ? "it must say whether it takes faces, edges or vertices" : "";
    case FeatureInputKind::choice:
      return choiceProblem(in);
    case FeatureInputKind::flag:
      if (in.many) return "a flag cannot be several";
      // Flags refuse both many and optional, while profiles accept any combination.
      return in.optional ? "a flag is always yes or no; it cannot be optional" : "";
    case FeatureInputKind::profile:
      return {};
  }
  // Reached only for a kind value outside the enumerators.
  return {};
}

std::string inputProblem(const FeatureType& type, std::size_t index) {
  const FeatureInput& in = type.inputs[index];
  // The first failure wins. A duplicated key is reported at its later index, since only earlier
  // inputs are compared.
  if (!wellFormed(in.key)) return kKeyRule;
  for (std::size_t j = 0; j < index; ++j)
    if (type.inputs[j].key == in.key) return "the key is used twice";
  // Only lower-case words need listing, because wellFormed has already refused keys that start
  // with an upper-case letter.
  if (std::find(kPythonWords.begin(), kPythonWords.end(), in.key) != kPythonWords.end())
    return "its key is a word of Python, and inputs are given by name from scripts";
  if (in.key == "name") return core::quoted("name") + " is the feature's own name, given beside its inputs";
  if (in.label.empty()) return "it needs a label";
  return kindProblem(in);
}

std::string conditionProblem(const FeatureType& type, const FeatureInput& in, const InputCondition& when) {
  const std::string by = core::quoted(when.by);
  // type.input returns the first input with that key. Keys are unique by this point because
  // typeProblem finished the input checks first.
  const FeatureInput* governing = type.input(when.by);
  if (!governing) return "it applies by " + by + ", which is no input of the type";
  if (governing == &in) return "it cannot apply by itself";
  bool flag = governing->kind == FeatureInputKind::flag;
  if (!flag && governing->kind != FeatureInputKind::choice)
    return "it applies by " + by + ", which is neither a choice nor a flag";
  if (when.values.empty()) return "it applies by " + by + " with no option given";
  for (const std::string& v : when.values) {
    // A flag can be governed only by the texts "true" and "false"; a choice can be governed by any
    // of its option keys.
    bool fits = flag ? v == "true" || v == "false"
                     : std::any_of(governing->options.begin(), governing->options.end(),
                                   [&](const InputOption& o) { return o.key == v; });
    if (!fits) return "it applies by " + by + " being " + core::quoted(v) + ", which that cannot be";
  }
  return {};
}

std::string typeProblem(const std::deque<FeatureType>& registered, const FeatureType& type) {
  // The key format is checked first. Then the key is compared with every type already registered,
  // so a second add of the same type is refused.
  if (!wellFormed(type.key)) return kKeyRule;
  for (const FeatureType& t : registered)
    if (t.key == type.key) return "it is registered already";
  if (type.label.empty()) return "it needs a label";
  for (std::size_t i = 0; i < type.inputs.size(); ++i) {
    std::string problem = inputProblem(type, i);
    if (!problem.empty()) return "input " + core::quoted(type.inputs[i].key) + ": " + problem;
  }
  for (const FeatureInput& in : type.inputs)
    for (const InputCondition& when : in.when) {
      // The first failing condition, taken in input order and then condition order, is reported
      // with its input's key.
      std::string problem = conditionProblem(type, in, when);
      if (!problem.empty()) return "input " + core::quoted(in.key) + ": " + problem;
    }
  return {};
}

// Every builder starts here. Key, label and kind are set, and every other member keeps its
// FeatureInput default.
FeatureInput declared(std::string key, std::string label, FeatureInputKind kind) {
  FeatureInput in;
  in.key = std::move(key);
  in.label = std::move(label);
  in.kind = kind;
  return in;
}

}  // namespace

// These builders copy the declaration instead of changing it, so one base declaration can be
// reused in several forms, for example valueInput(...).asOptional().withHelp(...).
FeatureInput FeatureInput::asOptional() const {
  FeatureInput copy = *this;
  copy.optional = true;
  return copy;
}

FeatureInput FeatureInput::asMany() const {
  FeatureInput copy = *this;
  copy.many = true;
  return copy;
}

FeatureInput FeatureInput::withHelp(std::string text) const {
  FeatureInput copy = *this;
  copy.help = std::move(text);
  return copy;
}

FeatureInput valueInput(std::string key, std::string label, params::Dimension dimension, std::string defaultText) {
  FeatureInput in = declared(std::move(key), std::move(label), FeatureInputKind::value);
  in.dimension = dimension;
  in.defaultText = std::move(defaultText);
  return in;
}

FeatureInput objectInput(std::string key, std::string label, std::vector<ObjectKind> kinds) {
  FeatureInput in = declared(std::move(key), std::move(label), FeatureInputKind::object);
  in.objectKinds = std::move(kinds);
  return in;
}

FeatureInput subshapeInput(std::string key, std::string label, std::vector<SubshapeKind> kinds) {
  FeatureInput in = declared(std::move(key), std::move(label), FeatureInputKind::subshape);
  in.subshapeKinds = std::move(kinds);
  return in;
}

FeatureInput choiceInput(std::string key, std::string label, std::vector<InputOption> options,
                         std::string defaultOption) {
  FeatureInput in = declared(std::move(key), std::move(label), FeatureInputKind::choice);
  in.options = std::move(options);
  in.defaultOption = std::move(defaultOption);
  return in;
}

FeatureInput flagInput(std::string key, std::string label, bool defaultFlag) {
  FeatureInput in = declared(std::move(key), std::move(label), FeatureInputKind::flag);
  in.defaultFlag = defaultFlag;
  return in;
}

FeatureInput profileInput(std::string key, std::string label) {
  return declared(std::move(key), std::move(label), FeatureInputKind::profile);
}

const FeatureInput* FeatureType::input(std::string_view key) const {
  for (const FeatureInput& in : inputs)
    if (in.key == key) return &in;
  return nullptr;
}

void FeatureType::applyWhen(const std::vector<std::string>& keys, const std::string& by,
                            const std::vector<std::string>& values) {
  // A key may match several inputs, and the condition is appended to every one of them. Earlier
  // conditions are kept, so a repeated call adds a second condition.
  for (const std::string& key : keys) {
    bool matched = false;
    for (FeatureInput& in : inputs)
      if (in.key == key) {
        in.when.push_back({by, values});
        matched = true;
      }
    if (!matched) {
      // A key with no input becomes a flag input with a condition by "?" and no values. "?" can
      // never be a well-formed key, so add later refuses the type at this input's condition,
      // unless an earlier check fails first.
      FeatureInput placeholder = declared(key, key, FeatureInputKind::flag);
      placeholder.when.push_back({"?", {}});
      inputs.push_back(std::move(placeholder));
    }
  }
}

core::Result<bool> FeatureRegistry::add(FeatureType type) {
  // On refusal the registry is unchanged; on success the type is moved in and the result holds
  // true.
  std::string problem = typeProblem(types_, type);
  if (!problem.empty()) return core::refused("feature type " + core::quoted(type.key) + ": " + problem);
  // types_ is a deque, so appending leaves earlier pointers returned by find valid.
  types_.push_back(std::move(type));
  return true;
}

const FeatureType* FeatureRegistry::find(std::string_view key) const {
  for (const FeatureType& t : types_)
    if (t.key == key) return &t;
  return nullptr;
}

FeatureRegistry& featureRegistry() {
  // A function-local static is initialized once, on the first call, even when several threads call
  // at the same time. registerModelTypes fills it before any caller sees it.
  static FeatureRegistry registry = [] {
    FeatureRegistry made;
    registerModelTypes(made);
    return made;
  }();
  return registry;
}

std::string_view objectKindPhrase(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::component: return "a component";
    case ObjectKind::occurrence: return "an occurrence";
    case ObjectKind::body: return "a body";
    case ObjectKind::originPlane: return "an origin plane";
    case ObjectKind::originAxis: return "an origin axis";
    case ObjectKind::originPoint: return "an origin point";
    case ObjectKind::parameter: return "a parameter";
    case ObjectKind::feature: return "a feature";
    case ObjectKind::sketchEntity: return "a sketch entity";
    case ObjectKind::sketchConstraint: return "a sketch constraint";
    case ObjectKind::planeFeature: return "a work plane";
    case ObjectKind::axisFeature: return "a work axis";
    case ObjectKind::pointFeature: return "a work point";
    case ObjectKind::assemblyRelation: return "a joint";
    // none, and any value outside the enumerators, falls through to "nothing".
    case ObjectKind::none: break;
  }
  return "nothing";
}

std::string_view objectKindKey(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::component: return "component";
    case ObjectKind::occurrence: return "occurrence";
    case ObjectKind::body: return "body";
    case ObjectKind::originPlane: return "origin_plane";
    case ObjectKind::originAxis: return "origin_axis";
    case ObjectKind::originPoint: return "origin_point";
    case ObjectKind::parameter: return "parameter";
    case ObjectKind::feature: return "feature";
    case ObjectKind::sketchEntity: return "sketch_entity";
    case ObjectKind::sketchConstraint: return "sketch_constraint";
    case ObjectKind::planeFeature: return "work_plane";
    case ObjectKind::axisFeature: return "work_axis";
    case ObjectKind::pointFeature: return "work_point";
    case ObjectKind::assemblyRelation: return "joint";
    case ObjectKind::none: break;
  }
  return "none";
}

std::string_view subshapeKindPhrase(SubshapeKind kind) {
  if (kind == SubshapeKind::face) return "a face";
  if (kind == SubshapeKind::edge) return "an edge";
  // Any kind other than face or edge is phrased as a vertex.
  return "a vertex";
}

}  // namespace torv::kest::model
