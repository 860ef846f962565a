#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/engine/color.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/raw_group.hpp"

namespace torv::engine {
class Drawing;
class TableEntity;
}  // namespace torv::engine

// Conversions and look-ups shared by the DXF reader's sections, the DXF
// writer and the DWG bridge.
namespace torv::io::dxf {

// Group code to value text; the last value of a code wins.
using GroupCodeMap = std::map<std::int32_t, std::string>;

// A DXF transparency (flag 0x2000000 with an alpha byte, 0x1000000 by
// block, or a bare percent) as the engine's percent, 0 to 90.
[[nodiscard]] int transparencyPercent(std::int32_t value) noexcept;
// A percent as a DXF transparency with its flag.
[[nodiscard]] std::int32_t transparencyValue(int percent) noexcept;

// A 24-bit RGB value as a true colour, and back.
[[nodiscard]] engine::Color colourFromRgb(std::int32_t rgb) noexcept;
[[nodiscard]] std::int32_t rgbOf(const engine::Color& colour) noexcept;

// The code's value read as a number; a code missing from the map throws
// std::out_of_range, so callers test for it first.
[[nodiscard]] std::int32_t groupInt(const GroupCodeMap& groups, std::int32_t code);
[[nodiscard]] double groupReal(const GroupCodeMap& groups, std::int32_t code);
// A packed colour (top byte 0xC0 by layer, 0xC2 true colour, 0xC3 index,
// anything else by block); a missing code throws std::out_of_range.
[[nodiscard]] engine::Color groupColour(const GroupCodeMap& groups, std::int32_t code);

// 1 "*TOP*" to 6 "*RIGHT*"; empty for other codes.
[[nodiscard]] std::string orthoViewName(int code);
// "TOP" 1 to "RIGHT" 6 in any letter case; 0 for anything else.
[[nodiscard]] int orthoViewCode(std::string_view name) noexcept;

// The entries of the dictionary that a root dictionary (one no dictionary
// lists among `entryHandles`) names `name`, letter case ignored; null when
// none does.
[[nodiscard]] const std::vector<DictionaryEntry>* findNamedDictionary(const std::set<std::string>& entryHandles,
                                                                      std::string_view name);
// The XRECORD entries of the dictionary of that handle, in its order, with
// copies of their groups; empty when the handle names no dictionary.
[[nodiscard]] std::vector<std::pair<std::string, std::vector<engine::RawGroup>>> dictionaryXrecords(
    const std::string& handle);

// ASCII letters upper-cased.
[[nodiscard]] std::string upperCased(std::string text);

// The groups up to the surface's own part (100 "AcDbSurface"), or all.
[[nodiscard]] std::vector<engine::RawGroup> groupsBeforeSurface(const std::vector<engine::RawGroup>& groups);

// Drops each cell's text-style override that only repeats its row's text
// style under the table's style (letter case ignored).
void normaliseTableCellStyles(const engine::Drawing& drawing, engine::TableEntity& table);

}  // namespace torv::io::dxf
