#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "torv/core/result.hpp"

namespace torv::kest::model {
class Design;
}

// Writing a design's bodies, with its component tree, names and colours, as
// STEP or IGES files. The design is only read: nothing is regenerated and no
// undo step is made.
namespace torv::kest::interop {

// The STEP application protocol written.
enum class StepSchema : std::int32_t { ap203 = 0, ap214 = 1, ap242 = 2 };

struct StepExportOptions {
  StepSchema schema = StepSchema::ap214;
  // The file's length unit, a name unitScale knows.
  std::string unit = "mm";
  // True: the path names a folder, and each component that holds something
  // is written into a file of its own there.
  bool per_component = false;
};

struct IgesExportOptions {
  // A name unitScale knows.
  std::string unit = "mm";
  // Solids as B-rep solids (IGES type 186), else as trimmed surfaces (type 144).
  bool brep = true;
};

struct StepExportReport {
  std::int32_t bodies = 0;
  // 0 when the component written holds no occurrence.
  std::int32_t assemblies = 0;
  // Faces written with a colour of their own.
  std::int32_t colored_faces = 0;
  // In the order written.
  std::vector<std::filesystem::path> files;
};

// Refused (code 1) for a unit the table lacks and for a design without a
// body that has a shape, before any file or folder is touched; a file or
// folder that cannot be written or made is code 6. A failed per-component
// export leaves the files written before it.
[[nodiscard]] core::Result<StepExportReport> exportStep(const model::Design& design, const std::filesystem::path& path,
                                                        const StepExportOptions& options);
[[nodiscard]] core::Result<StepExportReport> exportIges(const model::Design& design, const std::filesystem::path& path,
                                                        const IgesExportOptions& options);

}  // namespace torv::kest::interop
