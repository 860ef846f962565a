#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "torv/core/result.hpp"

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

// One physical value of a material: its field, its key in files, the words
// for it in messages and its unit.
struct MaterialValue {
  std::optional<double> Material::*field;
  std::string_view key;
  std::string_view label;
  std::string_view unit;
};

// Every loop over the physical values runs in this order.
inline constexpr std::array<MaterialValue, 8> materialValueTable{{
    {&Material::density, "density", "density", "kg/m^3"},
    {&Material::youngsModulus, "youngs_modulus", "Young's modulus", "GPa"},
    {&Material::poissonsRatio, "poissons_ratio", "Poisson's ratio", ""},
    {&Material::yieldStrength, "yield_strength", "yield strength", "MPa"},
    {&Material::ultimateStrength, "ultimate_strength", "ultimate strength", "MPa"},
    {&Material::thermalExpansion, "thermal_expansion", "thermal expansion", "um/(m K)"},
    {&Material::thermalConductivity, "thermal_conductivity", "thermal conductivity", "W/(m K)"},
    {&Material::specificHeat, "specific_heat", "specific heat", "J/(kg K)"},
}};

// The material itself when it is valid, else its first problem (code 1).
[[nodiscard]] core::Result<Material> checkMaterial(Material material);

}  // namespace torv::kest::model
