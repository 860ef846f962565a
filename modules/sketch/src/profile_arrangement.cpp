// The planar arrangement of a sketch's curves: split where they cross or an
// end rests on another curve, joined at vertices, overlapping edges dropped.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "box_grid.hpp"
#include "crossing_seeds.hpp"
#include "profile_build.hpp"

namespace torv::kest::sketch::detail {
namespace {

using math::Vector2;
using Pair = std::pair<std::int32_t, std::int32_t>;

constexpr double kArrangementTwoPi = 2 * std::numbers::pi;

// Vertices in creation order; a point joins the first vertex within 2 × tol.
// The indexed form buckets vertices in cells a little wider than 2 × tol, so
// every vertex within reach of a point lies in the point's cell or a
// neighbour; it takes the lowest index among those, as the scan would.
class VertexSet {
 public:
  VertexSet(double tol, Search search, std::vector<Vector2>& vertices)
      : reach_(2 * tol), cell_(2 * tol * 1.01), indexed_(search == Search::indexed && tol > 0), vertices_(vertices) {}

  std::int32_t find(Vector2 p) {
    std::int32_t found = indexed_ ? findNear(p) : findByScan(p);
    if (found >= 0) return found;
    vertices_.push_back(p);
    auto index = static_cast<std::int32_t>(vertices_.size() - 1);
    if (indexed_) cells_[keyOf(cellOf(p.x), cellOf(p.y))].push_back(index);
    return index;
  }

