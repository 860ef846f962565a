#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/assembly_records.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Relating and making components where the assembly already has them.
namespace torv::kest::assembly {

// A joint that holds where things stand now: side two is a fixed origin on
// the occurrence at the end of `two`, so zero offsets and angle are met at once.
[[nodiscard]] core::Result<std::uint64_t> addAsBuiltJoint(model::Design& design, model::ComponentId component,
                                                          model::JointType type, const model::JointOrigin& one,
                                                          const std::vector<model::OccurrenceId>& two,
                                                          std::string_view name);
// A new component in `component` holding a Mirror feature of the bodies of
// `occurrence` in `plane` (an origin plane or work plane of `component`).
[[nodiscard]] core::Result<model::OccurrenceId> mirrorComponent(model::Design& design, model::ComponentId component,
                                                                model::OccurrenceId occurrence, std::uint64_t plane,
                                                                std::string_view name);

}  // namespace torv::kest::assembly
