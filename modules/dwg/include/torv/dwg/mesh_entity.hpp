#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// A subdivision mesh. Vertex indices are 0-based.
struct MeshEntity : EntityBase<MeshEntity, entitykind::mesh> {
  std::int32_t version = 2;
  bool blendCrease = false;
  std::int32_t subdivisionLevel = 0;
  std::vector<Point3> vertices;
  std::vector<std::vector<std::int32_t>> faces;  // each face's vertices in order
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  std::vector<double> creases;  // of each edge, in edge order
};

}  // namespace kdraw
