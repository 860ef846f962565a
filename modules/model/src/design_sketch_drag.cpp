/*
 * Drags a sketch point or entity and stores the result. Both public methods check that the target
 * exists, then pass a drag call to dragged. dragged runs it on a copy of the stored sketch with
 * the design's solve settings and a fixed round limit. A drag that reports a message is refused,
 * and one that moved nothing returns its report without an edit. Otherwise the copy replaces the
 * sketch through editSketch.
 */
#include <functional>
#include <string>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::sketchFeatureOf;
using SketchDrag = std::function<sketch::DragReport(sketch::Sketch&)>;

constexpr std::int32_t kDragRounds = 80;

sketch::DragOptions dragSettings() {
  sketch::DragOptions options;
  // Copies the design's settings into the SolveOptions base of DragOptions, then overrides the
  // round count.
  static_cast<sketch::SolveOptions&>(options) = design_detail::sketchSolveSettings();
  options.iterations = kDragRounds;
  return options;
}

// Drags in a copy of the stored sketch and, when anything moved, stores the
// copy through the edit path, which solves it once more.
core::Result<sketch::DragReport> dragged(Design& design, FeatureId id, const SketchDrag& drag) {
  auto found = sketchFeatureOf(design, id);
  if (core::isError(found)) return core::errorOf(found);
  const Feature& f = *core::valueOf(found);
  sketch::Sketch copy = *f.sketch;
  const sketch::DragReport report = drag(copy);
  if (!report.message.empty()) return refused(core::quoted(f.name) + ": " + report.message);
  // An unmoved sketch is not stored, so the feature keeps its health and message.
  if (!report.moved) return report;
  auto edited = design.editSketch(id, [&copy](sketch::Sketch& s) -> core::Result<bool> {
    params::IdSource* const lease = s.ids;  // the edit's counter stays in place
    s = copy;
    s.ids = lease;
    return true;
  });
  if (core::isError(edited)) return core::errorOf(edited);
  return report;
}

}  // namespace

core::Result<sketch::DragReport> Design::dragSketchPoint(FeatureId id, const sketch::PointRef& point,
                                                         math::Vector2 target) {
  // The point is checked only when the feature holds a sketch; every other case is left to
  // dragged.
  if (const Feature* f = feature(id); f && f->sketch && core::isError(f->sketch->pointPosition(point)))
    return refused(core::quoted(f->name) + ": no such point");
  return dragged(*this, id, [&](sketch::Sketch& s) { return sketch::drag(s, point, target, dragSettings()); });
}

core::Result<sketch::DragReport> Design::dragSketchEntity(FeatureId id, std::uint64_t entity, math::Vector2 from,
                                                          math::Vector2 to) {
  if (const Feature* f = feature(id); f && f->sketch && !f->sketch->findEntity(entity))
    return refused(core::quoted(f->name) + ": no such entity");
  return dragged(*this, id, [&](sketch::Sketch& s) { return sketch::drag(s, entity, from, to, dragSettings()); });
}

}  // namespace torv::kest::model
