#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Paper sizes asked for by text ("A3", "ANSI B", "420 x 297") and the
// drafting standards sheets are made to.
namespace torv::kest::drawing {

enum class Standard { iso = 0, asme = 1 };

// Always portrait: width <= height, in millimetres. `name` is shown as the
// sheet's size and kept as the page setup's paper name.
struct SheetSize {
  std::string name;
  double width = 0;
  double height = 0;
};

// The named sizes in the order they are matched. Built once; never changes.
[[nodiscard]] const std::vector<SheetSize>& namedSheetSizes();

// Empty when the text names no size and is no "W x H [mm]" within 10-10000.
[[nodiscard]] std::optional<SheetSize> sheetSizeNamed(std::string_view text);

// "asme" for asme, "iso" for anything else.
[[nodiscard]] std::string standardName(Standard standard);

// "iso", "asme" or "ansi" in any letter case; nothing for any other text.
[[nodiscard]] std::optional<Standard> standardNamed(std::string_view text);

}  // namespace torv::kest::drawing
