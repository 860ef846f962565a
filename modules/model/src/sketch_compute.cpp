#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "torv/model/design.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"
#include "torv/model/sketch_feature.hpp"
#include "torv/model/sketch_projection.hpp"
#include "torv/sketch/solve.hpp"

// A sketch feature in regeneration: the stored sketch was solved for the
// model as it stood when it was edited. Here a private copy is brought up to
// date with what changed earlier in the timeline (its plane, what was
// projected into it, the parameters of its dimensions and patterns) and
// solved again only when some number actually changed.
namespace torv::kest::model {
namespace {

using core::refused;

// Solves after the first that settle the patterns with solved geometry.
constexpr int kSettleSolves = 3;

sketch::SolveOptions solveOptions(const sketch::Sketch* start) {
  sketch::SolveOptions options;
  options.tolerance = 1e-11;
  options.maxSteps = 200;
  options.stepDimensions = true;
  options.reference = start;
  return options;
}

// Equal number for number: a projection that gives the same numbers again
// must cost no solve.
struct SameNumbers {
  bool operator()(const sketch::Point& a, const sketch::Point& b) const { return a.at == b.at; }
  bool operator()(const sketch::Line& a, const sketch::Line& b) const { return a.start == b.start && a.end == b.end; }
  bool operator()(const sketch::Circle& a, const sketch::Circle& b) const {
    return a.center == b.center && a.radius == b.radius;
  }
  bool operator()(const sketch::Arc& a, const sketch::Arc& b) const {
    return a.center == b.center && a.radius == b.radius && a.start == b.start && a.end == b.end;
  }
  bool operator()(const sketch::Ellipse& a, const sketch::Ellipse& b) const {
    return a.center == b.center && a.radius_x == b.radius_x && a.radius_y == b.radius_y && a.rotation == b.rotation;
  }
  bool operator()(const sketch::EllipticalArc& a, const sketch::EllipticalArc& b) const {
    return a.center == b.center && a.radius_x == b.radius_x && a.radius_y == b.radius_y && a.rotation == b.rotation &&
           a.start == b.start && a.end == b.end;
  }
  bool operator()(const sketch::Spline& a, const sketch::Spline& b) const {
    return a.fit == b.fit && a.points == b.points && a.parameters == b.parameters;
  }
  template <class A, class B>
  bool operator()(const A&, const B&) const {
    return false;
  }
};

// Places the sketch: on a face or a work plane the plane is recorded as the
// feature's. The frame projections are made in; none when the sketch lies
// on an origin plane and projects nothing.
core::Result<std::optional<SketchFrame>> placeSketch(RegenContext& context, RegenPass& pass, const Feature& f) {
  if (!context.subshapeNames("face").empty()) {
    auto faces = context.inputSubshapes("face");
    if (core::isError(faces)) return core::errorOf(faces);
    const RegenContext::FoundSubshape& face = core::valueOf(faces).front();
    auto plane = facePlaneOf(face.shape, face.index);
    if (core::isError(plane)) return refused("Sketch: Face: " + core::errorOf(plane).message);
    pass.plane = core::valueOf(plane);
    return std::optional<SketchFrame>(frameOnPlane(*pass.plane, f.placement));
  }
  const std::vector<std::uint64_t> planes = context.ids("plane");
  if (!planes.empty() && pass.design.kindOf(planes.front()) == ObjectKind::planeFeature) {
    auto plane = context.inputPlane(planes.front(), "plane");
    if (core::isError(plane)) return core::errorOf(plane);
    pass.plane = core::valueOf(plane);
    return std::optional<SketchFrame>(frameOnPlane(*pass.plane, f.placement));
  }
  if (f.projections.empty()) return std::optional<SketchFrame>();
  auto frame = pass.design.sketchFrame(f.id);
  if (core::isError(frame)) return core::errorOf(frame);
  return std::optional<SketchFrame>(core::valueOf(frame));
}

// What an entity of another sketch gives now; none, with a warning, when it
// can no longer be resolved or projected. Only this warning is kept: those
// of resolving the other sketch are dropped.
std::optional<std::vector<sketch::Entity>> entityCurves(RegenContext& context, RegenPass& pass,
                                                        const SketchProjection& projection, const SketchFrame& frame) {
  const std::size_t mark = pass.warnings.size();
  auto source = context.inputEntity(projection.entity, "plane");
  pass.warnings.resize(mark);
  if (!core::isError(source)) {
    const RegenContext::InputEntity& e = core::valueOf(source);
    auto curve = projectedEntity(e.entity.geometry, e.sketch.frame, frame);
    if (!core::isError(curve)) return std::vector<sketch::Entity>{core::valueOf(curve)};
  }
  context.warn(
      "an entity of another sketch that was projected into the sketch can no longer be: what it gave stays "
      "where it was");
  return std::nullopt;
}

std::optional<std::vector<sketch::Entity>> sectionOf(RegenContext& context, const SketchProjection& projection,
                                                     const SketchFrame& frame) {
  std::vector<sketch::Entity> curves;
  if (const geom::Body* shape = context.currentBody(projection.body)) {
    const geom::Body body = *shape;
    auto cut = sectionCurves(context.bodyInFeatureFrame(projection.body, body), frame);
    if (!core::isError(cut)) curves = core::valueOf(cut);
  }
  if (!curves.empty()) return curves;
  context.warn("the sketch's plane no longer cuts " + context.describeBody(projection.body) +
               ": its section stays as it was");
  return std::nullopt;
}

// Every edge or corner the name finds now, each projected.
std::optional<std::vector<sketch::Entity>> subshapeCurves(RegenContext& context, RegenPass& pass,
                                                          const SketchProjection& projection,
                                                          const SketchFrame& frame) {
  const bool edge = projection.name.kind == static_cast<std::int32_t>(SubshapeKind::edge);
  std::vector<sketch::Entity> curves;
  for (const RegenContext::FoundSubshape& found : pass.findSubshapes(projection.name)) {
    auto curve = edge ? projectEdge(found.shape, found.index, frame) : projectVertex(found.shape, found.index, frame);
    if (!core::isError(curve)) curves.push_back(std::move(core::valueOf(curve)));
  }
  if (!curves.empty()) return curves;
  context.warn(std::string(edge ? "an edge" : "a corner") +
               " that was projected into the sketch no longer exists: what it gave stays where it was");
  return std::nullopt;
}

// Puts the curve in place of the entity; true when the sketch changed. A
// projected line keeps its direction, so an edge now walked the other way
// changes nothing.
bool reshape(sketch::Sketch& work, std::uint64_t id, sketch::Entity curve) {
  const sketch::EntityRecord* entity = work.findEntity(id);
  if (!entity) return false;
  const auto* was = std::get_if<sketch::Line>(&entity->geometry);
  if (auto* line = std::get_if<sketch::Line>(&curve); line && was)
    if (math::dot(was->end - was->start, line->end - line->start) < 0) std::swap(line->start, line->end);
  if (std::visit(SameNumbers{}, entity->geometry, curve)) return false;
  const bool sameKind = entity->geometry.index() == curve.index();
  auto changed = sameKind ? work.reshapeEntity(id, std::move(curve)) : work.setGeometry(id, std::move(curve));
  return !core::isError(changed);
}

// Brings every projection up to date, in list order; true when the sketch
// changed. A projection that gives nothing now leaves its entities where
// they were.
bool updateProjections(RegenContext& context, RegenPass& pass, const Feature& f, const SketchFrame& frame,
                       sketch::Sketch& work) {
  bool changed = false;
  for (const SketchProjection& projection : f.projections) {
    std::optional<std::vector<sketch::Entity>> curves;
    switch (projection.kind) {
      case ProjectionKind::entity: curves = entityCurves(context, pass, projection, frame); break;
      case ProjectionKind::section: curves = sectionOf(context, projection, frame); break;
      default: curves = subshapeCurves(context, pass, projection, frame); break;
    }
    if (!curves) continue;
    const std::size_t made = projection.made.size();
    if (curves->size() != made)
      context.warn("what was projected into the sketch now gives " + std::to_string(curves->size()) +
                   " curves where it gave " + std::to_string(made) + ": project it again to have them as they are");
    for (std::size_t t = 0; t < std::min(curves->size(), made); ++t)
      if (reshape(work, projection.made[t], std::move((*curves)[t]))) changed = true;
  }
  return changed;
}

// Gives the driving dimensions their parameters' values; true when one
// changed. Compared exactly: a parameter that kept its value costs no solve.
core::Result<bool> takeParameters(RegenContext& context, const params::ParameterTable& table,
                                  const sketch::Sketch& stored, sketch::Sketch& work) {
  bool changed = false;
  for (const sketch::Constraint& c : stored.constraints) {
    if (c.driven || c.parameter == 0) continue;
    const params::Parameter* p = table.findById(c.parameter);
    if (!p) continue;
    if (p->error)
      context.warn(std::string(sketch::constraintLabel(c.kind)) + " uses its last good value (" + p->name + ": " +
                   *p->error + ")");
    if (p->value.value == c.value) continue;
    auto set = work.setDimensionValue(c.id, p->value.value);
    if (core::isError(set)) return refused(p->name + ": " + core::errorOf(set).message);
    changed = true;
  }
  return changed;
}

}  // namespace

core::Result<bool> RegenContext::solveSketch() {
  RegenPass& p = *pass_;
  const Feature& f = *p.feature;
  if (!f.sketch) return true;
  const sketch::Sketch& stored = *f.sketch;
  sketch::Sketch work = stored;

  // Placement and reference geometry.
  auto frame = placeSketch(*this, p, f);
  if (core::isError(frame)) return core::errorOf(frame);
  bool changed = false;
  if (const std::optional<SketchFrame>& at = core::valueOf(frame); at && !f.projections.empty())
    changed = updateProjections(*this, p, f, *at, work);
  auto dimensions = takeParameters(*this, p.design.parameters, stored, work);
  if (core::isError(dimensions)) return dimensions;
  changed = core::valueOf(dimensions) || changed;

  // Patterns. New instances take the work item's temporary ids; the merge
  // gives them the design's, so no worker draws on the design's counter.
  std::vector<SketchPattern> patterns = f.patterns;
  const std::function<std::uint64_t()> nextId = [&p] { return p.nextTemporaryId++; };
  auto refresh = [&]() -> core::Result<bool> {
    if (patterns.empty()) return false;
    return refreshPatterns(work, patterns, p.design.parameters, nextId);
  };
  auto refreshed = refresh();
  if (core::isError(refreshed)) return refreshed;
  if (!changed && !core::valueOf(refreshed)) return true;

  // Solving, then settling the patterns with the solved geometry.
  sketch::SolveReport report = sketch::solve(work, solveOptions(&stored));
  if (!report.solved) return refused(report.message);
  for (int round = 0; round < kSettleSolves; ++round) {
    auto again = refresh();
    if (core::isError(again)) return again;
    if (!core::valueOf(again) || work.constraints.empty()) break;
    report = sketch::solve(work, solveOptions(nullptr));
    if (!report.solved) return refused(report.message);
  }
  p.sketch = std::make_shared<const sketch::Sketch>(std::move(work));
  if (!patterns.empty()) p.patterns = std::move(patterns);
  return true;
}

core::Result<bool> computeSketch(RegenContext& context) {
  if (context.subshapeNames("face").empty()) {
    auto frame = context.design().sketchFrame(context.feature().id);
    if (core::isError(frame)) return core::errorOf(frame);
  }
  return context.solveSketch();
}

}  // namespace torv::kest::model
