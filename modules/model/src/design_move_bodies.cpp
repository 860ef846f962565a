/*
 * All checks run before any body moves: the target must exist and be editable, the list non-empty,
 * and each body known with an editable component, so a refusal leaves every body where it was.
 * Bodies already in the target are passed over and repeats in the list moved once. Each moved body
 * takes a name free among the target's bodies, and the moved ones are marked stale together at the
 * end.
 */
#include <algorithm>

#include "design_internal.hpp"
#include "torv/model/design.hpp"

// Moving bodies between components without copying them: a body keeps its
// id, shape, looks and maker; only the component holding it changes.
namespace torv::kest::model {
namespace {

using core::refused;
using design_detail::uniqueName;

}  // namespace

core::Result<bool> Design::moveBodies(const std::vector<BodyId>& list, ComponentId target) {
  if (!findComponent(target)) return refused("no such component to move the bodies to");
  if (list.empty()) return refused("no body was given");
  if (auto objection = editableComponent(*this, target)) return refused(*objection);
  std::vector<BodyId> moving;
  for (BodyId id : list) {
    const DesignBody* b = findBody(id);
    if (!b) return refused("no such body");
    if (b->component == target) continue;
    if (auto objection = editableComponent(*this, b->component)) return refused(*objection);
    if (std::find(moving.begin(), moving.end(), id) == moving.end()) moving.push_back(id);
  }

  for (BodyId id : moving) {
    DesignBody& b = *findBody(id);
    if (Component* from = findComponent(b.component)) std::erase(from->bodies, id);
    Component& to = *findComponent(target);
    // A name already in the target drops its trailing digits and takes the first free number from
    // 2: with Body3 taken, Body2, if that is free.
    b.name = uniqueName(b.name, [&](const std::string& name) {
      return std::any_of(to.bodies.begin(), to.bodies.end(),
                         [&](BodyId other) { return findBody(other)->name == name; });
    });
    b.component = target;
    to.bodies.push_back(id);
  }
  markStale(moving);
  // False when every body given was already in the target.
  return !moving.empty();
}

}  // namespace torv::kest::model
