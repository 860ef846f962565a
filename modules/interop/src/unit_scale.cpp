#include "torv/interop/unit_scale.hpp"

#include <string>

namespace torv::kest::interop {
namespace {

struct UnitName {
  std::string_view name;
  double millimetres;
};

constexpr UnitName kUnits[] = {{"mm", 1},     {"cm", 10},     {"m", 1000},    {"in", 25.4},
                               {"inch", 25.4}, {"ft", 304.8}, {"foot", 304.8}};

// ASCII only: a unit name has no other letters, and the result must not
// follow the locale.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<double> unitScale(std::string_view name) {
  const std::string key = lowered(name);
  for (const UnitName& unit : kUnits) {
    if (unit.name == key) return unit.millimetres;
  }
  return std::nullopt;
}

}  // namespace torv::kest::interop
