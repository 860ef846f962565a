/*
 * Holds the single shared text measure hook.
 */
#include "torv/engine/text_metrics.hpp"

namespace torv::engine {

TextMeasure& defaultTextMeasure() {
  // Starts empty; callers install a measure by assigning through the returned reference.
  static TextMeasure hook;
  return hook;
}

}  // namespace torv::engine
