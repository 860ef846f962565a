// Notation: n the view-space normal, v the vector toward the eye, L1 and L2
// the two lights (fixed in view space, so the light moves with the viewer).
#include "shading.hpp"

#include <algorithm>
#include <cmath>

namespace torv::render::detail {
namespace {

const math::Vector3 kLight1 = math::Vector3{-0.35, 0.5, 1}.normalized();
const math::Vector3 kLight2 = math::Vector3{0.55, -0.4, 0.6}.normalized();
constexpr double kNoLength = 1e-12;

// Caps only from above. unit below also floors at 0.
float capped(double channel) { return float(std::min(channel, 1.0)); }

float unit(double channel) { return float(std::clamp(channel, 0.0, 1.0)); }

// The normal turned to the eye's side.
math::Vector3 facingEye(math::Vector3 n, math::Vector3 v) {
  n = n / n.length();
  return math::dot(n, v) < 0 ? -n : n;
}

// A normal of zero length gets 0.8 of base. Otherwise the intensity is 0.28 ambient plus 0.62 from
// L1 and 0.22 from L2, capped at 1.
Rgb twoLights(Rgb base, math::Vector3 n, math::Vector3 v, double specularPower) {
  if (n.length() < kNoLength) return {capped(base.red * 0.8), capped(base.green * 0.8), capped(base.blue * 0.8)};
  n = facingEye(n, v);
  const double intensity = std::min(
      1.0, 0.28 + 0.62 * std::max(0.0, math::dot(n, kLight1)) + 0.22 * std::max(0.0, math::dot(n, kLight2)));
  double r = std::min(base.red * intensity, 1.0), g = std::min(base.green * intensity, 1.0),
         b = std::min(base.blue * intensity, 1.0);
  // A half-vector highlight with L1, added equally to every channel. A power below 1 is treated as
  // 1.
  if (specularPower > 0) {
    const math::Vector3 eye = v.length() > kNoLength ? v / v.length() : math::Vector3{0, 0, 1};
    // With a zero-length v the eye falls back to +z, so the normal is turned toward that instead.
    if (math::dot(n, eye) < 0) n = -n;
    const math::Vector3 h = (eye + kLight1).normalized();
    const double highlight = 0.3 * std::pow(std::max(0.0, math::dot(n, h)), std::max(specularPower, 1.0));
    r += highlight, g += highlight, b += highlight;
  }
  return {capped(r), capped(g), capped(b)};
}

// t runs from 0, facing away from L1, to 1, facing it. For a grey of 0.5, t 0 gives red 0.125 and
// blue 0.525, and t 1 gives red 0.6 and blue 0.3.
Rgb warmCool(Rgb base, math::Vector3 n, math::Vector3 v) {
  double t = 0.5;
  if (n.length() >= kNoLength) t = (math::dot(facingEye(n, v), kLight1) + 1) / 2;
  const double r = base.red, g = base.green, b = base.blue;
  return {unit(0.25 * r + (0.6 * r + 0.3 - 0.25 * r) * t), unit(0.25 * g + (0.6 * g + 0.3 - 0.25 * g) * t),
          unit((0.25 * b + 0.4) + (0.6 * b - 0.25 * b - 0.4) * t)};
}

}  // namespace

// Tone 1 picks the warm/cool mix, and any other value uses the two lights.
Rgb litColour(Rgb base, math::Vector3 normal, math::Vector3 toEye, const Lighting& lighting) {
  if (lighting.tone == 1) return warmCool(base, normal, toEye);
  return twoLights(base, normal, toEye, lighting.specularPower);
}

Rgb darkened(Rgb c, double factor) {
  return {capped(c.red * factor), capped(c.green * factor), capped(c.blue * factor)};
}

}  // namespace torv::render::detail
