/*
 * Writes a Dimension as a JSON object of its non-zero exponents.
 */
#include "torv/model/dimension_json.hpp"

#include <nlohmann/json.hpp>

namespace torv::kest::model {

nlohmann::ordered_json dimensionToJson(params::Dimension dimension) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  const std::pair<const char*, std::int8_t> exponents[] = {
      {"length", dimension.length}, {"angle", dimension.angle}, {"mass", dimension.mass}, {"time", dimension.time}};
  for (const auto& [name, exponent] : exponents)
    if (exponent != 0) out[name] = static_cast<int>(exponent);
  return out;
}

}  // namespace torv::kest::model
