/*
 * Creates components and their placed occurrences, checks that placements are rigid, and edits
 * component and occurrence attributes. addComponent and placeComponent check the parent, the
 * parent's editability and the transform, then share newOccurrence, which stores the occurrence,
 * lists it under its parent and renames every occurrence of the placed component. placeComponent
 * also uses contains to refuse a placement that would make a component hold itself. The setters
 * find their object by id and report whether it was found; those returning a result also refuse
 * values they cannot accept.
 */
#include <algorithm>
#include <cmath>

#include "torv/model/design.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// Absolute tolerance used by isRigid, both on single matrix entries and on the dot products of the
// three axis vectors.
constexpr double kRigidTolerance = 1e-9;
constexpr const char* kNotRigid = "a component can only be moved and turned, not scaled, mirrored or sheared";

bool blankOnly(std::string_view name) {
  return name.find_first_not_of(" \t") == std::string_view::npos;
}

std::string occurrenceName(const std::string& component, int number) {
  return component + ":" + std::to_string(number);
}

}  // namespace

// Rigid means the three vectors built from the upper entries are unit length, mutually
// perpendicular and right-handed. Scaling by 2 gives dot(r0, r0) = 4 and is refused; the mirror
// with -1, 1, 1 on the diagonal passes every dot test but fails the final sign test.
bool isRigid(const math::Matrix4& t) {
  const auto& m = t.m;
  auto near = [](double value, double target) { return std::fabs(value - target) <= kRigidTolerance; };
  // A NaN fails these tests too, since its difference never compares as within the tolerance.
  if (!near(m[3], 0) || !near(m[7], 0) || !near(m[11], 0) || !near(m[15], 1)) return false;
  // The entries m[12] to m[14] enter no other test, so only this loop refuses an infinite or NaN
  // value there.
  for (double e : m)
    if (!std::isfinite(e)) return false;
  const math::Vector3 r0{m[0], m[4], m[8]}, r1{m[1], m[5], m[9]}, r2{m[2], m[6], m[10]};
  if (!near(dot(r0, r0), 1) || !near(dot(r0, r1), 0) || !near(dot(r0, r2), 0) || !near(dot(r1, r1), 1) ||
      !near(dot(r1, r2), 0) || !near(dot(r2, r2), 1))
    return false;
  // The triple product is the determinant, +1 for a turn and -1 for a mirror, so a positive sign
  // keeps turns only.
  return dot(r0, cross(r1, r2)) > 0;
}

// Allocates the component's id and one id per origin, each of the kind originKind gives for its
// index; the component is not placed anywhere until an occurrence of it is made.
ComponentId Design::newComponent(std::string name) {
  Component c;
  c.id = ComponentId(allocateId(ObjectKind::component));
  for (std::int32_t i = 0; i < kOriginCount; ++i) c.origin[i] = allocateId(originKind(i));
  c.name = std::move(name);
  components.push_back(std::move(c));
  return components.back().id;
}

// If the parent is not found the occurrence is still stored but listed under no component.
OccurrenceId Design::newOccurrence(ComponentId parent, ComponentId component, const math::Matrix4& transform) {
  Occurrence o;
  o.id = OccurrenceId(allocateId(ObjectKind::occurrence));
  o.parent = parent;
  o.component = component;
  o.transform = transform;
  OccurrenceId id = o.id;
  occurrences.push_back(std::move(o));
  if (Component* p = findComponent(parent)) p->occurrences.push_back(id);
  // Runs after the push so the new occurrence gets a number too, counted in the order occurrences
  // are stored.
  renumberOccurrences(component);
  return id;
}

core::Result<OccurrenceId> Design::addComponent(ComponentId parent, std::string_view name,
                                                const math::Matrix4& transform) {
  if (!findComponent(parent)) return refused("no such component to place it in");
  if (auto objection = editableComponent(*this, parent)) return refused(*objection);
  if (!isRigid(transform)) return refused(kNotRigid);
  // Only an empty name is replaced: the first "ComponentN", from N = 1, that no component uses, so
  // with Component1 and Component3 taken the new one is Component2. A name of blanks is kept as
  // given.
  std::string chosen(name);
  for (int n = 1; chosen.empty(); ++n) {
    std::string candidate = "Component" + std::to_string(n);
    bool taken = false;
    for (const Component& c : components) taken = taken || c.name == candidate;
    if (!taken) chosen = std::move(candidate);
  }
  ComponentId made = newComponent(std::move(chosen));
  return newOccurrence(parent, made, transform);
}

