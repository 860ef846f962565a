/*
 * Checks a material before it is used. It returns the material unchanged when every rule holds;
 * otherwise it returns a refusal naming the material and the first broken rule. Numeric values
 * come from materialValueTable, and only those that are set are checked. Strength order, colour
 * and the appearance ranges are checked after them.
 */
#include "torv/model/material.hpp"

#include <cmath>

namespace torv::kest::model {
namespace {

using core::refused;

// Why the value is wrong; empty when it is fine.
std::string valueProblem(const MaterialValue& row, double v) {
  const std::string label(row.label);
  if (!std::isfinite(v)) return "the " + label + " is not a number";
  if (row.field == &Material::poissonsRatio)
    return v > -1 && v <= 0.5 ? "" : "Poisson's ratio must be above -1 and at most 0.5";
  if (row.field == &Material::thermalExpansion) return {};
  return v > 0 ? "" : "the " + label + " must be above zero";
}

bool unitRange(double v) { return v >= 0 && v <= 1; }  // false for NaN

}  // namespace

core::Result<Material> checkMaterial(Material m) {
  if (m.name.empty()) return refused("A material needs a name");
  const std::string prefix = "Material " + core::quoted(m.name) + ": ";
  for (const MaterialValue& row : materialValueTable) {
    const std::optional<double>& value = m.*row.field;
    if (!value) continue;
    std::string problem = valueProblem(row, *value);
    if (!problem.empty()) return refused(prefix + problem);
  }
  // Only compared when both strengths are set.
  if (m.yieldStrength && m.ultimateStrength && *m.yieldStrength > *m.ultimateStrength)
    return refused(prefix + "the yield strength is above the ultimate strength");
  // The colour must fit in 24 bits, the largest being 0xFFFFFF.
  if (m.colour > 0xFFFFFF) return refused(prefix + "the colour must be 0xRRGGBB");
  if (!unitRange(m.metalness)) return refused(prefix + "the metalness must be from 0 to 1");
  if (!unitRange(m.roughness)) return refused(prefix + "the roughness must be from 0 to 1");
  return m;
}

}  // namespace torv::kest::model
