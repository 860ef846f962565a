// Independent groups of a sketch by union-find over entity positions: path
// halving on the way to a root, and the larger root pointed at the smaller, so
// every root is the smallest position of its tree and groups come out in the
// order of their first entities.

#include <cstdint>

#include "system.hpp"

namespace torv::kest::sketch {

namespace {

class Forest {
 public:
  explicit Forest(std::size_t size) : parent_(size) {
    for (std::size_t i = 0; i < size; ++i) parent_[i] = i;
  }

  std::size_t root(std::size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }

  void join(std::size_t a, std::size_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    if (a < b) {
      parent_[b] = a;
    } else {
      parent_[a] = b;
    }
  }

 private:
  std::vector<std::size_t> parent_;
};

// Sketch positions of the entities a constraint names: its point references
// in order, then its entity ids.
// Constraints are validated against the sketch, so every id has a position.
void entityPositions(const Constraint& c, const System& system, std::vector<std::size_t>& out) {
  out.clear();
  for (const auto& p : c.points) out.push_back(static_cast<std::size_t>(system.position(p.entity)));
  for (auto e : c.entities) out.push_back(static_cast<std::size_t>(system.position(e)));
}

}  // namespace

std::vector<Group> groupsOf(const System& system) {
  const auto& entities = system.sketch->entities;
  const auto& constraints = system.sketch->constraints;
  Forest forest(entities.size());
  std::vector<std::size_t> named;
  // A System with a fault has no equations: its constraints join nothing.
  const bool joined = system.fault.empty();
  for (const auto& c : constraints) {
    if (c.driven || !joined) continue;
    entityPositions(c, system, named);
    for (std::size_t k = 1; k < named.size(); ++k) forest.join(named[0], named[k]);
  }
  std::vector<Group> groups;
  std::vector<std::size_t> groupOfRoot(entities.size(), SIZE_MAX);
  std::vector<std::size_t> groupOfEntity(entities.size());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::size_t r = forest.root(i);
    if (groupOfRoot[r] == SIZE_MAX) {
      groupOfRoot[r] = groups.size();
      groups.emplace_back();
    }
    Group& g = groups[groupOfRoot[r]];
    groupOfEntity[i] = groupOfRoot[r];
    const EntityRecord& e = entities[i];
    g.entities.push_back(e.id);
    const std::int32_t first = system.slot(e.id)->first;
    const std::int32_t count = variableCount(e.geometry);
    for (std::int32_t k = 0; k < count; ++k) {
      if (!system.isHeld(e.id, k)) g.variables.push_back(first + k);
    }
  }
  for (std::size_t i = 0; i < constraints.size() && joined; ++i) {
    if (constraints[i].driven) continue;
    entityPositions(constraints[i], system, named);
    if (!named.empty()) groups[groupOfEntity[named[0]]].constraints.push_back(i);
  }
  return groups;
}

}  // namespace torv::kest::sketch
