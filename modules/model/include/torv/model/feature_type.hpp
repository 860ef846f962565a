#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/id.hpp"
#include "torv/params/quantity.hpp"

namespace torv::kest::model {

class Design;
class RegenContext;

enum class FeatureInputKind : std::int32_t { value = 0, object = 1, subshape = 2, choice = 3, flag = 4, profile = 5 };

enum class SubshapeKind : std::int32_t { face = 0, edge = 1, vertex = 2 };

struct InputOption {
  std::string key;
  std::string label;
};

// The input applies while the choice or flag input `by` holds one of the
// values (option keys, or "true" / "false").
struct InputCondition {
  std::string by;
  std::vector<std::string> values;
};

// One declared input of a feature type. Definitions chain the modifiers:
// objectInput(...).asOptional().withHelp("...").
struct FeatureInput {
  std::string key;
  std::string label;
  FeatureInputKind kind = FeatureInputKind::value;
  std::string help;
  bool optional = false;
  bool many = false;
  params::Dimension dimension;
  std::string defaultText;  // a value input's default expression; empty: none
  std::vector<ObjectKind> objectKinds;
  std::vector<SubshapeKind> subshapeKinds;
  std::vector<InputOption> options;
  std::string defaultOption;  // empty: the first option
  bool defaultFlag = false;
  std::vector<InputCondition> when;  // empty: always applies

  [[nodiscard]] FeatureInput asOptional() const;
  [[nodiscard]] FeatureInput asMany() const;
  [[nodiscard]] FeatureInput withHelp(std::string text) const;
};

[[nodiscard]] FeatureInput valueInput(std::string key, std::string label, params::Dimension dimension,
                                      std::string defaultText);
[[nodiscard]] FeatureInput objectInput(std::string key, std::string label, std::vector<ObjectKind> kinds);
[[nodiscard]] FeatureInput subshapeInput(std::string key, std::string label, std::vector<SubshapeKind> kinds);
[[nodiscard]] FeatureInput choiceInput(std::string key, std::string label, std::vector<InputOption> options,
                                       std::string defaultOption);
[[nodiscard]] FeatureInput flagInput(std::string key, std::string label, bool defaultFlag);
[[nodiscard]] FeatureInput profileInput(std::string key, std::string label);

// A kind of feature: its inputs, how it is computed and what it shows.
struct FeatureType {
  std::string key;  // lower-case letters, digits and "_", starting with a letter
  std::string label;
  std::string description;
  std::vector<FeatureInput> inputs;  // in the order they are checked, written and shown
  std::function<core::Result<bool>(RegenContext&)> compute;
  // What its features count as when their ids are looked up.
  ObjectKind objectKind = ObjectKind::feature;
  std::function<std::vector<Manipulator>(const Design&, const Feature&)> manipulators;
  std::function<std::vector<Cosmetic>(const Design&, const Feature&)> cosmetics;

  [[nodiscard]] const FeatureInput* input(std::string_view key) const;
  // Makes the inputs named in `keys` apply only while `by` holds one of
  // `values`. A key that names no input adds a placeholder that registration
  // refuses, so a misspelt key shows at once.
  void applyWhen(const std::vector<std::string>& keys, const std::string& by, const std::vector<std::string>& values);
};

// The known feature types in registration order. Types are only ever
// appended, into storage that never moves them, so a pointer from `find`
// stays valid for the registry's life: the process registry is looked up
// before the catalogue is added to it.
class FeatureRegistry {
 public:
  // Checks the declaration; a refused type is not stored.
  [[nodiscard]] core::Result<bool> add(FeatureType type);
  [[nodiscard]] const FeatureType* find(std::string_view key) const;
  [[nodiscard]] const std::deque<FeatureType>& types() const { return types_; }

 private:
  std::deque<FeatureType> types_;
};

// The registry of the process, made on first use (safe from any thread).
// Types are added at start-up only; afterwards it is only read.
[[nodiscard]] FeatureRegistry& featureRegistry();

// "a component", "an origin plane", ...; "nothing" for none and unknown values.
[[nodiscard]] std::string_view objectKindPhrase(ObjectKind kind);
// "component", "origin_plane", ...; "none" for none and unknown values.
[[nodiscard]] std::string_view objectKindKey(ObjectKind kind);
// "a face", "an edge", and "a vertex" for every other value.
[[nodiscard]] std::string_view subshapeKindPhrase(SubshapeKind kind);

}  // namespace torv::kest::model
