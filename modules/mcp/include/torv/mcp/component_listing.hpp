#pragma once

#include <nlohmann/json_fwd.hpp>

namespace torv::kest::model {
class Design;
}

namespace torv::kest::headless {

// list_components: every component with its occurrences and its bodies, the
// bodies measured as they are now, in the design's units. Nothing is refused.
[[nodiscard]] nlohmann::ordered_json componentsJson(const model::Design& design);

}  // namespace torv::kest::headless
