/*
 * Selects edges, faces and vertices of a body by a query of wanted properties rather than by a
 * name. Each matcher first rejects queries that can match nothing, then walks every index in
 * ascending order. It applies only the filter groups the query sets: topology, such as held faces,
 * free edges and the making feature; geometry from the kernel's curve or surface read; and, for
 * edges, convexity. When the query gives a nearest point, keepNearest cuts the indices that passed
 * down to one. Vertices are filtered by adjacency alone.
 */
#include "torv/model/subshape_query.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "naming_internal.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/distance.hpp"

namespace torv::kest::model {
namespace {

using geom::CurveKind;
using geom::SubshapeRef;
using geom::SurfaceKind;
using naming_detail::fits;
using naming_detail::rimOf;

// A wanted direction shorter than this has none: the whole query is empty.
constexpr double kNoWantedDirection = 1e-12;
// Unit directions from the kernel are at least this long; a zero one (a
// curve or surface with no axis) never passes.
constexpr double kHasDirection = 0.5;
// Unit directions must agree within this for parallel and sameWay.
constexpr double kSameDirection = 1e-6;

// True only when a direction is given and its length is below 1e-12. A NaN length also counts,
// since the comparison is negated.
bool tooShort(const std::optional<math::Vector3>& v) { return v && !(v->length() >= kNoWantedDirection); }

// Callers reject too-short wanted directions first, so a query never divides by a near-zero length
// here.
math::Vector3 unitOf(const math::Vector3& v) { return v.divided(v.length()); }

// A relative part for large sizes, an absolute one for small.
bool sizeMatches(double model, double wanted) {
  // For example, 1000 against 1000.0000015 has a tolerance of 1000e-9 + 1e-6 = 2e-6, so the 1.5e-6
  // difference matches. Near zero the tolerance is 1e-6.
  return std::fabs(model - wanted) <= std::max(std::fabs(model), std::fabs(wanted)) * 1e-9 + 1e-6;
}

bool parallel(const math::Vector3& model, const math::Vector3& wanted) {
  const math::Vector3 w = unitOf(wanted);
  // The cross product ignores sense, so opposite directions are parallel too.
  return model.length() > kHasDirection && w.length() > kHasDirection && cross(model, w).length() < kSameDirection;
}

bool sameWay(const math::Vector3& model, const math::Vector3& wanted) {
  const math::Vector3 w = unitOf(wanted);
  // The difference of unit vectors is tested, so sense matters here: opposite normals fail.
  return model.length() > kHasDirection && w.length() > kHasDirection && (model - w).length() < kSameDirection;
}

// An empty wanted list always passes.
bool holdsAll(const std::vector<int>& around, const std::vector<std::int32_t>& wanted) {
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](std::int32_t i) { return std::find(around.begin(), around.end(), i) != around.end(); });
}

bool edgeTopologyPasses(const geom::Body& body, const Naming& naming, const EdgeQuery& q, int edge) {
  const std::vector<int> faces = geom::edgeFaces(body, edge);
  if (!holdsAll(faces, q.faces)) return false;
  // A free edge is one with exactly one adjacent face.
  if (q.free && (faces.size() == 1) != *q.free) return false;
  if (!q.madeBy) return true;
  // The making feature may be found on the edge's rim list or on any of its faces.
  if (const TagList* rim = rimOf(naming, edge); rim && tagMatches(*rim, q.madeBy, q.role, q.of)) return true;
  return std::any_of(faces.begin(), faces.end(), [&](int f) {
    return tagMatches(naming.faces[static_cast<std::size_t>(f)], q.madeBy, q.role, q.of);
  });
}

bool edgeGeometryPasses(const geom::Body& body, const EdgeQuery& q, int edge) {
  auto read = geom::edgeGeometry(body, edge);
  if (core::isError(read)) return false;
  const geom::EdgeGeometry& g = core::valueOf(read);
  const bool conic = g.curve == CurveKind::circle || g.curve == CurveKind::ellipse;
  if (q.curve && g.curve != *q.curve) return false;
  // A direction never matches a curve of kind other.
  if (q.direction && (g.curve == CurveKind::other || !parallel(g.axis, *q.direction))) return false;
  // Only circles and ellipses carry a radius.
  if (q.radius && (!conic || !sizeMatches(g.radius, *q.radius))) return false;
  if (q.length && !sizeMatches(g.length, *q.length)) return false;
  return !q.closed || g.closed == *q.closed;
}

