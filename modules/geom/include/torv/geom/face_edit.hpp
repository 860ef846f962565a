#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/history.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Edits of chosen faces of a solid body. Faces are named by their positions
// in the body's face map; a repeated position names the face once more. The
// history has one input, the body. Kernel failures are code 11 under the
// edit's name ("face move", "face rotate", "face offset", "face replace",
// "face delete", "draft").

// Move, rotate, offset and replace keep the topology: the chosen faces take
// new surfaces and the faces round them are re-trimmed to meet them. The
// result keeps the body's tags and markers.

// Translates the faces by `delta` mm.
[[nodiscard]] core::Result<TracedBody> moveFacesTraced(const Body& body, const std::vector<int>& faces,
                                                       const math::Vector3& delta);
// Turns the faces by `angle` radians about the axis through `point` along
// `direction` (right-hand rule).
[[nodiscard]] core::Result<TracedBody> rotateFacesTraced(const Body& body, const std::vector<int>& faces,
                                                         const math::Vector3& point, const math::Vector3& direction,
                                                         double angle);
// Moves each face `distance` mm along its own normal (positive away from the
// material); a round face changes its radius.
[[nodiscard]] core::Result<TracedBody> offsetFacesTraced(const Body& body, const std::vector<int>& faces,
                                                         double distance);
// Gives every chosen face the surface of face `toolFace` of `tool`.
[[nodiscard]] core::Result<TracedBody> replaceFacesTraced(const Body& body, const std::vector<int>& faces,
                                                          const Body& tool, int toolFace);

// Removes the faces and lets their neighbours grow over the gap. The result
// carries no tags.
[[nodiscard]] core::Result<TracedBody> deleteFacesTraced(const Body& body, const std::vector<int>& faces);
// Leans the faces by `angle` radians from the pull direction, hinged where
// they meet the neutral plane through `planePoint` with `planeNormal`; a
// positive angle narrows the body going along the pull. Tags are kept while
// the face count stays the same.
[[nodiscard]] core::Result<TracedBody> draftFacesTraced(const Body& body, const std::vector<int>& faces,
                                                        const math::Vector3& planePoint,
                                                        const math::Vector3& planeNormal, const math::Vector3& pull,
                                                        double angle);

}  // namespace torv::geom
