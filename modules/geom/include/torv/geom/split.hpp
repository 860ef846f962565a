#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// One solid piece of a split, with the centre of mass of its solid (model mm).
struct SplitPiece {
  Body body;
  History history;
  math::Vector3 centre;
};

// A solid whose faces were cut; `split` is true when it gained faces,
// otherwise `body` is the input itself with the identity history.
struct SplitFaces {
  Body body;
  History history;
  bool split = false;
};

// A square sheet on the plane through `point` with `normal` (length from
// 1e-12), large enough to cut through the whole body.
[[nodiscard]] core::Result<Body> planeSheet(const Body& body, const math::Vector3& point, const math::Vector3& normal);

// The solids of a solid body in the kernel's order; a body of one solid comes
// back itself, tags and all, with the identity history.
[[nodiscard]] core::Result<std::vector<SplitPiece>> separateLumps(const Body& body);

// The solid cut into solid pieces by the tools (sheets, solids, any bodies).
// History inputs: the body, then the tools in order. One piece means nothing
// was cut: it is the body itself. Cancelled: code 13 "split cancelled".
[[nodiscard]] core::Result<std::vector<SplitPiece>> splitBodyTraced(const Body& body, const std::vector<Body>& tools,
                                                                    const Progress* progress);

// The faces named (face-map positions; none for all) cut along the curves
// where the tools meet them; the body stays one solid. History input: the
// body only.
[[nodiscard]] core::Result<SplitFaces> splitFacesTraced(const Body& body, const std::vector<int>& faces,
                                                        const std::vector<Body>& tools);

}  // namespace torv::geom
