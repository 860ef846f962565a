// Editing a sketch. Every operation tests everything before its first change,
// so a refusal leaves the sketch exactly as it was.
#include <algorithm>
#include <charconv>
#include <string>

#include "constraint_refs.hpp"
#include "torv/core/error.hpp"
#include "torv/sketch/geometry_check.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;

// Ids are unsigned 64-bit, past what integerText takes.
std::string idText(std::uint64_t id) {
  // 24 characters hold the largest 64-bit value, which has 20 digits.
  char text[24];
  auto end = std::to_chars(text, text + sizeof text, id).ptr;
  return std::string(text, end);
}

std::string labelOf(const Constraint& c) { return std::string(constraintLabel(c.kind)); }

// Compares kind and the two reference lists through detail::listsMatch. Value, driven flag and
// option are not compared.
bool sameRelation(const Constraint& a, const Constraint& b) {
  return a.kind == b.kind && detail::listsMatch(a.entities, b.entities) &&
         detail::listsMatch(a.points, b.points);
}

core::Error duplicateRefusal(const Constraint& c) {
  if (c.kind == ConstraintKind::distance) {
    return refused("Distance: these two points have a distance already (change its value)");
  }
  if (!isDimension(c.kind)) return refused(labelOf(c) + ": that is constrained so already");
  return refused(labelOf(c) + ": that has this dimension already (change its value)");
}

}  // namespace

// Turns a node reference at index 0 into the spline's start and one at the last index into its
// end. A node named either way then compares equal. For example, with 5 points, node 0 becomes
// start, node 4 becomes end, and nodes 1 to 3 stay nodes.
void Sketch::rewriteSplineNodes(Constraint& c) const {
  for (auto& p : c.points) {
    if (p.role != PointRole::node) continue;
    const EntityRecord* record = findEntity(p.entity);
    const auto* spline = record ? std::get_if<Spline>(&record->geometry) : nullptr;
    if (!spline) continue;
    auto n = static_cast<std::int64_t>(spline->points.size());
    if (p.index == 0) p = {p.entity, PointRole::start, 0};
    else if (p.index == n - 1) p = {p.entity, PointRole::end, 0};
  }
}

// The first stored constraint that `c` repeats. A dimension repeats another
// only with the same option; a distance or a relation repeats regardless.
// Only constraints stating a relation of the same hash can repeat it.
const Constraint* Sketch::findDuplicate(const Constraint& c) const {
  // Dimensions other than distance repeat another only with the same option.
  bool sided = isDimension(c.kind) && c.kind != ConstraintKind::distance;
  auto repeats = [&](const Constraint& s) { return sameRelation(s, c) && !(sided && s.option != c.option); };
  // While the index is stale, all constraints are scanned in order.
  if (!indexMatchesLists()) {
    auto it = std::find_if(constraints.begin(), constraints.end(), repeats);
    return it == constraints.end() ? nullptr : &*it;
  }
  const std::uint64_t hash = detail::relationHash(c);
  const Constraint* first = nullptr;
  std::size_t cursor = 0;
  // One hash may cover several constraints. The lowest address is kept, which is the earliest in
  // the vector, so the result matches the linear scan. Index positions past the end are skipped.
  while (const auto at = index_.relations.next(hash, cursor)) {
    const Constraint* s = *at < constraints.size() ? &constraints[*at] : nullptr;
    if (s && repeats(*s) && (!first || s < first)) first = s;
  }
  return first;
}

core::Result<std::uint64_t> Sketch::addEntity(Entity geometry, bool construction) {
  refreshIndex();
  auto accepted = checkGeometry(std::move(geometry));
  if (core::isError(accepted)) return core::errorOf(accepted);
  std::uint64_t id = newId();
  entities.push_back({id, std::move(core::valueOf(accepted)), construction, false});
  indexAppendedEntity();
  return id;
}

