#pragma once

// Steps of the surface operations that tests reach without a kernel run
// able to produce every case.

#include <TopoDS_Shape.hxx>

#include "torv/core/result.hpp"

namespace torv::geom {

// Every solid of a thickening offset's shape, oriented outward: the one solid
// itself, or all of them in one compound. Fails (as "thicken") without a
// solid, or when any solid is invalid or encloses nothing. Kernel exceptions
// pass.
[[nodiscard]] core::Result<TopoDS_Shape> thickSolids(const TopoDS_Shape& offset);

}  // namespace torv::geom
