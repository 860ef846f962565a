#pragma once

#include <optional>
#include <string>

#include "torv/assembly/owner.hpp"
#include "torv/math/matrix.hpp"
#include "torv/model/assembly_records.hpp"

namespace torv::kest::model {
class Design;
}

namespace torv::kest::assembly {

// Offsets along frame A's axes, then the angle about its Z: the zero of the
// joint's motions seen from frame A. Missing parameters read 0.
[[nodiscard]] math::Matrix4 jointOffsetTransform(const model::Design& design, const model::Joint& joint);

// The row of a joint (context: the flexible occurrence it is reached through,
// 0 for a joint of the owner component); none, with the reason in `why`,
// when a side has no frame.
[[nodiscard]] std::optional<JointRow> makeJointRow(Owner& owner, const model::Joint& joint,
                                                   model::OccurrenceId context, std::string& why);

}  // namespace torv::kest::assembly
