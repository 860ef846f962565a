#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/model/id.hpp"

namespace torv::kest::model {
class Design;
}

// Reading STEP and IGES files into a design: parts become bodies (or
// components holding a body when placed more than once or moved), assemblies
// become components placed by occurrences, and names and colours follow.
// Each import is one undo step labelled "Import " and the file's name; a
// failed import leaves the design as it was.
namespace torv::kest::interop {

struct StepImportOptions {
  // Repair the shapes read and stitch faces that close into solids.
  bool heal = true;
};

struct StepImportReport {
  std::int32_t components = 0;
  std::int32_t occurrences = 0;
  std::int32_t bodies = 0;
  // Bodies holding at least one solid that pass the kernel's shape check.
  std::int32_t solids = 0;
  // Faces given an appearance of their own.
  std::int32_t colored_faces = 0;
  // The root of a new design, or the component made for the file.
  model::ComponentId component;
  // Parts left out and shapes that fail the shape check, then the IGES
  // summary of shapes that stayed surfaces.
  std::vector<std::string> warnings;
};

// The file as the content of the design, which must be empty (no body or
// occurrence in its root, no feature); refused before the file is read
// otherwise. A file that cannot be read is code 6.
[[nodiscard]] core::Result<StepImportReport> importStep(model::Design& design, const std::filesystem::path& path,
                                                        const StepImportOptions& options);
[[nodiscard]] core::Result<StepImportReport> importIges(model::Design& design, const std::filesystem::path& path,
                                                        const StepImportOptions& options);
// The file as a new component named by the file's stem, placed in
// `component` at the identity.
[[nodiscard]] core::Result<StepImportReport> importStepInto(model::Design& design, model::ComponentId component,
                                                            const std::filesystem::path& path,
                                                            const StepImportOptions& options);
[[nodiscard]] core::Result<StepImportReport> importIgesInto(model::Design& design, model::ComponentId component,
                                                            const std::filesystem::path& path,
                                                            const StepImportOptions& options);

}  // namespace torv::kest::interop
