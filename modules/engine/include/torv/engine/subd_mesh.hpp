#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

// Subdivision meshes: a control mesh smoothed by Catmull-Clark steps with
// sharp creases, shown through the quadrilaterals of the smoothed faces.
namespace torv::engine {

struct SubDMeshData {
  std::vector<math::Vector3> vertices;
  // Vertex indices from 0, in order round each face.
  std::vector<std::vector<std::int32_t>> faces;
  // The edges that carry a crease, with one value each in `creases` (a
  // missing value is 0). Below 0 or from 0.999999999 up an edge is sharp.
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  std::vector<double> creases;
  std::int32_t level = 0;  // smoothing steps still to apply
};

// Four corners; a triangle repeats its third corner.
using SubDQuad = std::array<math::Vector3, 4>;

// Smoothing multiplies the faces by about four a step, so it stops before a
// step would make more faces than this, whatever the level asks.
inline constexpr std::size_t kMostSubdividedFaces = 4'194'304;

// `level` steps (at most 4, and fewer when the face cap is reached); the
// result's level is 0.
[[nodiscard]] SubDMeshData subdivide(SubDMeshData data);
// One step. Faces that name a vertex the data do not hold are dropped.
[[nodiscard]] SubDMeshData catmullClarkStep(const SubDMeshData& data);
// Triangles and quadrilaterals as they are, larger faces as fans from their
// first corner; faces of fewer than 3 corners or naming a missing vertex
// give nothing.
[[nodiscard]] std::vector<SubDQuad> facesToQuads(const SubDMeshData& data);

class SubDMeshEntity : public Entity {
 public:
  SubDMeshData data;  // control mesh; whoever changes it resets the cache
  bool blendCrease = false;
  std::int32_t version = 2;
  // The quadrilaterals of the smoothed mesh, made on first use. Guarded by
  // the entity's own lock: a display list on a worker thread and a pick on
  // the caller may both ask for it at once.
  mutable std::optional<std::vector<SubDQuad>> subdivisionCache;

  explicit SubDMeshEntity(SubDMeshData data) : data(std::move(data)) {}

  // The smoothed quadrilaterals, made and kept on the first call. Const
  // calls may overlap; the reference stays valid until the entity changes.
  [[nodiscard]] const std::vector<SubDQuad>& quads() const;
  // The distinct edges of the quadrilaterals, each with its smaller point
  // first, in first-seen order; edges shorter than 1e-12 are left out.
  [[nodiscard]] std::vector<std::array<math::Vector3, 2>> edges() const;

  [[nodiscard]] EntityType type() const override { return EntityType::SubDMesh; }
  // The corners of the smoothed quadrilaterals.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // Drops the cache.
  void transform(const math::Matrix4& matrix) override;
  // Copies the cache when present.
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // On the smoothed edges; the query point itself without an edge.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // None: the smoothed surface has no point to drag.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override { return {}; }
  void moveGrip(std::size_t, math::Vector2) override {}

 private:
  mutable std::mutex cacheLock_;
};

}  // namespace torv::engine
