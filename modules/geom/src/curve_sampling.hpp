#pragma once

#include <vector>

#include <Adaptor3d_Curve.hxx>
#include <gp_Pnt.hxx>

namespace torv::geom::occt {

// The curve sampled by the kernel's tangential-deflection sampler with at
// least 2 points, parameter tolerance 1e-9 and minimum segment length 1e-7,
// in the sampler's order.
[[nodiscard]] std::vector<gp_Pnt> sampledCurve(const Adaptor3d_Curve& curve, double angle,
                                               double deflection);

}  // namespace torv::geom::occt
