#pragma once

#include <cstddef>
#include <string>

#include "torv/math/vector.hpp"

namespace torv::kest::params {
struct Unit;
}

// Pieces of text that several commands word the same way.
namespace torv::kest::headless {

// "1 feature", "0 features", "2 features".
[[nodiscard]] std::string counted(std::size_t count, const std::string& singular, const std::string& plural);
// Rounded to 15 significant digits, then at most 9 significant digits as
// "%.9g" writes them in the C locale, whatever the process locale is.
[[nodiscard]] std::string displayNumber(double value);
// "(x, y, z) " + the unit's name, each coordinate (mm) given in the unit.
[[nodiscard]] std::string pointText(const math::Vector3& point, const params::Unit& length);

}  // namespace torv::kest::headless
