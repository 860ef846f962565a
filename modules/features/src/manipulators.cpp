/*
 * Builds the draggable handles of extrude, revolve, hole and work plane features from the design
 * and each feature's stored inputs. Each builder first finds where a handle stands and which way
 * it points: a profile's inside point and sketch normal, the foot of a revolve axis with its
 * radius, a hole's sketch point, or a work plane's frame. It then reads choices through optionOf
 * and adds a handle only when the extent is a distance or angle and the input holds a parameter. A
 * flipped flag reverses the direction, and a symmetric direction halves the first handle's factor.
 */
#include "manipulators.hpp"

#include <string>
#include <variant>

#include "torv/model/feature_type.hpp"
#include "torv/model/profile_ref.hpp"

namespace torv::kest::features::detail {
namespace {

using model::Design;
using model::Feature;
using model::Manipulator;
using model::ManipulatorKind;
using math::Vector3;

// The stored option, else the type's default, else its first option.
std::string optionOf(const Design& design, const Feature& feature, std::string_view key) {
  // A stored non-empty string wins. An empty string falls through to the type's default. An
  // unknown feature type or key gives an empty string.
  if (const auto* stored = feature.inputValue(key))
    if (const auto* text = std::get_if<std::string>(stored); text && !text->empty()) return *text;
  const model::FeatureType* type = design.registry->find(feature.type);
  const model::FeatureInput* input = type ? type->input(key) : nullptr;
  if (!input) return {};
  if (!input->defaultOption.empty()) return input->defaultOption;
  return input->options.empty() ? std::string() : input->options.front().key;
}

// False when the input is absent or holds anything other than a bool.
bool flagSet(const Feature& feature, std::string_view key) {
  const auto* stored = feature.inputValue(key);
  const auto* flag = stored ? std::get_if<bool>(stored) : nullptr;
  return flag && *flag;
}

const std::vector<std::uint64_t>* idsOf(const Feature& feature, std::string_view key) {
  const auto* stored = feature.inputValue(key);
  return stored ? std::get_if<std::vector<std::uint64_t>>(stored) : nullptr;
}

// A fixed unit X fills the slot that angular handles fill with their radius vector.
Manipulator linear(std::string key, const Vector3& origin, const Vector3& direction, double factor) {
  return {ManipulatorKind::linear, std::move(key), origin, direction, {1, 0, 0}, factor};
}

// The line of a sketch entity in model space; none unless it is a line.
std::optional<model::AxisLine> sketchLine(const Design& design, std::uint64_t id) {
  // Only a line entity qualifies. The direction is end minus start in model space and is not
  // normalised, so its length equals the line's length.
  const std::optional<model::FeatureId> holder = design.sketchHolding(id);
  const sketch::Sketch* s = holder ? design.findSketch(*holder) : nullptr;
  const sketch::EntityRecord* entity = s ? s->findEntity(id) : nullptr;
  const auto* line = entity ? std::get_if<sketch::Line>(&entity->geometry) : nullptr;
  if (!line) return std::nullopt;
  auto frame = design.sketchFrame(*holder);
  if (core::isError(frame)) return std::nullopt;
  const Vector3 start = core::valueOf(frame).pointAt(line->start);
  return model::AxisLine{start, core::valueOf(frame).pointAt(line->end) - start};
}

// Sketch entities go through sketchLine, so any sketch entity other than a line gives no axis;
// other objects ask the design for their axis.
std::optional<model::AxisLine> revolveAxis(const Design& design, std::uint64_t id) {
  if (design.kindOf(id) == model::ObjectKind::sketchEntity) return sketchLine(design, id);
  auto axis = design.axisOf(id);
  if (core::isError(axis)) return std::nullopt;
  return core::valueOf(axis);
}

}  // namespace

// Only the first profile reference is used. A missing region or sketch frame gives no anchor.
std::optional<ProfileAnchor> profileAnchor(const Design& design, const Feature& feature) {
  const auto* stored = feature.inputValue("profile");
  const auto* refs = stored ? std::get_if<std::vector<model::ProfileRef>>(stored) : nullptr;
  if (!refs || refs->empty()) return std::nullopt;
  auto region = design.findProfile(refs->front());
  if (core::isError(region)) return std::nullopt;
  auto frame = design.sketchFrame(refs->front().sketch);
  if (core::isError(frame)) return std::nullopt;
  const model::SketchFrame& f = core::valueOf(frame);
  return ProfileAnchor{f.pointAt(core::valueOf(region).inside), f.normal.normalized(), f};
}

bool hasValue(const Feature& feature, std::string_view key) {
  const auto* stored = feature.inputValue(key);
  return stored && std::holds_alternative<std::uint64_t>(*stored);
}

std::vector<Manipulator> extrudeManipulators(const Design& design, const Feature& feature) {
  std::vector<Manipulator> handles;
  const std::optional<ProfileAnchor> anchor = profileAnchor(design, feature);
  if (!anchor) return handles;
  const Vector3 n = flagSet(feature, "flipped") ? -anchor->normal : anchor->normal;
  const std::string direction = optionOf(design, feature, "direction");
  if (optionOf(design, feature, "extent") == "distance" && hasValue(feature, "distance"))
    handles.push_back(linear("distance", anchor->point, n, direction == "symmetric" ? 0.5 : 1.0));
  if (direction == "two_sides" && optionOf(design, feature, "extent2") == "distance" && hasValue(feature, "distance2"))
    handles.push_back(linear("distance2", anchor->point, -n, 1.0));
  return handles;
}

// Projects the anchor point onto the axis. For an axis along z through the origin and an anchor at
// (3, 0, 5), the foot is (0, 0, 5) and r is (3, 0, 0). An anchor lying on the axis, or an axis
// with no length, gives no handles.
std::vector<Manipulator> revolveManipulators(const Design& design, const Feature& feature) {
  std::vector<Manipulator> handles;
  const std::optional<ProfileAnchor> anchor = profileAnchor(design, feature);
  const std::vector<std::uint64_t>* axisIds = idsOf(feature, "axis");
  if (!anchor || !axisIds || axisIds->empty()) return handles;
  const std::optional<model::AxisLine> axis = revolveAxis(design, axisIds->front());
  if (!axis || axis->direction.length() < 1e-12) return handles;
  Vector3 a = axis->direction.normalized();
  if (flagSet(feature, "flipped")) a = -a;
  const Vector3 foot = axis->origin + a * math::dot(anchor->point - axis->origin, a);
  const Vector3 r = anchor->point - foot;
  if (r.length() < 1e-9) return handles;
  const std::string direction = optionOf(design, feature, "direction");
  if (optionOf(design, feature, "extent") == "angle" && hasValue(feature, "angle"))
    handles.push_back({ManipulatorKind::angular, "angle", foot, a, r, direction == "symmetric" ? 0.5 : 1.0});
  if (direction == "two_sides" && optionOf(design, feature, "extent2") == "angle" && hasValue(feature, "angle2"))
    handles.push_back({ManipulatorKind::angular, "angle2", foot, -a, r, 1.0});
  return handles;
}

std::vector<Manipulator> holeManipulators(const Design& design, const Feature& feature) {
  std::vector<Manipulator> handles;
  // Only the first point is used, and only when extent is distance and depth holds a parameter.
  const std::vector<std::uint64_t>* points = idsOf(feature, "points");
  if (!points || points->empty() || optionOf(design, feature, "extent") != "distance" || !hasValue(feature, "depth"))
    return handles;
  const std::optional<model::FeatureId> holder = design.sketchHolding(points->front());
  const sketch::Sketch* s = holder ? design.findSketch(*holder) : nullptr;
  const sketch::EntityRecord* entity = s ? s->findEntity(points->front()) : nullptr;
  const auto* point = entity ? std::get_if<sketch::Point>(&entity->geometry) : nullptr;
  if (!point) return handles;
  auto frame = design.sketchFrame(*holder);
  if (core::isError(frame)) return handles;
  const model::SketchFrame& f = core::valueOf(frame);
  // Into the material, against the sketch's normal, unless flipped.
  const Vector3 direction = flagSet(feature, "flipped") ? f.normal : -f.normal;
  handles.push_back(linear("depth", f.pointAt(point->at), direction, 1.0));
  return handles;
}

std::vector<Manipulator> workPlaneManipulators(const Design& design, const Feature& feature) {
  std::vector<Manipulator> handles;
  auto distance = design.featureValue(feature.id, "distance");
  // Needs the offset method, a distance that resolves and a frame on the feature.
  if (optionOf(design, feature, "method") != "offset" || core::isError(distance) || !feature.frame) return handles;
  const Vector3 n = flagSet(feature, "flipped") ? -feature.frame->normal : feature.frame->normal;
  // From the plane the offset is measured from.
  handles.push_back(linear("distance", feature.frame->origin - n * core::valueOf(distance).value, n, 1.0));
  return handles;
}

}  // namespace torv::kest::features::detail
