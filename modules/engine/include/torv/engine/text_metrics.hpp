#pragma once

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

// Per text style name, its font and the font's key; lives for one pass.
using TextStyleSpecCache = std::unordered_map<std::string, std::pair<TextFontSpec, std::string>>;

// Stores measured text sizes in a text-bearing entity when a text-measure
// function is installed. None is installed yet, so it changes nothing.
// `drawing` may be null; `depth` counts nested block references.
void refreshTextMetrics(const Drawing* drawing, Entity& entity, int depth, TextStyleSpecCache& cache);

}  // namespace torv::engine
