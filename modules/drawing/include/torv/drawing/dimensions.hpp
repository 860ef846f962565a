#pragma once

#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/math/vector.hpp"

// Dimensions of a drawing, each attached by name to the curves of one view.
// These change the engine drawing and do not save it.
namespace torv::kest::drawing {

class DrawingFile;

// Adds one dimension on the sheet of its view; the value is its id.
[[nodiscard]] core::Result<int> addDimension(DrawingFile& file, const DimensionSpec& spec);
// From the first anchor to each other one, each line `spacing` sheet
// millimetres further out than the one before; stops at the first refusal,
// keeping the dimensions added before it.
[[nodiscard]] core::Result<std::vector<int>> addBaseline(DrawingFile& file, DimKind kind,
                                                         const std::vector<Anchor>& anchors, math::Vector2 place,
                                                         double spacing);
// Between each anchor and the next, all at `place`; stops at the first
// refusal as a baseline does.
[[nodiscard]] core::Result<std::vector<int>> addChain(DrawingFile& file, DimKind kind,
                                                      const std::vector<Anchor>& anchors, math::Vector2 place);
// Every dimension of every sheet, sorted by id.
[[nodiscard]] std::vector<PlacedDimension> dimensionsOf(const DrawingFile& file);
// Checked on a scratch entity first, so a refusal changes nothing.
[[nodiscard]] core::Result<bool> reattachDimension(DrawingFile& file, int id, const std::vector<Anchor>& anchors);
[[nodiscard]] core::Result<bool> removeDimension(DrawingFile& file, int id);
// Shapes the view's dimensions again on its present curves; those that do
// not attach keep their geometry, turn magenta and are marked detached.
// The value is how many are left detached.
int refreshDimensions(DrawingFile& file, const std::string& view);

}  // namespace torv::kest::drawing
