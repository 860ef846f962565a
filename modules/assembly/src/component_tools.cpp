/*
 * Builds two assembly tools on a design: a joint whose second side is a fixed frame chosen to sit
 * exactly on the first side as things stand now, and a new component that mirrors an occurrence's
 * bodies through a plane. Each checks its inputs first and returns a refusal prefixed with the
 * tool's name before changing the design. Only after every check passes does it add anything.
 * mirrorComponent removes the occurrence it added if the Mirror feature cannot be added.
 */
#include "torv/assembly/component_tools.hpp"

#include <algorithm>
#include <numbers>
#include <string>

#include "torv/assembly/joint_frame.hpp"
#include "torv/core/error.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

core::Error jointRefusal(const std::string& problem) { return core::refused("Joint: " + problem); }
core::Error mirrorRefusal(const std::string& problem) { return core::refused("Mirror component: " + problem); }

// True only for an origin plane whose owner is `component`, or a plane feature of `component`; any
// other kind of object gives false.
bool isPlaneOf(const model::Design& design, model::ComponentId component, std::uint64_t plane) {
  const model::ObjectKind kind = design.kindOf(plane);
  if (kind == model::ObjectKind::originPlane) {
    const auto owner = design.originOwner(plane);
    return owner && owner->component == component;
  }
  if (kind == model::ObjectKind::planeFeature) {
    const model::Feature* feature = design.feature(model::FeatureId{plane});
    return feature && feature->component == component;
  }
  return false;
}

}  // namespace

core::Result<std::uint64_t> addAsBuiltJoint(model::Design& design, model::ComponentId component,
                                            model::JointType type, const model::JointOrigin& one,
                                            const std::vector<model::OccurrenceId>& two, std::string_view name) {
  if (!design.findComponent(component)) return jointRefusal("no such component");
  if (const auto problem = model::checkJointOrigin(design, component, one)) return jointRefusal(*problem);
  // Side two is checked as an origin snap so that its path alone is validated; its real frame is
  // computed below.
  model::JointOrigin probe;
  probe.path = two;
  probe.snap = model::JointOriginKind::origin;
  if (const auto problem = model::checkJointOrigin(design, component, probe)) return jointRefusal(*problem);

  model::Joint sketchOfJoint;
  sketchOfJoint.component = component;
  sketchOfJoint.type = type;
  sketchOfJoint.one = one;
  const auto a = jointSideFrame(design, sketchOfJoint, 1);
  if (core::isError(a)) return jointRefusal(core::errorOf(a).message);

  // Composes placements from the innermost outward. For two = {p, q}, i = 2 gives placementOf(p,
  // q), then i = 1 gives placementOf(none, p) times that. The result carries coordinates of the
  // occurrence at the end of the path into the component's coordinates. An empty path runs no
  // step.
  math::Matrix4 w;
  for (std::size_t i = two.size(); i >= 1; --i) {
    const model::OccurrenceId outer = i == 1 ? model::OccurrenceId{} : two[i - 2];
    w = design.placementOf(outer, two[i - 1]) * w;
  }
  // A joint row turns frame B half a turn about X to meet frame A face to
  // face; the same turn here undoes it, so side two lands on side one.
  const math::Matrix4 f =
      math::inverse(w) * core::valueOf(a).matrix() * math::Matrix4::rotation({1, 0, 0}, std::numbers::pi);
  // A fixed snap stores the frame f outright, so side two stays where it was computed whatever the
  // bodies later do.
  model::JointOrigin second;
  second.path = two;
  second.snap = model::JointOriginKind::fixed;
  second.frame = model::rigidFrameOf(f);

  // Every offset and the angle are zero because f already puts side two on side one.
  const auto added = design.addJoint(component, type, one, second, "0 mm", "0 mm", "0 mm", "0 deg", name);
  if (core::isError(added)) return core::errorOf(added);
  design.setJointNew(core::valueOf(added), false);
  return core::valueOf(added);
}

core::Result<model::OccurrenceId> mirrorComponent(model::Design& design, model::ComponentId component,
                                                  model::OccurrenceId occurrence, std::uint64_t plane,
                                                  std::string_view name) {
  const model::Component* holder = design.findComponent(component);
  if (!holder) return mirrorRefusal("no such component");
  const model::Occurrence* source = design.findOccurrence(occurrence);
  if (!source || source->parent != component) {
    return mirrorRefusal("what it mirrors must be placed in " + core::quoted(holder->name));
  }
  const model::Component* mirrored = design.findComponent(source->component);
  std::vector<std::uint64_t> bodies;
  // A missing source component, or bodies with empty shapes, contribute nothing, which leads to
  // the refusal below.
  if (mirrored) {
    for (const model::BodyId id : mirrored->bodies) {
      const model::DesignBody* body = design.findBody(id);
      if (body && !body->shape.isEmpty()) bodies.push_back(id.value);
    }
  }
  const std::string sourceName = mirrored ? mirrored->name : std::string();
  if (bodies.empty()) return mirrorRefusal(core::quoted(sourceName) + " has no bodies to mirror");
  if (!isPlaneOf(design, component, plane)) {
    return mirrorRefusal("the plane must be an origin plane or a work plane of " + core::quoted(holder->name));
  }
  if (!design.registry->find("mirror")) return mirrorRefusal("this program has no Mirror feature");

  // An empty name gives "<source name> Mirror".
  const std::string newName = name.empty() ? sourceName + " Mirror" : std::string(name);
  const auto added = design.addComponent(component, newName, {});
  if (core::isError(added)) return core::errorOf(added);
  const model::OccurrenceId made = core::valueOf(added);
  // The feature goes into the new occurrence's own component, not into the holder.
  const model::ComponentId inside = design.findOccurrence(made)->component;
  model::FeatureArguments inputs;
  inputs["bodies"] = std::move(bodies);
  inputs["plane"] = std::vector<std::uint64_t>{plane};
  const auto feature = design.addFeature("mirror", inside, inputs, "Mirror of " + sourceName);
  if (core::isError(feature)) {
    (void)design.removeOccurrence(made);
    return core::errorOf(feature);
  }
  return made;
}

}  // namespace torv::kest::assembly
