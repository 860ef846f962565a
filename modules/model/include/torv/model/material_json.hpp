#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/model/material.hpp"

// A material as JSON: the one form of a material in a library file and in a
// design file.
namespace torv::kest::model {

// Reads and checks one material object; refusals have code 1.
[[nodiscard]] core::Result<Material> materialFromJson(const nlohmann::ordered_json& value);
// "name", "category" when not empty, each physical value present in table
// order, "color", "metalness", "roughness".
[[nodiscard]] nlohmann::ordered_json materialToJson(const Material& material);
// "#" and six upper-case hexadecimal digits of the low 24 bits.
[[nodiscard]] std::string colourText(std::uint32_t colour);

}  // namespace torv::kest::model
