#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "torv/math/vector.hpp"

namespace torv::engine {

// One item of an application's extended data. Readers decide by the
// alternative held, never by the group code.
struct XdataValue {
  std::int32_t code = 0;  // DXF group code: 1000 text, 1040 real, 1070 integer ...
  std::variant<std::string, double, std::int32_t, math::Vector2> value;

  [[nodiscard]] bool operator==(const XdataValue&) const = default;
};

}  // namespace torv::engine
