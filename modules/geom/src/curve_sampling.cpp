/*
 * Samples a curve into points with the kernel's tangential-deflection sampler, copying its 1-based
 * results in order into a zero-based vector.
 */
#include "curve_sampling.hpp"

#include <GCPnts_TangentialDeflection.hxx>

namespace torv::geom::occt {

std::vector<gp_Pnt> sampledCurve(const Adaptor3d_Curve& curve, double angle, double deflection) {
  GCPnts_TangentialDeflection sampler(curve, angle, deflection, 2, 1e-9, 1e-7);
  std::vector<gp_Pnt> points;
  points.reserve(static_cast<std::size_t>(sampler.NbPoints()));
  for (int i = 1; i <= sampler.NbPoints(); ++i) points.push_back(sampler.Value(i));
  return points;
}

}  // namespace torv::geom::occt
