/*
 * Resolves a feature's geometric inputs (planes, axes, points, sketches, sketch entities and
 * profiles) into the coordinates of the feature being computed in a regeneration pass. Work
 * planes, axes and points made by earlier features come through workGeometry, where the pass's
 * latest recorded outcome overrides the stored frame. Carrier moves each result from its owner's
 * component into the computing feature's component, then through the repetition in progress.
 * Entities and profiles take inputSketch's frame, which is already carried, so they are not
 * carried twice. A feature with an error still lends its last geometry, with one warning.
 */
#include <algorithm>

#include "input_labels.hpp"
#include "torv/model/design.hpp"
#include "torv/model/input_resolution.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/regen_pass.hpp"

namespace torv::kest::model {
namespace {

using core::refused;
using detail::labelOf;
using detail::warnOnce;

// A sketch line at most this long gives no direction. Longer ones are
// divided by their own length: normalized() would give the zero vector up
// to 1e-10 and so an axis without direction.
constexpr double kShortestAxisLine = 1e-12;

// Every profile reference builds its sketch's profiles with this tolerance.
constexpr double kProfileTolerance = 1e-6;

// Moves what was resolved in the element's component into the computing
// feature's component, then through the repetition in progress.
struct Carrier {
  // A reference, so the pass must outlive the Carrier.
  const RegenPass& pass;
  math::Matrix4 toFeature;
  // The component transform is skipped when it is the identity; the repetition step in point() and
  // direction() is applied either way.
  bool moves;

