#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/drawing/record_tags.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

// What a model view of a drawing shows, and the views as they lie on the
// sheets, read back from the records their block references carry.
namespace torv::kest::drawing {

class DrawingFile;

enum class ViewStyle : std::int32_t { visible = 0, visibleHidden = 1, shaded = 2, shadedEdges = 3 };
enum class TangentEdges : std::int32_t { full = 0, off = 1 };
enum class SectionKind : std::int32_t { full = 0, half = 1, offset = 2, aligned = 3 };
enum class Projection : std::int32_t { firstAngle = 0, thirdAngle = 1 };

// The cut of a section view.
struct SectionCut {
  std::string label = "A";
  std::vector<math::Vector3> line;  // model points in drawing order
  math::Vector3 depth{0, 0, 1};     // the parent view's toEye
  math::Vector3 look{0, 1, 0};      // the section view looks along this
  bool byMaterial = true;
  std::vector<std::uint64_t> notSectioned;
  std::vector<std::uint64_t> sectioned;
  [[nodiscard]] bool operator==(const SectionCut&) const = default;
};

// A circle or a rectangle drawn on a view, in model millimetres; the
// rectangle's sides run along the view's right and upward axes.
struct Boundary {
  math::Vector3 center;
  bool circle = false;
  double radius = 0;
  double halfWidth = 0;
  double halfHeight = 0;
  [[nodiscard]] bool operator==(const Boundary&) const = default;
};

struct Detail {
  std::string label = "A";
  Boundary boundary;
  [[nodiscard]] bool operator==(const Detail&) const = default;
};

// What lies between `from` and `to` along `along` is taken out.
struct Break {
  math::Vector3 along{1, 0, 0};
  double from = 0;
  double to = 0;
  double gap = 8.0;  // sheet millimetres
  [[nodiscard]] bool operator==(const Break&) const = default;
};

struct BreakOut {
  std::vector<math::Vector3> outline;
  double depth = 0;
  [[nodiscard]] bool operator==(const BreakOut&) const = default;
};

struct ViewDefinition {
  std::string kind = "base";
  std::uint64_t component = 0;  // 0: the whole design
  math::Vector3 toEye{0, -1, 0};
  math::Vector3 up{0, 0, 1};
  double scale = 1.0;
  ViewStyle style = ViewStyle::visibleHidden;
  TangentEdges tangent = TangentEdges::full;
  std::string exploded;
  std::string position;
  std::string parent;
  std::optional<SectionCut> section;
  std::optional<Detail> detail;
  std::optional<Boundary> crop;
  std::vector<Break> breaks;
  std::vector<BreakOut> breakOuts;
  [[nodiscard]] bool operator==(const ViewDefinition&) const = default;
};

// A derived view's definition and the sheet point proposed for it.
struct Projected {
  ViewDefinition definition;
  math::Vector2 position;
};

// A view placed on a sheet. A snapshot: it does not follow later changes.
struct PlacedView {
  std::string name;
  std::string sheet;  // the layout's name
  math::Vector2 position;  // sheet point of the view's origin
  ViewDefinition definition;
  ViewLink link;
  math::Bounds2 bounds;  // visible curves, view coordinates at model size
  math::Vector3 target;  // the model point at the view's origin
};

[[nodiscard]] std::string definitionToJson(const ViewDefinition& definition);
// Empty when the text is no JSON object or a required part is malformed.
[[nodiscard]] std::optional<ViewDefinition> definitionFromJson(const std::string& text);
[[nodiscard]] nlohmann::ordered_json boundaryToJson(const Boundary& boundary);
[[nodiscard]] std::optional<Boundary> boundaryFromJson(const nlohmann::ordered_json& value);
[[nodiscard]] nlohmann::ordered_json vectorToJson(const math::Vector3& vector);
// Empty unless an array of exactly three numbers.
[[nodiscard]] std::optional<math::Vector3> vectorFromJson(const nlohmann::ordered_json& value);

// An unknown value gives "visible_hidden".
[[nodiscard]] std::string styleName(ViewStyle style);
// Compared exactly, letter case included.
[[nodiscard]] std::optional<ViewStyle> styleNamed(const std::string& name);
// An unknown value gives "full".
[[nodiscard]] std::string sectionKindName(SectionKind kind);
// "shaded" and "shaded_edges" count as shaded.
[[nodiscard]] bool isShaded(ViewStyle style) noexcept;

// The view's right and upward model axes: right = unit(up × toEye), upward =
// unit(toEye × right), so upward stays square to the eye even when the
// definition's up is not.
[[nodiscard]] std::pair<math::Vector3, math::Vector3> viewAxesOf(const ViewDefinition& definition);

// Writes the "view" record onto the view's block reference; the link's
// definition becomes the definition's JSON text.
void writeViewRecord(engine::Drawing& drawing, engine::Entity& reference, const std::string& name,
                     const ViewDefinition& definition, const math::Vector3& target, ViewLink link);
// Appends the view the entity carries, if it is a block reference with a
// readable "view" record.
void placedViewOf(const std::string& sheet, const engine::Drawing& drawing, const engine::Entity& entity,
                  std::vector<PlacedView>& views);

// A circle or rectangle drawn on the sheet over a placed view, as a model
// boundary. Nothing is checked.
[[nodiscard]] Boundary circleOn(const PlacedView& view, math::Vector2 center, double radius);
[[nodiscard]] Boundary rectangleOn(const PlacedView& view, math::Vector2 center, math::Vector2 size);

// toEye and up of a standard base view: "front", "iso_ne" ...; exact names.
[[nodiscard]] std::optional<std::pair<math::Vector3, math::Vector3>> orientationNamed(const std::string& name);

// Every placed view, sheet after sheet in tab order, each in draw order.
// Views whose definition cannot be read are passed over. Never fails.
[[nodiscard]] std::vector<PlacedView> viewsOf(const DrawingFile& file);

}  // namespace torv::kest::drawing
