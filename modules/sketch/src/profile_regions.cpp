// Regions from traced faces: loop records with areas and polygons, holes by
// winding number, a point inside each region, and the fixed region order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "box_grid.hpp"
#include "profile_build.hpp"

namespace torv::kest::sketch::detail {
namespace {

using math::Vector2;

// Union-find over the vertices joined by alive edges; each root is the
// smallest vertex of its component.
std::vector<std::int32_t> components(const Arrangement& a) {
  std::vector<std::int32_t> parent(a.vertices.size());
  for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = static_cast<std::int32_t>(v);
  auto root = [&](std::int32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (const auto& e : a.edges) {
    if (!e.alive) continue;
    std::int32_t x = root(e.va), y = root(e.vb);
    if (x != y) parent[std::max(x, y)] = std::min(x, y);
  }
  for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = root(static_cast<std::int32_t>(v));
  return parent;
}

struct LoopRecord {
  Loop loop;
  std::int32_t component = 0;
  std::uint64_t firstIndex = 0;  // smallest entity index among the pieces
  std::vector<std::int32_t> curveOf;  // per piece
};

LoopRecord loopOf(const Arrangement& a, const std::vector<std::int32_t>& halves,
                  const std::vector<std::int32_t>& root) {
  LoopRecord r;
  r.component = root[a.from(halves.front())];
  r.firstIndex = std::numeric_limits<std::uint64_t>::max();
  for (std::int32_t h : halves) {
    const Edge& e = a.edges[h >> 1];
    const SampledCurve& c = a.curves[e.curve];
    double from = (h & 1) ? e.tb : e.ta, to = (h & 1) ? e.ta : e.tb;
    r.loop.pieces.push_back({c.entity, from, to, c.pointAt(from), c.pointAt(to)});
    r.curveOf.push_back(e.curve);
    r.firstIndex = std::min(r.firstIndex, c.index);
    int n = integrationParts(c, from, to);
    r.loop.area += signedArea(c, from, to, n);
    for (int i = 0; i < 2 * n; ++i) r.loop.polygon.push_back(c.pointAt(from + (to - from) * i / (2 * n)));
  }
  return r;
}

// The polygon's box grown by far more than the rounding of the winding
// test's side products: about a point outside it the winding number is 0.
math::Bounds2 windingBox(const std::vector<Vector2>& polygon) {
  math::Bounds2 b;
  for (Vector2 p : polygon) b.add(p);
  if (b.isEmpty()) return b;
  double scale = std::max({std::fabs(b.min.x), std::fabs(b.max.x), std::fabs(b.min.y), std::fabs(b.max.y)});
  return b.grown((scale + std::max(b.size().x, b.size().y)) * 1e-6);
}

// The regions (loop indices) that may hold p: all of them, or those whose
// box holds it.
std::vector<std::int32_t> regionsNear(const Arrangement& a, const BoxGrid& grid, std::size_t count, Vector2 p) {
  std::vector<std::int32_t> found;
  if (a.search == Search::linear) {
    for (std::size_t i = 0; i < count; ++i) found.push_back(static_cast<std::int32_t>(i));
  } else {
    grid.boxesAt(p, found);
  }
  return found;
}

// The smallest region of another component around each clockwise loop takes
// it as a hole; on equal areas the earlier region.
void placeHoles(const Arrangement& a, const std::vector<LoopRecord>& loops, std::vector<Region>& regions,
                const std::vector<std::int32_t>& regionLoop) {
  std::vector<math::Bounds2> boxes;
  if (a.search == Search::indexed) {
    for (std::int32_t l : regionLoop) boxes.push_back(windingBox(loops[l].loop.polygon));
  }
  BoxGrid grid(std::move(boxes));
  for (const auto& hole : loops) {
    if (!(hole.loop.area < 0)) continue;
    Vector2 p = hole.loop.polygon.front();
    std::int32_t best = -1;
    for (std::int32_t r : regionsNear(a, grid, regions.size(), p)) {
      const LoopRecord& outer = loops[regionLoop[r]];
      if (outer.component == hole.component || windingNumber(outer.loop.polygon, p) == 0) continue;
      if (best < 0 || outer.loop.area < regions[best].outer.area ||
          (outer.loop.area == regions[best].outer.area && r < best)) {
        best = r;
      }
    }
    if (best < 0) continue;
    regions[best].holes.push_back(hole.loop);
    regions[best].area += hole.loop.area;
  }
}

// The first point a little left of an outline piece's middle that the region
// holds, trying ever smaller steps.
Vector2 insidePoint(const Arrangement& a, const Region& region, const std::vector<std::int32_t>& curveOf) {
  double s = std::sqrt(std::fabs(region.outer.area));
  for (double f : {0.3, 0.1, 0.03, 0.01, 0.001, 1e-4, 1e-5, 1e-6}) {
    for (std::size_t i = 0; i < region.outer.pieces.size(); ++i) {
      const auto& piece = region.outer.pieces[i];
      const SampledCurve* c = &a.curves[curveOf[i]];
      double m = (piece.from + piece.to) / 2;
      Vector2 d = c->derivativeAt(m);
      if (piece.from > piece.to) d = -d;
      double len = d.length();
      if (!(len > 0)) continue;
      Vector2 candidate = c->pointAt(m) + f * s * Vector2{-d.y, d.x} / len;
      if (region.contains(candidate)) return candidate;
    }
  }
  return region.outer.polygon.front();
}

}  // namespace

std::vector<Region> makeRegions(const Arrangement& a, const std::vector<std::vector<std::int32_t>>& faces) {
  auto root = components(a);
  std::vector<LoopRecord> loops;
  for (const auto& f : faces) loops.push_back(loopOf(a, f, root));
  std::vector<Region> regions;
  std::vector<std::int32_t> regionLoop;
  std::vector<std::uint64_t> firstIndex;
  for (std::size_t l = 0; l < loops.size(); ++l) {
    if (!(loops[l].loop.area > 0)) continue;
    regions.push_back({loops[l].loop, {}, loops[l].loop.area, {}});
    regionLoop.push_back(static_cast<std::int32_t>(l));
    firstIndex.push_back(loops[l].firstIndex);
  }
  placeHoles(a, loops, regions, regionLoop);
  for (std::size_t r = 0; r < regions.size(); ++r) {
    regions[r].inside = insidePoint(a, regions[r], loops[regionLoop[r]].curveOf);
  }
  std::vector<std::size_t> order(regions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    if (firstIndex[x] != firstIndex[y]) return firstIndex[x] < firstIndex[y];
    if (regions[x].inside.x != regions[y].inside.x) return regions[x].inside.x < regions[y].inside.x;
    return regions[x].inside.y < regions[y].inside.y;
  });
  std::vector<Region> sorted;
  sorted.reserve(regions.size());
  for (std::size_t i : order) sorted.push_back(std::move(regions[i]));
  return sorted;
}

}  // namespace torv::kest::sketch::detail
