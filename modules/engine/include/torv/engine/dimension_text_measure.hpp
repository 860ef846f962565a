#pragma once

#include "torv/engine/dimension_geometry.hpp"
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {

// The width dimension texts are laid out with in a font: the text decoded as
// dimension text, measured by the installed text-measure hook at the height;
// without a hook, or when it cannot answer, 0.6 x height per code point. The
// stacked flag changes nothing. Writes on any thread call it, so it touches
// nothing but the hook, which must be safe to call from several threads.
[[nodiscard]] DimTextMeasure measuredDimTextWidth(TextFontSpec font);

}  // namespace torv::engine
