#include <algorithm>
#include <cctype>

#include "torv/model/design.hpp"

// Moving bodies between components without copying them: a body keeps its
// id, shape, looks and maker; only the component holding it changes.
namespace torv::kest::model {
namespace {

using core::refused;

// The name itself when free; else its stem without trailing digits (the
// whole name when that leaves nothing) followed by 2, 3, ...
std::string movedBodyName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  std::size_t end = name.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  const std::string stem = end == 0 ? name : name.substr(0, end);
  for (std::uint64_t n = 2;; ++n)
    if (std::string candidate = stem + std::to_string(n); !taken(candidate)) return candidate;
}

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
    b.name = movedBodyName(b.name, [&](const std::string& name) {
      return std::any_of(to.bodies.begin(), to.bodies.end(),
                         [&](BodyId other) { return findBody(other)->name == name; });
    });
    b.component = target;
    to.bodies.push_back(id);
  }
  markStale(moving);
  return !moving.empty();
}

}  // namespace torv::kest::model
