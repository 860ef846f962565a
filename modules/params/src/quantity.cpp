/*
 * Arithmetic on quantities that carry exponents of length, angle, mass and time: each operation
 * combines the numbers and the exponents together. Add and subtract refuse unequal dimensions,
 * while divide, power and square root refuse cases without meaning; non-finite results from add,
 * subtract, divide and power come back as notComputable errors through finiteQuantity.
 * dimensionName turns exponents into the words used in these messages.
 */
#include "torv/params/quantity.hpp"

#include <cmath>
#include <cstdlib>

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"

namespace torv::kest::params {
namespace {

using core::refused;

// Indexed in the same order as exponentAt, so i picks both the word and the exponent.
constexpr const char* kBaseWords[4] = {"length", "angle", "mass", "time"};

int exponentAt(Dimension d, int i) {
  const std::int8_t e[4] = {d.length, d.angle, d.mass, d.time};
  return e[i];
}

// Exponents outside 8 bits wrap (defined since C++20); only `power` bounds them.
Dimension combinedDimension(Dimension a, Dimension b, int sign) {
  return Dimension{static_cast<std::int8_t>(a.length + sign * b.length),
                   static_cast<std::int8_t>(a.angle + sign * b.angle),
                   static_cast<std::int8_t>(a.mass + sign * b.mass),
                   static_cast<std::int8_t>(a.time + sign * b.time)};
}

Dimension scaled(Dimension d, int n) {
  return Dimension{static_cast<std::int8_t>(d.length * n), static_cast<std::int8_t>(d.angle * n),
                   static_cast<std::int8_t>(d.mass * n), static_cast<std::int8_t>(d.time * n)};
}

// Common dimensions get a name before one is composed; {1, 0, 1, -2} reads "a force".
const char* namedDimension(Dimension d) {
  const struct {
    Dimension d;
    const char* words;
  } named[] = {
      {{0, 0, 0, 0}, "a number"}, {{1, 0, 0, 0}, "a length"},  {{0, 1, 0, 0}, "an angle"},
      {{0, 0, 1, 0}, "a mass"},   {{0, 0, 0, 1}, "a time"},    {{2, 0, 0, 0}, "an area"},
      {{3, 0, 0, 0}, "a volume"}, {{-3, 0, 1, 0}, "a density"}, {{1, 0, 1, -2}, "a force"},
  };
  for (const auto& n : named)
    if (n.d == d) return n.words;
  return nullptr;
}

// Only the size of the exponent is written, since the caller already chose the side by its sign:
// time with -2 appends "time^2".
void appendPart(std::string& side, int i, int e) {
  if (!side.empty()) side += " * ";
  side += kBaseWords[i];
  if (std::abs(e) != 1) side += "^" + core::integerText(std::abs(e));
}

}  // namespace

// {1, 0, 0, -1} has no name and becomes "length / time"; {0, 0, 0, -2} becomes "1 / time^2".
std::string dimensionName(Dimension d) {
  if (const char* words = namedDimension(d)) return words;
  std::string numerator, denominator;
  for (int i = 0; i < 4; ++i) {
    const int e = exponentAt(d, i);
    if (e > 0) appendPart(numerator, i, e);
    if (e < 0) appendPart(denominator, i, e);
  }
  if (numerator.empty()) numerator = "1";
  if (denominator.empty()) return numerator;
  return numerator + " / " + denominator;
}

// notComputable marks values that cannot be computed, as opposed to the refusals for dimensions.
core::Error valueError(std::string message) { return core::Error(core::code::notComputable, std::move(message)); }

core::Result<Quantity> finiteQuantity(double value, Dimension d, std::string_view operation) {
  if (!std::isfinite(value))
    return valueError("the result of the " + std::string(operation) + " is not a finite number");
  return Quantity{value, d};
}

core::Result<Quantity> add(const Quantity& a, const Quantity& b) {
  if (a.dimension != b.dimension)
    return refused("cannot add " + dimensionName(b.dimension) + " to " + dimensionName(a.dimension));
  return finiteQuantity(a.value + b.value, a.dimension, "sum");
}

core::Result<Quantity> subtract(const Quantity& a, const Quantity& b) {
  if (a.dimension != b.dimension)
    return refused("cannot subtract " + dimensionName(b.dimension) + " from " + dimensionName(a.dimension));
  return finiteQuantity(a.value - b.value, a.dimension, "difference");
}

Quantity multiply(const Quantity& a, const Quantity& b) {
  return Quantity{a.value * b.value, combinedDimension(a.dimension, b.dimension, 1)};
}

core::Result<Quantity> divide(const Quantity& a, const Quantity& b) {
  if (b.value == 0) return valueError("division by zero");
  return finiteQuantity(a.value / b.value, combinedDimension(a.dimension, b.dimension, -1), "division");
}

core::Result<Quantity> power(const Quantity& q, int n) {
  // The bound keeps every scaled exponent within 100, inside an int8: length^3 raised to 34 gives
  // 102 and is refused, raised to 33 gives 99.
  long long largest = 0;
  for (int i = 0; i < 4; ++i) largest = std::max<long long>(largest, std::abs(exponentAt(q.dimension, i)));
  // 64 bits: |n| may be as large as 2^31.
  if (largest * std::llabs(static_cast<long long>(n)) > 100) return refused("the power is too large");
  if (n < 0 && q.value == 0) return valueError("zero cannot be raised to a negative power");
  // Any quantity to the power 0, zero included, is the plain number 1.
  if (n == 0) return Quantity{1, Dimension{}};
  const double v = n == 2 ? q.value * q.value : std::pow(q.value, n);
  return finiteQuantity(v, scaled(q.dimension, n), "power");
}

core::Result<Quantity> squareRoot(const Quantity& q) {
  const Dimension d = q.dimension;
  // Only even exponents halve exactly; area {2, 0, 0, 0} gives length, and {-2, 0, 0, 0} halves to
  // -1.
  const bool even = d.length % 2 == 0 && d.angle % 2 == 0 && d.mass % 2 == 0 && d.time % 2 == 0;
  if (!even) return refused("the square root of " + dimensionName(d) + " has no meaning");
  if (q.value < 0) return valueError("the square root of a negative value");
  const Dimension half{static_cast<std::int8_t>(d.length / 2), static_cast<std::int8_t>(d.angle / 2),
                       static_cast<std::int8_t>(d.mass / 2), static_cast<std::int8_t>(d.time / 2)};
  return Quantity{std::sqrt(q.value), half};
}

core::Result<Quantity> require(const Quantity& q, Dimension needed, std::string_view what) {
  if (q.dimension == needed) return q;
  // An empty `what` makes the message begin with "this value".
  const std::string subject = what.empty() ? std::string("this value") : std::string(what);
  return refused(subject + " needs " + dimensionName(needed) + ", not " + dimensionName(q.dimension));
}

}  // namespace torv::kest::params
