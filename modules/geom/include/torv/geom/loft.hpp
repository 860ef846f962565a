#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/profile_sweep.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// One cross section: a loop in the plane of `frame`.
struct LoftSection {
  Frame frame;
  ProfileLoop loop;
};

// How the loft passes the sections. `mode`: 0 ruled; 1 smooth with free
// ends; 2 normal to the first section; 3 to the last; 4 to both ends; 5 to
// every section; 6 both ends at `startAngle`/`endAngle` (radians from the
// section's plane) with handle weights (0 or less: factor 1). `closed` runs
// from the last section back to the first.
struct LoftNormals {
  int mode = 1;
  double startAngle = 1.5707963267948966;
  double endAngle = 1.5707963267948966;
  double startWeight = 0;
  double endWeight = 0;
  bool closed = false;
};

// A surface or (with `solid`) a solid through two or more sections. Smooth
// modes of lines and arcs use an exact rational surface; other sections the
// kernel's general loft.
[[nodiscard]] core::Result<Body> makeLofted(const std::vector<LoftSection>& sections, const LoftNormals& normals,
                                            bool solid);
// From one section of lines and arcs to `point`: straight (a cone), or with
// `dome` reaching the point tangentially with handles scaled by `weight`.
[[nodiscard]] core::Result<Body> makeLoftedToPoint(const LoftSection& section, const math::Vector3& point, bool dome,
                                                   double weight, bool solid);

// The same with faces split at creases and traced: caps for the first and
// last section of a solid, sides by the section they start from and its
// lowest bounding piece.
[[nodiscard]] core::Result<ProfileSweep> makeLoftedTraced(const std::vector<LoftSection>& sections,
                                                          const LoftNormals& normals, bool solid);
[[nodiscard]] core::Result<ProfileSweep> makeLoftedToPointTraced(const LoftSection& section,
                                                                 const math::Vector3& point, bool dome, double weight,
                                                                 bool solid);

}  // namespace torv::geom
