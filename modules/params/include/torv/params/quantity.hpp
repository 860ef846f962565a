#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "torv/core/result.hpp"

namespace torv::kest::params {

struct DesignUnits;
struct Unit;

// The physical kind of a value as exponents of the four base dimensions.
struct Dimension {
  std::int8_t length = 0;
  std::int8_t angle = 0;
  std::int8_t mass = 0;
  std::int8_t time = 0;

  [[nodiscard]] bool isNumber() const { return length == 0 && angle == 0 && mass == 0 && time == 0; }
  friend bool operator==(const Dimension&, const Dimension&) = default;
};

inline constexpr Dimension kNumber{};
inline constexpr Dimension kLength{1, 0, 0, 0};
inline constexpr Dimension kAngle{0, 1, 0, 0};
inline constexpr Dimension kMass{0, 0, 1, 0};
inline constexpr Dimension kTime{0, 0, 0, 1};

// A value in base units: millimetre, radian, kilogram, second and their
// products (a newton is 1000 base units of force).
struct Quantity {
  double value = 0;
  Dimension dimension;

  // The value in `unit`, or in the design's units when `unit` is null, with
  // rounding noise removed. The dimension is not compared with the unit's.
  [[nodiscard]] double valueIn(const DesignUnits& units, const Unit* unit) const;
};

// The words for a dimension inside messages ("a length", "mass / time").
[[nodiscard]] std::string dimensionName(Dimension d);
// The same words, under the name feature type descriptions use.
[[nodiscard]] inline std::string dimensionPhrase(Dimension d) { return dimensionName(d); }

// A value that cannot be computed (code 2).
[[nodiscard]] core::Error valueError(std::string message);

// The quantity, or a value error when `value` is not finite.
[[nodiscard]] core::Result<Quantity> finiteQuantity(double value, Dimension d, std::string_view operation);

[[nodiscard]] core::Result<Quantity> add(const Quantity& a, const Quantity& b);
[[nodiscard]] core::Result<Quantity> subtract(const Quantity& a, const Quantity& b);
// Never fails and tests nothing; exponents wrap in 8 bits.
[[nodiscard]] Quantity multiply(const Quantity& a, const Quantity& b);
[[nodiscard]] core::Result<Quantity> divide(const Quantity& a, const Quantity& b);
[[nodiscard]] core::Result<Quantity> power(const Quantity& q, int n);
[[nodiscard]] core::Result<Quantity> squareRoot(const Quantity& q);
// q itself when it has the needed dimension; `what` names it in the message
// ("this value" when empty).
[[nodiscard]] core::Result<Quantity> require(const Quantity& q, Dimension needed, std::string_view what);

}  // namespace torv::kest::params
