#pragma once

#include <optional>
#include <string_view>

#include "torv/core/result.hpp"
#include "torv/drawing/app_record.hpp"

// The int ids that annotation records of a drawing carry in their "id" field.
namespace torv::kest::drawing::detail {

// The record's "id" when it is a finite number within int, truncated
// towards zero; empty otherwise (a missing, damaged or huge id).
[[nodiscard]] std::optional<int> recordId(const AppRecord& record);
// One more than `greatest` (1 when nothing is taken). Refused with "the
// drawing has no " + what + " id left" when `greatest` is already INT_MAX.
[[nodiscard]] core::Result<int> nextRecordId(std::optional<int> greatest, std::string_view what);

}  // namespace torv::kest::drawing::detail
