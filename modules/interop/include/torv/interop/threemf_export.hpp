#pragma once

#include <filesystem>

#include "torv/core/result.hpp"
#include "torv/interop/mesh_export.hpp"

// Writing a design as a 3MF package: each body once as a coloured mesh, each
// component as an object of its bodies and placed components, the root as the
// one build item.
namespace torv::kest::interop {

// The unit must be one of "mm", "cm", "m", "in", "ft" exactly. Checks are
// code 1; a package that cannot be written or moved into place is code 6, and
// an existing target stays as it was.
[[nodiscard]] core::Result<MeshExportReport> export3mf(const model::Design& design, const std::filesystem::path& path,
                                                       const MeshOptions& options);

}  // namespace torv::kest::interop
