#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "torv/math/bounds.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/design.hpp"
#include "torv/render/scene.hpp"

// Overlays of a scene: origin elements and work features sized by the scene,
// and the helices of thread cosmetics.
namespace torv::kest::view {

// One work-geometry element to draw, in design coordinates.
struct WorkItem {
  std::int32_t kind = 0;  // 0 plane, 1 axis, 2 point
  std::uint64_t id = 0;   // the origin element's or the work feature's
  bool origin = false;    // a component's origin element
  std::vector<model::OccurrenceId> path;
  std::vector<std::array<math::Vector3, 3>> triangles;
  std::vector<render::Polyline> outlines;
  std::vector<math::Vector3> points;
  std::optional<math::Vector3> normal;
};

// Every mesh position, edge point and curve point of the scene.
[[nodiscard]] math::Bounds3 sceneBounds(const render::Scene3D& scene);

// Items of the assembled placements (not an exploded view's), placement by
// placement: origin elements first, then work features.
[[nodiscard]] std::vector<WorkItem> workGeometryItems(const model::Design& design, const math::Bounds3& bounds);

// A square of half side `half` about where `centre` (component coordinates)
// drops onto the plane, moved by `placement`.
[[nodiscard]] WorkItem planeItem(const model::FacePlane& plane, double half, math::Vector3 centre,
                                 const math::Matrix4& placement);
// A segment of half length `half` about where `centre` drops onto the line.
[[nodiscard]] WorkItem axisItem(const model::AxisLine& axis, double half, math::Vector3 centre,
                                const math::Matrix4& placement);

// One piece per item, translucent planes, sized by the scene so far.
void addWorkGeometry(const model::Design& design, render::Scene3D& scene);

// One piece of helices per feature with visible thread cosmetics, placed as
// the exploded view (0: none) places the occurrences.
void addThreadMarks(const model::Design& design, render::Scene3D& scene, std::uint64_t explodedView);

}  // namespace torv::kest::view
