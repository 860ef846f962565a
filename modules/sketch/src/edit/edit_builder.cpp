/*
 * Carries out the staged edit: every changing step first checks failed(), then acts on the working
 * copy, and any error the sketch returns goes through take(), which keeps only the first. add()
 * and the constrain calls record new ids in made_, so the caller learns what the operation
 * created. finish() is the single point where the target changes: it hands back the recorded error
 * and leaves the target as it was, or moves the working copy into the target and returns the made
 * lists.
 */
#include "edit/edit_builder.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "torv/sketch/constraint_effect.hpp"

namespace torv::kest::sketch {

Constraint makeConstraint(ConstraintKind kind, std::vector<PointRef> points, std::vector<std::uint64_t> entities,
                          double value) {
  Constraint c;
  c.kind = kind;
  c.points = std::move(points);
  c.entities = std::move(entities);
  // Only dimension kinds keep the value; every other kind stores 0, so a value passed by mistake
  // is dropped.
  c.value = isDimension(kind) ? value : 0;
  return c;
}

void EditBuilder::take(const core::Error& error) {
  // The first error wins; later refusals are dropped, which is why the reported refusal is always
  // the earliest one.
  if (!error_) error_ = error;
}

void EditBuilder::fail(std::string message) { take(core::refused(std::move(message))); }

bool EditBuilder::changeable(std::uint64_t entity, std::string_view operation) {
  const EntityRecord* e = working_.findEntity(entity);
  // A missing entity is not reported here, and the result reflects any earlier failure as well as
  // this check.
  if (e && e->reference)
    fail(std::string(operation) + ": reference geometry is given from outside the sketch and cannot be changed in it");
  return !failed();
}

bool EditBuilder::checkChosen(const std::vector<std::uint64_t>& ids) {
  if (ids.empty()) fail("nothing was chosen");
  // Stops at the first failure. Duplicates are found by searching the ids before the current one:
  // for {4, 7, 4}, the third id finds 4 at the front and fails as chosen twice. A missing id is
  // reported before a duplicate of it.
  for (auto it = ids.begin(); it != ids.end() && !failed(); ++it) {
    if (!working_.findEntity(*it))
      fail("the sketch has no such entity");
    else if (std::find(ids.begin(), it, *it) != it)
      fail("an entity was chosen twice");
  }
  return !failed();
}

std::uint64_t EditBuilder::add(Entity geometry, bool construction) {
  if (failed()) return 0;
  auto id = working_.addEntity(std::move(geometry), construction);
  if (core::isError(id)) {
    take(core::errorOf(id));
    return 0;
  }
  made_.entities.push_back(core::valueOf(id));
  return core::valueOf(id);
}

void EditBuilder::reshape(std::uint64_t id, Entity geometry) {
  if (failed()) return;
  auto done = working_.reshapeEntity(id, std::move(geometry));
  if (core::isError(done)) take(core::errorOf(done));
}

void EditBuilder::remove(std::uint64_t id) {
  if (failed()) return;
  auto done = working_.removeEntity(id);
  if (core::isError(done)) take(core::errorOf(done));
}

void EditBuilder::setGeometry(std::uint64_t id, Entity geometry) {
  if (failed()) return;
  auto done = working_.setGeometry(id, std::move(geometry));
  if (core::isError(done)) take(core::errorOf(done));
}

void EditBuilder::setConstruction(std::uint64_t id, bool construction) {
  if (!failed()) working_.setConstruction(id, construction);
}

void EditBuilder::removeConstraintsAt(const PointRef& point) {
  if (!failed()) working_.removeConstraintsAt(point);
}

void EditBuilder::moveLineEnd(const PointRef& end, math::Vector2 point) {
  if (failed()) return;
  const EntityRecord* e = working_.findEntity(end.entity);
  const Line* line = e ? std::get_if<Line>(&e->geometry) : nullptr;
  // Also fails, with the same message, when the entity exists but is not a line.
  if (!line) return fail("the sketch has no such entity");
  Line moved = *line;
  (end.role == PointRole::start ? moved.start : moved.end) = point;
  reshape(end.entity, moved);
}

std::uint64_t EditBuilder::splitLine(std::uint64_t id, math::Vector2 p, math::Vector2 q) {
  if (failed()) return 0;
  const EntityRecord* e = working_.findEntity(id);
  const Line* line = e ? std::get_if<Line>(&e->geometry) : nullptr;
  if (!line) {
    fail("the sketch has no such entity");
    return 0;
  }
  // The old geometry is copied because reshape() replaces the record that line points into. For
  // (0,0)–(10,0) with p=(4,0) and q=(6,0), id becomes (0,0)–(4,0) and the new piece becomes
  // (6,0)–(10,0).
  const Line before = *line;
  const bool construction = e->construction;
  reshape(id, Line{before.start, p});
  const std::uint64_t piece = add(Line{q, before.end}, construction);
  // The old end point now belongs to the piece, so the constraints on it move there; nothing moves
  // when add() failed.
  if (piece) working_.movePointReferences({id, PointRole::end, 0}, {piece, PointRole::end, 0});
  return piece;
}

std::uint64_t EditBuilder::splitArc(std::uint64_t id, double a, double b) {
  if (failed()) return 0;
  const EntityRecord* e = working_.findEntity(id);
  const Arc* arc = e ? std::get_if<Arc>(&e->geometry) : nullptr;
  if (!arc) {
    fail("the sketch has no such entity");
    return 0;
  }
  const Arc before = *arc;
  const bool construction = e->construction;
  // The entity keeps the angles from its start to a, and the piece covers b to the old end.
  reshape(id, Arc{before.center, before.radius, before.start, a});
  const std::uint64_t piece = add(Arc{before.center, before.radius, b, before.end}, construction);
  if (piece) working_.movePointReferences({id, PointRole::end, 0}, {piece, PointRole::end, 0});
  return piece;
}

void EditBuilder::unjoin(const PointRef& a, const PointRef& b) {
  if (failed()) return;
  // Iterates over a copy, because removeConstraint() changes working_.constraints during the loop.
  const std::vector<Constraint> constraints = working_.constraints;
  for (const Constraint& c : constraints) {
    // Only the first two points are compared; coincidents with fewer points are skipped.
    if (c.kind != ConstraintKind::coincident || c.points.size() < 2) continue;
    const bool joins = (c.points[0] == a && c.points[1] == b) || (c.points[0] == b && c.points[1] == a);
    if (joins) (void)working_.removeConstraint(c.id);
  }
}

void EditBuilder::constrain(Constraint c) {
  if (failed()) return;
  auto id = working_.addConstraint(std::move(c));
  if (core::isError(id))
    take(core::errorOf(id));
  else
    made_.constraints.push_back(core::valueOf(id));
}

void EditBuilder::tryConstrain(Constraint c) {
  if (failed()) return;
  auto id = working_.addConstraint(std::move(c));
  // A refusal leaves the edit unfailed and the constraint unrecorded.
  if (!core::isError(id)) made_.constraints.push_back(core::valueOf(id));
}

void EditBuilder::constrainIfNew(Constraint c) {
  if (failed()) return;
  // Classified against the working copy as it is now, so it includes what earlier steps of this
  // edit added.
  if (classifyConstraint(working_, c).effect == ConstraintEffect::Effect::adds) tryConstrain(std::move(c));
}

core::Result<Made> EditBuilder::finish() {
  if (error_) return *error_;
  // The target changes only here, and by a move of the whole working copy.
  target_ = std::move(working_);
  return std::move(made_);
}

core::Result<bool> EditBuilder::finishChanged() {
  // The made lists are discarded; only success or the refusal is passed on.
  auto done = finish();
  if (core::isError(done)) return core::errorOf(done);
  return true;
}

}  // namespace torv::kest::sketch
