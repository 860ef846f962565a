#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "torv/model/design_records.hpp"

// The built-in looks that faces, bodies and occurrences can take by name.
namespace torv::kest::model {

// 23 presets, each with colour, opacity, metalness, roughness and its name
// in `appearance`; built once and never changed.
[[nodiscard]] const std::vector<Appearance>& appearancePresets();
// The first preset whose name matches ignoring ASCII letter case.
[[nodiscard]] std::optional<Appearance> findAppearancePreset(std::string_view name);

}  // namespace torv::kest::model
