#pragma once

#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"

// Views defined from a view already on a sheet: projected, auxiliary,
// section and detail views, and the breaks and break-outs of a view. Sheet
// points are millimetres on the parent as placed; nothing here touches a
// drawing.
namespace torv::kest::drawing {

// A placed view's unit axes in model space.
struct ViewAxes {
  math::Vector3 right;
  math::Vector3 up;
  math::Vector3 toEye;
};

[[nodiscard]] ViewAxes viewAxes(const PlacedView& view);
// The model point a sheet point on the view stands for, in the plane through
// the view's target square to its line of sight.
[[nodiscard]] math::Vector3 sheetToModel(const ViewAxes& axes, const PlacedView& view, math::Vector2 sheetPoint);

// A child seen from "left", "right", "above", "below", "above_left",
// "above_right", "below_left" or "below_right" (exact), at a first position
// that assumes it is as large as the parent.
[[nodiscard]] core::Result<Projected> projectedFrom(const ViewDefinition& parent, const std::string& parentName,
                                                    math::Vector2 parentPosition, const math::Bounds2& parentBounds,
                                                    const std::string& direction, Projection projection, double gap);
// Looks square to the edge drawn from `first` to `second`, from its right
// (its left when flipped), unfolded about it.
[[nodiscard]] core::Result<ViewDefinition> auxiliaryFrom(const PlacedView& parent, math::Vector2 first,
                                                         math::Vector2 second, bool flip);
// A section along a cutting line drawn on the parent; an empty label is "A".
[[nodiscard]] core::Result<Projected> sectionFrom(const PlacedView& parent, const std::vector<math::Vector2>& line,
                                                  bool flip, const std::string& label, Projection projection,
                                                  double gap);
// Full, half, offset or aligned, by the cutting line's pieces.
[[nodiscard]] core::Result<SectionKind> sectionKindOf(const SectionCut& cut);
[[nodiscard]] core::Result<ViewDefinition> detailFrom(const PlacedView& parent, const Boundary& boundary,
                                                      double scale, const std::string& label);
// The slab between the two sheet points, measured along the line through them.
[[nodiscard]] core::Result<Break> breakOn(const PlacedView& parent, math::Vector2 first, math::Vector2 second,
                                          double gap);
// `depth` in model millimetres from the part's point nearest the eye.
[[nodiscard]] core::Result<BreakOut> breakOutOn(const PlacedView& parent, const std::vector<math::Vector2>& outline,
                                                double depth);

// Where a projected child goes once its bounds are known: `gap` sheet
// millimetres from the parent, in line with it. Empty boxes count as size 0.
[[nodiscard]] math::Vector2 placeInLine(const PlacedView& parent, const std::string& direction,
                                        const math::Bounds2& childBounds, double gap);
// Where a section or auxiliary child goes: beside the parent on the side its
// eye is on (third angle) or the other side (first angle).
[[nodiscard]] math::Vector2 placeBeside(const PlacedView& parent, const ViewDefinition& child,
                                        const math::Bounds2& childBounds, Projection projection, double gap);

}  // namespace torv::kest::drawing
