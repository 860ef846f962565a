#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

// Operations that make, join, thicken and cut sheet bodies. Face and edge
// indices are positions in the body's face and edge maps, from 0. Results
// carry no tags of their inputs: callers follow faces through the history.
namespace torv::geom {

// Make: one face spanning the closed loop of the body's edges, planar when
// the loop lies in a plane, a fitted surface otherwise.
[[nodiscard]] core::Result<Body> fillEdgeLoop(const Body& body, const std::vector<int>& edges);
// Make: a sheet of the chosen faces moved `distance` mm along their normals
// (a copy below 1e-12). Each new face is traced, as generated, to its face.
[[nodiscard]] core::Result<TracedBody> offsetFacesToSheet(const Body& body, const std::vector<int>& faces,
                                                          double distance);

// Join: sews the sheets along boundaries closer than `tolerance` mm; a sewn
// sheet that closes up becomes a solid. The history's inputs are the sheets
// in the given order.
[[nodiscard]] core::Result<TracedBody> stitchSheetsTraced(const std::vector<Body>& sheets, double tolerance);
// Thicken: the solid(s) swept by offsetting the sheet `thickness` mm, the
// sign choosing the side. Walls along the sheet's boundary are traced, as
// generated, to the boundary edge they stand on.
[[nodiscard]] core::Result<TracedBody> thickenSurfaceTraced(const Body& sheet, double thickness);

// Cut: the part of the sheet on the side of the plane its normal (any length
// from 1e-12) points to, as one shell per connected piece. History inputs:
// 0 the sheet, 1 the cutting face.
[[nodiscard]] core::Result<TracedBody> trimSheetTraced(const Body& sheet, const math::Vector3& point,
                                                       const math::Vector3& normal);

}  // namespace torv::geom
