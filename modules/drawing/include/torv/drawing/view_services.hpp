#pragma once

#include <optional>
#include <string>

#include "torv/core/result.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/sheet_painter.hpp"
#include "torv/math/bounds.hpp"

namespace torv::kest::model {
class Design;
}

// The services that compute, change and shade views. So far they stand in
// for the view computation: no curves are computed and nothing is shaded.
namespace torv::kest::drawing {

// The curves of a view, bounds in the view's own unscaled millimetres.
struct ViewCurves {
  math::Bounds2 bounds;  // empty: no curves
};

// No curves yet: an empty result.
[[nodiscard]] core::Result<ViewCurves> computeView(const model::Design& design, const ViewDefinition& definition);
// Stores the stamp, when given, in the view's record. No such view: code 1.
[[nodiscard]] core::Result<bool> changeView(DrawingFile& file, const std::string& name,
                                            const ViewDefinition& definition, const ViewCurves& curves,
                                            const std::optional<std::string>& stamp);
// Nothing can be shaded yet: always code 1.
[[nodiscard]] core::Result<ShadedPicture> shadeView(const model::Design& design, const PlacedView& view,
                                                    int resolution);

}  // namespace torv::kest::drawing
