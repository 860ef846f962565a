#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace torv::kest::sketch::numeric {

// A number with its first partial derivatives with respect to the variables of
// an equation system, each variable known by its index in the system's value
// vector. The gradient is sparse: partial k (0 <= k < count) is the pair
// (index k, derivative k); slots 0..15 live inline so that most residuals need
// no heap memory, slot k >= 16 lives at k - 16 in the overflow vectors.
// Every index occurs at most once; partials keep the order in which they were
// first added, and a derivative of exactly 0 stays in the list.
struct Dual {
  static constexpr int inlineCount = 16;

  double value = 0.0;
  std::int32_t count = 0;
  // Slots at count and beyond are left unset: only the first count are read.
  std::array<std::int32_t, inlineCount> indices;
  std::vector<std::int32_t> moreIndices;
  std::array<double, inlineCount> partials;
  std::vector<double> morePartials;

  // Zero: value 0, no partials.
  Dual() = default;
  // A constant: no partials. Implicit, so that plain numbers enter equations
  // as constants (x * 0.5).
  Dual(double constant) : value(constant) {}
  // The variable at `index` of the value vector, holding one partial (index, 1).
  static Dual variable(double value, std::int32_t index);

  Dual(const Dual& other);
  Dual(Dual&& other) noexcept;
  Dual& operator=(const Dual& other);
  Dual& operator=(Dual&& other) noexcept;
  ~Dual() = default;

  // Variable index and derivative of partial k, 0 <= k < count.
  std::int32_t indexAt(std::int32_t k) const {
    return k < inlineCount ? indices[k] : moreIndices[k - inlineCount];
  }
  double partialAt(std::int32_t k) const {
    return k < inlineCount ? partials[k] : morePartials[k - inlineCount];
  }

  // Adds x to the derivative of variable i, or appends (i, x) when i has none.
  void addPartial(std::int32_t i, double x);

 private:
  void copySlots(const Dual& other);
  void appendOverflow(std::int32_t i, double x);
};

// The general two-operand chain rule: value v, gradient ca·∇a followed by
// cb·∇b, b's partials merged into a's by index.
Dual combine(const Dual& a, double ca, const Dual& b, double cb, double v);
// The one-operand chain rule: value v, gradient d·∇a in a's index order.
Dual chain(const Dual& a, double v, double d);

Dual operator+(const Dual& a, const Dual& b);
Dual operator-(const Dual& a, const Dual& b);
Dual operator*(const Dual& a, const Dual& b);
// No guard: a zero divisor gives the platform's infinities or NaN.
Dual operator/(const Dual& a, const Dual& b);
Dual sin(const Dual& a);
Dual cos(const Dual& a);

// A point of the solver: x, then y. Default-constructed, both are zero.
struct DualPoint {
  Dual x;
  Dual y;
};

// Euclidean distance of P and Q. Below 1e-14 apart the value is 0 and the
// gradient is that of the x difference alone, so coincident points still
// give a finite row.
Dual distance(const DualPoint& p, const DualPoint& q);

}  // namespace torv::kest::sketch::numeric
