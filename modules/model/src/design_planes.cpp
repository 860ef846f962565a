/*
 * Resolves the id of a plane, axis or point to its geometry. Each query first checks whether the
 * id is an origin entity of the matching kind and reads its origin frame. Otherwise it falls back
 * to a work feature of the matching kind and uses that feature's computed frame. An axis takes the
 * frame's origin and normal as its point and direction, and a point takes only the origin.
 * componentOf and planeComponent report which component owns such an entity.
 */
#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// The computed geometry of a work feature of the kind, or the error that
// says why there is none.
core::Result<FacePlane> workGeometry(const Design& design, std::uint64_t id, ObjectKind kind,
                                     const char* missing) {
  // A wrong kind, including an unknown id, gives not-found with the caller's message. The next
  // line dereferences the feature without a null check and relies on this kind test.
  if (design.kindOf(id) != kind) return core::notFound(missing);
  const Feature* f = design.feature(FeatureId(id));
  // A feature of the right kind whose frame is not yet computed is refused instead of reported as
  // not found.
  if (!f->frame) return refused(core::quoted(f->name) + " has not been computed yet");
  return *f->frame;
}

std::optional<OriginRef> originOfKind(const Design& design, std::uint64_t id, ObjectKind kind) {
  auto origin = design.originOwner(id);
  // No owner, or an origin of another kind, gives nullopt, so the caller falls through to work
  // features.
  if (!origin || originKind(origin->index) != kind) return std::nullopt;
  return origin;
}

bool isWorkFeature(ObjectKind kind) {
  return kind == ObjectKind::planeFeature || kind == ObjectKind::axisFeature || kind == ObjectKind::pointFeature;
}

}  // namespace

core::Result<FacePlane> Design::planeOf(std::uint64_t id) const {
  if (auto origin = originOfKind(*this, id, ObjectKind::originPlane)) return originFrame(origin->index);
  return workGeometry(*this, id, ObjectKind::planeFeature, "that plane is not in the design");
}

core::Result<AxisLine> Design::axisOf(std::uint64_t id) const {
  if (auto origin = originOfKind(*this, id, ObjectKind::originAxis)) {
    const FacePlane axis = originFrame(origin->index);
    return AxisLine{axis.origin, axis.normal};
  }
  auto found = workGeometry(*this, id, ObjectKind::axisFeature, "that axis is not in the design");
  // The lookup's error is passed on unchanged.
  if (core::isError(found)) return core::errorOf(found);
  return AxisLine{core::valueOf(found).origin, core::valueOf(found).normal};
}

core::Result<math::Vector3> Design::pointOf(std::uint64_t id) const {
  if (auto origin = originOfKind(*this, id, ObjectKind::originPoint)) return originFrame(origin->index).origin;
  auto found = workGeometry(*this, id, ObjectKind::pointFeature, "that point is not in the design");
  if (core::isError(found)) return core::errorOf(found);
  return core::valueOf(found).origin;
}

ComponentId Design::componentOf(std::uint64_t id) const {
  if (auto origin = originOwner(id)) return origin->component;
  // Only origins and the three work feature kinds have an owning component here; any other id
  // gives a null id.
  if (isWorkFeature(kindOf(id))) return feature(FeatureId(id))->component;
  return {};
}

ComponentId Design::planeComponent(std::uint64_t id) const {
  const ObjectKind kind = kindOf(id);
  // Axes and points give a null id here, even though componentOf would answer for them.
  if (kind != ObjectKind::originPlane && kind != ObjectKind::planeFeature) return {};
  return componentOf(id);
}

}  // namespace torv::kest::model
