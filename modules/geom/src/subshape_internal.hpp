#pragma once

#include <TopoDS_Shape.hxx>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {

// The kernel sub-shape an id names, as it stands in the body's map
// (orientation and location kept); "no such face" (edge, vertex) otherwise.
[[nodiscard]] core::Result<TopoDS_Shape> subshapeOf(const Body& body, SubshapeId id);

}  // namespace torv::geom
