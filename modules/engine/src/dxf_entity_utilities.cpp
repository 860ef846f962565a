/*
 * Helpers shared by the DXF entity builders: picking an entity's elevation, reading an ACAD
 * extended-data override, making 2D solids, turning hex text into bytes, mapping text alignment
 * codes and reading geometric tolerance text. For tolerance text, parseToleranceText splits the
 * text into lines and sends each one either to parseToleranceRow or to rowFromCells.
 * parseToleranceRow takes a line that starts with a compact {\F<digit> prefix, and rowFromCells
 * takes a line whose cells are separated by %%v. rowFromCells strips material-condition suffixes
 * through takeMaterialCondition.
 */
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <set>

#include "dxf_entities.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::io::dxf {
namespace {

// -1 for a character that is no hexadecimal digit.
int hexDigitOrNone(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The leading decimal integer of the text, as std::stoi reads it; none when
// there is none or it is out of range.
std::optional<long> leadingInteger(const std::string& text) {
  // Leading whitespace and then one optional sign are skipped before the digits are read.
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digitsStart = i;
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The check is made on the magnitude, so any magnitude above 2147483647 gives none whatever
    // its sign.
    if (value > 2147483647L) return std::nullopt;
  }
  // Text with no digits after the sign, such as "-" or " x", gives none.
  if (i == digitsStart) return std::nullopt;
  return negative ? -value : value;
}

std::uint8_t symbolOfLetter(char letter) noexcept {
  // The letter's index in kLetters is the symbol number; a letter missing from the table gives 0,
  // the same as the table's first letter.
  static constexpr std::string_view kLetters = "jrifbagceudkht";
  const std::size_t at = kLetters.find(letter);
  return at == std::string_view::npos ? 0 : static_cast<std::uint8_t>(at);
}

engine::ToleranceRow rowFromCells(const std::string& line) {
  // Cells are split on "%%v". Cell 0 holds the symbol, cell 1 the tolerance, cell 2 is not read,
  // and cells 3 to 5 hold the datums.
  const std::vector<std::string> cells = engine::splitText(line, "%%v");
  engine::ToleranceRow row;
  const std::string& symbolCell = cells[0];
  const std::size_t font = symbolCell.find("{\\Fgdt;");
  // The symbol letter is the character just after the seven-character "{\Fgdt;" prefix.
  if (symbolCell.size() > 6 && font != std::string::npos && font + 7 < symbolCell.size()) {
    row.symbol = symbolOfLetter(symbolCell[font + 7]);
  }
  if (cells.size() > 1) {
    std::string tolerance = takeMaterialCondition(cells[1], row.toleranceMC);
    // A leading "{\Fgdt;n}" in the tolerance cell is rewritten as "%%c".
    if (tolerance.size() > 8 && tolerance.compare(0, 9, "{\\Fgdt;n}") == 0) tolerance.replace(0, 9, "%%c");
    row.toleranceValue = std::move(tolerance);
  }
  if (cells.size() > 3) row.datum1 = takeMaterialCondition(cells[3], row.datum1MC);
  if (cells.size() > 4) row.datum2 = takeMaterialCondition(cells[4], row.datum2MC);
  if (cells.size() > 5) row.datum3 = takeMaterialCondition(cells[5], row.datum3MC);
  return row;
}

bool isCompactRow(const std::string& line) {
  // A compact row starts with "{\F" followed directly by a digit.
  return line.size() >= 4 && line.compare(0, 3, "{\\F") == 0 && line[3] >= '0' && line[3] <= '9';
}

}  // namespace

bool kindsWithPointElevation(std::string_view kind) noexcept {
  static const std::set<std::string_view> kKinds{
      "LINE",   "CIRCLE", "ARC",       "POINT", "TEXT",          "MTEXT",  "ELLIPSE",   "SOLID",    "TRACE",
      "HATCH",  "SPLINE", "INSERT",    "ATTDEF", "XLINE",        "RAY",    "DIMENSION", "ARC_DIMENSION",
      "MLINE",  "LEADER", "IMAGE",     "WIPEOUT", "TOLERANCE",   "ACAD_TABLE", "LARGE_RADIAL_DIMENSION",
      "HELIX",  "SHAPE"};
  return kKinds.count(kind) != 0;
}

// A non-zero slot 38 wins. Otherwise listed kinds use slot 30, so a LINE with 38=0 and 30=5 gets
// 5, while an unlisted kind gets 38's zero.
double entityElevation(std::string_view kind, double code38, double code30) noexcept {
  if (std::fabs(code38) > 1e-9) return code38;
  return kindsWithPointElevation(kind) ? code30 : code38;
}

// In the ACAD group, finds a 1070 integer equal to code and returns the item right after it,
// either a real or an integer widened to double. For example, the pair [1070:41, 1040:2.5] gives
// 2.5 for code 41. If the next item has another type, the scan goes on.
std::optional<double> acadXdataOverride(const engine::XdataMap& xdata, std::int32_t code) {
  const auto found = xdata.find("ACAD");
  if (found == xdata.end()) return std::nullopt;
  const std::vector<engine::XdataValue>& items = found->second;
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    const auto* key = std::get_if<std::int32_t>(&items[i].value);
    if (items[i].code != 1070 || key == nullptr || *key != code) continue;
    if (const auto* real = std::get_if<double>(&items[i + 1].value)) return *real;
    if (const auto* integer = std::get_if<std::int32_t>(&items[i + 1].value)) return static_cast<double>(*integer);
  }
  return std::nullopt;
}

