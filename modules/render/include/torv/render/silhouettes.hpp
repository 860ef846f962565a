#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/render/scene.hpp"

namespace torv::render {

struct RasterView;

struct SilhouetteFace {
  math::Vector3 normal;  // not normalised
  math::Vector3 centroid;
};

// A mesh edge between two triangles that do not lie in one plane.
struct SilhouetteEdge {
  std::uint32_t lowVertex = 0;  // the smaller index
  std::uint32_t highVertex = 0;
  std::uint32_t firstFace = 0;  // the first and second face met on the edge
  std::uint32_t secondFace = 0;
};

// The connectivity of a geometry's meshes, welded by position. Immutable.
struct SilhouetteTopology {
  std::vector<math::Vector3> vertices;  // the first position seen of each welded corner
  std::vector<SilhouetteFace> faces;    // one per kept triangle, in mesh order
  std::vector<SilhouetteEdge> edges;    // in the order first met
};

// The geometry's topology, built on first use and kept in its cache.
[[nodiscard]] std::shared_ptr<const SilhouetteTopology> silhouetteTopology(const SceneGeometry& geometry);

// The model-space edges where a face turned to the viewer meets one turned
// away; a face seen exactly edge-on counts as turned away.
[[nodiscard]] std::vector<Segment> silhouettesOf(const SceneGeometry& geometry, const RasterView& view);

// One list per piece, in piece order, found in parallel with the calling
// thread taking part; a piece without geometry or meshes gets an empty list.
[[nodiscard]] std::vector<std::vector<Segment>> silhouetteSegments(const Scene3D& scene, const RasterView& view);

}  // namespace torv::render