  Carrier(const RegenPass& p, ComponentId from) : pass(p), toFeature(p.componentTransform(from)) {
    moves = !toFeature.isIdentity();
  }
  [[nodiscard]] math::Vector3 point(math::Vector3 v) const {
    return pass.repeatedPoint(moves ? toFeature.transformPoint(v) : v);
  }
  [[nodiscard]] math::Vector3 direction(math::Vector3 v) const {
    return pass.repeatedDirection(moves ? toFeature.transformDirection(v) : v);
  }
  [[nodiscard]] FacePlane plane(const FacePlane& p) const {
    return {point(p.origin), direction(p.normal), direction(p.x)};
  }
  [[nodiscard]] SketchFrame frame(const SketchFrame& f) const {
    return {point(f.origin), direction(f.x), direction(f.y), direction(f.normal)};
  }
};

// What the work item knows of a work or sketch feature: its stored record,
// overridden by its outcomes here in order (the last wins).
FeatureHealth latestHealth(const RegenPass& pass, const Feature& f) {
  // Starts from the stored health; each later outcome for this feature replaces it, so with
  // outcomes warning then error the result is error.
  FeatureHealth health = f.health;
  for (const FeatureOutcome& o : pass.outcomes)
    if (o.feature == f.id) health = o.health;
  return health;
}

std::string usedAsItWas(const Feature& f) { return core::quoted(f.name) + " has an error: it is used as it was"; }

std::string entityPhrase(const sketch::Entity& geometry) {
  return std::string(sketch::kindPhrase(sketch::kindOf(geometry)));
}

}  // namespace

// Checks run in order: the feature exists, comes before the one computing, and is not suppressed.
// Then the plane is taken from the stored frame or a later outcome. A plane is used even when the
// feature has an error, with a warning; without a plane the refusal says whether it failed or was
// never computed.
core::Result<FacePlane> workGeometry(RegenPass& pass, const Design& design, std::uint64_t id, std::string_view label) {
  const std::string n(label);
  const std::size_t index = design.featureIndex(FeatureId(id));
  if (index >= design.features.size())
    return core::notFound(n + ": the feature it was given is no longer in the design");
  const Feature& f = design.features[index];
  const std::string q = n + ": " + core::quoted(f.name);
  // `>=` also refuses the feature currently computing (index equal to pass.index).
  if (index >= pass.index) return refused(q + " comes later in the timeline");
  if (f.suppressed) return refused(q + " is suppressed");
  std::optional<FacePlane> plane = f.frame;
  // The last outcome that has a plane wins; an outcome without one does not clear an earlier
  // plane.
  for (const FeatureOutcome& o : pass.outcomes)
    if (o.feature == f.id && o.plane) plane = o.plane;
  const FeatureHealth health = latestHealth(pass, f);
  if (plane) {
    if (health == FeatureHealth::error) warnOnce(pass, usedAsItWas(f));
    return *plane;
  }
  return refused(q + (health == FeatureHealth::error ? " has an error" : " has not been computed"));
}

core::Result<FacePlane> RegenContext::inputPlane(std::uint64_t id, std::string_view key) {
  RegenPass& p = *pass_;
  const std::string n = labelOf(p, key);
  const ObjectKind kind = p.design.kindOf(id);
  if (kind != ObjectKind::originPlane && kind != ObjectKind::planeFeature)
    return core::notFound(n + ": the plane it was given is no longer in the design");
  // Origin planes come straight from the design; plane features go through workGeometry's timeline
  // and health checks.
  auto found = kind == ObjectKind::originPlane ? p.design.planeOf(id) : workGeometry(p, p.design, id, n);
  if (core::isError(found)) return found;
  return Carrier(p, p.design.componentOf(id)).plane(core::valueOf(found));
}

// Sketch lines are returned in the sketch frame inputEntity already carried. Origin axes and axis
// features are carried here at the end.
core::Result<AxisLine> RegenContext::inputAxis(std::uint64_t id, std::string_view key) {
  RegenPass& p = *pass_;
  const std::string n = labelOf(p, key);
  AxisLine axis;
  switch (p.design.kindOf(id)) {
    case ObjectKind::sketchEntity: {
      auto entity = inputEntity(id, key);
      if (core::isError(entity)) return core::errorOf(entity);
      const InputEntity& e = core::valueOf(entity);
      const auto* line = std::get_if<sketch::Line>(&e.entity.geometry);
      if (!line) return refused(n + ": the sketch entity is " + entityPhrase(e.entity.geometry) + ", not a line");
      const math::Vector3 a = e.sketch.frame.pointAt(line->start);
      const math::Vector3 d = e.sketch.frame.pointAt(line->end) - a;
      const double length = d.length();
      // The negated comparison also refuses a NaN length. Example: a line of length 5e-13 is
      // refused; one of length 2 gives d divided by 2, a unit direction.
      if (!(length > kShortestAxisLine)) return refused(n + " has no direction");
      // Already in the feature's coordinates: the sketch frame was carried.
      return AxisLine{a, d.divided(length)};
    }
    case ObjectKind::originAxis: {
      auto found = p.design.axisOf(id);
      if (core::isError(found)) return found;
      axis = core::valueOf(found);
      break;
    }
    case ObjectKind::axisFeature: {
      auto found = workGeometry(p, p.design, id, n);
      if (core::isError(found)) return core::errorOf(found);
      // An axis feature's geometry is read as a FacePlane whose normal is the axis direction.
      axis = AxisLine{core::valueOf(found).origin, core::valueOf(found).normal};
      break;
    }
    // Any other kind, including an id the design does not know, is reported as no longer in the
    // design.
    default: return core::notFound(n + ": the axis it was given is no longer in the design");
  }
  const Carrier carry(p, p.design.componentOf(id));
  return AxisLine{carry.point(axis.origin), carry.direction(axis.direction)};
}

// Origin points and point features are carried at the end. A sketch point returns early because
// its sketch frame is already carried.
core::Result<math::Vector3> RegenContext::inputPoint(std::uint64_t id, std::string_view key) {
  RegenPass& p = *pass_;
  const std::string n = labelOf(p, key);
  math::Vector3 point;
  switch (p.design.kindOf(id)) {
    case ObjectKind::originPoint: {
      auto found = p.design.pointOf(id);
      if (core::isError(found)) return found;
      point = core::valueOf(found);
      break;
    }
    case ObjectKind::pointFeature: {
      auto found = workGeometry(p, p.design, id, n);
      if (core::isError(found)) return core::errorOf(found);
      point = core::valueOf(found).origin;
      break;
    }
    case ObjectKind::sketchEntity: {
      auto entity = inputEntity(id, key);
      if (core::isError(entity)) return core::errorOf(entity);
      const InputEntity& e = core::valueOf(entity);
      const auto* at = std::get_if<sketch::Point>(&e.entity.geometry);
      if (!at) return refused(n + ": the sketch entity is " + entityPhrase(e.entity.geometry) + ", not a point");
      return e.sketch.frame.pointAt(at->at);
    }
    default: return core::notFound(n + ": the point it was given is no longer in the design");
  }
  return Carrier(p, p.design.componentOf(id)).point(point);
}

// Builds the sketch as this feature sees it: stored sketch, plane and patterns, each replaced by
// later outcomes. Then its frame is placed on that plane, or asked of the design, and carried into
// the computing feature's coordinates.
core::Result<RegenContext::InputSketch> RegenContext::inputSketch(std::uint64_t sketchFeature, std::string_view key) {
  RegenPass& p = *pass_;
  const std::string n = labelOf(p, key);
  const Feature* f = p.design.feature(FeatureId(sketchFeature));
  if (!f || !f->sketch) return core::notFound(n + ": its sketch is no longer in the design");
  const std::string q = n + ": " + core::quoted(f->name);
  // Another component's sketch: the whole timeline is done again as one
  // work item, but this one still answers.
  if (p.component && f->component != p.component) p.shared.stop.exchange(true);
  // The timeline check comes after the stop flag is set, so a later sketch in another component
  // still asks for the whole-timeline pass.
  if (p.design.featureIndex(f->id) >= p.index) return refused(q + " comes later in the timeline");
  if (f->suppressed) return refused(q + " is suppressed");

  InputSketch found{f->id, f->sketch, {}, f->patterns};
  std::optional<FacePlane> plane = f->frame;
  // Sketch, plane and patterns are replaced independently, each by the last outcome that carries
  // it.
  for (const FeatureOutcome& o : p.outcomes) {
    if (o.feature != f->id) continue;
    if (o.sketch) found.sketch = o.sketch;
    if (o.plane) plane = o.plane;
    if (o.patterns) found.patterns = *o.patterns;
  }
  // Unlike workGeometry, an errored sketch is warned about before it is known to have a frame; it
  // is still returned.
  if (latestHealth(p, *f) == FeatureHealth::error) warnOnce(p, usedAsItWas(*f));
  if (plane) {
    found.frame = frameOnPlane(*plane, f->placement);
  } else {
    auto frame = p.design.sketchFrame(f->id);
    // A frame the design cannot give turns into a refusal that keeps the design's message.
    if (core::isError(frame)) return refused(n + ": " + core::errorOf(frame).message);
    found.frame = core::valueOf(frame);
  }
  // The only place a sketch frame is carried; inputEntity, inputAxis, inputPoint and inputProfiles
  // rely on it.
  found.frame = Carrier(p, f->component).frame(found.frame);
  return found;
}

// The entity is looked up in the sketch inputSketch resolved, which may be a newer sketch from an
// outcome. An entity the design still maps to a sketch can therefore be gone from it.
core::Result<RegenContext::InputEntity> RegenContext::inputEntity(std::uint64_t entity, std::string_view key) {
  RegenPass& p = *pass_;
  const std::optional<FeatureId> holder = p.design.sketchHolding(entity);
  if (!holder) return core::notFound(labelOf(p, key) + ": the sketch entity it was given is no longer in the design");
  auto sketch = inputSketch(holder->value, key);
  if (core::isError(sketch)) return core::errorOf(sketch);
  InputSketch& s = core::valueOf(sketch);
  const sketch::EntityRecord* record = s.sketch->findEntity(entity);
  if (!record)
    return core::notFound(labelOf(p, key) + ": the sketch entity it was given is no longer in " +
                          core::quoted(p.design.feature(*holder)->name));
  return InputEntity{*record, std::move(s)};
}

core::Result<std::vector<RegenContext::InputProfile>> RegenContext::inputProfiles(std::string_view key) {
  RegenPass& p = *pass_;
  const FeatureInputValue* v = p.feature ? p.feature->inputValue(key) : nullptr;
  // Alternative 6 of the input value holds profile references. An input that is unset or of
  // another kind gives an empty list, not an error.
  const auto* refs = v ? std::get_if<6>(v) : nullptr;
  if (!refs) return std::vector<InputProfile>();
  std::vector<InputProfile> found;
  std::size_t missing = 0;
  std::optional<core::Error> firstMissing;
  for (const ProfileRef& ref : *refs) {
    auto sketch = inputSketch(ref.sketch.value, key);
    // A sketch that cannot be resolved fails the whole input, whereas a region missing from a
    // resolved sketch is only counted.
    if (core::isError(sketch)) return core::errorOf(sketch);
    const InputSketch& s = core::valueOf(sketch);
    // Profiles are rebuilt for each reference, even when two references share a sketch.
    const sketch::Profiles profiles = sketch::buildProfiles(*s.sketch, kProfileTolerance);
    auto region = sketch::findRegion(profiles, ref.key);
    if (core::isError(region)) {
      ++missing;
      if (!firstMissing)
        firstMissing = core::notFound(labelOf(p, key) + ": " + core::quoted(p.design.feature(s.id)->name) + ": " +
                                      core::errorOf(region).message);
      continue;
    }
    found.push_back({s.id, s.sketch, profiles.regions[static_cast<std::size_t>(core::valueOf(region))], s.frame});
  }
  // All found returns the list; none found returns the first miss. Example: 3 references with 1
  // missing gives 2 profiles and "1 of its 3 regions are no longer there; the rest are used".
  if (missing == 0) return found;
  if (found.empty()) return *firstMissing;
  p.warnings.push_back(labelOf(p, key) + ": " + std::to_string(missing) + " of its " + std::to_string(refs->size()) +
                       " regions are no longer there; the rest are used");
  return found;
}

}  // namespace torv::kest::model