 private:
  std::int32_t findByScan(Vector2 p) const {
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
      if (math::distance(vertices_[i], p) <= reach_) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

  std::int32_t findNear(Vector2 p) const {
    std::int32_t best = -1;
    std::int64_t cx = cellOf(p.x), cy = cellOf(p.y);
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        auto it = cells_.find(keyOf(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (std::int32_t i : it->second) {
          if ((best < 0 || i < best) && math::distance(vertices_[i], p) <= reach_) best = i;
        }
      }
    }
    return best;
  }

  // Clamped so far-off coordinates still give a cell; clamping keeps the
  // order, so near points stay in neighbouring cells.
  // A NaN coordinate (a curve spanning the whole number range) is within 2 tol
  // of nothing; it goes to cell 0 rather than through an undefined conversion.
  std::int64_t cellOf(double v) const {
    const double c = std::floor(v / cell_);
    return std::isnan(c) ? 0 : static_cast<std::int64_t>(std::clamp(c, -1e15, 1e15));
  }
  static std::uint64_t keyOf(std::int64_t x, std::int64_t y) {
    auto h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    return h ^ (static_cast<std::uint64_t>(y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2));
  }

  double reach_;
  double cell_;
  bool indexed_;
  std::vector<Vector2>& vertices_;
  // Keyed by a hash of the cell: two cells sharing a key only cost a few
  // extra distance tests.
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells_;
};

void sampleCurves(Arrangement& a, const Sketch& sketch) {
  for (std::size_t i = 0; i < sketch.entities.size(); ++i) {
    const auto& r = sketch.entities[i];
    if (r.construction || kindOf(r.geometry) == EntityKind::point) continue;
    a.curves.push_back(sampleCurve(r, i));
    const auto& c = a.curves.back();
    a.splits.push_back(c.closed ? std::vector<double>{} : std::vector<double>{c.t0, c.t1});
  }
}

std::vector<Pair> candidatePairs(const Arrangement& a, const BoxGrid& grid) {
  std::vector<Pair> pairs;
  auto n = static_cast<std::int32_t>(a.curves.size());
  if (a.search == Search::linear) {
    for (std::int32_t i = 0; i < n; ++i) {
      for (std::int32_t j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
    }
  } else {
    pairs = grid.meetingPairs();
    // The order of the appends to the split lists follows the plain scan.
    std::sort(pairs.begin(), pairs.end());
  }
  return pairs;
}

void splitAtCrossings(Arrangement& a, const BoxGrid& grid) {
  for (auto [i, j] : candidatePairs(a, grid)) {
    if (!boxesOverlap(a.curves[i], a.curves[j], a.tol)) continue;
    // Copied into the lambda by name: clang 14 cannot capture a structured binding.
    crossSegments(a.curves[i], a.curves[j], a.tol, [&a, i = i, j = j](double s, double t) {
      a.splits[i].push_back(s);
      a.splits[j].push_back(t);
    });
  }
}

// The curves that may hold the point E, ascending, as the plain scan visits them.
std::vector<std::int32_t> curvesNear(const Arrangement& a, const BoxGrid& grid, Vector2 e) {
  std::vector<std::int32_t> found;
  if (a.search == Search::linear) {
    for (std::size_t m = 0; m < a.curves.size(); ++m) found.push_back(static_cast<std::int32_t>(m));
  } else {
    grid.boxesAt(e, found);
    std::sort(found.begin(), found.end());
  }
  return found;
}

void splitAtRestingEnds(Arrangement& a, const BoxGrid& grid) {
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    const auto& curve = a.curves[k];
    if (curve.closed) continue;
    for (double end : {curve.t0, curve.t1}) {
      Vector2 e = curve.pointAt(end);
      for (std::int32_t m : curvesNear(a, grid, e)) {
        const auto& other = a.curves[m];
        if (std::size_t(m) == k || !other.boxContains(e, a.tol)) continue;
        double t = other.project(e);
        if (math::distance(other.pointAt(t), e) <= a.tol) a.splits[m].push_back(t);
      }
    }
  }
}

struct Retained {
  double t;
  std::int32_t v;
};

// The curve's split parameters that bound pieces longer than the vertex reach.
std::vector<Retained> retain(Arrangement& a, std::size_t k, VertexSet& vertices) {
  const auto& c = a.curves[k];
  auto& list = a.splits[k];
  if (c.closed && list.empty()) list.push_back(c.t0);
  std::sort(list.begin(), list.end());
  std::vector<Retained> kept;
  for (double t : list) {
    std::int32_t v = vertices.find(c.pointAt(t));
    if (!kept.empty() && kept.back().v == v) {
      double p = kept.back().t;
      if (math::distance(c.pointAt((t + p) / 2), a.vertices[v]) <= 2 * a.tol) {
        if (!c.closed && t == c.t1) kept.back().t = t;
        continue;
      }
    }
    kept.push_back({t, v});
  }
  if (c.closed && kept.size() >= 2 && kept.front().v == kept.back().v) {
    double mid = (kept.back().t + kept.front().t + kArrangementTwoPi) / 2;
    if (math::distance(c.pointAt(mid), a.vertices[kept.front().v]) <= 2 * a.tol) kept.pop_back();
  }
  return kept;
}

void makeEdges(Arrangement& a) {
  VertexSet vertices(a.tol, a.search, a.vertices);
  a.ends.assign(a.curves.size(), {-1, -1});
  for (std::size_t k = 0; k < a.curves.size(); ++k) {
    auto kept = retain(a, k, vertices);
    auto curve = static_cast<std::int32_t>(k);
    if (!a.curves[k].closed) a.ends[k] = {kept.front().v, kept.back().v};
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
      a.edges.push_back({curve, kept[i].t, kept[i + 1].t, kept[i].v, kept[i + 1].v, true});
    }
    if (a.curves[k].closed) {
      a.edges.push_back({curve, kept.back().t, kept.front().t + kArrangementTwoPi, kept.back().v, kept.front().v, true});
    }
  }
}

// Later edges joining the same two vertices along the same path as an
// earlier one die: coincident curves leave one edge.
void dropOverlaps(Arrangement& a) {
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> byEnds;
  for (std::size_t i = 0; i < a.edges.size(); ++i) {
    const auto& e = a.edges[i];
    auto lo = static_cast<std::uint64_t>(std::min(e.va, e.vb)), hi = static_cast<std::uint64_t>(std::max(e.va, e.vb));
    byEnds[(lo << 32) | hi].push_back(static_cast<std::int32_t>(i));
  }
  auto middle = [&](const Edge& e) { return a.curves[e.curve].pointAt((e.ta + e.tb) / 2); };
  for (auto& [key, group] : byEnds) {
    std::sort(group.begin(), group.end());
    for (std::size_t x = 0; x < group.size(); ++x) {
      if (!a.edges[group[x]].alive) continue;
      Vector2 mx = middle(a.edges[group[x]]);
      for (std::size_t y = x + 1; y < group.size(); ++y) {
        Edge& other = a.edges[group[y]];
        if (other.alive && math::distance(mx, middle(other)) <= 2 * a.tol) other.alive = false;
      }
    }
  }
}

void setAngles(Arrangement& a) {
  a.angles.resize(a.edges.size() * 2);
  for (std::size_t e = 0; e < a.edges.size(); ++e) {
    const Edge& edge = a.edges[e];
    const auto& c = a.curves[edge.curve];
    double step = (edge.tb - edge.ta) / 1000;
    Vector2 forward = c.pointAt(edge.ta + step) - c.pointAt(edge.ta);
    Vector2 backward = c.pointAt(edge.tb - step) - c.pointAt(edge.tb);
    a.angles[2 * e] = std::atan2(forward.y, forward.x);
    a.angles[2 * e + 1] = std::atan2(backward.y, backward.x);
  }
}

}  // namespace

Arrangement arrange(const Sketch& sketch, double tol, Search search) {
  Arrangement a;
  a.tol = tol;
  a.search = search;
  sampleCurves(a, sketch);
  std::vector<math::Bounds2> boxes;
  if (search == Search::indexed) {
    for (const auto& c : a.curves) boxes.push_back(c.box.grown(tol));
  }
  BoxGrid grid(std::move(boxes));
  splitAtCrossings(a, grid);
  splitAtRestingEnds(a, grid);
  makeEdges(a);
  dropOverlaps(a);
  setAngles(a);
  return a;
}

}  // namespace torv::kest::sketch::detail
