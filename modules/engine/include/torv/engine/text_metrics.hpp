#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace torv::engine {

class Drawing;
class Entity;

// The font a text style measures with.
struct TextFontSpec {
  std::string font;
  std::string bigFont;
  double widthFactor = 1.0;
  double oblique = 0;  // radians
};

// What a font engine measures of a text, in units of the text height.
struct TextExtents {
  double advance = 0;
  double minX = 0;  // the ink box
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  bool hasInk = false;
};

// Measures code points in a font; no value when it cannot.
using TextMeasure = std::function<std::optional<TextExtents>(const TextFontSpec&, const std::u32string&)>;

// The process-wide text-measure hook, empty until a program installs a font
// engine; callers fall back on their own estimate while it is empty. Made
// on first use, it lives until the process ends.
[[nodiscard]] TextMeasure& defaultTextMeasure();

// Per text style name, its font and the font's key; lives for one pass.
using TextStyleSpecCache = std::unordered_map<std::string, std::pair<TextFontSpec, std::string>>;

// Stores measured text sizes in a text-bearing entity when a text-measure
// function is installed. None is installed yet, so it changes nothing.
// `drawing` may be null; `depth` counts nested block references.
void refreshTextMetrics(const Drawing* drawing, Entity& entity, int depth, TextStyleSpecCache& cache);

}  // namespace torv::engine
