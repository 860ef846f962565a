#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// Three corners in millimetres; their order decides the face's orientation
// before solids are oriented by their volume.
using MeshTriangle = std::array<math::Vector3, 3>;

struct PolyhedronOptions {
  // Sewing tolerance (mm), and the size under which a triangle is left out.
  double tolerance = 1e-4;
  std::uint64_t maxTriangles = std::numeric_limits<std::uint64_t>::max();
};

// What became of the triangles; `faces` + `skipped` is their number.
struct PolyhedronReport {
  std::uint64_t faces = 0;
  std::uint64_t skipped = 0;
  // Edges of the sewn shape with fewer than two faces.
  std::uint64_t openEdges = 0;
  bool solid = false;
  // 0 when `solid` is false.
  std::uint64_t solids = 0;
};

// One planar face per usable triangle, sewn; one solid per closed shell when
// the sewn faces close, else the sewn sheet. `report` (may be null) is
// written only on success.
[[nodiscard]] core::Result<Body> polyhedralBody(const std::vector<MeshTriangle>& triangles,
                                                const PolyhedronOptions& options,
                                                PolyhedronReport* report = nullptr);

}  // namespace torv::geom
