#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {

// One built shape in shape units, from the pen's start at the origin.
struct ShxGlyph {
  // Polylines; one of two equal points is a dot.
  std::vector<std::vector<math::Vector2>> strokes;
  math::Vector2 advance;  // where the pen ended
  // Over all stroke points; all 0 without points.
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
};

// The state of the shape interpreter while a shape runs.
struct ShxPen {
  math::Vector2 position;
  bool penDown = true;
  double scale = 1.0;
  std::vector<math::Vector2> stack;
  std::vector<std::vector<math::Vector2>> strokes;
  // The stroke being extended: always the last one when set.
  bool extending = false;
  bool dotPending = false;

  void lineTo(math::Vector2 point);
  // Leaves a dot where the pen went down and never moved.
  void penUp();
  // Counter-clockwise for a positive sweep, in steps of at most pi/16.
  void arcTo(math::Vector2 centre, double radius, double start, double sweep);
};

// A compiled SHX shape file, big font or Unicode font. Immutable once read
// but for its cache of built glyphs; share it through std::shared_ptr.
class ShxFont {
 public:
  enum class Kind : int { Shapes = 0, Unifont = 1, Bigfont = 2 };

  Kind kind = Kind::Shapes;
  std::string name;
  double above = 1.0;  // capital height in shape units, always above 0
  double below = 0;
  double charWidth = 1.0;  // of a big font
  std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> shapes;  // byte codes by number
  std::unordered_map<std::uint32_t, std::string> shapeNames;  // upper case; shapes files only
  std::vector<std::pair<std::uint8_t, std::uint8_t>> escapeRanges;  // big-font lead bytes

  [[nodiscard]] bool hasShape(std::uint32_t number) const { return shapes.count(number) != 0; }
  // The number of the shape of that name in any letter case; 0 when none.
  [[nodiscard]] std::uint32_t shapeNumber(std::string_view shapeName) const;
  // Upper case; empty when the shape has no name.
  [[nodiscard]] std::string shapeName(std::uint32_t number) const;
  // Built on first request and kept as long as the font; null when the
  // font lacks the shape. Safe from several threads.
  [[nodiscard]] const ShxGlyph* glyph(std::uint32_t number) const;

  // Runs byte codes on a pen; `budget` counts down the commands allowed to
  // the whole glyph, subshapes included, and stops the run at 0.
  void runShape(const std::vector<std::uint8_t>& codes, int depth, ShxPen& pen, std::int64_t& budget) const;

  // The commands one glyph may run: fan-out through subshapes is not
  // bounded by their depth alone.
  static constexpr std::int64_t kGlyphBudget = 1'000'000;

 private:
  void subshape(const std::vector<std::uint8_t>& codes, std::size_t& at, bool skipping, int depth, ShxPen& pen,
                std::int64_t& budget) const;

  friend std::shared_ptr<ShxFont> parseShxFont(std::string_view bytes, std::string* error);
  std::unordered_map<std::string, std::uint32_t> numbersByName_;
  mutable std::mutex glyphLock_;
  mutable std::unordered_map<std::uint32_t, std::unique_ptr<ShxGlyph>> glyphs_;
};

// Null with `error` (when given) set to "not an SHX file", "unknown SHX
// format" or "truncated shapes|bigfont|unifont header". Damage past the
// header ends the reading with what was read.
[[nodiscard]] std::shared_ptr<ShxFont> parseShxFont(std::string_view bytes, std::string* error = nullptr);

// Reads a regular file of at most 16 MiB; anything else, or a failed read,
// is "cannot open " + the path.
[[nodiscard]] std::shared_ptr<ShxFont> loadShxFont(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace torv::engine
