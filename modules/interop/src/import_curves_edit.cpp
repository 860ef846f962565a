#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "torv/interop/sketch_import.hpp"
#include "torv/sketch/sketch.hpp"

// Adding the collected curves to a sketch and joining their ends. Ends are
// compared only within the tolerance along x after one sort, and groups of
// ends within the tolerance of each other are kept in a union-find forest
// whose roots are the lowest end numbers.
namespace torv::kest::interop {
namespace {

struct CurveEnd {
  sketch::PointRef ref;
  math::Vector2 at;
};

// Lines, arcs, elliptical arcs and splines have ends; points, circles and
// ellipses take no part in the join.
bool hasEnds(const sketch::Entity& geometry) {
  const sketch::EntityKind kind = sketch::kindOf(geometry);
  return kind == sketch::EntityKind::line || kind == sketch::EntityKind::arc ||
         kind == sketch::EntityKind::ellipticalArc || kind == sketch::EntityKind::spline;
}

std::vector<CurveEnd> endsOf(const sketch::Sketch& s, const std::vector<std::uint64_t>& ids) {
  std::vector<CurveEnd> ends;
  for (const std::uint64_t id : ids) {
    const sketch::EntityRecord* record = s.findEntity(id);
    if (!record || !hasEnds(record->geometry)) continue;
    for (const sketch::PointRole role : {sketch::PointRole::start, sketch::PointRole::end}) {
      const sketch::PointRef ref{id, role, 0};
      const core::Result<math::Vector2> at = s.pointPosition(ref);
      if (!core::isError(at)) ends.push_back({ref, core::valueOf(at)});
    }
  }
  return ends;
}

// Iterative, with path compression, so that no chain of ends is deep enough
// to matter for the stack.
std::size_t rootOf(std::vector<std::size_t>& parent, std::size_t i) {
  std::size_t root = i;
  while (parent[root] != root) root = parent[root];
  while (parent[i] != root) {
    const std::size_t next = parent[i];
    parent[i] = root;
    i = next;
  }
  return root;
}

std::vector<std::size_t> groupedEnds(const std::vector<CurveEnd>& ends, double tolerance) {
  std::vector<std::size_t> order(ends.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&ends](std::size_t a, std::size_t b) { return ends[a].at.x < ends[b].at.x; });
  std::vector<std::size_t> parent(ends.size());
  std::iota(parent.begin(), parent.end(), 0);
  for (std::size_t a = 0; a + 1 < order.size(); ++a) {
    const CurveEnd& first = ends[order[a]];
    for (std::size_t b = a + 1; b < order.size(); ++b) {
      const CurveEnd& second = ends[order[b]];
      if (second.at.x - first.at.x > tolerance) break;
      if (second.ref.entity == first.ref.entity) continue;
      if (!(math::distance(first.at, second.at) <= tolerance)) continue;
      const std::size_t ri = rootOf(parent, order[a]);
      const std::size_t rj = rootOf(parent, order[b]);
      if (ri != rj) parent[std::max(ri, rj)] = std::min(ri, rj);
    }
  }
  return parent;
}

// Ties every end to the root of its group; constraints the sketch refuses
// (one it holds already) are not counted.
void joinEnds(sketch::Sketch& s, const std::vector<CurveEnd>& ends, double tolerance, std::uint64_t& coincident) {
  std::vector<std::size_t> parent = groupedEnds(ends, tolerance);
  for (std::size_t j = 0; j < ends.size(); ++j) {
    const std::size_t r = rootOf(parent, j);
    if (r == j) continue;
    sketch::Constraint c;
    c.kind = sketch::ConstraintKind::coincident;
    c.points = {ends[r].ref, ends[j].ref};
    if (!core::isError(s.addConstraint(std::move(c)))) ++coincident;
  }
}

}  // namespace

std::function<core::Result<bool>(sketch::Sketch&)> importCurvesEdit(const SketchCurveCollector& collector,
                                                                    const DxfImportOptions& options,
                                                                    std::uint64_t& coincident) {
  return [&collector, &options, &coincident](sketch::Sketch& s) -> core::Result<bool> {
    std::vector<std::uint64_t> ids;
    ids.reserve(collector.curves.size());
    for (const sketch::Entity& geometry : collector.curves) {
      core::Result<std::uint64_t> id = s.addEntity(geometry, false);
      if (core::isError(id)) return core::errorOf(id);
      ids.push_back(core::valueOf(id));
    }
    if (!options.constrain) return true;
    joinEnds(s, endsOf(s, ids), options.tolerance, coincident);
    return true;
  };
}

}  // namespace torv::kest::interop
