#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// The two sides of a plane cut. `front` holds the pieces whose centre of mass
// lies on the plane or on the side the normal points to. A side the plane
// does not reach is empty, and the other side is then the body itself.
struct SliceResult {
  Body front;
  Body back;
};

// One body per solid, in the kernel's exploration order, each with the tags
// and markers of its own faces and edges. Empty without solids.
[[nodiscard]] std::vector<Body> lumpsOf(const Body& body);

// Cuts the body by the plane through `point` with `normal` (any length from
// 1e-12): solids into solids, anything else into faces, each side's faces as
// one open shell. Tags of kept and cut faces and edges are carried; new cap
// faces have none. Cancelled: code 13 "SLICE cancelled".
[[nodiscard]] core::Result<SliceResult> sliceByPlane(const Body& body, const math::Vector3& point,
                                                     const math::Vector3& normal, const Progress* progress);

// Hollows a solid body to walls `thickness` mm thick (positive inside the
// surface, negative outside). The faces named (face-map positions) are
// removed and the hollow opens there; with none named the result is a closed
// solid with an inner void. Several solids are shelled one by one; a face
// index then selects the lump it belongs to. The history has one input.
[[nodiscard]] core::Result<TracedBody> shellBodyTraced(const Body& body, const std::vector<int>& faces,
                                                       double thickness);

}  // namespace torv::geom
