#pragma once

#include <string>

namespace torv::engine {
class Drawing;
}

namespace torv::kest::drawing {

// The first kind of entity in the drawing (model space, then sheets, then
// blocks) that the DXF writer does not write yet, as the plural readers
// know it ("3D solids"); empty when it writes them all.
[[nodiscard]] std::string dxfKindLeftOut(const engine::Drawing& drawing);

}  // namespace torv::kest::drawing
