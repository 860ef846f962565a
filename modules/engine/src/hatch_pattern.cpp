/*
 * Pattern text is read into a HatchPatternTable. A line starting with '*' opens a pattern named by
 * the text before its first comma, and the rest of that line is the description. Any other line
 * that is not blank or a ';' comment adds one line family from its comma-separated numbers: angle,
 * origin x and y, delta x and y, then dashes. PatternCollector holds the pattern under way and
 * hands it to the table at the next header or at the end of the text; a nameless or empty pattern
 * is dropped. The table's constructor reads the built-in library this way.
 */
#include "torv/engine/hatch_pattern.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <optional>
#include <sstream>

#include "torv/engine/named_table.hpp"

namespace torv::engine {
namespace {

std::string_view trimmed(std::string_view field) {
  const auto first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = field.find_last_not_of(" \t");
  return field.substr(first, last - first + 1);
}

// The number at the start of the field, as a prefix: "3.175mm" gives 3.175.
// A field that does not start with a finite number gives none.
std::optional<double> leadingNumber(std::string_view field) {
  // A leading '+' is removed because from_chars does not accept one. "+-1" keeps it and therefore
  // gives no number.
  if (!field.empty() && field.front() == '+' && (field.size() == 1 || field[1] != '-')) field.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // NaN and infinities are rejected even when parsed.
  if (error != std::errc() || end == field.data() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<double> numbersOf(std::string_view line) {
  std::vector<double> numbers;
  while (true) {
    const auto comma = line.find(',');
    // Empty and non-numeric fields are skipped, so later numbers move up: "45,0,0,0,x,3" gives 45,
    // 0, 0, 0, 3.
    const std::string_view field = trimmed(line.substr(0, comma));
    if (!field.empty())
      if (auto number = leadingNumber(field)) numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return numbers;
}

// The pattern being collected while the text is read.
class PatternCollector {
 public:
  PatternCollector(HatchPatternTable& table) : table_(table) {}

  void startFrom(std::string_view header) {
    finish();
    const auto comma = header.find(',');
    std::string_view name = header.substr(0, comma);
    // Only trailing spaces are cut from the name.
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    open_ = !name.empty();
    pattern_.name = std::string(name);
    pattern_.description = comma == std::string_view::npos ? std::string() : std::string(header.substr(comma + 1));
  }

  void addLine(std::string_view line) {
    if (!open_) return;
    std::vector<double> numbers = numbersOf(line);
    // A line with fewer than five numbers does not form a family and is ignored.
    if (numbers.size() < 5) return;
    HatchPatternLine l{numbers[0], {numbers[1], numbers[2]}, {numbers[3], numbers[4]}, {}};
    l.dashes.assign(numbers.begin() + 5, numbers.end());
    pattern_.lines.push_back(std::move(l));
  }

  void finish() {
    if (open_ && !pattern_.lines.empty()) {
      table_.add(std::move(pattern_));
      ++count_;
    }
    // The pattern is reset after a possible move, so the next one starts empty.
    pattern_ = {};
    open_ = false;
  }

  [[nodiscard]] std::size_t count() const noexcept { return count_; }

 private:
  HatchPatternTable& table_;
  HatchPattern pattern_;
  bool open_ = false;
  std::size_t count_ = 0;
};

}  // namespace

HatchPatternTable::HatchPatternTable() {
  std::istringstream library{std::string(builtInHatchPatterns())};
  readHatchPatterns(*this, library);
}

void HatchPatternTable::add(HatchPattern&& pattern) {
  for (HatchPattern& present : patterns) {
    // Names match without regard to case. An identical pattern leaves the table and changeCount
    // untouched, and a different one replaces it in place.
    if (!equalsCaseFree(present.name, pattern.name)) continue;
    if (present == pattern) return;
    present = std::move(pattern);
    ++changeCount;
    return;
  }
  patterns.push_back(std::move(pattern));
  ++changeCount;
}

const HatchPattern* HatchPatternTable::find(std::string_view name) const noexcept {
  for (const HatchPattern& pattern : patterns)
    if (equalsCaseFree(pattern.name, name)) return &pattern;
  return nullptr;
}

std::vector<std::string> HatchPatternTable::names() const {
  std::vector<std::string> list;
  list.reserve(patterns.size());
  for (const HatchPattern& pattern : patterns) list.push_back(pattern.name);
  return list;
}

// The return value counts the patterns handed to the table, including identical ones that did not
// change it.
std::size_t readHatchPatterns(HatchPatternTable& table, std::istream& text) {
  PatternCollector collector(table);
  std::string line;
  while (std::getline(text, line)) {
    // The '\r' of a CRLF line end is removed before the '*' and ';' tests.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '*')
      collector.startFrom(std::string_view(line).substr(1));
    else
      collector.addLine(line);
  }
  collector.finish();
  return collector.count();
}

}  // namespace torv::engine
