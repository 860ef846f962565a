/*
 * SceneGeometry's copies and moves carry its meshes, faces, edges and curves. The cached
 * silhouette topology, guarded by mutex, is left empty or reset on copy and handed over on move.
 */
#include "torv/render/scene.hpp"

namespace torv::render {

SceneGeometry::SceneGeometry(const SceneGeometry& other)
    : meshes(other.meshes), faces(other.faces), edges(other.edges), curves(other.curves) {}

SceneGeometry& SceneGeometry::operator=(const SceneGeometry& other) {
  if (this == &other) return *this;
  meshes = other.meshes;
  faces = other.faces;
  edges = other.edges;
  curves = other.curves;
  // The old topology no longer matches the copied geometry. Resetting it makes silhouetteTopology
  // rebuild on its next call.
  const std::lock_guard lock(mutex);
  topology.reset();
  return *this;
}

SceneGeometry::SceneGeometry(SceneGeometry&& other) noexcept
    : meshes(std::move(other.meshes)),
      faces(std::move(other.faces)),
      edges(std::move(other.edges)),
      curves(std::move(other.curves)) {
  const std::lock_guard lock(other.mutex);
  topology = std::move(other.topology);
}

SceneGeometry& SceneGeometry::operator=(SceneGeometry&& other) noexcept {
  if (this == &other) return *this;
  meshes = std::move(other.meshes);
  faces = std::move(other.faces);
  edges = std::move(other.edges);
  curves = std::move(other.curves);
  std::shared_ptr<const SilhouetteTopology> moved;
  {
    // The other object's lock is released before this one is taken, so the two mutexes are never
    // held at once.
    const std::lock_guard lock(other.mutex);
    moved = std::move(other.topology);
  }
  const std::lock_guard lock(mutex);
  topology = std::move(moved);
  return *this;
}

SceneGeometry::~SceneGeometry() = default;

}  // namespace torv::render
