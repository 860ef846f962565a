// Notation: corners are welded by position into vertices; a face is a kept
// triangle; an edge joins two vertices and remembers the first two faces met
// on it. A silhouette edge has one face turned to the viewer and one away.
#include "torv/render/silhouettes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "thread_pool.hpp"
#include "torv/math/matrix.hpp"
#include "torv/render/raster_view.hpp"

namespace torv::render {
namespace {

struct WeldKey {
  long long x, y, z;
  bool operator==(const WeldKey&) const = default;
};

std::uint64_t mixed(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

std::uint64_t hashOf(std::uint64_t key) { return mixed(key); }

std::uint64_t hashOf(const WeldKey& k) {
  return mixed(std::uint64_t(k.x) ^ mixed(std::uint64_t(k.y) ^ mixed(std::uint64_t(k.z))));
}

// An insert-only map from keys to 32-bit numbers with linear probing in flat
// arrays: building a topology meets every corner and edge of every triangle,
// and one allocation per entry would cost more than the rest together.
template <class Key>
class NumberMap {
 public:
  explicit NumberMap(std::size_t expected) { resize(capacityFor(expected)); }

  // The number of `key`, entering `number` for it when it is new.
  std::pair<std::uint32_t, bool> tryEmplace(const Key& key, std::uint32_t number) {
    if (2 * (count_ + 1) > numbers_.size()) resize(2 * numbers_.size());
    std::size_t i = slotOf(key);
    if (numbers_[i] != kFree) return {numbers_[i], false};
    keys_[i] = key;
    numbers_[i] = number;
    ++count_;
    return {number, true};
  }

 private:
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;

  static std::size_t capacityFor(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    return capacity;
  }

  // The slot holding `key`, or the free slot where it goes.
  std::size_t slotOf(const Key& key) const {
    const std::size_t mask = numbers_.size() - 1;
    std::size_t i = std::size_t(hashOf(key)) & mask;
    while (numbers_[i] != kFree && !(keys_[i] == key)) i = (i + 1) & mask;
    return i;
  }

  void resize(std::size_t capacity) {
    std::vector<Key> oldKeys = std::move(keys_);
    std::vector<std::uint32_t> oldNumbers = std::move(numbers_);
    keys_.assign(capacity, Key{});
    numbers_.assign(capacity, kFree);
    for (std::size_t i = 0; i < oldNumbers.size(); ++i)
      if (oldNumbers[i] != kFree) {
        const std::size_t slot = slotOf(oldKeys[i]);
        keys_[slot] = oldKeys[i];
        numbers_[slot] = oldNumbers[i];
      }
  }

  std::vector<Key> keys_;
  std::vector<std::uint32_t> numbers_;
  std::size_t count_ = 0;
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
  // A closed mesh has about half as many vertices as triangles and half as
  // many edges as corners.
  TopologyBuilder(double tolerance, std::size_t corners)
      : tolerance_(tolerance), vertexOf_(corners / 4), edgeOf_(corners / 2) {
    topology_.faces.reserve(corners / 3);
    meetings_.reserve(corners / 2);
  }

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
    const auto [number, added] = vertexOf_.tryEmplace(key, std::uint32_t(topology_.vertices.size()));
    if (added) topology_.vertices.push_back(p);
    return number;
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
    const auto [number, added] = edgeOf_.tryEmplace(key, std::uint32_t(meetings_.size()));
    if (added) {
      meetings_.push_back({low, high, face});
      return;
    }
    EdgeMeeting& e = meetings_[number];
    if (e.meetings == 1) e.secondFace = face;
    ++e.meetings;
  }

  double tolerance_;
  SilhouetteTopology topology_;
  NumberMap<WeldKey> vertexOf_;
  NumberMap<std::uint64_t> edgeOf_;
  std::vector<EdgeMeeting> meetings_;
};

std::shared_ptr<const SilhouetteTopology> builtTopology(const SceneGeometry& geometry) {
  std::size_t corners = 0;
  for (const SceneMesh& mesh : geometry.meshes) corners += mesh.indices.size();
  TopologyBuilder builder(weldTolerance(geometry), corners);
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
