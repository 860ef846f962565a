/*
 * Reads a sheet size from user text and converts standard names. The text is lowercased, then
 * matched against the table of ISO and ANSI sizes by full name, by the name without its
 * parenthesised alias, or, for ISO rows, by the bare code such as "a3". Failing that, it is read
 * as "W x H" with an optional "mm", and each side must lie between 10 and 10000. The result is
 * portrait: the width is the smaller side.
 */
#include "torv/drawing/sheet_size.hpp"

#include <charconv>
#include <system_error>

#include "torv/core/ascii_case.hpp"

namespace torv::kest::drawing {
namespace {

// "ANSI A (Letter)" becomes "ANSI A"; a name without " (" is returned whole.
std::string_view beforeParenthesis(std::string_view name) {
  const auto cut = name.find(" (");
  return cut == std::string_view::npos ? name : name.substr(0, cut);
}

// s is already lowercase. "a4" matches "ISO A4" through the code after "iso ", "ansi b" matches
// the short name, and "ansi b (tabloid)" matches the full name.
bool namesRow(std::string_view s, std::string_view rowName) {
  const std::string full = core::asciiLower(rowName);
  const std::string_view shortName = beforeParenthesis(full);
  if (s == full || s == shortName) return true;
  return rowName.starts_with("ISO ") && s == shortName.substr(4);
}

// A hand-written reader of "W x H [mm]": it needs no shared state, so any
// thread may call it at any time.
class DimensionReader {
 public:
  explicit DimensionReader(std::string_view s) : s_(s) {}

  // The two numbers as written, or nothing when any character is left over.
  std::optional<std::pair<std::string_view, std::string_view>> read() {
    // Accepts "210 x 297 mm", "210x297", "210×297mm"; case was folded by the caller, so "MM" and
    // "X" pass too.
    skipBlanks();
    const auto first = number();
    if (first.empty()) return std::nullopt;
    skipBlanks();
    if (!separator()) return std::nullopt;
    skipBlanks();
    const auto second = number();
    if (second.empty()) return std::nullopt;
    skipBlanks();
    if (s_.substr(at_).starts_with("mm")) at_ += 2;
    skipBlanks();
    // Anything left over fails, e.g. "210 x 297 cm".
    if (at_ != s_.size()) return std::nullopt;
    return std::pair{first, second};
  }

 private:
  // Space plus tab through carriage return.
  static bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  void skipBlanks() {
    while (at_ < s_.size() && isBlank(s_[at_])) ++at_;
  }
  std::size_t digits() {
    const std::size_t start = at_;
    while (at_ < s_.size() && isDigit(s_[at_])) ++at_;
    return at_ - start;
  }
  // Digits with an optional "." and more digits; empty when malformed.
  std::string_view number() {
    const std::size_t start = at_;
    // A number must start with a digit, so ".5" fails.
    if (digits() == 0) return {};
    if (at_ < s_.size() && s_[at_] == '.') {
      ++at_;
      // A trailing dot with no digits after it, as in "5.", fails.
      if (digits() == 0) return {};
    }
    return s_.substr(start, at_ - start);
  }
  bool separator() {
    if (at_ < s_.size() && s_[at_] == 'x') {
      ++at_;
      return true;
    }
    // The multiplication sign in UTF-8.
    if (s_.substr(at_).starts_with("\xC3\x97")) {
      at_ += 2;
      return true;
    }
    return false;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

// Too long to represent counts as out of range.
std::optional<double> sideLength(std::string_view text) {
  double value = 0;
  // from_chars must consume the whole text.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "5" and "10000.5" are both rejected.
  if (!(value >= 10 && value <= 10000)) return std::nullopt;
  return value;
}

}  // namespace

const std::vector<SheetSize>& namedSheetSizes() {
  // Built once on first use; every row lists its smaller side first, in millimetres.
  static const std::vector<SheetSize> sizes{
      {"ISO A0", 841, 1189},          {"ISO A1", 594, 841},       {"ISO A2", 420, 594},
      {"ISO A3", 297, 420},           {"ISO A4", 210, 297},       {"ANSI A (Letter)", 215.9, 279.4},
      {"ANSI B (Tabloid)", 279.4, 431.8}, {"ANSI C", 431.8, 558.8}, {"ANSI D", 558.8, 863.6},
      {"ANSI E", 863.6, 1117.6},
  };
  return sizes;
}

std::optional<SheetSize> sheetSizeNamed(std::string_view text) {
  const std::string s = core::asciiLower(text);
  for (const SheetSize& row : namedSheetSizes()) {
    // The returned name drops the alias: "ansi a (letter)" gives "ANSI A".
    if (namesRow(s, row.name)) return SheetSize{std::string(beforeParenthesis(row.name)), row.width, row.height};
  }
  const auto numbers = DimensionReader(s).read();
  if (!numbers) return std::nullopt;
  const auto a = sideLength(numbers->first);
  const auto b = sideLength(numbers->second);
  if (!a || !b) return std::nullopt;
  // The name keeps the numbers as written while the sides are sorted: "297x210" gives "297 x 210
  // mm", width 210, height 297.
  std::string name = std::string(numbers->first) + " x " + std::string(numbers->second) + " mm";
  return SheetSize{std::move(name), std::min(*a, *b), std::max(*a, *b)};
}

// Every value other than asme is named "iso".
std::string standardName(Standard standard) { return standard == Standard::asme ? "asme" : "iso"; }

std::optional<Standard> standardNamed(std::string_view text) {
  const std::string lower = core::asciiLower(text);
  if (lower == "iso") return Standard::iso;
  // "ansi" is taken as the asme standard.
  if (lower == "asme" || lower == "ansi") return Standard::asme;
  return std::nullopt;
}

}  // namespace torv::kest::drawing
