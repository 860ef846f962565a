/*
 * Returns a width function for dimension text in one fixed font: the text's codes are decoded to
 * code points, and the advance the default text-measure hook gives for them is scaled by the
 * height.
 */
#include "torv/engine/dimension_text_measure.hpp"

#include <string>
#include <utility>

#include "torv/engine/text_codes.hpp"

namespace torv::engine {
namespace {

constexpr std::int32_t kDimensionTextCodes = 2;
constexpr double kEstimatedAdvance = 0.6;  // per code point, in text heights

}  // namespace

DimTextMeasure measuredDimTextWidth(TextFontSpec font) {
  return [font = std::move(font)](std::string_view text, double height, bool) {
    const std::u32string points = decodeTextCodes(text, kDimensionTextCodes).codePoints;
    if (const TextMeasure& hook = defaultTextMeasure(); hook) {
      if (const auto extents = hook(font, points)) return extents->advance * height;
    }
    // Used when there is no hook or it gives no result: 8 code points at height 2.5 give 0.6 × 2.5
    // × 8 = 12.
    return kEstimatedAdvance * height * static_cast<double>(points.size());
  };
}

}  // namespace torv::engine
