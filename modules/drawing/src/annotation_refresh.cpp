/*
 * Gives refreshTitleBlocks a body that ignores its arguments and changes nothing.
 */
#include "torv/drawing/annotation_refresh.hpp"

namespace torv::kest::drawing {

void refreshTitleBlocks(DrawingFile&, const model::Design&, const std::string&, const std::string&) {}

}  // namespace torv::kest::drawing
