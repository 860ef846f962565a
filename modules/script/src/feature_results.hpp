#pragma once

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// What a feature made, in the design's units: its side faces and edges as
// names, its bodies, the place of a work plane, axis or point, its sketch,
// a hole's thread and the cosmetic threads it shows.
namespace torv::kest::script {

[[nodiscard]] pybind11::list featureSideFaces(const PyFeature& f, const pybind11::object& of);
// A made_by the script gives is replaced by the feature itself.
[[nodiscard]] pybind11::list featureEdges(const PyFeature& f, const pybind11::kwargs& filters);
[[nodiscard]] pybind11::list featureBodies(const PyFeature& f);
[[nodiscard]] pybind11::object featurePlane(const PyFeature& f);
[[nodiscard]] pybind11::object featureAxis(const PyFeature& f);
[[nodiscard]] pybind11::object featurePoint(const PyFeature& f);
[[nodiscard]] pybind11::object featureSketch(const PyFeature& f);
[[nodiscard]] pybind11::object featureThread(const PyFeature& f);
[[nodiscard]] pybind11::list featureCosmetics(const PyFeature& f);

}  // namespace torv::kest::script
