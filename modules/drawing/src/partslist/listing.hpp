#pragma once

#include "torv/core/result.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/parts_list.hpp"

namespace torv::kest::drawing {

// The header texts and rows of the component's bill of materials as the
// list's settings show them: its columns, order and numbering.
[[nodiscard]] core::Result<detail::ListedRows> listed(const model::Design& design, const PartsListSpec& spec,
                                                      model::ComponentId component);

// The record's "id" as an int: `missing` when absent, none when not finite
// or outside 0 to INT_MAX - 1, so that the highest id + 1 is still an int.
[[nodiscard]] std::optional<int> boundedRecordId(const detail::AppRecord& record, int missing);

}  // namespace torv::kest::drawing
