#pragma once

#include <cstdint>
#include <string_view>

#include "torv/assembly/place_report.hpp"
#include "torv/core/result.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Holding joint motions where they stand, and named sets of them.
namespace torv::kest::assembly {

// Holds the motion `key` at its present value (a locked drive), or frees it.
[[nodiscard]] core::Result<bool> lockJoint(model::Design& design, std::uint64_t joint, std::string_view key,
                                           bool lock);
// Stores the present motions of the component's joints as a new position.
[[nodiscard]] core::Result<std::uint64_t> capturePosition(model::Design& design, model::ComponentId component,
                                                          std::string_view name);
// Drives the joints to the stored values, solves, and frees again what was free.
[[nodiscard]] core::Result<PlaceReport> applyPosition(model::Design& design, std::uint64_t position);

}  // namespace torv::kest::assembly
