#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/assembly/dual_transform.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/assembly_records.hpp"

// What a joint asks of the two frames it joins, as residuals over the
// solver's unknowns, and how a free placement is written in those unknowns.
namespace torv::kest::assembly {

// The motions a joint leaves free: turning about frame A's Z, turning every
// way, and sliding along the target's X, Y and Z.
struct JointFreedoms {
  bool turn = false;
  bool ball = false;
  bool slideX = false;
  bool slideY = false;
  bool slideZ = false;
};

[[nodiscard]] JointFreedoms jointFreedoms(model::JointType type);
// -1 for "angle", 0 for "x", 1 for "y"; any other key (a slide) is the X
// slide of a pin_slot joint and the Z slide of every other type.
[[nodiscard]] std::int32_t motionIndex(model::JointType type, std::string_view key);

// The rotation unknowns are the quaternion times this.
inline constexpr double kQuaternionScale = 100.0;

// Seven unknowns per free placement from `base`: tx, ty, tz, then the
// rotation's quaternion w, x, y, z times 100, so that a unit step of the
// settle turns the placement by about 0.02 radians. Not normalised: the
// quaternion's length is held by a residual of its own.
[[nodiscard]] DualTransform placementDual(const double* unknowns, int base);
// The same placement in plain numbers, its quaternion normalised; a zero or
// non-finite quaternion reads as no turn.
[[nodiscard]] math::Matrix4 placementFromUnknowns(const double* unknowns, int base);

// Appends the residuals that hold frame B at `target` seen from frame A,
// leaving the freedoms free. Axis differences weigh 100, offsets count in mm.
void addJointConditions(const JointFreedoms& freedoms, const DualTransform& a, const DualTransform& b,
                        const math::Matrix4& target, std::vector<Dual>& residuals);
// One motion value of the joint: the angle of B's X about the base's Z
// (-pi..pi) for index -1, else B's offset along the base's axis of that index.
[[nodiscard]] Dual jointValueDual(const DualTransform& a, const DualTransform& b, const math::Matrix4& base,
                                  std::int32_t motion);

}  // namespace torv::kest::assembly
