// Dragging a point or an entity: the initial solve, the iterations of the
// dragged entity's group, and the dragged geometry written back.

#include "torv/sketch/drag.hpp"

#include <algorithm>
#include <cmath>

#include "drag_iterations.hpp"
#include "solve_steps.hpp"

namespace torv::kest::sketch {

namespace {

using numeric::Dual;

// Returns the first group listing the entity, or null.
const Group* groupOf(const std::vector<Group>& groups, std::uint64_t entity) {
  for (const auto& g : groups) {
    if (std::find(g.entities.begin(), g.entities.end(), entity) != g.entities.end()) return &g;
  }
  return nullptr;
}

// The diagonal of the sketch's bounds, at least 1, and 1 when there are no bounds. Dragger uses it
// as a length scale for step caps and thresholds.
double sketchSize(const Sketch& sketch) {
  const auto bounds = sketch.bounds();
  return bounds ? std::max(1.0, (bounds->max - bounds->min).length()) : 1.0;
}

// Drags on the solved work copy; true when the written geometry replaced its entities.
bool dragSolved(Sketch& work, std::uint64_t entity, const Pull& pull, const DragOptions& options,
                DragReport& report) {
  System system(work, false);
  const double t = scaledTolerance(work, options.tolerance);
  // The drag counts as reached when the pull residual's norm is within 100 times the scaled
  // tolerance.
  const double stop = 100 * t;
  const std::vector<double> start = system.values;
  const std::vector<Group> groups = groupsOf(system);
  const Group* group = groupOf(groups, entity);
  // With no group, no group variables, or no iterations allowed, nothing moves. The report is
  // still filled in from the current values.
  if (group && !group->variables.empty() && options.iterations > 0) {
    Dragger(system, *group, pull, t, sketchSize(work)).run(options.iterations, stop);
  }
  std::vector<Dual> pulls, holds;
  pull(system, pulls, holds);
  const double d = std::sqrt(numeric::sumOfSquares(pulls));
  report.reached = d <= stop;
  report.missedBy = report.reached ? 0 : d;
  report.moved = anyValueDiffers(system.values, start);
  // Values are written back only when some value moved. keepDragged then replaces work's entities,
  // after which `system` must not be used.
  return report.moved && keepDragged(work, system);
}

DragReport dragWith(Sketch& sketch, std::uint64_t entity, const Pull& pull, const DragOptions& options) {
  DragReport report;
  // The drag runs on a copy. A failed initial solve returns its message and leaves the sketch
  // untouched. Otherwise the copy replaces the sketch when the drag moved something or the initial
  // solve changed it.
  Sketch work = sketch;
  const SolveReport solved = solve(work, options);
  if (!solved.solved) {
    report.message = solved.message;
    return report;
  }
  dragSolved(work, entity, pull, options, report);
  if (report.moved || solved.changed) sketch = std::move(work);
  return report;
}

}  // namespace

DragReport drag(Sketch& sketch, const PointRef& point, math::Vector2 to, const DragOptions& options) {
  // An unresolvable point reference gives a default report.
  if (core::isError(sketch.pointPosition(point))) return {};
  const Pull pull = [point, to](const System& s, std::vector<Dual>& pulls, std::vector<Dual>& holds) {
    s.pullPoint(point, to, pulls, holds);
  };
  return dragWith(sketch, point.entity, pull, options);
}

DragReport drag(Sketch& sketch, std::uint64_t entity, math::Vector2 from, math::Vector2 to,
                const DragOptions& options) {
  const EntityRecord* record = sketch.findEntity(entity);
  if (!record) return {};
  // A point entity is dragged through its own point.
  if (kindOf(record->geometry) == EntityKind::point) return drag(sketch, PointRef{entity, PointRole::point, 0}, to, options);
  // The offset counts from the geometry handed in, before the initial solve.
  const Pull pull = [entity, was = record->geometry, from, to](const System& s, std::vector<Dual>& pulls,
                                                              std::vector<Dual>& holds) {
    s.pullEntity(entity, was, from, to, pulls, holds);
  };
  return dragWith(sketch, entity, pull, options);
}

}  // namespace torv::kest::sketch
