#pragma once

#include <span>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/params/quantity.hpp"

namespace torv::kest::params {

// One row of the constant unit table. The factor to base units is kept as an
// exact fraction (times pi for the degree) so that 1 in is exactly the double
// nearest 25.4 and 180 deg exactly the double nearest pi.
struct Unit {
  std::string_view symbol;
  std::string_view name;
  Dimension dimension;
  double numerator = 1;
  double denominator = 1;
  bool timesPi = false;

  [[nodiscard]] double toBase(double x) const;
  [[nodiscard]] double fromBase(double x) const;
  [[nodiscard]] Quantity quantity(double x) const;
};

// The units a design shows values in and reads bare numbers in. The pointers
// point into the unit table and are never owned; null means unset.
struct DesignUnits {
  const Unit* length = nullptr;
  const Unit* angle = nullptr;
  const Unit* mass = nullptr;
  const Unit* time = nullptr;
  int precision = 3;  // decimals shown, 0 to 12

  // The unit of exactly one base dimension; null for any other dimension.
  [[nodiscard]] const Unit* unitFor(Dimension d) const;
};

// The 20 rows in table order.
[[nodiscard]] std::span<const Unit> units();
[[nodiscard]] const Unit* millimetre();
[[nodiscard]] const Unit* inch();
[[nodiscard]] const Unit* degree();
[[nodiscard]] const Unit* kilogram();
[[nodiscard]] const Unit* second();

// The first row with exactly this symbol (case-sensitive); null when none.
[[nodiscard]] const Unit* unitBySymbol(std::string_view symbol);

// A copy of `u` when every base dimension has a unit of that dimension and the
// precision is from 0 to 12; code 1 otherwise.
[[nodiscard]] core::Result<DesignUnits> validated(const DesignUnits& u);

}  // namespace torv::kest::params
