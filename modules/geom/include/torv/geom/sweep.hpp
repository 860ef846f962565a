#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// One piece of a path in model coordinates. `kind`: 0 line, 1 arc through
// `middle`, 2 (or anything else) a non-periodic spline with the flat knot
// vector `knots`; a missing weight means 1.
struct PathPiece {
  int kind = 0;
  math::Vector3 start;
  math::Vector3 middle;
  math::Vector3 end;
  int degree = 0;
  std::vector<double> knots;
  std::vector<math::Vector3> poles;
  std::vector<double> weights;
};

// `scale`: size at the path's end relative to its start (> 0); `twist`:
// radians turned from start to end. `frenet` picks the plain Frenet frame
// over the corrected one; `parallel` keeps the profile's own plane (and
// ignores the twist); `translateOnly` never turns the profile.
struct SweepOptions {
  bool alignToPath = false;
  double scale = 1.0;
  double twist = 0.0;
  bool frenet = false;
  bool reversePath = false;
  bool translateOnly = false;
  bool parallel = false;
};

// Sweeps the loops, placed by `frame`, along the path. `pathStart` is the
// profile point put where the path begins. `solid`: closed loops (the largest
// outer, the others cut as holes) to a solid; otherwise one loop to a
// surface. Side faces record the profile piece and the path piece (counted
// as given, also when reversed) that made them.
[[nodiscard]] core::Result<ProfileSweep> makeSweptTraced(const Frame& frame, const std::vector<ProfileLoop>& loops,
                                                         const std::vector<PathPiece>& path,
                                                         const math::Vector3& pathStart, const SweepOptions& options,
                                                         bool solid);

}  // namespace torv::geom
