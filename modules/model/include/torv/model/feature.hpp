#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/model/profile_ref.hpp"
#include "torv/model/sketch_pattern.hpp"
#include "torv/model/sketch_projection.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::model {

struct DerivedData;
struct FrozenResult;

enum class FeatureHealth : std::int32_t { notComputed = 0, suppressed = 1, ok = 2, warning = 3, error = 4, rolledBack = 5 };

// The word for a health in lists and JSON: "not_computed", "suppressed", "ok",
// "warning", "error", "rolled_back"; a value outside these reads "error".
[[nodiscard]] std::string_view healthWord(FeatureHealth health);

// The stored value of one input. The alternative's index is part of the
// model: 0 unset, 1 parameter id, 2 object ids, 3 sub-shape names, 4 option
// key, 5 flag, 6 profiles.
using FeatureInputValue = std::variant<std::monostate, std::uint64_t, std::vector<std::uint64_t>,
                                       std::vector<SubshapeName>, std::string, bool, std::vector<ProfileRef>>;

// What a caller gives for one input: 0 text (an expression or an option key),
// 1 object ids, 2 sub-shape names, 3 flag, 4 profiles.
using FeatureInputArgument =
    std::variant<std::string, std::vector<std::uint64_t>, std::vector<SubshapeName>, bool, std::vector<ProfileRef>>;

using FeatureInputs = std::map<std::string, FeatureInputValue, std::less<>>;
using FeatureArguments = std::map<std::string, FeatureInputArgument, std::less<>>;

// One feature of the timeline. Value inputs hold the id of the design
// parameter that carries the value.
struct Feature {
  FeatureId id;
  std::string type;  // the key of its feature type
  std::string name;
  ComponentId component;
  bool suppressed = false;
  bool visible = true;
  std::vector<std::string> skipped;  // sorted
  FeatureInputs inputs;
  FeatureHealth health = FeatureHealth::notComputed;
  std::string message;
  std::vector<std::uint64_t> outputs;
  std::string rawJson;      // a feature of a type this program lacks, as read
  std::string rawLinkJson;  // its entry of the file's link list, as read
  // Shared and never changed in place; every edit stores a new one.
  std::shared_ptr<const sketch::Sketch> sketch;
  SketchPlacement placement;
  // What regeneration last found: a sketch's plane when it lies on a face or
  // a work plane; a work plane's plane; a work axis's point in `origin` and
  // direction in `normal`; a work point in `origin`. Empty until then.
  std::optional<FacePlane> frame;
  std::vector<SketchProjection> projections;
  std::vector<SketchPattern> patterns;
  std::shared_ptr<const DerivedData> derived;
  std::shared_ptr<const FrozenResult> frozen;

  // The stored value under the key, or null when the key is absent (a key
  // present with an unset value gives that value).
  [[nodiscard]] const FeatureInputValue* inputValue(std::string_view key) const;
};

enum class ManipulatorKind : std::int32_t { linear = 0, angular = 1 };

// An on-screen handle of a feature that edits one of its value inputs.
struct Manipulator {
  ManipulatorKind kind = ManipulatorKind::linear;
  std::string key;
  math::Vector3 origin;
  math::Vector3 direction{0, 0, 1};
  math::Vector3 reference{1, 0, 0};
  double factor = 1.0;
};

// Something drawn for a feature that is not geometry: a thread mark (kind 0).
struct Cosmetic {
  std::int32_t kind = 0;
  BodyId body;
  math::Vector3 origin;
  math::Vector3 axis{0, 0, 1};
  double radius = 0;
  double length = 0;
  double pitch = 0;
  bool internal = false;
  bool leftHand = false;
  std::string label;
};

}  // namespace torv::kest::model
