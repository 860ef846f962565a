#pragma once

#include <filesystem>
#include <string>

namespace torv::engine {
class Drawing;
}

// The native drawing file (".kxcad"): one whole drawing as one JSON
// document.
namespace torv::io::native {

// Reads the file into the drawing, on top of what it holds (callers hand a
// new drawing). Empty on success, else the failure's text; after a failure
// the drawing holds what was applied before it and is to be discarded.
[[nodiscard]] std::string loadNative(engine::Drawing& drawing, const std::filesystem::path& path);

// Writes the drawing to the path in place, creating or emptying the file;
// callers write to a ".part" neighbour and move it over the target only
// after an empty result. Empty on success, else the failure's text.
[[nodiscard]] std::string saveNative(const engine::Drawing& drawing, const std::filesystem::path& path);

// The drawing `saveNative` is writing on the calling thread; null otherwise.
[[nodiscard]] const engine::Drawing* drawingBeingSaved() noexcept;

}  // namespace torv::io::native