core::Result<bool> Sketch::insertEntity(EntityRecord record) {
  refreshIndex();
  // Id 0 is refused here, as it is by insertConstraint and renumberEntity.
  if (record.id == 0) return refused("a sketch entity has no id");
  if (idInUse(record.id)) return refused("sketch entity " + idText(record.id) + " is there twice");
  auto accepted = checkGeometry(std::move(record.geometry));
  if (core::isError(accepted)) return core::errorOf(accepted);
  // The id is reserved only after every test passes, so a refusal leaves the id counter untouched.
  reserveId(record.id);
  record.geometry = std::move(core::valueOf(accepted));
  entities.push_back(std::move(record));
  indexAppendedEntity();
  return true;
}

core::Result<std::uint64_t> Sketch::addConstraint(Constraint c) {
  refreshIndex();
  // Rewritten before the check and the duplicate search, so a spline end named by node index
  // matches one named by role.
  rewriteSplineNodes(c);
  auto fit = checkConstraint(c);
  if (core::isError(fit)) return core::errorOf(fit);
  // Only addConstraint searches for repeats; insertConstraint keeps the stored id and does not.
  if (findDuplicate(c)) return duplicateRefusal(c);
  c.id = newId();
  constraints.push_back(std::move(c));
  indexAppendedConstraint();
  return constraints.back().id;
}

core::Result<bool> Sketch::insertConstraint(Constraint c) {
  refreshIndex();
  if (c.id == 0) return refused("a sketch constraint has no id");
  if (idInUse(c.id)) return refused("sketch constraint " + idText(c.id) + " is there twice");
  rewriteSplineNodes(c);
  auto fit = checkConstraint(c);
  if (core::isError(fit)) return core::errorOf(fit);
  reserveId(c.id);
  constraints.push_back(std::move(c));
  indexAppendedConstraint();
  return true;
}

core::Result<bool> Sketch::removeEntity(std::uint64_t id) {
  if (!findEntity(id)) return refused("the sketch has no such entity");
  std::erase_if(entities, [id](const EntityRecord& e) { return e.id == id; });
  // Every constraint that names the entity goes with it.
  std::erase_if(constraints, [id](const Constraint& c) { return detail::namesEntity(c, id); });
  rebuildIndex();
  return true;
}

core::Result<bool> Sketch::removeConstraint(std::uint64_t id) {
  if (!findConstraint(id)) return refused("the sketch has no such constraint");
  std::erase_if(constraints, [id](const Constraint& c) { return c.id == id; });
  rebuildIndex();
  return true;
}

void Sketch::removeConstraintsAt(const PointRef& ref) {
  const auto erased = std::erase_if(constraints, [&ref](const Constraint& c) {
    return std::find(c.points.begin(), c.points.end(), ref) != c.points.end();
  });
  if (erased > 0) rebuildIndex();
}

core::Result<bool> Sketch::setGeometry(std::uint64_t id, Entity geometry) {
  EntityRecord* record = findEntityToChange(id);
  if (!record) return refused("the sketch has no such entity");
  auto accepted = checkGeometry(std::move(geometry));
  if (core::isError(accepted)) return core::errorOf(accepted);
  // The geometry is replaced first, because checkConstraint reads the new kind. Unlike
  // reshapeEntity, the kind may change here.
  record->geometry = std::move(core::valueOf(accepted));
  // A new kind may leave constraints on the entity without their points or
  // their sense; those go, silently.
  const auto erased = std::erase_if(constraints, [this, id](const Constraint& c) {
    return detail::namesEntity(c, id) && core::isError(checkConstraint(c));
  });
  if (erased > 0) rebuildIndex();
  return true;
}

core::Result<bool> Sketch::reshapeEntity(std::uint64_t id, Entity geometry) {
  EntityRecord* record = findEntityToChange(id);
  if (!record) return refused("the sketch has no such entity");
  // Keeping the kind, and for a spline its point count and fit, leaves every reference valid. For
  // that reason neither constraints nor the index are touched.
  EntityKind was = kindOf(record->geometry);
  EntityKind now = kindOf(geometry);
  if (was != now) {
    return refused(std::string(kindPhrase(was)) + " cannot become " + std::string(kindPhrase(now)));
  }
  if (const auto* old = std::get_if<Spline>(&record->geometry)) {
    const auto& next = std::get<Spline>(geometry);
    if (next.points.size() != old->points.size()) return refused("a spline keeps the number of points it has");
    if (next.fit != old->fit) {
      return refused("a spline through its points cannot become one drawn toward them, nor the other way");
    }
  }
  auto accepted = checkGeometry(std::move(geometry));
  if (core::isError(accepted)) return core::errorOf(accepted);
  record->geometry = std::move(core::valueOf(accepted));
  return true;
}

