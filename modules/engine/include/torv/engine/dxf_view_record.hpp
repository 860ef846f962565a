#pragma once

#include <cstdint>

#include "torv/math/vector.hpp"

namespace torv::io::dxf {

// One record of a DXF file's VIEW table, as read.
struct ViewTableRecord {
  math::Vector2 centre;
  double width = 0;
  double height = 0;
  math::Vector3 direction{0, 0, 1};
  math::Vector3 target;
  double lensLength = 50.0;
  double twist = 0;
  double frontClip = 0;
  double backClip = 0;
  // 1 perspective, 2 front clip on, 4 back clip on, 16 front clip not at the eye.
  std::int32_t viewMode = 0;
};

}  // namespace torv::io::dxf
