#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// What a feature's inputs refer to, the references to other components, and
// the Reference class with its two repairs.
namespace torv::kest::script {

[[nodiscard]] pybind11::list featureReferences(const PyFeature& f);
[[nodiscard]] pybind11::list featureLostReferences(const PyFeature& f);
[[nodiscard]] pybind11::list featureCrossReferences(const PyFeature& f);
void breakFeatureReference(const PyFeature& f, const std::string& input, std::int64_t index);

[[nodiscard]] std::string referenceKind(const PyReference& r);
[[nodiscard]] pybind11::object referenceName(const PyReference& r);
// Puts the replacement (what the input takes) in the item's place.
void replaceReference(const PyReference& r, const pybind11::object& replacement);
// Takes the item out of its input.
void dropReference(const PyReference& r);
[[nodiscard]] std::string referenceRepr(const PyReference& r);

}  // namespace torv::kest::script
