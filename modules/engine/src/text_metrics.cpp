#include "torv/engine/text_metrics.hpp"

namespace torv::engine {

void refreshTextMetrics(const Drawing*, Entity&, int, TextStyleSpecCache&) {}

}  // namespace torv::engine
