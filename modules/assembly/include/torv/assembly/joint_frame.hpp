#pragma once

#include <cstdint>

#include "torv/core/result.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/assembly_records.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

namespace torv::geom {
class Body;
}

namespace torv::kest::model {
class Design;
}

// Where a joint origin sits on its component: an origin and three axes, Z the
// axis the joint works about. Every snap kind fixes only the origin and Z;
// X and Y follow from Z by one rule, so the same pick always gives the same
// frame.
namespace torv::kest::assembly {

struct JointFrame {
  math::Vector3 origin;
  math::Vector3 x{1, 0, 0};
  math::Vector3 y{0, 1, 0};
  math::Vector3 z{0, 0, 1};

  // Columns X, Y, Z and the origin, bottom row 0 0 0 1.
  [[nodiscard]] math::Matrix4 matrix() const;
};

// The face, edge or vertex a pick names on the holder's bodies.
struct ResolvedPick {
  const geom::Body* body = nullptr;
  std::int32_t index = 0;
};

[[nodiscard]] core::Result<ResolvedPick> resolvePick(const model::Design& design, model::ComponentId holder,
                                                     const model::SubshapeName& name);
[[nodiscard]] JointFrame frameFromPointAndZ(math::Vector3 origin, math::Vector3 zDirection);
// In the coordinates of the component at the end of the origin's path.
[[nodiscard]] core::Result<JointFrame> jointOriginFrame(const model::Design& design, model::ComponentId component,
                                                        const model::JointOrigin& origin);
// Side 1 is the joint's `one`, 2 its `two`; in the coordinates of the joint's component.
[[nodiscard]] core::Result<JointFrame> jointSideFrame(const model::Design& design, const model::Joint& joint,
                                                      int side);

}  // namespace torv::kest::assembly
