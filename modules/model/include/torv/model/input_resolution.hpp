#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/model/face_plane.hpp"

// Checks of the features other features draw on during regeneration: the
// feature a pattern repeats and the work geometry an input names. Both read
// the work item's outcomes before the design's stored records.
namespace torv::kest::model {

class Design;
struct Feature;
struct FeatureType;
struct RegenPass;

// The type's label, ": " and the label of its input under the key (the key
// itself when the type declares no such input).
[[nodiscard]] std::string inputLabel(const FeatureType& type, std::string_view key);

// The feature a repeating feature repeats; pointers into the design, which
// regeneration only reads.
struct Source {
  const Feature* feature = nullptr;
  const FeatureType* type = nullptr;
  std::size_t index = 0;  // timeline position
};

// Code 3 when the source is gone; refused when it comes later, lies in
// another component, is suppressed, makes no body, failed or was not computed.
[[nodiscard]] core::Result<Source> sourceOf(const RegenPass& pass, const Feature& repeating, const FeatureType& type,
                                            std::uint64_t source, std::string_view key);

// The plane, axis (origin and direction in the normal's place) or point (in
// the origin's place) a work feature last published, in its own component.
// One that failed in this regeneration serves its last geometry with a
// warning; one that never had any is refused. `label` begins messages.
[[nodiscard]] core::Result<FacePlane> workGeometry(RegenPass& pass, const Design& design, std::uint64_t id,
                                                   std::string_view label);

}  // namespace torv::kest::model
