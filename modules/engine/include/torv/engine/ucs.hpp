#pragma once

#include <cstdint>
#include <string>

#include "torv/math/vector.hpp"

namespace torv::engine {

// A user coordinate system. Default-constructed it is unnamed and equals
// the world system.
struct Ucs {
  std::string name;
  math::Vector3 origin;
  math::Vector3 xAxis{1, 0, 0};
  math::Vector3 yAxis{0, 1, 0};
  double elevation = 0;
  std::int32_t baseType = 0;  // 0 none, 1 to 6 the orthographic systems

  [[nodiscard]] bool operator==(const Ucs&) const = default;
};

}  // namespace torv::engine
