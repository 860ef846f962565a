#pragma once

#include <cstddef>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/external_link.hpp"
#include "torv/model/id.hpp"

// Checking and updating the designs a design links to, in memory: nothing
// here writes a file. Finding the linked files again (loadExternals) is
// declared with the design-file readers, which call it.
namespace torv::kest::model {

class Design;

// Tests the links already found again for identity and change; a link not
// found stays so (only loadExternals looks again). External components
// first in the design's order, then Derive features in timeline order.
[[nodiscard]] std::vector<LinkStatus> externalNotes(Design& design);
// Takes the component's bodies again from its file; bodies whose source key
// is unchanged keep their ids. Undo is the caller's: materials copied before
// a later refusal stay until the caller cancels its transaction.
[[nodiscard]] core::Result<bool> updateExternal(Design& design, ComponentId component);
// Updates every link last found out of date, components first; the number
// updated, or the first failure (earlier updates stay made).
[[nodiscard]] core::Result<std::size_t> updateExternals(Design& design);

}  // namespace torv::kest::model
