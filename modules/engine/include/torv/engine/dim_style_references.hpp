#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "torv/engine/dim_style.hpp"

namespace torv::engine {

class Drawing;

// One of the eight dimension-style values that name another record.
struct DimStyleReferenceField {
  std::string_view name;  // DIMTXSTY, DIMBLK ...
  int groupCode = 0;  // DXF group code
  std::string_view table;  // DXF table of the named record: STYLE, BLOCK_RECORD or LTYPE
  std::string_view member;  // member name in a dimension-style record of the drawing file
};

// The fixed table: DIMTXSTY, DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2, DIMLTYPE,
// DIMLTEX1, DIMLTEX2.
[[nodiscard]] std::span<const DimStyleReferenceField> dimStyleReferenceFields() noexcept;
// The row of exactly this name (letter case counting), or null.
[[nodiscard]] const DimStyleReferenceField* findReferenceField(std::string_view name) noexcept;
[[nodiscard]] bool isDimStyleReferenceVariable(std::string_view name) noexcept;

// True for the default arrowhead (empty, "CLOSEDFILLED") and the nineteen
// other built-in ones, in any letter case and behind at most one "_".
[[nodiscard]] bool isBuiltInArrowhead(std::string_view name);

// Arrowheads compare by their key; text styles and linetypes without regard
// to letter case, empty and "ByBlock" being the same. Other names compare
// byte-wise.
[[nodiscard]] bool sameReferenceValue(std::string_view variable, std::string_view a, std::string_view b);
// The effective style's reference values that differ from the base's.
[[nodiscard]] DimTextMap textOverridesBetween(const DimStyle& base, const DimStyle& effective);

// The form a value given for a reference variable is stored in: the named
// record's own spelling, "" for the defaults, "_" + name for a built-in
// arrowhead without a block. None when the value names nothing usable or
// the variable is not a reference variable.
[[nodiscard]] std::optional<std::string> resolveDimStyleReference(const Drawing& drawing, std::string_view variable,
                                                                  std::string_view value);

}  // namespace torv::engine
