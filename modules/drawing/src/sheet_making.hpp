#pragma once

#include <cstdint>
#include <string>

#include "torv/core/result.hpp"
#include "torv/drawing/drawing_file.hpp"

namespace torv::engine {
class Drawing;
}

namespace torv::kest::drawing {

// Adds the layout, its page setup and its framed record; a failure adds
// nothing.
[[nodiscard]] core::Result<bool> makeSheet(engine::Drawing& drawing, const SheetSpec& spec, const std::string& name,
                                           std::int32_t tabOrder, Standard standard);

}  // namespace torv::kest::drawing
