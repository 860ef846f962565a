#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class DimensionEntity;
}  // namespace torv::engine

// What a drawing dimension measures and where it attaches, and its saved
// form: a compact JSON text in the "dimension" record of its entity.
namespace torv::kest::drawing {

enum class DimKind : std::int32_t {
  horizontal = 0,
  vertical = 1,
  aligned = 2,
  angular = 3,
  radius = 4,
  diameter = 5,
  ordinateX = 6,
  ordinateY = 7,
};

// Where a dimension attaches: a curve of one placed view and a point on it.
struct Anchor {
  enum class Role : std::int32_t { end = 0, center = 1, curve = 2, on = 3 };

  std::string view;
  std::string curve;  // the curve's key: its name without "near"
  Role role = Role::end;
  // The point the role named when the anchor last resolved, in view
  // coordinates (model millimetres from the view's origin, before scale).
  math::Vector2 at;

  [[nodiscard]] bool operator==(const Anchor&) const = default;
};

enum class ToleranceKind : std::int32_t { none = 0, deviation = 1, limits = 2, symmetric = 3, fit = 4 };

struct Tolerance {
  ToleranceKind kind = ToleranceKind::none;
  double upper = 0;  // signed deviation, model millimetres; the one of symmetric
  double lower = 0;  // signed deviation, normally negative
  std::string fit;   // "H7" ...

  [[nodiscard]] bool operator==(const Tolerance&) const = default;
};

struct Inspection {
  bool angular = false;  // angular frame ends instead of round ones
  std::string label;
  std::string rate;

  [[nodiscard]] bool operator==(const Inspection&) const = default;
};

// The model value a dimension shows.
struct ModelLink {
  std::uint64_t feature = 0;
  std::uint64_t constraint = 0;  // 0: the value is a feature input
  std::string input;             // empty for a sketch dimension
  std::string parameter;         // empty when no parameter drives it

  [[nodiscard]] bool operator==(const ModelLink&) const = default;
};

struct DimensionSpec {
  DimKind kind = DimKind::horizontal;
  std::vector<Anchor> anchors;  // in the order the kind needs them
  math::Vector2 place;          // view coordinates of the line and text
  Tolerance tolerance;
  std::optional<Inspection> inspection;
  std::string text;  // replaces the measured text; "<>" stands for it
  std::optional<ModelLink> model;

  [[nodiscard]] bool operator==(const DimensionSpec&) const = default;
};

// One dimension as the drawing lists it.
struct PlacedDimension {
  int id = 0;
  DimensionSpec spec;
  bool detached = false;
  double value = 0;  // model millimetres, radians for an angle
  std::string text;  // as drawn
};

// Compact JSON; members of default value (no tolerance, inspection, text or
// model link) are left out.
[[nodiscard]] std::string dimensionSpecToJson(const DimensionSpec& spec);
// Empty when the text is no JSON object, the kind is unknown or a member
// has the wrong JSON type. Never throws.
[[nodiscard]] std::optional<DimensionSpec> dimensionSpecFromJson(const std::string& text);

// An unknown value gives "horizontal".
[[nodiscard]] std::string dimKindKey(DimKind kind);
// An unknown value gives "curve".
[[nodiscard]] std::string roleKey(Anchor::Role role);
// An unknown value gives "none".
[[nodiscard]] std::string toleranceKindKey(ToleranceKind kind);
// Compared exactly, letter case included.
[[nodiscard]] std::optional<DimKind> dimKindNamed(const std::string& key);

// [x, y] as floating-point numbers.
[[nodiscard]] nlohmann::ordered_json pointToJson(math::Vector2 point);
// (0, 0) unless an array of exactly two elements; empty when one of those
// two is not a number.
[[nodiscard]] std::optional<math::Vector2> pointFromJson(const nlohmann::ordered_json& value);

// Replaces the entity's "dimension" record: the id, the first anchor's view,
// the description as JSON and, only when detached, "detached" 1.
void writeDimensionRecord(engine::Drawing& drawing, engine::DimensionEntity& entity, int id,
                          const DimensionSpec& spec, bool detached);

}  // namespace torv::kest::drawing
