/*
 * Gives a feature's compute code its view of one regeneration pass; every method forwards to the
 * RegenPass it points at. It reads the feature's inputs, looks up body shapes as they stand in the
 * pass, and records new, changed, removed or replaced bodies into the pass result. Reads are noted
 * so the stored result lists the bodies a feature depended on. When the pass serves one component,
 * touching a body of another component raises the shared stop flag. Writes collect in
 * result.writes and reach the pass's body map only when commitChanges runs.
 */
#include "torv/model/regen_context.hpp"

#include <algorithm>

#include "torv/model/design.hpp"
#include "torv/model/regen_pass.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// Null when the pass has no feature or the feature has no value for the key.
const FeatureInputValue* inputOf(const RegenPass& pass, std::string_view key) {
  return pass.feature ? pass.feature->inputValue(key) : nullptr;
}

// The occurrence path of the first placed occurrence of the component; the
// root's is empty. None when the component is placed nowhere.
std::optional<std::vector<OccurrenceId>> firstPlacement(const std::vector<PlacedOccurrence>& placed,
                                                        ComponentId component) {
  for (const PlacedOccurrence& p : placed)
    if (p.component == component) return p.path;
  return std::nullopt;
}

bool isProperPrefix(const std::vector<OccurrenceId>& prefix, const std::vector<OccurrenceId>& path) {
  return prefix.size() < path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

}  // namespace

const Feature& RegenContext::feature() const { return *pass_->feature; }
const FeatureType* RegenContext::type() const { return pass_->type; }
const Design& RegenContext::design() const { return pass_->design; }

// Empty when the input is missing or holds an alternative other than the string at variant index
// 4.
std::string RegenContext::choice(std::string_view key) const {
  const FeatureInputValue* v = inputOf(*pass_, key);
  const std::string* option = v ? std::get_if<4>(v) : nullptr;
  return option ? *option : std::string();
}

// False both for a missing input and for one that does not hold the bool at index 5.
bool RegenContext::flag(std::string_view key) const {
  const FeatureInputValue* v = inputOf(*pass_, key);
  const bool* set = v ? std::get_if<5>(v) : nullptr;
  return set && *set;
}

// Returns a copy of the id list, or an empty list when the input is absent or of another kind.
std::vector<std::uint64_t> RegenContext::ids(std::string_view key) const {
  const FeatureInputValue* v = inputOf(*pass_, key);
  const std::vector<std::uint64_t>* list = v ? std::get_if<2>(v) : nullptr;
  return list ? *list : std::vector<std::uint64_t>();
}

std::vector<BodyId> RegenContext::componentBodies(ComponentId component) {
  RegenPass& p = *pass_;
  // The component goes into readsAllIn even when the call then stops, so the result records a
  // whole-component read without duplicates.
  auto& all = p.result.readsAllIn;
  if (std::find(all.begin(), all.end(), component) == all.end()) all.push_back(component);
  // A pass serving one component cannot answer for another component's bodies. Raising the shared
  // stop makes the regeneration fall back to a single work item, so the empty list returned here
  // is not merged.
  if (p.component && component != p.component) {
    p.shared.stop.exchange(true);
    return {};
  }
  // Design bodies of the component come first, then bodies created in this pass, each kept only
  // while it is in the pass's body map, so removed bodies drop out.
  std::vector<BodyId> found;
  if (const Component* c = p.design.findComponent(component))
    for (BodyId id : c->bodies)
      if (p.bodies.contains(id)) found.push_back(id);
  for (const NewBody& n : p.newBodies)
    if (n.component == component && p.bodies.contains(n.id)) found.push_back(n.id);
  for (BodyId id : found) p.noteBodyRead(id);
  return found;
}

// Reads the committed body map, so changes still pending in result.writes are not visible until
// commitChanges. Returns null when the body is not there, and the read is noted either way.
const geom::Body* RegenContext::currentBody(BodyId id) {
  pass_->noteBodyRead(id);
  auto it = pass_->bodies.find(id);
  return it == pass_->bodies.end() ? nullptr : &it->second.shape;
}

const Naming* RegenContext::currentNaming(BodyId id) {
  pass_->noteBodyRead(id);
  auto it = pass_->bodies.find(id);
  return it == pass_->bodies.end() ? nullptr : &it->second.naming;
}

BodyId RegenContext::addBody(geom::Body shape, Naming naming, std::string_view name) {
  RegenPass& p = *pass_;
  // Only the first error is kept in pendingError. The default BodyId returned tests as false for
  // callers such as replaceInAssembly.
  if (shape.isEmpty()) {
    if (p.pendingError.empty()) p.pendingError = p.label() + " made a body with no shape";
    return {};
  }
  const std::size_t n = p.result.created.size();
  BodyId id;
  // The n-th body created reuses the id the n-th creation had in the previous result, which keeps
  // ids stable while creation order holds; with previous created [7, 9], the second addBody
  // returns 9. Past that count, a temporary id comes from this pass's counter, and the body is
  // queued in newBodies to get a real id at merge.
  if (p.previous && p.previous->created.size() > n) {
    id = p.previous->created[n];
  } else {
    id = BodyId(p.nextTemporaryId++);
    p.newBodies.push_back({id, p.feature->component, std::string(name), p.feature->id});
  }
  p.result.created.push_back(id);
  p.recordChange(id, std::move(shape), std::move(naming));
  return id;
}

