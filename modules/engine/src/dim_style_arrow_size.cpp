/*
 * Gives the arrow size for a named style, or for the current style when the name is not found,
 * with 0.18 when there is neither; each given override replaces the style's own value.
 */
#include "torv/engine/dim_style.hpp"

namespace torv::engine {

double DimStyleTable::effectiveArrowSize(std::string_view name, std::optional<double> arrowSizeOverride,
                                         std::optional<double> scaleOverride) const {
  const DimStyle* style = findByName(name);
  if (style == nullptr) style = current();
  double arrowSize = 0.18;
  if (arrowSizeOverride) {
    arrowSize = *arrowSizeOverride;
  } else if (style != nullptr) {
    arrowSize = style->arrowSize;
  }
  std::optional<double> scale = scaleOverride;
  if (!scale && style != nullptr) scale = style->scaleFactor;
  // With no scale, or a scale of 0 or below, the size is left unscaled: 0.18 with scale 2 gives
  // 0.36.
  return scale && *scale > 0 ? arrowSize * *scale : arrowSize;
}

}  // namespace torv::engine
