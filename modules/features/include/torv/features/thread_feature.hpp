#pragma once

#include <optional>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/features/thread_table.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"

// Threads said of round faces. Nothing is cut: a thread is shown as a thread
// mark drawn from the stored feature, on a shaft or in a tapped hole.
namespace torv::kest::features {

// The cylinder of a face, in the body's coordinates (mm).
struct Cylinder {
  math::Vector3 origin;  // the axis point at the face's low end along `axis`
  math::Vector3 axis;    // as the face's surface gives it
  double radius = 0;
  double length = 0;   // the face's extent along the axis
  bool inner = false;  // the face looks at its axis: a hole's wall
};

[[nodiscard]] model::FeatureType threadType();
[[nodiscard]] core::Result<bool> computeThread(model::RegenContext& context);
// The type's cosmetics: a mark for each named face that is still a cylinder
// its size fits.
[[nodiscard]] std::vector<model::Cosmetic> threadMarks(const model::Design& design, const model::Feature& feature);
// A hole feature's cosmetics: a mark in each tapped wall it cut (none for NPT).
[[nodiscard]] std::vector<model::Cosmetic> tappedHoleMarks(const model::Design& design, const model::Feature& feature);

// None when the face is no cylinder or has no extent along its axis.
[[nodiscard]] std::optional<Cylinder> cylinderOf(const geom::Body& body, int face);
// `length` above 0 runs that far (at most the face's length); otherwise the
// whole face. Flipped starts at the face's other end and runs back.
[[nodiscard]] model::Cosmetic threadMark(model::BodyId body, const Cylinder& cylinder, const ThreadSize& size,
                                         double length, bool flipped, bool leftHand);
// Millimetres for messages: four decimals at most, no trailing zeros ("8",
// "6.75", "12.3457"), whatever the process locale.
[[nodiscard]] std::string mmText(double value);

}  // namespace torv::kest::features
