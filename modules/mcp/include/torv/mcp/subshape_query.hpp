#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "torv/math/matrix.hpp"
#include "torv/model/id.hpp"
#include "torv/model/measure.hpp"

// What query_subshapes, measure and run_command share: targets made from
// persistent names, one measured thing as JSON, features found by name.
namespace torv::kest::headless {

// Object id 0; the name and the placement as given.
[[nodiscard]] model::MeasureTarget subshapeTarget(const model::SubshapeName& name, const math::Matrix4& placement);
// "what", "point", then "area", "length", "radius", "direction" when known,
// in the design's length unit.
[[nodiscard]] nlohmann::ordered_json measuredJson(const model::Design& design, const model::Measured& measured);
// The first feature of the timeline named exactly so; 0 when none.
[[nodiscard]] model::FeatureId featureIdByName(const model::Design& design, std::string_view name);

}  // namespace torv::kest::headless
