#pragma once

#include <map>
#include <memory>
#include <vector>

#include "torv/model/regen_pass.hpp"

namespace torv::kest::model {
class Design;
}

namespace torv::kest::model::detail {

using Passes = std::vector<std::unique_ptr<RegenPass>>;

// Writes the work items' outcomes into the design, on the calling thread
// once every work item has finished: real ids for the new bodies in timeline
// order, the new bodies, healths, sketches, planes, outputs and stored
// results, then every body's current shape. `unworked` holds the bodies no
// work item served.
void mergeOutcomes(Design& design, Passes& passes, std::map<BodyId, BodyState> unworked, RegenReport& report);

}  // namespace torv::kest::model::detail
