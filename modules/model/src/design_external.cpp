/*
 * Keeps components whose bodies come from another design. addExternalComponent makes an ordinary
 * component, fills it through setExternalBodies with fresh body ids and then attaches the link;
 * replaceExternalBodies refills it on an update, marking old, reused and new body ids stale.
 * setExternalBodies drops every old body record, releases ids no entry reuses and builds one body
 * per entry with a shape, reusing the id an entry names in replaces. The free functions record
 * where a link's file was found and whether it changed, for components directly and for Derive
 * features on a copy of their shared data.
 */
#include <algorithm>
#include <set>

#include "torv/model/derived_data.hpp"
#include "torv/model/design.hpp"

// Components that show another design's file, and where their links and
// those of Derive features were found.
namespace torv::kest::model {
namespace {

// Takes the id out of the design's bodies and out of every component's list.
void dropBodyRecord(Design& design, BodyId id) {
  auto& list = design.bodies;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const DesignBody& b) { return b.id == id; }), list.end());
  for (Component& c : design.components) c.bodies.erase(std::remove(c.bodies.begin(), c.bodies.end(), id), c.bodies.end());
}

// With no id to reuse a new body id is allocated; otherwise the old record is dropped and the id
// is registered as a body again, so the body keeps its identity across the update.
BodyId takenBodyId(Design& design, BodyId replaces) {
  if (!replaces) return BodyId(design.allocateId(ObjectKind::body));
  dropBodyRecord(design, replaces);
  design.kinds[replaces.value] = ObjectKind::body;
  return replaces;
}

// Moves name, face looks, material, shape and tags out of the entry, leaving it spent. An unnamed
// body is called after the count of bodies the component holds so far plus one, so the third one
// added becomes "Body3".
DesignBody linkedBody(Design::ExternalBody& e, BodyId id, ComponentId component, std::size_t held) {
  DesignBody b;
  b.id = id;
  b.component = component;
  b.name = e.name.empty() ? "Body" + std::to_string(held + 1) : std::move(e.name);
  b.visible = e.visible;
  b.look = e.appearance;
  b.faceLooks = std::move(e.faceAppearances);
  // Face looks are retargeted to the new id, since they arrive naming whatever body they had
  // before.
  for (FaceLook& look : b.faceLooks) look.face.body = id;
  if (!e.material.empty()) b.material = std::move(e.material);
  b.givenShape = e.shape;
  // The shape is copied into givenShape before being moved into shape, so both start equal.
  b.shape = std::move(e.shape);
  b.givenNaming = Naming{std::move(e.faceTags), std::move(e.rimTags)};
  b.source = std::move(e.source);
  // Naming is computed from the finished body, so it runs after every other field is set.
  b.naming = namingOf(b);
  return b;
}

}  // namespace

bool Design::isExternal(ComponentId id) const {
  const Component* c = findComponent(id);
  return c && c->external;
}

void Design::setExternalBodies(ComponentId id, std::vector<ExternalBody> entries) {
  Component* c = findComponent(id);
  if (!c) return;
  // Ids that some entry reuses must not be released, as takenBodyId hands them out again.
  std::set<BodyId> kept;
  for (const ExternalBody& e : entries)
    if (e.replaces) kept.insert(e.replaces);
  const std::vector<BodyId> old = std::move(c->bodies);
  c->bodies.clear();
  for (BodyId b : old) {
    // Every old record is dropped, but only ids nobody reuses are released.
    if (!kept.count(b)) forgetId(b.value);
    dropBodyRecord(*this, b);
  }
  for (ExternalBody& e : entries) {
    // Entries with no shape make no body.
    if (e.shape.isEmpty()) continue;
    const BodyId body = takenBodyId(*this, e.replaces);
    // Looked up again: dropping a replaced body may have changed any list.
    DesignBody made = linkedBody(e, body, id, findComponent(id)->bodies.size());
    bodies.push_back(std::move(made));
    findComponent(id)->bodies.push_back(body);
  }
}

