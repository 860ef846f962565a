#include <algorithm>

#include "torv/model/design.hpp"

// Rearranging the component tree without copying anything: a new component
// gathering bodies, and the order a parent lists its occurrences in.
namespace torv::kest::model {
namespace {

using core::refused;

}  // namespace

core::Result<OccurrenceId> Design::componentFromBodies(ComponentId parent, const std::vector<BodyId>& list,
                                                       std::string_view name) {
  if (list.empty()) return refused("no body was given");
  for (BodyId id : list)
    if (!findBody(id)) return refused("no such body");
  auto made = addComponent(parent, name, math::Matrix4::identity());
  if (core::isError(made)) return made;
  const OccurrenceId occurrence = core::valueOf(made);
  auto moved = moveBodies(list, findOccurrence(occurrence)->component);
  if (core::isError(moved)) {
    // The new component is placed nowhere else, so it goes with its occurrence.
    (void)removeOccurrence(occurrence);
    return core::errorOf(moved);
  }
  return occurrence;
}

core::Result<bool> Design::reorderOccurrence(OccurrenceId id, std::size_t position) {
  const Occurrence* o = findOccurrence(id);
  Component* parent = o ? findComponent(o->parent) : nullptr;
  if (!parent) return refused("no such occurrence");
  auto& list = parent->occurrences;
  const auto at = std::find(list.begin(), list.end(), id);
  if (at == list.end()) return refused("no such occurrence");
  const std::size_t from = static_cast<std::size_t>(at - list.begin());
  const std::size_t to = std::min(position, list.size() - 1);
  if (from == to) return false;
  list.erase(at);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), id);
  return true;
}

}  // namespace torv::kest::model
