#pragma once

#include <vector>

#include "torv/geom/body.hpp"
#include "torv/math/bounds.hpp"

namespace torv::geom {

// Per face, in the body's face order, a box holding the whole face with its
// tolerance. Looser than the body's tight bounds (a curved face is boxed over
// its parameter range, a plane by its edges) but cheap, for ruling faces out
// before an exact measurement. A face the kernel cannot box gets a box
// holding all of space, so no caller rules it out.
[[nodiscard]] std::vector<math::Bounds3> faceBoxes(const Body& body);

}  // namespace torv::geom
