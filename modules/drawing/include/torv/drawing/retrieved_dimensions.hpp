#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/drawing/dimension_definition.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Sizes the model already holds (sketch dimensions, extrusion distances)
// put on a view as dimensions that keep a link to the value they show, and
// that value changed from the drawing through the link.
namespace torv::kest::drawing {

class DrawingFile;

// The ids of the dimensions added, in the order added.
[[nodiscard]] core::Result<std::vector<int>> retrieveDimensions(DrawingFile& file, const model::Design& design,
                                                                const std::string& view);
// Changes the sketch dimension or feature input behind the dimension; the
// drawing shows the new value once its view is brought up to date.
[[nodiscard]] core::Result<bool> setModelDimension(model::Design& design, const DrawingFile& file, int id,
                                                   const std::string& expression);

namespace detail {

// How one view shows model points, and the dimension lines one call has
// placed on it so far.
struct ViewProjection {
  struct PlacedLine {
    math::Vector2 direction;
    math::Vector2 normal;
    double offset = 0;
    double from = 0;
    double to = 0;
  };
  PlacedView view;
  math::Vector3 toEye;
  math::Vector3 up;
  math::Vector3 right;
  model::ComponentId shown;
  std::vector<PlacedLine> lines;
};

[[nodiscard]] ViewProjection projectionOf(const model::Design& design, const PlacedView& view);
// View coordinates of a model point of the shown component.
[[nodiscard]] math::Vector2 inViewOf(const ViewProjection& projection, const math::Vector3& point);
[[nodiscard]] math::Vector2 toSheet(const ViewProjection& projection, const math::Vector3& point);
// A sketch point taken into the shown component.
[[nodiscard]] math::Vector3 sketchPointInView(const model::SketchFrame& frame, const math::Matrix4& toShown,
                                              math::Vector2 point);
[[nodiscard]] bool showsTrue(const ViewProjection& projection, const math::Vector3& direction);
// Empty for 0 or an id the design's parameters lack.
[[nodiscard]] std::string parameterName(const model::Design& design, std::uint64_t id);
// An end or centre of a drawn curve at the model point.
[[nodiscard]] std::optional<Anchor> anchorAt(const DrawingFile& file, const ViewProjection& projection,
                                             const math::Vector3& point);
// Where the line of a dimension between sheet points p and q goes, in view
// coordinates: 10 beyond their midpoint seen from the view's position, 8
// further out for each line of this call in its way.
[[nodiscard]] math::Vector2 placeLinearDimension(ViewProjection& projection, math::Vector2 p, math::Vector2 q);
// Kept only when it measures the model's value; the id and whether it was.
std::pair<int, bool> addRetrievedDimension(DrawingFile& file, const DimensionSpec& spec, double value);

}  // namespace detail
}  // namespace torv::kest::drawing
