#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace torv::engine {
class Drawing;
}

// Reading and writing DWG files through the DWG library.
namespace torv::io::dwg {

struct DwgReadSummary {
  bool ok = false;
  std::string message;  // why it failed; may be empty
  std::string versionName;
  std::uint64_t entityCount = 0;
};

struct DwgWriteResult {
  bool ok = false;
  std::string message;  // why it failed; may be empty
};

// Reads into a freshly constructed drawing.
[[nodiscard]] DwgReadSummary readDwgIntoDrawing(engine::Drawing& drawing, const std::filesystem::path& path);
// `release`: 0 R2010, 1 R2013, 2 R2018.
[[nodiscard]] DwgWriteResult writeDrawingAsDwg(const engine::Drawing& drawing, const std::filesystem::path& path,
                                               int release);

}  // namespace torv::io::dwg
