#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "torv/math/vector.hpp"

// The scene handed to the renderers. Coordinates are model coordinates in
// millimetres; colours are 0xRRGGBB.
namespace torv::render {

struct SilhouetteTopology;

using Polyline = std::vector<math::Vector3>;
// A planar face by its boundary: the outline first, then its holes.
using PolygonFace = std::vector<Polyline>;
// A straight piece between two model points.
using Segment = std::pair<math::Vector3, math::Vector3>;

struct SceneMesh {
  std::vector<math::Vector3> positions;
  std::vector<math::Vector3> normals;  // read only when there are as many as positions
  std::vector<std::uint32_t> indices;  // three per triangle; a trailing incomplete triple is ignored
  std::uint32_t color = 0;             // replaces the piece's colour when `hasColor`
  bool hasColor = false;
};

// Never changed once built, except for its silhouette cache, so that several
// pieces and several renders at once may share it.
struct SceneGeometry {
  // Guards `topology` alone.
  mutable std::mutex mutex;
  // Filled on first use by silhouetteTopology().
  mutable std::shared_ptr<const SilhouetteTopology> topology;
  std::vector<SceneMesh> meshes;
  // A face whose outline has fewer than 3 points is not drawn.
  std::vector<PolygonFace> faces;
  std::vector<Polyline> edges;
  // Drawn thin, always in the piece's own edge colour (sketch curves).
  std::vector<Polyline> curves;

  SceneGeometry() = default;
  // A copy has its own mutex and no topology: it may be changed before it is shared.
  SceneGeometry(const SceneGeometry& other);
  SceneGeometry& operator=(const SceneGeometry& other);
  // A move keeps the topology, which still describes the moved meshes.
  SceneGeometry(SceneGeometry&& other) noexcept;
  SceneGeometry& operator=(SceneGeometry&& other) noexcept;
  ~SceneGeometry();
};

struct ScenePiece {
  std::uint64_t bodyId = 0;     // what the piece shows; not read by the rasterizer
  std::uint32_t edgeColor = 0;  // of its edges and curves
  std::uint32_t color = 0;      // of its surfaces
  double opacity = 1;           // clamped to 0..1 where used
  std::int32_t lineWidth = 1;   // in pixels of the final picture; below 1 counts as 1
  std::shared_ptr<const SceneGeometry> geometry;  // a piece without one is skipped
};

// The pieces in drawing order.
struct Scene3D {
  std::vector<ScenePiece> pieces;
};

}  // namespace torv::render
