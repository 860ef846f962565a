#pragma once

#include <cstdint>
#include <memory>

#include "torv/geom/tessellation.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"
#include "torv/render/scene.hpp"
#include "torv/view/image_options.hpp"

// Turning a regenerated design into the pieces a renderer draws. The design
// is only read.
namespace torv::kest::view {

// What one scene holds.
struct SceneReport {
  std::int32_t bodies = 0;     // body pieces made
  std::int32_t triangles = 0;  // over those pieces; a body placed twice counts twice
  std::int32_t sketches = 0;   // sketch features that gave at least one piece
  std::int32_t pieces = 0;     // after bodies and sketches, before the overlays
};

// Never fails: what cannot be shown is left out. `report` may be null.
[[nodiscard]] render::Scene3D buildScene(const model::Design& design, const SceneOptions& options,
                                         SceneReport* report);

// One mesh per tessellated face and one edge polyline per edge that is not a seam.
[[nodiscard]] std::shared_ptr<render::SceneGeometry> geometryFromTessellation(const geom::Tessellation& mesh);

// A copy moved by `transform`; a mirror's triangles are turned to keep facing out.
[[nodiscard]] std::shared_ptr<render::SceneGeometry> placedGeometry(const render::SceneGeometry& geometry,
                                                                    const math::Matrix4& transform);

}  // namespace torv::kest::view