std::unique_ptr<engine::Solid2DEntity> makeSolid2D(std::string_view kind, double x1, double y1, double x2,
                                                   double y2, double x3, double y3, double x4, double y4,
                                                   bool hasFourth) {
  const math::Vector2 third{x3, y3};
  auto solid = std::make_unique<engine::Solid2DEntity>(math::Vector2{x1, y1}, math::Vector2{x2, y2}, third,
                                                       hasFourth ? math::Vector2{x4, y4} : third);
  solid->trace = kind == "TRACE";
  return solid;
}

// A "{\F<n>}" prefix gives a symbol from 0 to 13. The text up to the first "{\D" is the tolerance
// value, and up to three back-to-back "{\D...}" groups fill the datums in order. For example,
// "{\F3}0.05{\DA}{\DB}" gives symbol 3, value "0.05" and datums A and B.
engine::ToleranceRow parseToleranceRow(const std::string& row) {
  engine::ToleranceRow result;
  std::size_t p = 0;
  if (row.size() >= 4 && row.compare(0, 3, "{\\F") == 0) {
    const std::size_t close = row.find('}', 3);
    if (close != std::string::npos) {
      const std::optional<long> number = leadingInteger(row.substr(3, close - 3));
      if (number && *number >= 0 && *number <= 13) result.symbol = static_cast<std::uint8_t>(*number);
      p = close + 1;
    }
  }
  std::size_t datum = std::string::npos;
  // The datum search runs only when at least three characters remain after the prefix.
  if (p + 3 <= row.size()) datum = row.find("{\\D", p);
  result.toleranceValue = row.substr(p, datum == std::string::npos ? std::string::npos : datum - p);
  std::array<std::string*, 3> datums{&result.datum1, &result.datum2, &result.datum3};
  std::size_t at = datum;
  for (std::string* target : datums) {
    if (at == std::string::npos || row.compare(at, 3, "{\\D") != 0) break;
    const std::size_t close = row.find('}', at + 3);
    if (close == std::string::npos) break;
    *target = row.substr(at + 3, close - at - 3);
    at = close + 1;
  }
  return result;
}

// Reads two hex digits per byte and stops at the first pair holding a non-hex character; a
// trailing odd character is ignored, so "4A0" yields the single byte 0x4A.
void appendHexBytes(std::vector<std::uint8_t>& bytes, std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = hexDigitOrNone(text[i]);
    const int low = hexDigitOrNone(text[i + 1]);
    if (high < 0 || low < 0) return;
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
}

// A trailing m, l or s code sets the condition to 1, 2 or 3 by its position in kCodes and is
// removed. Only one suffix is taken, and without one the condition is left unchanged.
std::string takeMaterialCondition(std::string cell, std::uint8_t& condition) {
  static constexpr std::array<std::string_view, 3> kCodes{"{\\Fgdt;m}", "{\\Fgdt;l}", "{\\Fgdt;s}"};
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    const std::string_view code = kCodes[i];
    if (cell.size() >= code.size() && std::string_view(cell).substr(cell.size() - code.size()) == code) {
      cell.erase(cell.size() - code.size());
      condition = static_cast<std::uint8_t>(i + 1);
      return cell;
    }
  }
  return cell;
}

std::vector<engine::ToleranceRow> parseToleranceText(std::string text) {
  // Each "^J" becomes a newline before splitting. The search resumes at the replaced position
  // because the replacement is shorter.
  for (std::size_t at = text.find("^J"); at != std::string::npos; at = text.find("^J", at)) {
    text.replace(at, 2, "\n");
  }
  std::vector<engine::ToleranceRow> rows;
  std::size_t from = 0;
  // The bound includes from == size so the final line is read. A trailing carriage return is
  // stripped, and empty lines add no row.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) rows.push_back(isCompactRow(line) ? parseToleranceRow(line) : rowFromCells(line));
    from = end + 1;
  }
  return rows;
}

bool textAlignmentFromDxf(std::int32_t horizontal, std::int32_t vertical, std::uint8_t& hAlign,
                          std::uint8_t& vAlign) noexcept {
  // Returns false, leaving both outputs untouched, for 0/0 and for horizontal types 3 and 5.
  if (horizontal == 0 && vertical == 0) return false;
  if (horizontal == 3 || horizontal == 5) return false;
  std::uint8_t h = 0;
  // Horizontal 1 or 4 gives h=1 and 2 gives h=2, while anything else gives 0. Vertical values
  // outside 1 to 3 become 0, and horizontal 4 forces v=2, so (4,0) gives h=1, v=2.
  if (horizontal == 1 || horizontal == 4) h = 1;
  if (horizontal == 2) h = 2;
  std::uint8_t v = (vertical >= 1 && vertical <= 3) ? static_cast<std::uint8_t>(vertical) : 0;
  if (horizontal == 4) v = 2;
  hAlign = h;
  vAlign = v;
  return true;
}

double dimStyleTextHeight(const engine::DimStyle& style) noexcept {
  // A scale that is not positive counts as 1, so a text height of 2.5 with scale 0 stays 2.5.
  const double scale = style.scaleFactor > 0 ? style.scaleFactor : 1.0;
  return style.textHeight * scale;
}

}  // namespace torv::io::dxf
