#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "torv/core/result.hpp"

namespace torv::kest::model {
class Design;
}

// Writing a design's bodies as triangle meshes: STL files here, 3MF beside it.
// The design is only read; each body is meshed once per call, on a copy.
namespace torv::kest::interop {

struct MeshOptions {
  // Millimetres; 0 is automatic, a thousandth of each body's size.
  double deviation = 0;
  // Degrees between neighbouring facets, in (0, 90].
  double angle = 20;
  // The unit written numbers are in, a name unitScale knows.
  std::string unit = "mm";
};

// What one STL file holds: the design as placed in one file, one file per
// body in its own component's coordinates, or one per component with what it
// places.
enum class StlScope : std::int32_t { whole = 0, body = 1, component = 2 };

struct StlExportOptions {
  double deviation = 0;
  double angle = 20;
  std::string unit = "mm";
  bool binary = true;
  StlScope scope = StlScope::whole;
};

struct MeshExportReport {
  std::uint64_t triangles = 0;
  std::int32_t bodies = 0;  // distinct bodies meshed
  std::vector<std::filesystem::path> files;  // in the order written
};

// With scope `whole` the path is the file; otherwise it is a folder, made
// when missing. Options and the design are checked before anything is meshed
// or written (code 1); a file or folder that cannot be written is code 6, and
// files written before it stay.
[[nodiscard]] core::Result<MeshExportReport> exportStl(const model::Design& design, const std::filesystem::path& path,
                                                       const StlExportOptions& options);

// The triangles exportStl would write with these options; nothing is written.
[[nodiscard]] core::Result<std::uint64_t> stlTriangleCount(const model::Design& design,
                                                           const StlExportOptions& options);

}  // namespace torv::kest::interop