bool Sketch::setConstruction(std::uint64_t id, bool construction) noexcept {
  EntityRecord* record = findEntityToChange(id);
  if (record) record->construction = construction;
  return record != nullptr;
}

bool Sketch::setReference(std::uint64_t id, bool reference) noexcept {
  EntityRecord* record = findEntityToChange(id);
  if (record) record->reference = reference;
  return record != nullptr;
}

// A dimension made driving again holds the geometry with its stored value, so
// that value must pass the check here: stored unchecked, it would make the
// sketch refuse to load later.
core::Result<bool> Sketch::setDriven(std::uint64_t id, bool driven) {
  Constraint* c = findConstraintToChange(id);
  if (!c) return refused("the sketch has no such constraint");
  if (!isDimension(c->kind)) return refused(labelOf(*c) + " is not a dimension: it cannot be driven");
  // Only turning a driven dimension into a driving one needs the value check.
  if (c->driven && !driven) {
    Constraint driving = *c;
    driving.driven = false;
    auto fit = checkConstraint(driving);
    if (core::isError(fit)) return fit;
  }
  c->driven = driven;
  return true;
}

core::Result<bool> Sketch::setParameter(std::uint64_t id, std::uint64_t parameter) {
  Constraint* c = findConstraintToChange(id);
  if (!c) return refused("the sketch has no such constraint");
  if (!isDimension(c->kind)) return refused(labelOf(*c) + " has no value for a parameter to give");
  c->parameter = parameter;
  return true;
}

core::Result<bool> Sketch::setDimensionValue(std::uint64_t id, double value) {
  Constraint* c = findConstraintToChange(id);
  if (!c) return refused("the sketch has no such constraint");
  if (!isDimension(c->kind)) return refused(labelOf(*c) + " has no value");
  if (c->driven) {
    return refused(labelOf(*c) + ": a driven dimension's value is what the geometry measures; it cannot be set");
  }
  // A copy is checked so that a refusal leaves the stored value unchanged.
  Constraint changed = *c;
  changed.value = value;
  auto fit = checkConstraint(changed);
  if (core::isError(fit)) return fit;
  c->value = value;
  return true;
}

// Reports failure with false rather than a message. References are rewritten in both point and
// entity lists, and the index is rebuilt from them.
bool Sketch::renumberEntity(std::uint64_t from, std::uint64_t to) {
  EntityRecord* record = findEntityToChange(from);
  if (!record || to == 0 || idInUse(to)) return false;
  record->id = to;
  for (auto& c : constraints) {
    for (auto& p : c.points) {
      if (p.entity == from) p.entity = to;
    }
    std::replace(c.entities.begin(), c.entities.end(), from, to);
  }
  rebuildIndex();
  return true;
}

// Each constraint holding `from` gets `to` in its place. It is kept only if it still passes its
// check and repeats no other stored constraint. Otherwise it is erased, and i stays put so the
// next constraint slides into position i. Constraints already moved take part in later repeat
// tests.
void Sketch::movePointReferences(const PointRef& from, const PointRef& to) {
  std::size_t i = 0;
  while (i < constraints.size()) {
    Constraint moved = constraints[i];
    auto& points = moved.points;
    if (std::find(points.begin(), points.end(), from) == points.end()) {
      ++i;
      continue;
    }
    std::replace(points.begin(), points.end(), from, to);
    bool fits = !core::isError(checkConstraint(moved));
    bool repeats = std::any_of(constraints.begin(), constraints.end(), [&](const Constraint& s) {
      return &s != &constraints[i] && sameRelation(s, moved);
    });
    if (fits && !repeats) {
      constraints[i] = std::move(moved);
      ++i;
    } else {
      constraints.erase(constraints.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  rebuildIndex();
}

}  // namespace torv::kest::sketch
