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

// Making a body of an STL file's facets: a solid when they close, else a
// surface. Each import is one undo step, and a failed one changes nothing.
namespace torv::kest::interop {

struct StlImportOptions {
  // The unit of the file's numbers (STL carries none), a name unitScale knows.
  std::string unit = "mm";
  // A file with more facets is refused.
  std::uint64_t maxTriangles = 200000;
};

struct StlImportReport {
  model::BodyId body;
  model::ComponentId component;
  std::uint64_t triangles = 0;  // facets made into faces
  std::uint64_t skipped = 0;    // facets with no area, left out
  bool solid = false;
  std::vector<std::string> warnings;
};

// Into an empty design: the body goes into the root, which takes the file's stem as its name.
[[nodiscard]] core::Result<StlImportReport> importStl(model::Design& design, const std::filesystem::path& path,
                                                      const StlImportOptions& options);

// As a new component named after the file's stem, placed in `parent` at the identity.
[[nodiscard]] core::Result<StlImportReport> importStlInto(model::Design& design, model::ComponentId parent,
                                                          const std::filesystem::path& path,
                                                          const StlImportOptions& options);

}  // namespace torv::kest::interop
