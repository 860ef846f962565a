#pragma once

#include <vector>

#include "torv/assembly/joint_conditions.hpp"
#include "torv/assembly/owner.hpp"
#include "torv/core/result.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/assembly_records.hpp"

namespace torv::kest::model {
class Design;
}

// Where a joint stands within the motions it leaves free, in plain numbers.
namespace torv::kest::assembly {

struct JointValues {
  double angle = 0;  // radians
  double x = 0;      // mm
  double y = 0;
  double z = 0;
  math::Matrix4 relative;  // frame B seen from frame A's offsets and angle
};

// The part of `relative` the freedoms let move, the rest set to the joint's
// zero; each limited motion pulled into its range.
[[nodiscard]] math::Matrix4 nearestAllowedMotion(const JointFreedoms& freedoms, const math::Matrix4& relative,
                                                 const std::vector<JointLimit>& limits);
// Axis differences weigh 100 (a unit vector apart counts as 100 mm), origins mm.
[[nodiscard]] double placementDistance(const math::Matrix4& p, const math::Matrix4& q);
[[nodiscard]] core::Result<JointValues> jointValues(const model::Design& design, const model::Joint& joint);

}  // namespace torv::kest::assembly
