#include <algorithm>
#include <set>

#include "torv/geom/body.hpp"
#include "torv/geom/distance.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/subshape_query.hpp"

// Convexity of an edge, and the walks from an edge along a face's boundary
// and along edges that run on smoothly.
namespace torv::kest::model {
namespace {

using geom::SubshapeRef;

// Normals from the kernel are unit vectors; a shorter one is none.
constexpr double kUsableNormal = 0.5;
// Below this the two faces' normals agree: they meet without a kink.
constexpr double kSmoothCross = 0.001;
constexpr double kTangentLength = 1e-12;
// Tangents whose cross product is no longer than this run on smoothly.
constexpr double kTangentCross = 1e-6;

struct FacePoint {
  math::Vector3 normal;
  double distance = 0;
};

std::optional<FacePoint> nearestOnFace(const geom::Body& body, int face, const math::Vector3& point) {
  auto near = geom::closestPoint(body, {SubshapeRef::face, face}, point);
  if (core::isError(near)) return std::nullopt;
  return FacePoint{core::valueOf(near).normal, core::valueOf(near).distance};
}

// Edges of the face that two faces hold: its boundary less free edges and seams.
std::vector<int> sharedEdgesOf(const geom::Body& body, int face) {
  std::vector<int> edges = geom::faceEdges(body, face);
  std::erase_if(edges, [&](int e) { return geom::edgeFaces(body, e).size() < 2; });
  return edges;
}

bool shareAnEnd(const std::vector<int>& a, const std::vector<int>& b) {
  return std::any_of(a.begin(), a.end(), [&](int v) { return std::find(b.begin(), b.end(), v) != b.end(); });
}

// The edge's unit tangent, in its own direction, where it ends at `vertex`.
std::optional<math::Vector3> tangentAt(const geom::Body& body, int edge, int vertex) {
  const std::vector<int> ends = geom::edgeVertices(body, edge);
  if (ends.size() != 2 || (ends[0] != vertex && ends[1] != vertex)) return std::nullopt;
  auto point = geom::pointOnEdge(body, edge, ends[0] == vertex ? 0.0 : 1.0);
  if (core::isError(point) || core::valueOf(point).tangent.length() < kTangentLength) return std::nullopt;
  return core::valueOf(point).tangent;
}

}  // namespace

Convexity edgeConvexity(const geom::Body& body, std::int32_t edge) {
  const std::vector<int> faces = geom::edgeFaces(body, edge);
  if (faces.size() != 2 || faces[0] == faces[1]) return Convexity::undetermined;
  auto mid = geom::pointOnEdge(body, edge, 0.5);
  if (core::isError(mid)) return Convexity::undetermined;
  const math::Vector3 p = core::valueOf(mid).point, t = core::valueOf(mid).tangent;
  // The normals are those of the faces as the body holds them, so a face
  // that the body reverses counts with its normal flipped.
  std::optional<FacePoint> a = nearestOnFace(body, faces[0], p), b = nearestOnFace(body, faces[1], p);
  if (!a || !b || t.length() < kUsableNormal || a->normal.length() < kUsableNormal ||
      b->normal.length() < kUsableNormal)
    return Convexity::undetermined;
  if (cross(a->normal, b->normal).length() < kSmoothCross && dot(a->normal, b->normal) > 0) return Convexity::smooth;

  // A step across the edge on face A's side: it stays on A one way and
  // leaves A the other way.
  auto geometry = geom::edgeGeometry(body, edge);
  const double length = core::isError(geometry) ? 1.0 : core::valueOf(geometry).length;
  const double step = std::max(0.001 * length, 0.0001);
  math::Vector3 away = cross(a->normal, t);
  std::optional<FacePoint> ahead = nearestOnFace(body, faces[0], p + away * step);
  std::optional<FacePoint> behind = nearestOnFace(body, faces[0], p - away * step);
  if (!ahead || !behind) return Convexity::undetermined;
  if (ahead->distance > behind->distance) away = -away;
  return dot(b->normal, away) < 0 ? Convexity::convex : Convexity::concave;
}

std::vector<std::int32_t> edgeLoopOf(const geom::Body& body, std::int32_t face, std::int32_t edge) {
  const std::vector<int> candidates = sharedEdgesOf(body, face);
  if (std::find(candidates.begin(), candidates.end(), edge) == candidates.end()) return {};
  std::vector<std::vector<int>> ends;
  ends.reserve(candidates.size());
  for (int c : candidates) ends.push_back(geom::edgeVertices(body, c));
  auto endsOf = [&](int e) -> const std::vector<int>& {
    return ends[static_cast<std::size_t>(std::find(candidates.begin(), candidates.end(), e) - candidates.begin())];
  };
  std::set<std::int32_t> loop{edge};
  std::vector<int> stack{edge};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    for (int c : candidates)
      if (!loop.count(c) && shareAnEnd(endsOf(at), endsOf(c))) {
        loop.insert(c);
        stack.push_back(c);
      }
  }
  return {loop.begin(), loop.end()};
}

std::vector<std::int32_t> tangentChainOf(const geom::Body& body, std::int32_t edge) {
  if (edge < 0 || edge >= (body.isEmpty() ? 0 : body.edgeCount())) return {};
  std::set<std::int32_t> chain{edge};
  std::vector<int> stack{edge};
  while (!stack.empty()) {
    const int at = stack.back();
    stack.pop_back();
    for (int vertex : geom::edgeVertices(body, at)) {
      const std::optional<math::Vector3> own = tangentAt(body, at, vertex);
      if (!own) continue;
      for (int next : geom::vertexEdges(body, vertex)) {
        if (next == at || chain.count(next) || geom::edgeFaces(body, next).size() < 2) continue;
        const std::optional<math::Vector3> theirs = tangentAt(body, next, vertex);
        if (!theirs || cross(*own, *theirs).length() > kTangentCross) continue;
        chain.insert(next);
        stack.push_back(next);
      }
    }
  }
  return {chain.begin(), chain.end()};
}

}  // namespace torv::kest::model
