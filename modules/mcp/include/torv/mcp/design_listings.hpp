#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/math/vector.hpp"
#include "torv/sketch/profile.hpp"

namespace torv::kest::model {
class Design;
struct Feature;
}  // namespace torv::kest::model

// The read-only views of the open design that list_features and
// list_parameters answer, and the sketch description they embed. Lengths
// are in the design's length unit, angles in its angle unit.
namespace torv::kest::headless {

// One object per feature, in timeline order.
[[nodiscard]] nlohmann::ordered_json listFeatures(const model::Design& design);
// One object per parameter, in the table's order.
[[nodiscard]] nlohmann::ordered_json listParameters(const model::Design& design);
// The sketch of a sketch feature as the sketcher shows it.
[[nodiscard]] nlohmann::ordered_json sketchJson(const model::Design& design, const model::Feature& sketchFeature);

// [x, y] divided by `factor` (millimetres per length unit).
[[nodiscard]] nlohmann::ordered_json point2Json(double factor, const math::Vector2& point);
[[nodiscard]] nlohmann::ordered_json vectorJson(double x, double y, double z, double divisor);
// The pieces' entity ids, each once, in first-seen order.
[[nodiscard]] nlohmann::ordered_json distinctIds(const std::vector<sketch::LoopPiece>& pieces);

}  // namespace torv::kest::headless
