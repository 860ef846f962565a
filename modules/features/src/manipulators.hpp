#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/model/design.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/feature.hpp"

// The on-screen handles of feature types. They only read the design and the
// feature's stored inputs: nothing is computed again, and a lookup that fails
// simply leaves a handle out.
namespace torv::kest::features::detail {

// Where a sketch-based feature's handles stand: the first profile region's
// inside point in model space, with its sketch's frame.
struct ProfileAnchor {
  math::Vector3 point;
  math::Vector3 normal;
  model::SketchFrame frame;
};

[[nodiscard]] std::optional<ProfileAnchor> profileAnchor(const model::Design& design, const model::Feature& feature);
// True when the input holds a parameter.
[[nodiscard]] bool hasValue(const model::Feature& feature, std::string_view key);

[[nodiscard]] std::vector<model::Manipulator> extrudeManipulators(const model::Design& design,
                                                                  const model::Feature& feature);
[[nodiscard]] std::vector<model::Manipulator> revolveManipulators(const model::Design& design,
                                                                  const model::Feature& feature);
[[nodiscard]] std::vector<model::Manipulator> holeManipulators(const model::Design& design,
                                                               const model::Feature& feature);
[[nodiscard]] std::vector<model::Manipulator> workPlaneManipulators(const model::Design& design,
                                                                    const model::Feature& feature);

}  // namespace torv::kest::features::detail
