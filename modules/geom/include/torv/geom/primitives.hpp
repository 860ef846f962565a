#pragma once

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"

namespace torv::geom {

// Solids placed by a frame, sizes in millimetres, without tags. A negative
// size extends the solid from the origin along the negative axis.
[[nodiscard]] core::Result<Body> makeBox(const Frame& frame, double length, double width, double height);
[[nodiscard]] core::Result<Body> makeCylinder(const Frame& frame, double radius, double height);
[[nodiscard]] core::Result<Body> makeSphere(const Frame& frame, double radius);

}  // namespace torv::geom
