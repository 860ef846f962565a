#pragma once

#include <cstdint>
#include <string_view>

#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {

// The seven origin elements every component has, by index: the XY, XZ and YZ
// planes, the X, Y and Z axes and the origin point. Any index outside 0 to 5
// reads as the origin point.
inline constexpr int kOriginCount = 7;

[[nodiscard]] std::string_view originName(std::int32_t index);
[[nodiscard]] ObjectKind originKind(std::int32_t index);
// Fixed in the component's own coordinates. An axis holds its direction in
// both `normal` and `x`; the origin point is all zeros.
[[nodiscard]] FacePlane originFrame(std::int32_t index);

}  // namespace torv::kest::model
