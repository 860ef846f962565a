#pragma once

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Scales any non-empty body about `centre` by one factor per model axis
// (each above 1e-9; no mirroring). Every result face, edge and vertex is
// traced to the one it was made from, Same or Modified, never Generated. The
// result carries no tags of the input.
[[nodiscard]] core::Result<TracedBody> scaleBodyTraced(const Body& body, const math::Vector3& centre,
                                                       const math::Vector3& factors);

}  // namespace torv::geom
