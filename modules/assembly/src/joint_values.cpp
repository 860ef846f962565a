/*
 * Measures and projects the relative placement between a joint's two sides. jointValues expresses
 * side B's frame in side A's frame after the joint's offset, with the same face-to-face flip that
 * makeJointRow applies, and reads the Z turn and three shifts from it. nearestAllowedMotion
 * projects a relative placement onto a joint's freedoms and limits. placementDistance gives a
 * weighted gap between two placements, which the solver compares against tolerances.
 */
#include "torv/assembly/joint_values.hpp"

#include <cmath>
#include <numbers>

#include "torv/assembly/joint_frame.hpp"
#include "torv/assembly/joint_row.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

math::Vector3 column(const math::Matrix4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

// An index outside -1 to 2 is never free, so a limit on it is skipped.
bool isFree(const JointFreedoms& f, std::int32_t motion) {
  switch (motion) {
    case -1:
      return f.turn;
    case 0:
      return f.slideX;
    case 1:
      return f.slideY;
    case 2:
      return f.slideZ;
    default:
      return false;
  }
}

// The rotation part made orthonormal, X kept, Y straightened against it.
math::Matrix4 orthonormalRotation(const math::Matrix4& r) {
  // Z is taken as X cross Y, so the result is right-handed even when the input's third axis is
  // reflected.
  const math::Vector3 x = column(r, 0).normalized();
  const math::Vector3 y0 = column(r, 1);
  const math::Vector3 y = (y0 - x * math::dot(y0, x)).normalized();
  const math::Vector3 z = math::cross(x, y);
  math::Matrix4 q;
  const math::Vector3 axes[] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    q.at(0, c) = axes[c].x;
    q.at(1, c) = axes[c].y;
    q.at(2, c) = axes[c].z;
  }
  return q;
}

}  // namespace

// Keeps only the free shifts and, for a turn, the angle about Z from the first column, then clamps
// each by its limits. With a ball freedom, the rotation comes from the whole relative rotation
// instead. Example: only slideZ, relative shift (3, 4, 5), maximum 2 on motion 2 gives a shift of
// (0, 0, 2) and no rotation.
math::Matrix4 nearestAllowedMotion(const JointFreedoms& freedoms, const math::Matrix4& relative,
                                   const std::vector<JointLimit>& limits) {
  double t[3] = {freedoms.slideX ? relative.at(0, 3) : 0.0, freedoms.slideY ? relative.at(1, 3) : 0.0,
                 freedoms.slideZ ? relative.at(2, 3) : 0.0};
  double angle = freedoms.turn ? std::atan2(relative.at(1, 0), relative.at(0, 0)) : 0.0;
  for (const JointLimit& limit : limits) {
    if (!isFree(freedoms, limit.motion)) continue;
    // isFree has already excluded indices outside -1 to 2, so t is indexed only at 0, 1 or 2.
    double& v = limit.motion == -1 ? angle : t[limit.motion];
    if (limit.least && *limit.least > v) v = *limit.least;
    if (limit.most && *limit.most < v) v = *limit.most;
  }
  math::Matrix4 rotation = freedoms.turn ? math::Matrix4::rotationZ(angle) : math::Matrix4{};
  if (freedoms.ball) rotation = orthonormalRotation(relative);
  return math::Matrix4::translation({t[0], t[1], t[2]}) * rotation;
}

// The three axis-column gaps are weighted by 100 and added to the shift gap. Equal rotations with
// shifts differing by (3, 4, 0) give 5. One axis column off by 0.01 adds 1.
double placementDistance(const math::Matrix4& p, const math::Matrix4& q) {
  double axes = 0;
  for (int c = 0; c < 3; ++c) axes += (column(p, c) - column(q, c)).length();
  return 100.0 * axes + (column(p, 3) - column(q, 3)).length();
}

core::Result<JointValues> jointValues(const model::Design& design, const model::Joint& joint) {
  const auto a = jointSideFrame(design, joint, 1);
  if (core::isError(a)) return core::errorOf(a);
  const auto b = jointSideFrame(design, joint, 2);
  if (core::isError(b)) return core::errorOf(b);
  // The same flip as makeJointRow: an unflipped B is turned by pi about X so that the sides face
  // each other.
  const math::Matrix4 flip =
      joint.flip ? math::Matrix4{} : math::Matrix4::rotation({1, 0, 0}, std::numbers::pi);
  JointValues values;
  values.relative =
      math::inverse(core::valueOf(a).matrix() * jointOffsetTransform(design, joint)) * core::valueOf(b).matrix() * flip;
  // atan2 keeps the angle within -pi to pi.
  values.angle = std::atan2(values.relative.at(1, 0), values.relative.at(0, 0));
  values.x = values.relative.at(0, 3);
  values.y = values.relative.at(1, 3);
  values.z = values.relative.at(2, 3);
  return values;
}

}  // namespace torv::kest::assembly
