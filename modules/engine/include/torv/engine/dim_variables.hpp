#pragma once

#include <span>
#include <string_view>

namespace torv::engine {

// One of the 49 numeric dimension variables, kept in dimension styles.
struct DimVariableField {
  std::string_view name;
  int groupCode = 0;  // DXF group code
  bool isReal = false;  // else an integer, rounded on the way in
};

// The fixed table, in its order.
[[nodiscard]] std::span<const DimVariableField> dimVariableFields() noexcept;
// The row of exactly this name (letter case counting), or null.
[[nodiscard]] const DimVariableField* dimVariableField(std::string_view name) noexcept;

// The eight text variables that name records: DIMTXSTY, DIMBLK, DIMBLK1,
// DIMBLK2, DIMLDRBLK, DIMLTYPE, DIMLTEX1, DIMLTEX2 (exact names).
[[nodiscard]] bool isDimTextVariable(std::string_view name) noexcept;

}  // namespace torv::engine
