#pragma once

#include <string>

#include "torv/drawing/placed_view.hpp"

namespace torv::kest::model {
class Design;
}

// What hangs on a view and is refreshed when the view is computed again.
// Title blocks are not placed yet, so refreshTitleBlocks stands in and
// changes nothing; hole texts are rewritten from their Hole features, and
// parts lists are refreshed by refreshPartsLists (parts_list.hpp).
namespace torv::kest::drawing {

void refreshHoleTexts(DrawingFile& file, const model::Design& design, const std::string& viewName);
// The date goes only into empty date fields; an empty drawn-by touches nothing.
void refreshTitleBlocks(DrawingFile& file, const model::Design& design, const std::string& date,
                        const std::string& drawnBy);

// Today's local date as "%Y-%m-%d", in ASCII digits whatever the locale.
[[nodiscard]] std::string todayText();

}  // namespace torv::kest::drawing
