#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace torv::engine {

class ShxFont;

// The shapes file of that name, found (io::dwg::findShxFile) and loaded once
// per process for each name and folder list; null when it is not found,
// cannot be loaded or is a big or Unicode font. Misses are remembered as
// well, so a file added later is not seen until the process restarts.
// Safe from several threads.
[[nodiscard]] std::shared_ptr<ShxFont> loadShapeFile(std::string_view fileName,
                                                     const std::vector<std::filesystem::path>& folders);

}  // namespace torv::engine
