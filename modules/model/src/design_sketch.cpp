/*
 * Creates sketch features and works out the frame each one lies in. A sketch is made on a plane,
 * which is either an origin plane of the same component or a plane feature, or on a flat face of a
 * body. For a plane feature or a face, the plane is found at creation, moved into the sketch's
 * component, and stored as the feature's frame with an upright placement. sketchFrame later
 * rebuilds the frame from the inputs: face and plane-feature sketches use the stored frame, while
 * origin-plane sketches use the origin frame with the current placement. setSketchPlacement
 * replaces the placement and marks the feature not computed.
 */
#include <cmath>

#include "torv/model/design.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

using ObjectIds = std::vector<std::uint64_t>;

// The origin is moved as a point, while the normal and x axis are moved as directions, so
// translation does not touch them.
FacePlane movedPlane(const FacePlane& plane, const math::Matrix4& transform) {
  return {transform.transformPoint(plane.origin), transform.transformDirection(plane.normal),
          transform.transformDirection(plane.x)};
}

// Yields an empty name when the component is missing, so the messages still build.
std::string componentName(const Design& design, ComponentId id) {
  const Component* c = design.findComponent(id);
  return c ? c->name : std::string();
}

// The checks both ways of making a sketch start with.
std::optional<core::Error> sketchMayBeMade(const Design& design, ComponentId component) {
  if (!design.findComponent(component)) return refused("Sketch: no such component");
  if (auto objection = editableComponent(design, component)) return refused("Sketch: " + *objection);
  if (!design.registry->find("sketch")) return refused("this program has no sketch feature");
  return std::nullopt;
}

// The first object id stored under the key, if any.
const std::uint64_t* firstObject(const Feature& f, std::string_view key) {
  const FeatureInputValue* value = f.inputValue(key);
  // Only the alternative at index 2 holds object ids; any other kind of input gives null.
  const auto* ids = value ? std::get_if<2>(value) : nullptr;
  return ids && !ids->empty() ? &ids->front() : nullptr;
}

bool holdsName(const Feature& f, std::string_view key) {
  const FeatureInputValue* value = f.inputValue(key);
  const auto* names = value ? std::get_if<3>(value) : nullptr;
  return names && !names->empty();
}

core::Result<SketchFrame> storedFrame(const Feature& f, const char* missing) {
  if (!f.frame) return refused(missing);
  return frameOnPlane(*f.frame, f.placement);
}

core::Result<SketchFrame> frameOnPlaneInput(const Design& design, const Feature& f, std::uint64_t plane) {
  // A plane-feature sketch relies on the frame stored at creation, not on a fresh lookup of the
  // plane.
  if (design.kindOf(plane) == ObjectKind::planeFeature)
    return storedFrame(f, "Sketch: the plane it lies on has not been found yet");
  auto origin = design.originOwner(plane);
  // The id must still belong to an origin whose index names a plane; otherwise the result is
  // notFound rather than a refusal.
  if (!origin || originKind(origin->index) != ObjectKind::originPlane)
    return core::notFound("Sketch: the plane it was drawn on is no longer in the design");
  if (origin->component != f.component)
    return refused("Sketch: its plane belongs to another component (" +
                   core::quoted(componentName(design, origin->component)) + ")");
  return frameOnPlane(originFrame(origin->index), f.placement);
}

}  // namespace

core::Result<FeatureId> Design::addSketch(ComponentId component, std::uint64_t plane, std::string_view name) {
  if (auto refusal = sketchMayBeMade(*this, component)) return *refusal;
  const ObjectKind kind = kindOf(plane);
  // Only origin planes are checked for their owner here; other kinds pass on to addFeature.
  if (kind == ObjectKind::originPlane) {
    auto origin = originOwner(plane);
    if (origin && origin->component != component)
      return refused("Sketch: that plane belongs to " + core::quoted(componentName(*this, origin->component)) +
                     ", not to " + core::quoted(componentName(*this, component)));
  }
  std::optional<FacePlane> workPlane;
  if (kind == ObjectKind::planeFeature) {
    auto found = planeOf(plane);
    if (core::isError(found)) return refused("Sketch: " + core::errorOf(found).message);
    // The plane is found in its own component and carried into the sketch's component by
    // transformBetween.
    workPlane = movedPlane(core::valueOf(found), transformBetween(planeComponent(plane), component));
  }
  auto id = addFeature("sketch", component, {{"plane", ObjectIds{plane}}}, name);
  // For an origin plane, workPlane stays empty and no frame is stored; sketchFrame derives it from
  // the origin later.
  if (core::isError(id) || !workPlane) return id;
  Feature* f = feature(core::valueOf(id));
  f->frame = workPlane;
  f->placement = uprightPlacement(*workPlane);
  return id;
}

core::Result<FeatureId> Design::addSketchOnFace(ComponentId component, const SubshapeName& face,
                                                std::string_view name) {
  if (auto refusal = sketchMayBeMade(*this, component)) return *refusal;
  // kind is stored as an int32, so the enum is cast to compare.
  if (face.kind != static_cast<std::int32_t>(SubshapeKind::face))
    return refused("Sketch: a sketch lies on a plane or on a flat face, not on an edge or a corner");
  const auto hits = findSubshapes(face);
  if (hits.empty()) return refused("Sketch: that face is not in the design");
  // When the name matches several subshapes, only the first hit is used.
  const DesignBody* body = findBody(hits.front().first);
  auto found = facePlaneOf(body->shape, hits.front().second);
  if (core::isError(found)) return refused("Sketch: " + core::errorOf(found).message);
  const FacePlane plane = movedPlane(core::valueOf(found), transformBetween(body->component, component));
  auto id = addFeature("sketch", component, {{"face", std::vector<SubshapeName>{face}}}, name);
  if (core::isError(id)) return id;
  Feature* f = feature(core::valueOf(id));
  f->frame = plane;
  f->placement = uprightPlacement(plane);
  return id;
}

core::Result<bool> Design::setSketchPlacement(FeatureId id, const SketchPlacement& placement) {
  Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  // NaN or infinite origin and angle values are refused before the feature is touched.
  if (!math::isFinite(placement.origin) || !std::isfinite(placement.angle))
    return refused(core::quoted(f->name) + ": a sketch's origin and angle must be finite numbers");
  f->placement = placement;
  f->health = FeatureHealth::notComputed;
  f->message.clear();
  return true;
}

core::Result<SketchFrame> Design::sketchFrame(FeatureId id) const {
  const Feature* f = feature(id);
  if (!f) return refused("no such feature");
  if (!f->sketch) return refused(core::quoted(f->name) + " is not a sketch");
  // Checked in order: a face input first, then a plane input, and finally a stored frame alone.
  if (holdsName(*f, "face")) return storedFrame(*f, "Sketch: the face it lies on has not been found yet");
  if (const std::uint64_t* plane = firstObject(*f, "plane")) return frameOnPlaneInput(*this, *f, *plane);
  return storedFrame(*f, "Sketch: Plane is not set");
}

const sketch::Sketch* Design::findSketch(FeatureId id) const {
  const Feature* f = feature(id);
  // Null both for a missing feature and for a feature that holds no sketch.
  return f ? f->sketch.get() : nullptr;
}

}  // namespace torv::kest::model
