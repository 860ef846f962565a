#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "torv/math/vector.hpp"

// STL files, binary and ASCII, as plain lists of facets. Both operations
// return an error text, empty on success; callers wrap it in their own message.
namespace torv::kest::interop {

// One facet: the normal as stored or handed over (never checked here) and the
// corners in file order. Numbers carry no unit; the callers decide.
struct StlTriangle {
  math::Vector3 normal;
  std::array<math::Vector3, 3> corners;
};

struct StlData {
  std::string name;  // the solid name (ASCII) or the header text (binary)
  bool binary = false;
  std::vector<StlTriangle> triangles;
};

// Fills `data` (cleared first) from the file. A file is binary exactly when
// its length is 84 + 50 × the count at offset 80, whatever its header says.
[[nodiscard]] std::string readStlFile(const std::filesystem::path& path, StlData& data);

// Writes the facets through a neighbour moved over `path`, so a failed write
// leaves an existing file as it was.
[[nodiscard]] std::string writeStlFile(const std::filesystem::path& path, const std::vector<StlTriangle>& triangles,
                                       bool binary, const std::string& name);

}  // namespace torv::kest::interop
