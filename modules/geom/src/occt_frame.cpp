#include <cmath>

#include "occt_bridge.hpp"

namespace torv::geom::occt {
namespace {

using core::refused;

// The frame's default X when none is given: a world axis crossed with Z,
// chosen so that it is never near-parallel to Z. For Z = +Z it gives +X.
math::Vector3 defaultX(const math::Vector3& z) {
  const bool facingZ = std::fabs(z.x) < 1.0 / 64 && std::fabs(z.y) < 1.0 / 64;
  const math::Vector3 r = facingZ ? math::Vector3{0, 1, 0} : math::Vector3{0, 0, 1};
  return math::cross(r, z);
}

}  // namespace

core::Result<gp_Ax2> toAx2(const Frame& frame) {
  const math::Vector3 z = frame.z.normalized();
  // Written so that a NaN length is refused too.
  if (!(z.length() >= 0.5)) return refused("frame Z axis is zero");
  math::Vector3 x = frame.x;
  if (x.length() < 1e-12) x = defaultX(z);
  x = (x - z * math::dot(x, z)).normalized();
  if (!(x.length() >= 0.5)) return refused("frame X axis is parallel to Z");
  // The axes above refuse what is not finite already; a frame at no place
  // would reach the kernel's algorithms, which take it without a word.
  if (!math::isFinite(frame.origin)) return refused("frame origin is not a number");
  return gp_Ax2(toPnt(frame.origin), gp_Dir(z.x, z.y, z.z), gp_Dir(x.x, x.y, x.z));
}

}  // namespace torv::geom::occt
