/*
 * Classifies solid-history class names by exact match. acshPrimitiveValueCount returns 3, 4, 2 or
 * 1 for the listed classes and 0 for any other name. isSweptHistoryClass tells the sweep and
 * extrusion classes apart from the rest.
 */
#include "torv/dwg/solid_history.hpp"

namespace kdraw {

int acshPrimitiveValueCount(std::string_view className) noexcept {
  if (className == "ACSH_BOX_CLASS" || className == "ACSH_WEDGE_CLASS" || className == "ACSH_PYRAMID_CLASS") return 3;
  if (className == "ACSH_CYLINDER_CLASS" || className == "ACSH_CONE_CLASS") return 4;
  if (className == "ACSH_TORUS_CLASS") return 2;
  if (className == "ACSH_SPHERE_CLASS") return 1;
  return 0;
}

bool isSweptHistoryClass(std::string_view className) noexcept {
  return className == "ACSH_SWEEP_CLASS" || className == "ACSH_EXTRUSION_CLASS";
}

}  // namespace kdraw
