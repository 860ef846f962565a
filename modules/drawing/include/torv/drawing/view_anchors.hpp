#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
class Entity;
}

// Annotations attach to the named curves of a placed view, not to sheet
// points, so that they follow the view when it is computed again.
namespace torv::kest::drawing {

class DrawingFile;

// The view point of a sheet point: (point - position) / scale.
[[nodiscard]] core::Result<math::Vector2> inView(const DrawingFile& file, const std::string& view,
                                                 math::Vector2 sheetPoint);
// The anchor of `role` on the view's curve nearest the sheet point, no
// farther than `reach` sheet millimetres.
[[nodiscard]] core::Result<Anchor> anchorNear(const DrawingFile& file, const std::string& view,
                                              math::Vector2 sheetPoint, Anchor::Role role, double reach);
// True when the dimension has the anchors its kind takes, all on one view.
[[nodiscard]] core::Result<bool> fits(const DimensionSpec& spec);

namespace detail {

// The name of a curve without its "near" member: what stays the same for a
// curve across computations. A name that is no JSON object is its own key.
[[nodiscard]] std::string curveKey(const std::string& name);

struct ViewCurvesByName {
  PlacedView view;
  // Key and curve entity, in the block's order; the pointers stay valid while
  // the drawing is not changed.
  std::vector<std::pair<std::string, const engine::Entity*>> curves;
  // Positions in `curves` by key, in order, so that resolving an anchor
  // does not read every curve. `viewCurves` fills it; when it is empty,
  // `resolve` reads every curve.
  std::unordered_map<std::string, std::vector<std::size_t>> byKey;
};

struct Resolved {
  const engine::Entity* curve = nullptr;
  math::Vector2 point;  // view coordinates
};

// Empty when no placed view has the name; no curves when its block is gone.
[[nodiscard]] std::optional<ViewCurvesByName> viewCurves(const DrawingFile& file, const std::string& view);
// The anchor's curve among those of its key whose point lies nearest `at`.
[[nodiscard]] std::optional<Resolved> resolve(const ViewCurvesByName& curves, const Anchor& anchor);
// The point the role names on the curve, `near` choosing among candidates.
[[nodiscard]] std::optional<math::Vector2> pointOf(const engine::Entity& curve, Anchor::Role role,
                                                   math::Vector2 near);
// A line's, an arc's or an open polyline's two ends; none for other curves.
[[nodiscard]] std::vector<math::Vector2> endPoints(const engine::Entity& curve);
// Of a circle, arc or ellipse.
[[nodiscard]] std::optional<math::Vector2> centreOf(const engine::Entity& curve);
// Of a circle or arc.
[[nodiscard]] std::optional<double> radiusOf(const engine::Entity& curve);

}  // namespace detail
}  // namespace torv::kest::drawing
