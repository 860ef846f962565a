// Notation: corners are welded by position into vertices; a face is a kept
// triangle; an edge joins two vertices and remembers the first two faces met
// on it. A silhouette edge has one face turned to the viewer and one away.
#include "torv/render/silhouettes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "thread_pool.hpp"
#include "torv/math/matrix.hpp"
#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

struct WeldKey {
  long long x, y, z;
  bool operator==(const WeldKey&) const = default;
};

struct WeldKeyHash {
  std::size_t operator()(const WeldKey& k) const noexcept {
    std::uint64_t h = std::uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= std::uint64_t(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= std::uint64_t(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return std::size_t(h);
  }
};

struct EdgeMeeting {
  std::uint32_t low, high;
  std::uint32_t firstFace, secondFace = 0;
  std::uint32_t meetings = 1;
};

// The weld tolerance: corners closer than this relative to the largest
// coordinate are one. Positions that are not finite take no part, so every
// quotient below stays within +-1e9 and rounds to a long long safely.
double weldTolerance(const SceneGeometry& g) {
  double largest = 0;
  for (const SceneMesh& mesh : g.meshes)
    for (math::Vector3 p : mesh.positions)
      if (math::isFinite(p)) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  return std::max(1e-12, largest * 1e-9);
}

class TopologyBuilder {
 public:
  explicit TopologyBuilder(double tolerance) : tolerance_(tolerance) {}

  void addMesh(const SceneMesh& mesh) {
    const std::size_t count = mesh.positions.size();
    // Each position is looked up once; the welded numbering still follows
    // the order in which corners are met.
    std::vector<std::int64_t> weldedOf(count, -1);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const std::uint32_t corner[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
      if (!usable(mesh, corner)) continue;
      std::uint32_t v[3];
      for (int k = 0; k < 3; ++k) {
        std::int64_t& w = weldedOf[corner[k]];
        if (w < 0) w = weld(mesh.positions[corner[k]]);
        v[k] = std::uint32_t(w);
      }
      if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
      addFace(v);
    }
  }

  SilhouetteTopology finish() {
    for (const EdgeMeeting& e : meetings_) {
      if (e.meetings < 2) continue;  // a boundary of the mesh
      const math::Vector3 n1 = topology_.faces[e.firstFace].normal, n2 = topology_.faces[e.secondFace].normal;
      const bool flat = math::dot(n1, n2) > 0 && math::cross(n1, n2).length() <= n1.length() * n2.length() * 1e-12;
      if (flat) continue;
      topology_.edges.push_back({e.low, e.high, e.firstFace, e.secondFace});
    }
    return std::move(topology_);
  }

 private:
  static bool usable(const SceneMesh& mesh, const std::uint32_t* corner) {
    for (int k = 0; k < 3; ++k)
      if (corner[k] >= mesh.positions.size() || !math::isFinite(mesh.positions[corner[k]])) return false;
    return true;
  }

  std::uint32_t weld(math::Vector3 p) {
    const WeldKey key{std::llround(p.x / tolerance_), std::llround(p.y / tolerance_), std::llround(p.z / tolerance_)};
    const auto [at, added] = vertexOf_.try_emplace(key, std::uint32_t(topology_.vertices.size()));
    if (added) topology_.vertices.push_back(p);
    return at->second;
  }

  void addFace(const std::uint32_t* v) {
    const math::Vector3 a = topology_.vertices[v[0]], b = topology_.vertices[v[1]], c = topology_.vertices[v[2]];
    const auto face = std::uint32_t(topology_.faces.size());
    topology_.faces.push_back({math::cross(b - a, c - a), (a + b + c) / 3});
    meet(v[0], v[1], face);
    meet(v[1], v[2], face);
    meet(v[2], v[0], face);
  }

  void meet(std::uint32_t a, std::uint32_t b, std::uint32_t face) {
    const std::uint32_t low = std::min(a, b), high = std::max(a, b);
    const std::uint64_t key = std::uint64_t(low) << 32 | high;
    const auto [at, added] = edgeOf_.try_emplace(key, meetings_.size());
    if (added) {
      meetings_.push_back({low, high, face});
      return;
    }
    EdgeMeeting& e = meetings_[at->second];
    if (e.meetings == 1) e.secondFace = face;
    ++e.meetings;
  }

  double tolerance_;
  SilhouetteTopology topology_;
  std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash> vertexOf_;
  std::unordered_map<std::uint64_t, std::size_t> edgeOf_;
  std::vector<EdgeMeeting> meetings_;
};

std::shared_ptr<const SilhouetteTopology> builtTopology(const SceneGeometry& geometry) {
  TopologyBuilder builder(weldTolerance(geometry));
  for (const SceneMesh& mesh : geometry.meshes) builder.addMesh(mesh);
  return std::make_shared<const SilhouetteTopology>(builder.finish());
}

}  // namespace

std::shared_ptr<const SilhouetteTopology> silhouetteTopology(const SceneGeometry& geometry) {
  {
    const std::lock_guard lock(geometry.mutex);
    if (geometry.topology) return geometry.topology;
  }
  // Built without the lock: two threads that miss at once both build, and
  // their results are equal.
  std::shared_ptr<const SilhouetteTopology> built = builtTopology(geometry);
  const std::lock_guard lock(geometry.mutex);
  geometry.topology = built;
  return built;
}

std::vector<Segment> silhouettesOf(const SceneGeometry& geometry, const RasterView& view) {
  if (geometry.meshes.empty()) return {};
  const std::shared_ptr<const SilhouetteTopology> topology = silhouetteTopology(geometry);
  if (topology->edges.empty()) return {};
  const math::Matrix4 toModel = math::inverse(view.view);
  std::vector<char> facing(topology->faces.size());
  if (view.perspectiveApplies()) {
    const math::Vector3 eye = toModel.transformPoint(math::Vector3{0, 0, view.camera.distance});
    for (std::size_t f = 0; f < facing.size(); ++f)
      facing[f] = math::dot(topology->faces[f].normal, eye - topology->faces[f].centroid) > 0;
  } else {
    const math::Vector3 toViewer = toModel.transformDirection({0, 0, 1});
    for (std::size_t f = 0; f < facing.size(); ++f) facing[f] = math::dot(topology->faces[f].normal, toViewer) > 0;
  }
  std::vector<Segment> segments;
  for (const SilhouetteEdge& e : topology->edges)
    if (facing[e.firstFace] != facing[e.secondFace])
      segments.push_back({topology->vertices[e.lowVertex], topology->vertices[e.highVertex]});
  return segments;
}

std::vector<std::vector<Segment>> silhouetteSegments(const Scene3D& scene, const RasterView& view) {
  std::vector<std::vector<Segment>> perPiece(scene.pieces.size());
  detail::parallelFor(scene.pieces.size(), [&](std::size_t i) {
    const ScenePiece& piece = scene.pieces[i];
    if (piece.geometry && !piece.geometry->meshes.empty()) perPiece[i] = silhouettesOf(*piece.geometry, view);
  });
  return perPiece;
}

}  // namespace torv::render
