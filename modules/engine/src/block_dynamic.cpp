#include <algorithm>

#include "torv/engine/block.hpp"
#include "torv/engine/block_reference.hpp"

namespace torv::engine {

// The parameters and actions do not move anything yet: the clones are the
// block's entities as defined, thinned to the active visibility state.
void Block::evaluateDynamic(BlockReferenceEntity& reference) const {
  const VisibilityState* state = nullptr;
  if (!reference.activeVisibilityState.empty()) {
    const auto named = std::find_if(visibilityStates.begin(), visibilityStates.end(), [&](const VisibilityState& s) {
      return s.name == reference.activeVisibilityState;
    });
    if (named != visibilityStates.end()) state = &*named;
  }
  std::vector<std::unique_ptr<Entity>> clones;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (state && std::find(state->visibleEntityIndices.begin(), state->visibleEntityIndices.end(), i) ==
                     state->visibleEntityIndices.end())
      continue;
    clones.push_back(entities[i]->clone());
  }
  reference.evaluatedEntities = std::move(clones);
  reference.dynamicDirty = false;
}

}  // namespace torv::engine
