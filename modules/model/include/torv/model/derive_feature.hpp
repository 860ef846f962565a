#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

// The Derive feature: bodies taken from another design file, made again
// from the feature's own record at every regeneration (the other file is
// never opened here), scaled and mirrored about the component's origin.
namespace torv::kest::model {

class RegenContext;

// The type "derive" with its inputs `mirror` (an origin plane, or none)
// and `scale` (a number).
[[nodiscard]] FeatureType deriveFeatureType();
// Its compute: adds each taken body, transformed when the scale or the
// mirror asks for it; warns while the link is out of date.
[[nodiscard]] core::Result<bool> computeDerive(RegenContext& context);
// The names of a taken body's faces and edges in this design: each tag
// marked as another design's ("x" prefix) and bound to the feature
// ("f" + id + ":derived/" + tag); every list sorted.
[[nodiscard]] Naming derivedNaming(FeatureId feature, const std::vector<TagList>& naming,
                                   const std::vector<TagList>& rims);

}  // namespace torv::kest::model
