#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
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
  void becomeZero() noexcept;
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

// The arithmetic above runs for every residual of every step, so it is
// defined here where the residual code can inline it.

inline Dual Dual::variable(double value, std::int32_t index) {
  Dual d(value);
  d.indices[0] = index;
  d.partials[0] = 1.0;
  d.count = 1;
  return d;
}

// Only the slots in use are copied: the rest hold nothing worth reading.
inline void Dual::copySlots(const Dual& other) {
  value = other.value;
  count = other.count;
  const std::int32_t held = std::min(count, inlineCount);
  std::copy_n(other.indices.begin(), held, indices.begin());
  std::copy_n(other.partials.begin(), held, partials.begin());
}

inline Dual::Dual(const Dual& other) : moreIndices(other.moreIndices), morePartials(other.morePartials) {
  copySlots(other);
}

inline Dual::Dual(Dual&& other) noexcept
    : moreIndices(std::move(other.moreIndices)), morePartials(std::move(other.morePartials)) {
  copySlots(other);
  other.becomeZero();
}

inline Dual& Dual::operator=(const Dual& other) {
  if (this == &other) return *this;
  moreIndices = other.moreIndices;
  morePartials = other.morePartials;
  copySlots(other);
  return *this;
}

inline Dual& Dual::operator=(Dual&& other) noexcept {
  if (this == &other) return *this;
  moreIndices = std::move(other.moreIndices);
  morePartials = std::move(other.morePartials);
  copySlots(other);
  other.becomeZero();
  return *this;
}

// The overflow lists went with the move, so the count must go too: a
// moved-from Dual reads as zero instead of through lists it no longer has.
inline void Dual::becomeZero() noexcept {
  value = 0.0;
  count = 0;
  moreIndices.clear();
  morePartials.clear();
}

inline void Dual::addPartial(std::int32_t i, double x) {
  const std::int32_t held = std::min(count, inlineCount);
  for (std::int32_t k = 0; k < held; ++k) {
    if (indices[k] == i) {
      partials[k] += x;
      return;
    }
  }
  for (std::int32_t k = inlineCount; k < count; ++k) {
    if (moreIndices[k - inlineCount] == i) {
      morePartials[k - inlineCount] += x;
      return;
    }
  }
  if (count < inlineCount) {
    indices[count] = i;
    partials[count] = x;
    ++count;
    return;
  }
  appendOverflow(i, x);
}

inline Dual chain(const Dual& a, double v, double d) {
  Dual r(v);
  r.count = a.count;
  const std::int32_t held = std::min(a.count, Dual::inlineCount);
  std::copy_n(a.indices.begin(), held, r.indices.begin());
  for (std::int32_t k = 0; k < held; ++k) r.partials[k] = d * a.partials[k];
  if (a.count > Dual::inlineCount) {
    r.moreIndices = a.moreIndices;
    r.morePartials.resize(a.morePartials.size());
    for (std::size_t k = 0; k < a.morePartials.size(); ++k) r.morePartials[k] = d * a.morePartials[k];
  }
  return r;
}

inline Dual combine(const Dual& a, double ca, const Dual& b, double cb, double v) {
  Dual r = chain(a, v, ca);
  const std::int32_t held = std::min(b.count, Dual::inlineCount);
  for (std::int32_t k = 0; k < held; ++k) r.addPartial(b.indices[k], cb * b.partials[k]);
  for (std::int32_t k = Dual::inlineCount; k < b.count; ++k) {
    r.addPartial(b.moreIndices[k - Dual::inlineCount], cb * b.morePartials[k - Dual::inlineCount]);
  }
  return r;
}

inline Dual operator+(const Dual& a, const Dual& b) { return combine(a, 1.0, b, 1.0, a.value + b.value); }

inline Dual operator-(const Dual& a, const Dual& b) { return combine(a, 1.0, b, -1.0, a.value - b.value); }

inline Dual operator*(const Dual& a, const Dual& b) {
  return combine(a, b.value, b, a.value, a.value * b.value);
}

inline Dual operator/(const Dual& a, const Dual& b) {
  return combine(a, 1.0 / b.value, b, -a.value / (b.value * b.value), a.value / b.value);
}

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
