/*
 * Rounds chosen edges of a solid with the kernel's fillet builder. Each set of edges takes one
 * constant radius or one radius that changes along its chain. Radii are checked before any kernel
 * work; edge indices and the solid kind are checked inside the guarded call. loadSets then adds
 * each edge, unless the builder already put it in an earlier chain, in which case the two sets
 * must agree. finishBlend builds and traces the result, and a kernel failure is retried once with
 * every radius scaled by kRetryScale.
 */
#include "torv/geom/blend.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include "blend_finish.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

using core::refused;

// Names the operation in errors from the guard and from finishBlend.
constexpr const char* kFillet = "fillet";
// Radii this close are one radius: the kernel cannot tell them apart.
constexpr double kSameRadius = 1e-12;
// The retry shrinks the radii just enough to move the kernel off a
// borderline case, not enough for a user to see.
constexpr double kRetryScale = 0.999999;

// (contour number in the builder, index of the set that started it).
using ContourList = std::vector<std::pair<int, std::size_t>>;

bool isVariable(const FilletSet& set) {
  // Without an end radius, or with one within kSameRadius of the start (2 against 2 + 1e-13), the
  // set counts as a constant fillet.
  return set.radiusEnd && std::abs(*set.radiusEnd - set.radius) > kSameRadius;
}

// Rejects NaN and infinity as well as zero and negative radii.
bool aboveZero(double radius) { return std::isfinite(radius) && radius > 0; }

std::optional<core::Error> checkRadii(const std::vector<FilletSet>& sets) {
  if (sets.empty()) return refused("no edges given");
  for (const FilletSet& set : sets) {
    if (!aboveZero(set.radius) || (set.radiusEnd && !aboveZero(*set.radiusEnd))) {
      return refused("the radius must be above zero");
    }
    // Read only where the radius changes; elsewhere it is ignored.
    if (isVariable(set) && set.endAt && !math::isFinite(*set.endAt)) {
      return refused("the point where the end radius applies is not a number");
    }
  }
  return std::nullopt;
}

std::optional<core::Error> checkEdges(const Body& body, const std::vector<FilletSet>& sets, int edgeCount) {
  std::vector<std::int32_t> seen;
  for (const FilletSet& set : sets) {
    // This is checked per set; sets is never empty here, since checkRadii refuses an empty list
    // first.
    if (body.kind() != Body::Kind::solid) return refused("only a solid's edges can be blended");
    if (set.edges.empty()) return refused("no edges given");
    for (const std::int32_t e : set.edges) {
      // Indices are zero-based, so valid ones run from 0 to edgeCount - 1.
      if (e < 0 || e >= edgeCount) return refused("no such edge");
      if (std::find(seen.begin(), seen.end(), e) != seen.end()) {
        return refused("an edge is given to two radius sets");
      }
      seen.push_back(e);
    }
  }
  return std::nullopt;
}

// A later edge of a chain that an earlier set already started must belong to
// a set that would round the chain the same way.
std::optional<core::Error> checkJoinedChain(const std::vector<FilletSet>& sets, const ContourList& contours,
                                            int contour, std::size_t a) {
  for (const auto& [c, b] : contours) {
    if (c != contour || b == a) continue;
    // Two sets match only when both are constant and their radii agree within kSameRadius. A
    // variable set never matches another set.
    const bool same =
        !sets[a].radiusEnd && !sets[b].radiusEnd && std::abs(sets[a].radius - sets[b].radius) <= kSameRadius;
    if (!same) {
      return refused(
          "edges of two radius sets run on from one another smoothly: they are one fillet and take one radius");
    }
  }
  return std::nullopt;
}

