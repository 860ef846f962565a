/*
 * Converts DXF group values to engine values and looks up tables collected in the read state. It
 * handles transparency between packed and percent form, packed and RGB colours, orthographic view
 * names and codes, named dictionaries and their xrecords, and table cell text styles measured
 * against their table style. The dictionary helpers see only what the read state holds when they
 * are called.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "torv/core/ascii_case.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/table_entity.hpp"

namespace torv::io::dxf {
namespace {

constexpr std::int32_t kAlphaFlag = 0x2000000;
constexpr std::int32_t kByBlockFlag = 0x1000000;

// The packed colour's 32 bits: a 64-bit decimal at the start of the text,
// cut to its low half; text without a number gives 0, read as by block.
std::uint32_t packedColour(std::string_view text) noexcept {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // from_chars accepts neither blanks nor '+', so both are stripped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  // The cast to 32 bits keeps the low bits, so -1 gives 0xFFFFFFFF; an unreadable number gives 0.
  return error == std::errc{} ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)) : 0;
}

// The text style a row of a table shows under its table style.
std::string_view rowTextStyle(const engine::TableStyle* style, std::size_t row) {
  // With no table style every row shows "Standard".
  if (style == nullptr) return "Standard";
  if (style->hasTitle && row == 0) return style->rows[2].textStyle;
  // A title occupies row 0 and uses rows[2]; a header occupies the next row and uses rows[1];
  // every other row uses rows[0]. With both title and header, row 1 uses rows[1].
  if (style->hasHeader && row == (style->hasTitle ? 1U : 0U)) return style->rows[1].textStyle;
  return style->rows[0].textStyle;
}

}  // namespace

int transparencyPercent(std::int32_t value) noexcept {
  // Flags belong to the positive packed form; a negative value is a percent
  // below the range.
  if (value >= 0 && (value & kAlphaFlag) != 0) {
    // Alpha 255 gives 0% and alpha 0 would give 100%, clamped to 90; alpha 127 gives round(50.2) =
    // 50.
    const double percent = std::round((255 - (value & 255)) * 100.0 / 255.0);
    return std::clamp(static_cast<int>(percent), 0, 90);
  }
  // The by-block flag without alpha gives 0.
  if (value >= 0 && (value & kByBlockFlag) != 0) return 0;
  // Any other value is taken as a percent already and clamped to 0 to 90, so -5 gives 0.
  return std::clamp(value, 0, 90);
}

std::int32_t transparencyValue(int percent) noexcept {
  // 50% gives round(127.5) = 128 with the alpha flag set; percentages outside 0 to 100 are held to
  // the 0 to 255 alpha range.
  const double alpha = std::round((100.0 - percent) * 255.0 / 100.0);
  return static_cast<std::int32_t>(std::clamp(alpha, 0.0, 255.0)) | kAlphaFlag;
}

engine::Color colourFromRgb(std::int32_t rgb) noexcept {
  // Only the low 24 bits matter; each uint8 cast keeps one byte.
  return engine::Color::fromRgb(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                static_cast<std::uint8_t>(rgb));
}

std::int32_t rgbOf(const engine::Color& colour) noexcept {
  // Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, so it undoes
  // colourFromRgb.
  return colour.red * 65536 + colour.green * 256 + colour.blue;
}

std::int32_t groupInt(const GroupCodeMap& groups, std::int32_t code) { return toInt(groups.at(code)); }

double groupReal(const GroupCodeMap& groups, std::int32_t code) { return toReal(groups.at(code)); }

engine::Color groupColour(const GroupCodeMap& groups, std::int32_t code) {
  const std::uint32_t packed = packedColour(groups.at(code));
  // The top byte picks the kind. 0xC2 takes RGB from the three low bytes, 0xC3 takes an index from
  // the lowest byte and 0xC0 is by layer. Any other top byte, including the 0 from unreadable
  // text, is by block.
  switch (packed >> 24) {
    case 0xC0: return engine::Color::byLayer();
    case 0xC2:
      return engine::Color::fromRgb(static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
                                    static_cast<std::uint8_t>(packed));
    case 0xC3: return engine::Color::fromIndex(static_cast<std::uint8_t>(packed & 255));
    default: return engine::Color::byBlock();
  }
}

std::string orthoViewName(int code) {
  switch (code) {
    case 1: return "*TOP*";
    case 2: return "*BOTTOM*";
    case 3: return "*FRONT*";
    case 4: return "*BACK*";
    case 5: return "*LEFT*";
    case 6: return "*RIGHT*";
    default: return {};
  }
}

int orthoViewCode(std::string_view name) noexcept {
  constexpr std::string_view kNames[] = {"TOP", "BOTTOM", "FRONT", "BACK", "LEFT", "RIGHT"};
  // Compares against the upper-cased name, so "top" gives 1 and "Right" gives 6, while an unknown
  // or empty name gives 0.
  for (int i = 0; i < 6; ++i) {
    const std::string_view known = kNames[i];
    if (name.size() == known.size() &&
        std::equal(name.begin(), name.end(), known.begin(), [](char a, char b) { return core::asciiUpper(a) == b; })) {
      return i + 1;
    }
  }
  return 0;
}

const std::vector<DictionaryEntry>* findNamedDictionary(const std::set<std::string>& entryHandles,
                                                        std::string_view name) {
  const auto& dictionaries = readState().dictionaries;
  // Dictionaries whose handles are in entryHandles are skipped; the first entry elsewhere whose
  // name matches, ignoring case, and which points at a known dictionary gives the result.
  for (const auto& [handle, entries] : dictionaries) {
    if (entryHandles.contains(handle)) continue;
    for (const DictionaryEntry& entry : entries) {
      if (!core::sameIgnoringAsciiCase(entry.name, name)) continue;
      if (const auto found = dictionaries.find(entry.handle); found != dictionaries.end()) return &found->second;
    }
  }
  return nullptr;
}

std::vector<std::pair<std::string, std::vector<engine::RawGroup>>> dictionaryXrecords(const std::string& handle) {
  std::vector<std::pair<std::string, std::vector<engine::RawGroup>>> found;
  const DxfReadState& state = readState();
  const auto dictionary = state.dictionaries.find(handle);
  // An empty handle or an unknown dictionary gives an empty list, and entries without an xrecord
  // are left out.
  if (handle.empty() || dictionary == state.dictionaries.end()) return found;
  for (const DictionaryEntry& entry : dictionary->second) {
    if (const auto record = state.xrecords.find(entry.handle); record != state.xrecords.end()) {
      found.emplace_back(entry.name, record->second);
    }
  }
  return found;
}

std::string upperCased(std::string text) { return core::asciiUpper(text); }

std::vector<engine::RawGroup> groupsBeforeSurface(const std::vector<engine::RawGroup>& groups) {
  const auto surface = std::find_if(groups.begin(), groups.end(), [](const engine::RawGroup& group) {
    return group.code == 100 && group.value == "AcDbSurface";
  });
  // Without an AcDbSurface marker, every group is returned.
  return {groups.begin(), surface};
}

void normaliseTableCellStyles(const engine::Drawing& drawing, engine::TableEntity& table) {
  const engine::TableStyle* style = drawing.tableStyles.findByName(table.styleName);
  for (std::size_t row = 0; row < table.cells.size(); ++row) {
    const std::string_view rowStyle = rowTextStyle(style, row);
    for (engine::TableCell& cell : table.cells[row]) {
      // A cell style equal to its row's style, ignoring case, is cleared, so only cell styles that
      // differ from the row stay set.
      if (core::sameIgnoringAsciiCase(cell.textStyle, rowStyle)) cell.textStyle.clear();
    }
  }
}

}  // namespace torv::io::dxf
