#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {

// One family of parallel lines of a hatch pattern.
struct HatchPatternLine {
  double angle = 0;  // degrees
  math::Vector2 origin;
  // x: the shift along the line, y: the spacing to the next parallel line.
  math::Vector2 delta;
  std::vector<double> dashes;  // as linetype dashes; empty for a solid line

  [[nodiscard]] bool operator==(const HatchPatternLine&) const = default;
};

struct HatchPattern {
  std::string name;
  std::string description;
  std::vector<HatchPatternLine> lines;

  [[nodiscard]] bool operator==(const HatchPattern&) const = default;
  // The same lines in the same order, every number exactly equal.
  [[nodiscard]] bool sameLines(const HatchPattern& other) const { return lines == other.lines; }
};

// The drawing's hatch patterns in the order they came. A new table holds
// the built-in library.
class HatchPatternTable {
 public:
  // Raised by every add that changes the table.
  std::uint64_t changeCount = 0;
  std::vector<HatchPattern> patterns;

  HatchPatternTable();

  // Appends a new name; a name already there (letter case ignored) takes the
  // new definition in its place, unless it is the same.
  void add(HatchPattern&& pattern);
  // Letter case ignored; null when absent.
  [[nodiscard]] const HatchPattern* find(std::string_view name) const noexcept;
  // In table order.
  [[nodiscard]] std::vector<std::string> names() const;
};

// Reads hatch pattern text (the .pat form) into the table; the number of
// patterns read. It never fails: what it cannot read it skips.
std::size_t readHatchPatterns(HatchPatternTable& table, std::istream& text);

// The built-in library as pattern text; lengths in millimetres.
[[nodiscard]] std::string_view builtInHatchPatterns() noexcept;

}  // namespace torv::engine
