#include "torv/sketch/numeric_dual.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torv::kest::sketch::numeric {

namespace {

constexpr std::int32_t inlineCount = Dual::inlineCount;

// Below this separation two points count as one for `distance`.
constexpr double coincident = 1e-14;

}  // namespace

Dual Dual::variable(double value, std::int32_t index) {
  Dual d(value);
  d.indices[0] = index;
  d.partials[0] = 1.0;
  d.count = 1;
  return d;
}

// Only the slots in use are copied: the rest hold nothing worth reading.
void Dual::copySlots(const Dual& other) {
  value = other.value;
  count = other.count;
  const std::int32_t held = std::min(count, inlineCount);
  std::copy_n(other.indices.begin(), held, indices.begin());
  std::copy_n(other.partials.begin(), held, partials.begin());
}

Dual::Dual(const Dual& other)
    : moreIndices(other.moreIndices), morePartials(other.morePartials) {
  copySlots(other);
}

Dual::Dual(Dual&& other) noexcept
    : moreIndices(std::move(other.moreIndices)), morePartials(std::move(other.morePartials)) {
  copySlots(other);
  other.moreIndices.clear();
  other.morePartials.clear();
}

Dual& Dual::operator=(const Dual& other) {
  if (this == &other) return *this;
  moreIndices = other.moreIndices;
  morePartials = other.morePartials;
  copySlots(other);
  return *this;
}

Dual& Dual::operator=(Dual&& other) noexcept {
  if (this == &other) return *this;
  moreIndices = std::move(other.moreIndices);
  morePartials = std::move(other.morePartials);
  other.moreIndices.clear();
  other.morePartials.clear();
  copySlots(other);
  return *this;
}

void Dual::addPartial(std::int32_t i, double x) {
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

// Rare: only gradients of more than 16 variables (long splines) come here.
void Dual::appendOverflow(std::int32_t i, double x) {
  const auto slots = static_cast<std::size_t>(count - inlineCount + 1);
  moreIndices.resize(slots, 0);
  morePartials.resize(slots, 0.0);
  moreIndices[slots - 1] = i;
  morePartials[slots - 1] = x;
  ++count;
}

Dual chain(const Dual& a, double v, double d) {
  Dual r(v);
  r.count = a.count;
  const std::int32_t held = std::min(a.count, inlineCount);
  std::copy_n(a.indices.begin(), held, r.indices.begin());
  for (std::int32_t k = 0; k < held; ++k) r.partials[k] = d * a.partials[k];
  if (a.count > inlineCount) {
    r.moreIndices = a.moreIndices;
    r.morePartials.resize(a.morePartials.size());
    for (std::size_t k = 0; k < a.morePartials.size(); ++k) r.morePartials[k] = d * a.morePartials[k];
  }
  return r;
}

Dual combine(const Dual& a, double ca, const Dual& b, double cb, double v) {
  Dual r = chain(a, v, ca);
  const std::int32_t held = std::min(b.count, inlineCount);
  for (std::int32_t k = 0; k < held; ++k) r.addPartial(b.indices[k], cb * b.partials[k]);
  for (std::int32_t k = inlineCount; k < b.count; ++k) {
    r.addPartial(b.moreIndices[k - inlineCount], cb * b.morePartials[k - inlineCount]);
  }
  return r;
}

Dual operator+(const Dual& a, const Dual& b) { return combine(a, 1.0, b, 1.0, a.value + b.value); }

Dual operator-(const Dual& a, const Dual& b) { return combine(a, 1.0, b, -1.0, a.value - b.value); }

Dual operator*(const Dual& a, const Dual& b) {
  return combine(a, b.value, b, a.value, a.value * b.value);
}

Dual operator/(const Dual& a, const Dual& b) {
  return combine(a, 1.0 / b.value, b, -a.value / (b.value * b.value), a.value / b.value);
}

Dual sin(const Dual& a) { return chain(a, std::sin(a.value), std::cos(a.value)); }

Dual cos(const Dual& a) { return chain(a, std::cos(a.value), -std::sin(a.value)); }

Dual distance(const DualPoint& p, const DualPoint& q) {
  const Dual dx = p.x - q.x;
  const Dual dy = p.y - q.y;
  const double d = std::hypot(dx.value, dy.value);
  if (d < coincident) return chain(dx, 0.0, 1.0);
  return combine(dx, dx.value / d, dy, dy.value / d, d);
}

}  // namespace torv::kest::sketch::numeric
