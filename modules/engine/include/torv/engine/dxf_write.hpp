#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace torv::engine {
class Drawing;
}

// Writing a drawing as a text DXF file.
namespace torv::io::dxf {

// Writes the whole drawing to the path, created or emptied. Empty on
// success, else the reason. Callers write to a neighbour and move it over
// the target only on success. While a text measure is installed the write
// refreshes the measured sizes the drawing's texts keep (their caches, and
// nothing else): no other thread may use the drawing during a write.
[[nodiscard]] std::string saveDxf(const engine::Drawing& drawing, const std::filesystem::path& path);
// The same, for the intermediate file of a DWG export.
[[nodiscard]] std::string saveDxfForDwg(const engine::Drawing& drawing, const std::filesystem::path& path);
// Entities the last file written on this thread left out for want of their
// solid data; 0 before any.
[[nodiscard]] std::uint64_t lastSolidsLeftOutOfThread() noexcept;

}  // namespace torv::io::dxf
