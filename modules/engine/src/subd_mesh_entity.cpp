/*
 * Quads are subdivided from the mesh data lazily and cached under a lock, and edges, the xy bounds
 * and the closest point are all derived from that cached list. Edges come from the quads' sides:
 * zero-length sides are dropped, the rest are oriented by a point ordering, and duplicates are
 * removed by bit pattern. Transforming moves the vertices and then drops the cache, so the next
 * call to `quads()` subdivides again. A clone carries the cache over.
 */
#include <cstring>
#include <unordered_set>

#include "nearest_search.hpp"
#include "point_lists.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::engine {
namespace {

using math::Vector3;
using QuadEdge = std::array<Vector3, 2>;

// Lexicographic order on x, then y, then z. It picks one fixed direction for an edge, so two quads
// sharing a side produce the same key.
bool pointLess(const Vector3& a, const Vector3& b) noexcept {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

// Edges compare by their six coordinates exactly. They are hashed by bit
// pattern, with -0 taken as 0 so that equal coordinates hash alike, and a
// NaN cannot upset an ordering.
struct EdgeBits {
  std::array<std::uint64_t, 6> bits;
  bool operator==(const EdgeBits&) const = default;
};

struct EdgeBitsHash {
  std::size_t operator()(const EdgeBits& e) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint64_t b : e.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<std::size_t>(h);
  }
};

EdgeBits bitsOf(const QuadEdge& e) noexcept {
  EdgeBits key{};
  const double values[6] = {e[0].x, e[0].y, e[0].z, e[1].x, e[1].y, e[1].z};
  for (int i = 0; i < 6; ++i) {
    const double v = values[i] == 0 ? 0.0 : values[i];
    std::memcpy(&key.bits[static_cast<std::size_t>(i)], &v, sizeof v);
  }
  return key;
}

}  // namespace

const std::vector<SubDQuad>& SubDMeshEntity::quads() const {
  const std::lock_guard lock(cacheLock_);
  // The subdivision runs only when no cache is present. After that it runs again only once
  // `transform` has reset the cache.
  if (!subdivisionCache) subdivisionCache = facesToQuads(subdivide(data));
  return *subdivisionCache;
}

std::vector<QuadEdge> SubDMeshEntity::edges() const {
  std::vector<QuadEdge> result;
  std::unordered_set<EdgeBits, EdgeBitsHash> seen;
  for (const SubDQuad& q : quads())
    for (std::size_t k = 0; k < 4; ++k) {
      QuadEdge e{q[k], q[(k + 1) % 4]};
      // The negated comparison also skips a NaN length. Sides where two corners coincide after
      // subdivision are not edges.
      if (!(math::distance(e[0], e[1]) >= 1e-12)) continue;
      // Orient before hashing so that A→B and B→A produce the same key. Only the first copy is
      // kept, in quad order.
      if (pointLess(e[1], e[0])) std::swap(e[0], e[1]);
      if (seen.insert(bitsOf(e)).second) result.push_back(e);
    }
  return result;
}

math::Bounds2 SubDMeshEntity::bounds() const {
  math::Bounds2 box;
  for (const SubDQuad& quad : quads())
    for (const Vector3& corner : quad) box.add(math::Vector2{corner.x, corner.y});
  return box;
}

void SubDMeshEntity::transform(const math::Matrix4& m) {
  // The vertices are moved first, and the cache is cleared afterwards under the lock. A reader
  // that gets in between may still rebuild from the moved data, and the reset then discards that
  // result.
  mapPoints(m, data.vertices);
  const std::lock_guard lock(cacheLock_);
  subdivisionCache.reset();
}

std::unique_ptr<Entity> SubDMeshEntity::clone() const {
  auto copy = std::make_unique<SubDMeshEntity>(data);
  copy->blendCrease = blendCrease;
  copy->version = version;
  {
    const std::lock_guard lock(cacheLock_);
    // The copy starts with this entity's cached subdivision, so it does not need to subdivide
    // before its first query.
    copy->subdivisionCache = subdivisionCache;
  }
  copy->copyPropertiesFrom(*this, true);
  return copy;
}

math::Vector2 SubDMeshEntity::closestPoint(math::Vector2 p) const {
  NearestSearch search(p);
  // The search looks only along edges projected onto the xy plane. The interior of a face is never
  // returned.
  for (const QuadEdge& e : edges()) search.offerSegment({e[0].x, e[0].y}, {e[1].x, e[1].y}, kOnlyZeroLength);
  return search.best();
}

}  // namespace torv::engine
