#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace torv::kest::model {

// A material of a design or of a library, copied whole. The physical values
// are absent unless given: density kg/m^3, Young's modulus GPa, yield and
// ultimate strength MPa, thermal expansion um/(m K), conductivity W/(m K),
// specific heat J/(kg K).
struct Material {
  std::string name;  // never empty in a stored material
  std::string category;
  std::optional<double> density;
  std::optional<double> youngsModulus;
  std::optional<double> poissonsRatio;
  std::optional<double> yieldStrength;
  std::optional<double> ultimateStrength;
  std::optional<double> thermalExpansion;
  std::optional<double> thermalConductivity;
  std::optional<double> specificHeat;
  std::uint32_t colour = 0xB4B8BE;  // 0xRRGGBB
  double metalness = 0;
  double roughness = 0.5;

  [[nodiscard]] bool operator==(const Material&) const = default;
};

}  // namespace torv::kest::model
