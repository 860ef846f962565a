#include "torv/io/dwg/dwg_bridge.hpp"

namespace torv::io::dwg {

// The bridge to the DWG library is not joined to the engine yet: both
// directions report a failure without a reason of their own, and callers
// word it.
DwgReadSummary readDwgIntoDrawing(engine::Drawing&, const std::filesystem::path&) { return {}; }

DwgWriteResult writeDrawingAsDwg(const engine::Drawing&, const std::filesystem::path&, int) { return {}; }

}  // namespace torv::io::dwg
