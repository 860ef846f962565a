#pragma once

#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/sheet_size.hpp"
#include "torv/drawing/view_anchors.hpp"

namespace torv::engine {
class DimensionEntity;
}

namespace torv::kest::drawing::detail {

// Sets the entity's subtype, points, sizes, overrides, text and inspection
// from its description and anchors resolved on the view's curves. A refusal
// leaves the entity as it was.
[[nodiscard]] core::Result<bool> shape(engine::DimensionEntity& entity, const DimensionSpec& spec,
                                       const ViewCurvesByName& curves, const std::vector<Resolved>& resolved,
                                       Standard standard);
// DIMTXT, DIMASZ, DIMEXO and DIMEXE set the entity's own sizes; another
// dimension variable goes into its overrides; other names are ignored.
void setDimVariable(engine::DimensionEntity& entity, const std::string& name, double value);

}  // namespace torv::kest::drawing::detail
