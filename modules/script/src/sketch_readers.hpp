#pragma once

#include <cstdint>
#include <optional>

#include <pybind11/pybind11.h>

#include "torv/model/design.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/snap.hpp"
#include "wrappers.hpp"

// Constraints, dimensions and drawing aids of the Sketch class: the argument
// shapes they share, each change one undo step named for the kind.
namespace torv::kest::script {

[[nodiscard]] PyConstraint addConstraint(const PySketch& sketch, sketch::Constraint constraint);
// A line alone, or two points (second given, not None).
[[nodiscard]] PyConstraint lineOrTwoPoints(const PySketch& sketch, sketch::ConstraintKind kind,
                                           const pybind11::handle& first, const pybind11::handle& second);
// Two ends of curves, as start_point or end_point give them.
[[nodiscard]] PyConstraint endsThatMeet(const PySketch& sketch, sketch::ConstraintKind kind,
                                        const pybind11::handle& first, const pybind11::handle& second);
// `record` has its kind and references; `driven` is True, False or "if_redundant".
[[nodiscard]] PyConstraint addDimension(const PySketch& sketch, sketch::Constraint record,
                                        const pybind11::handle& value, const pybind11::handle& driven);
// `reach` is in the design's length unit; any `off` but 0 turns snapping off.
[[nodiscard]] sketch::SnapOptions snapOptionsFrom(const PySketch& sketch, double reach,
                                                  const pybind11::handle& toward, int off);
// (hint name, the point or entity it binds to, or None) per hint, in order.
[[nodiscard]] pybind11::list hintList(const PySketch& sketch, const sketch::Snap& snap);

[[nodiscard]] PyConstraint addTwoEntityConstraint(const PySketch& sketch, sketch::ConstraintKind kind,
                                                  const pybind11::handle& first, const pybind11::handle& second);
// A driving dimension of `value` (design units), or following the parameter
// of `earlier`, a dimension of the same sketch, while that one is still
// there. Runs inside the caller's edit; returns the new constraint's id.
[[nodiscard]] std::uint64_t addValueDimension(model::Design& design, model::FeatureId sketchId,
                                              sketch::Constraint&& dimension, double value,
                                              std::optional<std::uint64_t> earlier = std::nullopt);

}  // namespace torv::kest::script