core::Result<bool> RegenContext::modifyBody(BodyId id, geom::Body shape, Naming naming) {
  RegenPass& p = *pass_;
  // Existence is checked through bodyExists, which sees pending writes, so a body removed earlier
  // by the same feature counts as gone. Bodies created in this pass have no DesignBody and skip
  // the editability test.
  p.noteBodyAccess(id);
  if (!p.bodyExists(id)) return core::notFound(p.label() + ": " + p.describeBody(id) + " does not exist at this point");
  if (const DesignBody* b = p.design.findBody(id))
    if (auto objection = editableComponent(p.design, b->component)) return refused(p.label() + ": " + *objection);
  if (shape.isEmpty()) return refused(p.label() + " left " + p.describeBody(id) + " with no shape");
  p.noteBodyRead(id);
  // A body handed over through bodyInFeatureFrame was moved into the feature's frame. The inverse
  // moves the result back, so the stored shape stays in its component's own frame.
  if (auto moved = p.transforms.find(id); moved != p.transforms.end()) {
    auto back = shape.transformed(math::inverse(moved->second));
    if (core::isError(back))
      return refused(p.label() + ": " + p.describeBody(id) + " could not be put back in its component");
    shape = std::move(core::valueOf(back));
  }
  p.recordChange(id, std::move(shape), std::move(naming));
  return true;
}

core::Result<bool> RegenContext::removeBody(BodyId id) {
  RegenPass& p = *pass_;
  p.noteBodyAccess(id);
  if (!p.bodyExists(id)) return core::notFound(p.label() + ": " + p.describeBody(id) + " does not exist at this point");
  if (const DesignBody* b = p.design.findBody(id))
    if (auto objection = editableComponent(p.design, b->component)) return refused(p.label() + ": " + *objection);
  p.noteBodyRead(id);
  // Removal is recorded as an empty shape, which applyChanges turns into erasing the body.
  p.recordChange(id, geom::Body(), Naming());
  return true;
}

core::Result<BodyId> RegenContext::replaceInAssembly(BodyId id, geom::Body shape, Naming naming) {
  RegenPass& p = *pass_;
  p.noteBodyAccess(id);
  const DesignBody* replaced = p.design.findBody(id);
  if (!replaced || !p.bodyExists(id))
    return core::notFound(p.label() + ": " + p.describeBody(id) + " does not exist at this point");
  const ComponentId assembly = p.feature->component;
  const Component* a = p.design.findComponent(assembly);
  const std::string q = core::quoted(a ? a->name : std::string());
  if (replaced->component == assembly)
    return refused(p.label() + ": " + p.describeBody(id) + " is " + q +
                   "'s own body: \"this assembly only\" is for the bodies of components placed in it");
  // Only each component's first placement is used, and the root's path is empty. The body's
  // component must lie strictly below the assembly: assembly [3] with body [3, 8] passes and
  // leaves r.path = [8], while [3] or [4, 8] is refused.
  const std::vector<PlacedOccurrence> placed = p.design.placedOccurrences();
  auto assemblyPath = assembly == p.design.root ? std::optional<std::vector<OccurrenceId>>(std::vector<OccurrenceId>())
                                                : firstPlacement(placed, assembly);
  auto bodyPath = firstPlacement(placed, replaced->component);
  if (!assemblyPath || !bodyPath || !isProperPrefix(*assemblyPath, *bodyPath))
    return refused(p.label() + ": " + p.describeBody(id) + " is not of a component placed in " + q);
  if (shape.isEmpty()) return refused(p.label() + " left " + p.describeBody(id) + " with no shape");
  p.noteBodyRead(id);
  const std::string name = replaced->name;
  const BodyId made = addBody(std::move(shape), std::move(naming), name);
  // A default id from addBody means its reason is in pendingError.
  if (!made) return refused(p.pendingError);
  AssemblyReplacement r;
  r.body = made;
  r.path.assign(bodyPath->begin() + static_cast<std::ptrdiff_t>(assemblyPath->size()), bodyPath->end());
  r.replaced = id;
  p.result.replaces.push_back(std::move(r));
  return made;
}

void RegenContext::commitChanges() {
  RegenPass& p = *pass_;
  for (const MadeBody& m : p.result.writes) {
    // Each body's state is saved only on its first commit, and a body absent then is saved as
    // none. restoreBefore can then return to the state before any commit, erasing bodies that did
    // not exist.
    if (p.before.contains(m.id)) continue;
    auto now = p.bodies.find(m.id);
    p.before.emplace(m.id, now == p.bodies.end() ? std::nullopt : std::optional<BodyState>(now->second));
  }
  p.applyChanges(p.result.writes);
}

void RegenContext::setWorkPlane(const FacePlane& plane) { pass_->plane = plane; }

void RegenContext::setWorkAxis(const AxisLine& axis) {
  // The axis becomes a FacePlane through its origin with the axis direction second and the x unit
  // vector third. setWorkPoint does the same with the z and x unit vectors.
  pass_->plane = FacePlane{axis.origin, axis.direction, math::Vector3{1, 0, 0}};
}

void RegenContext::setWorkPoint(const math::Vector3& point) {
  pass_->plane = FacePlane{point, math::Vector3{0, 0, 1}, math::Vector3{1, 0, 0}};
}

void RegenContext::warn(std::string text) { pass_->warnings.push_back(std::move(text)); }

bool RegenContext::cancelled() const { return pass_->cancelled(); }

std::string RegenContext::describeBody(BodyId id) const { return pass_->describeBody(id); }

geom::Body RegenContext::bodyInFeatureFrame(BodyId id, const geom::Body& shape) {
  return pass_->bodyInFeatureFrame(id, shape);
}

math::Vector3 RegenContext::repeatedPoint(const math::Vector3& point) const { return pass_->repeatedPoint(point); }

math::Vector3 RegenContext::repeatedDirection(const math::Vector3& direction) const {
  return pass_->repeatedDirection(direction);
}

}  // namespace torv::kest::model
