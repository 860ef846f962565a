#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "torv/engine/mtext_layout.hpp"

namespace torv::engine {

class Drawing;
class Entity;

// The font a text style measures with.
struct TextFontSpec {
  std::string font;
  std::string bigFont;
  double widthFactor = 1.0;
  double oblique = 0;  // radians

  // Equal keys measure alike; stored beside every cached measurement.
  [[nodiscard]] std::string key() const;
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

// What one measuring pass shares; lives for that pass.
struct TextStyleSpecCache {
  // Per text style name as written, its font and the font's key.
  std::unordered_map<std::string, std::pair<TextFontSpec, std::string>> styles;
  // Blocks already refreshed in this pass, so nested references cannot fan out.
  std::unordered_set<std::string> blocksDone;
};

// A copy with an entity's own width factor (taken when above 0) and
// oblique (radians, always taken), then scaled in x by `scale` unless that
// is not above 0 or is 1.
[[nodiscard]] TextFontSpec applyTextOverrides(TextFontSpec spec, std::optional<double> widthFactor,
                                              std::optional<double> oblique, double scale);

// The measure of multi-line text layout for a font: the hook when it
// answers, else 0.6 x height per code point; run fonts, width factors,
// obliques and tracking applied.
[[nodiscard]] MTextMeasure mtextMeasureFor(TextFontSpec spec);

// Stores measured sizes in texts, multi-line texts and multileaders (and
// through block references, the texts of their blocks) while a
// text-measure hook is installed; with the hook empty it changes nothing.
// `drawing` may be null; `depth` counts nested block references.
void refreshTextMetrics(const Drawing* drawing, Entity& entity, int depth, TextStyleSpecCache& cache);

}  // namespace torv::engine