core::Result<OccurrenceId> Design::addExternalComponent(ComponentId parent, std::string_view name, ExternalLink link,
                                                        const ExternalBodies& bodiesOf,
                                                        const math::Matrix4& placement) {
  // Both checks come before addComponent, so a refused link leaves no component behind.
  if (link.design.empty()) return core::refused("a link to another design needs that design's identifier");
  if (link.design == identifier) return core::refused("a design cannot be placed inside itself");
  auto added = addComponent(parent, name, placement);
  if (core::isError(added)) return added;
  const OccurrenceId occurrence = core::valueOf(added);
  const ComponentId made = findOccurrence(occurrence)->component;
  std::vector<ExternalBody> entries;
  // The callback is optional and is called with the id of the component just made.
  if (bodiesOf) entries = bodiesOf(made);
  // Reuse ids are cleared, so every body of a newly linked component gets a fresh id.
  for (ExternalBody& e : entries) e.replaces = BodyId();
  setExternalBodies(made, std::move(entries));
  // The link is set last, so isExternal holds only once the bodies are in place.
  findComponent(made)->external = std::move(link);
  return occurrence;
}

core::Result<bool> Design::replaceExternalBodies(ComponentId id, std::vector<ExternalBody> entries,
                                                 std::string stamp) {
  if (!isExternal(id)) return core::refused("only another design's file is updated");
  // Old bodies and the ids entries reuse are marked stale before the swap, and the bodies made are
  // marked after it.
  std::vector<BodyId> stale = findComponent(id)->bodies;
  for (const ExternalBody& e : entries)
    if (e.replaces) stale.push_back(e.replaces);
  markStale(stale);
  setExternalBodies(id, std::move(entries));
  markStale(findComponent(id)->bodies);
  ExternalLink& link = *findComponent(id)->external;
  link.stamp = std::move(stamp);
  // A successful update clears outOfDate and stores the new stamp.
  link.outOfDate = false;
  return true;
}

bool Design::setDerivedData(FeatureId id, std::shared_ptr<const DerivedData> data) {
  Feature* f = feature(id);
  if (!f || !data) return false;
  f->derived = std::move(data);
  // New derived data leaves the feature not computed, with its message cleared.
  f->health = FeatureHealth::notComputed;
  f->message.clear();
  return true;
}

// The component and its bodies stay; only the link and each body's source are cleared.
core::Result<bool> breakExternalLink(Design& design, ComponentId id) {
  if (!design.isExternal(id)) return core::refused("only another design's file has a link to break");
  Component& c = *design.findComponent(id);
  c.external.reset();
  for (BodyId b : c.bodies)
    if (DesignBody* body = design.findBody(b)) body->source.clear();
  return true;
}

bool setComponentLinkPath(Design& design, ComponentId id, const std::filesystem::path& found, bool resolved,
                          bool changed) {
  if (!design.isExternal(id)) return false;
  ExternalLink& link = *design.findComponent(id)->external;
  link.found = found;
  link.resolved = resolved;
  // Out of date only when the file was found and has changed.
  link.outOfDate = resolved && changed;
  return true;
}

bool setDeriveLinkPath(Design& design, FeatureId id, const std::filesystem::path& found, bool resolved,
                       bool changed) {
  Feature* f = design.feature(id);
  if (!f || !f->derived) return false;
  // The shared data is const, so a changed copy replaces the pointer and other holders of the old
  // data keep theirs.
  auto copy = std::make_shared<DerivedData>(*f->derived);
  copy->link.found = found;
  copy->link.resolved = resolved;
  copy->link.outOfDate = resolved && changed;
  f->derived = std::move(copy);
  return true;
}

// For component 42 the prefix is "x42".
std::string externalTagPrefix(ComponentId id) { return "x" + std::to_string(id.value); }

}  // namespace torv::kest::model
