/*
 * Builds the solver row for one joint. It resolves both joint origin frames, places each side
 * against an owner entry, copies the joint type's freedoms, turns present drives into fixed
 * targets and present bounds into limits, then composes the row's target from the joint's offset
 * values and driven amounts. makeJointRow is the entry point. applyMotions must fill the driven
 * values before the target is built, because the target reads them.
 */
#include "torv/assembly/joint_row.hpp"

#include <algorithm>
#include <numbers>

#include "torv/model/design.hpp"

namespace torv::kest::assembly {
namespace {

// An id of zero, or one whose parameter cannot be found, gives no value, so an unset drive or
// bound reads as absent rather than as zero.
std::optional<double> presentValue(const model::Design& design, std::uint64_t id) {
  const params::Parameter* p = id ? design.parameters.findById(id) : nullptr;
  if (!p) return std::nullopt;
  return p->value.value;
}

// A drive holds its motion: the freedom goes and the target takes the value.
void applyDrive(JointRow& row, std::int32_t motion, double value) {
  // Motion -1 is the turn, 0 and 1 are the X and Y slides, and every other index lands on the Z
  // slide.
  switch (motion) {
    case -1:
      row.freedoms.turn = false;
      row.drivenAngle = value;
      break;
    case 0:
      row.freedoms.slideX = false;
      row.drivenX = value;
      break;
    case 1:
      row.freedoms.slideY = false;
      row.drivenY = value;
      break;
    default:
      row.freedoms.slideZ = false;
      row.drivenZ = value;
      break;
  }
}

// Only motions whose key is one of the joint type's value names count. A limit is kept only when
// at least one bound is present, so rows carry just the limits that constrain something.
void applyMotions(const model::Design& design, const model::Joint& joint, JointRow& row) {
  const auto keys = model::jointValueNames(joint.type);
  for (const model::JointMotion& motion : joint.motions) {
    if (std::find(keys.begin(), keys.end(), motion.key) == keys.end()) continue;
    const std::int32_t position = motionIndex(joint.type, motion.key);
    // A present drive wins: a motion with both a drive and bounds keeps only the drive and records
    // no limit.
    if (const auto drive = presentValue(design, motion.drive)) {
      applyDrive(row, position, *drive);
      continue;
    }
    const auto least = presentValue(design, motion.minimum);
    const auto most = presentValue(design, motion.maximum);
    if (least || most) row.limits.push_back({position, least, most});
  }
}

}  // namespace

// Slots 0 to 2 are the offset shift and slot 3 the turn about Z, with missing parameters read as
// 0. Values (10, 0, 0, pi/2) give a quarter turn about Z followed by a shift of 10 along X.
math::Matrix4 jointOffsetTransform(const model::Design& design, const model::Joint& joint) {
  auto valueOf = [&](int i) { return presentValue(design, joint.values[i]).value_or(0.0); };
  return math::Matrix4::translation({valueOf(0), valueOf(1), valueOf(2)}) * math::Matrix4::rotationZ(valueOf(3));
}

// If either origin frame fails, its message goes to `why` and no row is returned; side B is not
// tried when A fails. A zero context marks the owner's own joint, and a nonzero one a joint inside
// a flexible occurrence.
std::optional<JointRow> makeJointRow(Owner& owner, const model::Joint& joint, model::OccurrenceId context,
                                     std::string& why) {
  const auto one = jointOriginFrame(owner.design, joint.component, joint.one);
  if (core::isError(one)) {
    why = core::errorOf(one).message;
    return std::nullopt;
  }
  const auto two = jointOriginFrame(owner.design, joint.component, joint.two);
  if (core::isError(two)) {
    why = core::errorOf(two).message;
    return std::nullopt;
  }
  JointRow row;
  row.id = joint.id;
  row.name = joint.name;
  row.ownJoint = !context;
  // placeSide gives the entry this side moves with and the side's frame expressed in that entry's
  // coordinates.
  std::tie(row.entryA, row.frameA) = owner.placeSide(context, joint.one.path, core::valueOf(one));
  std::tie(row.entryB, row.frameB) = owner.placeSide(context, joint.two.path, core::valueOf(two));
  // Unflipped sides meet face to face: B's Z points against A's.
  if (!joint.flip) row.frameB = row.frameB * math::Matrix4::rotation({1, 0, 0}, std::numbers::pi);
  row.freedoms = jointFreedoms(joint.type);
  row.isNew = joint.isNew;
  applyMotions(owner.design, joint, row);
  row.base = jointOffsetTransform(owner.design, joint);
  // Base, then driven slides, then the driven turn; undriven motions add nothing. With an identity
  // base and only drivenAngle 0.5, the target is a rotation of 0.5 about Z.
  row.target = row.base *
               math::Matrix4::translation({row.drivenX.value_or(0), row.drivenY.value_or(0), row.drivenZ.value_or(0)}) *
               math::Matrix4::rotationZ(row.drivenAngle.value_or(0));
  return row;
}

}  // namespace torv::kest::assembly