bool faceGeometryPasses(const geom::Body& body, const FaceQuery& q, int face) {
  auto read = geom::faceGeometry(body, face);
  if (core::isError(read)) return false;
  const geom::FaceGeometry& g = core::valueOf(read);
  const SurfaceKind s = g.surface;
  if (q.surface && s != *q.surface) return false;
  // A normal applies only to planes, and its sense must agree.
  if (q.normal && (s != SurfaceKind::plane || !sameWay(g.axis, *q.normal))) return false;
  const bool hasAxis = s == SurfaceKind::cylinder || s == SurfaceKind::cone || s == SurfaceKind::torus;
  if (q.axis && (!hasAxis || !parallel(g.axis, *q.axis))) return false;
  const bool hasRadius = s == SurfaceKind::cylinder || s == SurfaceKind::sphere || s == SurfaceKind::torus;
  if (q.radius && (!hasRadius || !sizeMatches(g.radius, *q.radius))) return false;
  const bool curvedKnown = s != SurfaceKind::plane && s != SurfaceKind::other;
  // Inward is tested only on curved surfaces of a known kind. Planes and other surfaces fail when
  // it is asked.
  return !q.inward || (curvedKnown && g.inward == *q.inward);
}

// The first of the nearest; those whose distance cannot be found are passed
// over, and none found gives nothing.
std::vector<std::int32_t> keepNearest(const geom::Body& body, SubshapeRef::Kind kind,
                                      const std::vector<std::int32_t>& found,
                                      const std::optional<math::Vector3>& point) {
  // Without a point every index is kept. With one, the strict < keeps the first of equal
  // distances. If no distance can be found, the result is empty even when indices passed.
  if (!point) return found;
  std::optional<std::int32_t> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (std::int32_t i : found) {
    auto near = geom::closestPoint(body, {kind, i}, *point);
    if (core::isError(near)) continue;
    const double d = core::valueOf(near).distance;
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best ? std::vector<std::int32_t>{*best} : std::vector<std::int32_t>{};
}

}  // namespace

std::vector<std::int32_t> matchEdges(const geom::Body& body, const Naming& naming, const EdgeQuery& q) {
  // An empty body, a degenerate direction, or a madeBy query on a naming that does not fit the
  // body gives nothing.
  if (body.isEmpty() || tooShort(q.direction) || (q.madeBy && !fits(naming, body))) return {};
  // Groups the query leaves unset are skipped whole, so no kernel reads are made for them.
  const bool topological = !q.faces.empty() || q.madeBy || q.free;
  const bool geometric = q.curve || q.direction || q.radius || q.length || q.closed;
  std::vector<std::int32_t> found;
  for (int e = 0; e < body.edgeCount(); ++e) {
    if (topological && !edgeTopologyPasses(body, naming, q, e)) continue;
    if (geometric && !edgeGeometryPasses(body, q, e)) continue;
    if (q.convexity && edgeConvexity(body, e) != *q.convexity) continue;
    found.push_back(e);
  }
  return keepNearest(body, SubshapeRef::edge, found, q.nearest);
}

std::vector<std::int32_t> matchFaces(const geom::Body& body, const Naming& naming, const FaceQuery& q) {
  // Both normal and axis must be usable when given.
  if (body.isEmpty() || tooShort(q.normal) || tooShort(q.axis) || (q.madeBy && !fits(naming, body))) return {};
  const bool geometric = q.surface || q.normal || q.axis || q.radius || q.inward;
  std::vector<std::int32_t> found;
  for (int f = 0; f < body.faceCount(); ++f) {
    if (q.madeBy && !tagMatches(naming.faces[static_cast<std::size_t>(f)], q.madeBy, q.role, q.of)) continue;
    if (geometric && !faceGeometryPasses(body, q, f)) continue;
    found.push_back(f);
  }
  return keepNearest(body, SubshapeRef::face, found, q.nearest);
}

std::vector<std::int32_t> matchVertices(const geom::Body& body, const VertexQuery& q) {
  if (body.isEmpty()) return {};
  std::vector<std::int32_t> found;
  for (int v = 0; v < body.vertexCount(); ++v) {
    // A vertex must lie on every wanted face and every wanted edge.
    if (!q.faces.empty() && !holdsAll(geom::vertexFaces(body, v), q.faces)) continue;
    if (!q.edges.empty() && !holdsAll(geom::vertexEdges(body, v), q.edges)) continue;
    found.push_back(v);
  }
  return keepNearest(body, SubshapeRef::vertex, found, q.nearest);
}

}  // namespace torv::kest::model
