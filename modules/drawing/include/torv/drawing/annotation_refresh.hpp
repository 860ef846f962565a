#pragma once

#include <string>

#include "torv/drawing/placed_view.hpp"

namespace torv::kest::model {
class Design;
}

// What hangs on a view and is refreshed when the view is computed again.
// Hole texts are rewritten from their Hole features; parts lists are
// refreshed by refreshPartsLists (parts_list.hpp) and title blocks filled by
// fillTitleBlocks (title_blocks.hpp).
namespace torv::kest::drawing {

void refreshHoleTexts(DrawingFile& file, const model::Design& design, const std::string& viewName);

// Today's local date as "%Y-%m-%d", in ASCII digits whatever the locale.
[[nodiscard]] std::string todayText();

}  // namespace torv::kest::drawing