std::optional<core::Error> addVariable(BRepFilletAPI_MakeFillet& fillet, const FilletSet& set, const TopoDS_Edge& e,
                                       double scale) {
  // Both radii are scaled alike, so a retry keeps their ratio.
  fillet.Add(scale * set.radius, scale * *set.radiusEnd, e);
  const int h = fillet.Contour(e);
  const TopoDS_Vertex first = fillet.FirstVertex(h), last = fillet.LastVertex(h);
  // The radius changes between the chain's first and last vertex, so a closed chain, or one the
  // builder gives no ends, is refused.
  if (first.IsNull() || last.IsNull() || first.IsSame(last)) {
    return refused("a chain of edges that closes on itself has no ends for the radius to change between");
  }
  if (!set.endAt) return std::nullopt;
  const gp_Pnt at = occt::toPnt(*set.endAt);
  const double dFirst = at.Distance(BRep_Tool::Pnt(first)), dLast = at.Distance(BRep_Tool::Pnt(last));
  // By default the start radius sits at the chain's first vertex. When endAt is nearer that
  // vertex, the radii are swapped on the chain's first edge: with radius 2, end radius 5 and endAt
  // 1 from the first vertex and 9 from the last, the first vertex gets 5. A tie keeps the default.
  if (dLast > dFirst) fillet.SetRadius(scale * *set.radiusEnd, scale * set.radius, h, 1);
  return std::nullopt;
}

std::optional<core::Error> loadSets(BRepFilletAPI_MakeFillet& fillet, const std::vector<FilletSet>& sets,
                                    const TopTools_IndexedMapOfShape& edges, double scale) {
  ContourList contours;
  for (std::size_t a = 0; a < sets.size(); ++a) {
    for (const std::int32_t index : sets[a].edges) {
      // Set indices are zero-based, while the kernel map is one-based.
      const TopoDS_Edge& e = TopoDS::Edge(edges(index + 1));
      // A non-zero contour means an earlier Add already took this edge into a tangent chain. The
      // edge is then only checked against the set that started that chain.
      if (const int c = fillet.Contour(e); c != 0) {
        if (auto failed = checkJoinedChain(sets, contours, c, a)) return failed;
        continue;
      }
      if (isVariable(sets[a])) {
        if (auto failed = addVariable(fillet, sets[a], e, scale)) return failed;
      } else {
        fillet.Add(scale * sets[a].radius, e);
      }
      // The chain is recorded after Add, so later edges of the same chain can find which set began
      // it.
      contours.emplace_back(fillet.Contour(e), a);
    }
  }
  return std::nullopt;
}

core::Result<TracedBody> attempt(const Body& body, const std::vector<FilletSet>& sets,
                                 const TopTools_IndexedMapOfShape& edges, double scale, const Progress* progress) {
  // Each attempt gets a fresh builder, since a builder holds the radii it was loaded with.
  BRepFilletAPI_MakeFillet fillet(body.shape(), ChFi3d_Rational);
  if (auto failed = loadSets(fillet, sets, edges, scale)) return *failed;
  return finishBlend(body, fillet, kFillet, progress);
}

bool worthRetrying(const core::Result<TracedBody>& r) {
  if (!core::isError(r)) return false;
  const int code = core::errorOf(r).code;
  // Cancellations and refusals are final, because shrinking the radii would not change them.
  return code != core::code::cancelled && code != core::code::refused;
}

}  // namespace

core::Result<TracedBody> filletEdgeSetsTraced(const Body& body, const std::vector<FilletSet>& sets,
                                              const Progress* progress) {
  // Radius checks need no kernel, so they run outside the guard.
  if (auto failed = checkRadii(sets)) return *failed;
  return occt::guarded<TracedBody>(kFillet, [&]() -> core::Result<TracedBody> {
    const TopTools_IndexedMapOfShape edges = occt::indexedEdges(body.shape());
    if (auto failed = checkEdges(body, sets, edges.Extent())) return *failed;
    auto first = attempt(body, sets, edges, 1.0, progress);
    if (!worthRetrying(first)) return first;
    // The kernel sometimes fails exactly at a size where faces meet; the
    // slightly smaller radii usually get past it.
    auto second = attempt(body, sets, edges, kRetryScale, progress);
    // When the retry also fails, the first error is returned, since it describes the radii the
    // caller asked for. For example, a radius of 10 is retried at 9.99999.
    return core::isError(second) ? first : second;
  });
}

}  // namespace torv::geom
