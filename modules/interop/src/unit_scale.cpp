/*
 * Looks up how many millimetres one named length unit holds, ignoring ASCII case, so "MM" and "mm"
 * both give 1 and "Inch" gives 25.4. Unknown names give nullopt.
 */
#include "torv/interop/unit_scale.hpp"

#include <string>

#include "torv/core/ascii_case.hpp"

namespace torv::kest::interop {
namespace {

struct UnitName {
  std::string_view name;
  double millimetres;
};

// The long forms "inch" and "foot" sit beside the short ones, so both spellings are accepted.
constexpr UnitName kUnits[] = {{"mm", 1},     {"cm", 10},     {"m", 1000},    {"in", 25.4},
                               {"inch", 25.4}, {"ft", 304.8}, {"foot", 304.8}};

}  // namespace

std::optional<double> unitScale(std::string_view name) {
  const std::string key = core::asciiLower(name);
  for (const UnitName& unit : kUnits) {
    if (unit.name == key) return unit.millimetres;
  }
  return std::nullopt;
}

}  // namespace torv::kest::interop
