#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/record_tags.hpp"
#include "torv/drawing/sheet_painter.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/math/bounds.hpp"

namespace torv::kest::model {
class Design;
}

namespace torv::geom {
struct ProjectedArc;
}

// The services that compute, change and shade views.
namespace torv::kest::drawing {

// The curves of a view in its own coordinates at model size: origin at
// `target`, x = unit(up × toEye), y = unit(toEye × x). Owns its entities.
struct ViewCurves {
  std::vector<std::unique_ptr<engine::Entity>> curves;  // visible
  std::vector<std::unique_ptr<engine::Entity>> hidden;  // only for visible_hidden
  std::vector<std::optional<detail::CurveTag>> tags;       // one per visible curve
  std::vector<std::optional<detail::CurveTag>> hiddenTags;  // one per hidden curve
  math::Bounds2 bounds;  // of the visible polylines; empty: none
  math::Vector3 target;
  std::vector<std::unique_ptr<engine::HatchEntity>> hatches;
  std::vector<detail::HatchTag> hatchTags;
};

// The view's curves, from a copy of the design moved into the definition's
// stored position when it names one. The design is never changed.
[[nodiscard]] core::Result<ViewCurves> computeView(const model::Design& design, const ViewDefinition& definition);

// The entity of one projected polyline: the exact circle, arc or ellipse
// when the projection knows it, else a line or an open polyline.
[[nodiscard]] std::unique_ptr<engine::Entity> curveFor(const std::vector<math::Vector2>& polyline,
                                                       const std::optional<geom::ProjectedArc>& exact);
// True when every vertex and the quarter points between them lie closer
// than `tolerance` to some segment of the polylines.
[[nodiscard]] bool coveredBy(const std::vector<math::Vector2>& polyline,
                             const std::vector<std::vector<math::Vector2>>& polylines, double tolerance);

// Puts the view on the sheet: a block "QV_VIEW_" + name holding the curves
// and a reference to it at `position`, scaled by the definition's scale,
// carrying the "view" record. A refusal changes nothing.
[[nodiscard]] core::Result<bool> placeView(DrawingFile& file, const std::string& sheet, const std::string& name,
                                           const ViewDefinition& definition, ViewCurves curves,
                                           math::Vector2 position, ViewLink link);
// Replaces the view's curves, scale and definition where it stands; the
// stamp, when given, replaces the record's. The name is compared exactly.
[[nodiscard]] core::Result<bool> changeView(DrawingFile& file, const std::string& name,
                                            const ViewDefinition& definition, ViewCurves curves,
                                            const std::optional<std::string>& stamp);
// Moves the view's reference; nothing is projected again.
[[nodiscard]] core::Result<bool> moveView(DrawingFile& file, const std::string& name, math::Vector2 position);
// The first of A to Z (but I, O, Q), AA to ZZ, AAA to ZZZ that no section or
// detail uses; "A" when all are taken.
[[nodiscard]] std::string nextLabel(const DrawingFile& file);
// Removes the view's captions, cutting lines and boundaries from every sheet.
void eraseViewAnnotations(engine::Drawing& drawing, const std::string& name);
// The view's pieces rendered along its line of sight at `resolution` pixels
// per sheet millimetre (the longer side at most 4096 pixels plus a margin
// pixel each side), transparent where no body is; the picture covers the
// view's area on the sheet. A stored position is applied to a copy.
[[nodiscard]] core::Result<ShadedPicture> shadeView(const model::Design& design, const PlacedView& view,
                                                    double resolution);

}  // namespace torv::kest::drawing
