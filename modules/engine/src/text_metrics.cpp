#include "torv/engine/text_metrics.hpp"

namespace torv::engine {

TextMeasure& defaultTextMeasure() {
  static TextMeasure hook;
  return hook;
}

void refreshTextMetrics(const Drawing*, Entity&, int, TextStyleSpecCache&) {}

}  // namespace torv::engine
