#pragma once

#include <nlohmann/json_fwd.hpp>

#include "torv/core/result.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/sketch/sketch.hpp"

// A sketch with the placement of its sketch feature as one JSON object:
// "origin", "angle", "flipped", "entities" and, when there are any,
// "constraints". Lengths in millimetres, angles in radians, in the sketch's
// own coordinates.
namespace torv::kest::model {

[[nodiscard]] nlohmann::ordered_json sketchToJson(const sketch::Sketch& sketch, const SketchPlacement& placement);
// Reads the whole object into a new sketch, which then replaces `sketch`,
// and sets `placement`. Refuses with code 10 at the first fault, changing
// neither.
[[nodiscard]] core::Result<bool> sketchFromJson(const nlohmann::ordered_json& value, sketch::Sketch& sketch,
                                                SketchPlacement& placement);

}  // namespace torv::kest::model