// Places an existing component again, so it gains another occurrence and every occurrence of it is
// renumbered.
core::Result<OccurrenceId> Design::placeComponent(ComponentId parent, ComponentId component,
                                                  const math::Matrix4& transform) {
  const Component* p = findComponent(parent);
  if (!p) return refused("no such component to place it in");
  const Component* c = findComponent(component);
  if (!c) return refused("no such component to place");
  if (component == root) return refused("the design itself cannot be placed inside a component");
  if (auto objection = editableComponent(*this, parent)) return refused(*objection);
  if (!isRigid(transform)) return refused(kNotRigid);
  // contains also returns true when both ids are equal, so placing a component inside itself is
  // refused here as well; placing A in B where B already holds A would close a loop.
  if (contains(component, parent))
    return refused(core::quoted(c->name) + " cannot be placed in " + core::quoted(p->name) + ": it would contain itself");
  return newOccurrence(parent, component, transform);
}

// Depth-first walk from outer over the components its occurrences place; visited stops a component
// reached through several occurrences from being expanded again, and missing components or
// occurrences are skipped.
bool Design::contains(ComponentId outer, ComponentId inner) const {
  std::vector<ComponentId> stack{outer};
  std::vector<ComponentId> visited;
  while (!stack.empty()) {
    ComponentId at = stack.back();
    stack.pop_back();
    if (at == inner) return true;
    if (std::find(visited.begin(), visited.end(), at) != visited.end()) continue;
    visited.push_back(at);
    const Component* c = findComponent(at);
    if (!c) continue;
    for (OccurrenceId id : c->occurrences)
      if (const Occurrence* o = findOccurrence(id)) stack.push_back(o->component);
  }
  return false;
}

core::Result<bool> Design::renameComponent(ComponentId id, std::string_view name) {
  Component* c = findComponent(id);
  if (!c) return refused("no such component");
  // blankOnly refuses an empty name and one of spaces and tabs only.
  if (blankOnly(name)) return refused("a component needs a name");
  c->name = std::string(name);
  renumberOccurrences(id);
  return true;
}

// Numbers run from 1 over all occurrences of the component in storage order, whatever their
// parents, giving names like "Bracket:1" and "Bracket:2".
void Design::renumberOccurrences(ComponentId id) {
  const Component* c = findComponent(id);
  if (!c) return;
  int number = 0;
  for (Occurrence& o : occurrences)
    if (o.component == id) o.name = occurrenceName(c->name, ++number);
}

core::Result<bool> Design::setOccurrenceTransform(OccurrenceId id, const math::Matrix4& transform) {
  Occurrence* o = findOccurrence(id);
  if (!o) return refused("no such occurrence");
  if (!isRigid(transform)) return refused(kNotRigid);
  o->transform = transform;
  return true;
}

bool Design::setOccurrenceVisible(OccurrenceId id, bool visible) {
  Occurrence* o = findOccurrence(id);
  if (o) o->visible = visible;
  return o != nullptr;
}

bool Design::setOccurrenceGrounded(OccurrenceId id, bool grounded) {
  Occurrence* o = findOccurrence(id);
  if (o) o->grounded = grounded;
  return o != nullptr;
}

bool Design::setOccurrenceAppearance(OccurrenceId id, const Appearance& look) {
  Occurrence* o = findOccurrence(id);
  // Returns false both for an unknown occurrence and for an appearance that fails isValid; the
  // occurrence keeps its old look then.
  if (!o || !look.isValid()) return false;
  o->look = look;
  return true;
}

bool Design::setOriginVisible(ComponentId id, std::int32_t index, bool visible) {
  Component* c = findComponent(id);
  if (!c) return false;
  // The index is trusted by the callers' contract, but one outside 0 to 6
  // would write past the array.
  if (index >= 0 && index < kOriginCount) c->originVisible[index] = visible;
  return true;
}

bool Design::setBomKind(ComponentId id, BomKind bom) {
  Component* c = findComponent(id);
  if (c) c->bom = bom;
  return c != nullptr;
}

bool Design::setComponentMaterial(ComponentId id, std::string_view material) {
  Component* c = findComponent(id);
  if (c) c->material = std::string(material);
  return c != nullptr;
}

bool Design::setComponentProperties(ComponentId id, Properties p) {
  Component* c = findComponent(id);
  if (c) c->properties = std::move(p);
  return c != nullptr;
}

std::vector<OccurrenceId> Design::occurrencesOf(ComponentId id) const {
  std::vector<OccurrenceId> list;
  for (const Occurrence& o : occurrences)
    if (o.component == id) list.push_back(o.id);
  return list;
}

// Default means no colour, full opacity, no metalness or roughness and no named appearance.
bool Appearance::isDefault() const {
  return !rgb && opacity == 1 && !metalness && !roughness && appearance.empty();
}

// Opacity and any metalness or roughness given must lie in 0 to 1; the colour is not checked here.
bool Appearance::isValid() const {
  auto unit = [](double v) { return v >= 0 && v <= 1; };  // false for NaN
  return unit(opacity) && (!metalness || unit(*metalness)) && (!roughness || unit(*roughness));
}

}  // namespace torv::kest::model
