// Built by a target that links torv_geom and nothing else: the kernel bridge
// must compile and link with the include folder and libraries torv_geom
// passes on.

#include <cmath>
#include <cstdio>

#include "torv/geom/occt.hpp"

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

bool isDirection(const gp_Dir& d, double x, double y, double z) {
  return near(d.X(), x) && near(d.Y(), y) && near(d.Z(), z);
}

}  // namespace

int main() {
  using torv::geom::Frame;
  namespace occt = torv::geom::occt;
  // Facing -Z without an X direction: the default X is r × z = (0, 1, 0) × (0, 0, -1).
  const auto axes = occt::toAx2(Frame{{1, 2, 3}, {0, 0, -1}, {0, 0, 0}});
  if (torv::core::isError(axes)) {
    std::fprintf(stderr, "toAx2 refused: %s\n", torv::core::errorOf(axes).message.c_str());
    return 1;
  }
  const gp_Ax2& a = torv::core::valueOf(axes);
  int failures = 0;
  if (!isDirection(a.XDirection(), -1, 0, 0)) {
    std::fprintf(stderr, "X is (%g, %g, %g), not (-1, 0, 0)\n", a.XDirection().X(), a.XDirection().Y(),
                 a.XDirection().Z());
    ++failures;
  }
  if (!isDirection(a.Direction(), 0, 0, -1) || !isDirection(a.YDirection(), 0, 1, 0)) {
    std::fprintf(stderr, "Z or Y is not where a right-handed frame facing -Z puts it\n");
    ++failures;
  }
  if (occt::toVector(a.Location()) != torv::math::Vector3{1, 2, 3}) {
    std::fprintf(stderr, "the origin did not come through\n");
    ++failures;
  }
  const gp_Dir d = occt::toDir({0, 3, 4});
  if (!isDirection(d, 0, 0.6, 0.8) || occt::toVector(occt::toVec({1, 2, 3})) != torv::math::Vector3{1, 2, 3}) {
    std::fprintf(stderr, "a vector or direction did not come through\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
