/*
 * Moves, turns, scales, copies and mirrors chosen sketch entities, each as one similarity applied
 * through an EditBuilder. Move, rotate and scale reshape the chosen entities in place through
 * transformEntities. Copy and mirror go through copyTransformed. It adds a transformed copy of
 * each chosen entity, then carries over the constraints among the originals that still hold for
 * the images. Mirror also ties each original to its image with symmetric constraints about the
 * mirror line. Each public call checks its numbers first, then returns either a refusal or the
 * edit's finish result.
 */
#include "torv/sketch/move_edits.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "edit/copies.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;

// The smallest scale factor taken: below it the geometry collapses.
constexpr double kLeastScale = 1e-9;

// Reshapes each chosen entity in place to its image under the similarity. A false from changeable
// ends the loop, and finishChanged gives the result.
core::Result<bool> transformEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids,
                                     const Similarity& similarity) {
  EditBuilder edit(sketch);
  edit.checkChosen(ids);
  for (std::uint64_t id : ids) {
    if (!edit.changeable(id, "Move")) break;
    edit.reshape(id, transformed(edit.working().findEntity(id)->geometry, similarity));
  }
  return edit.finishChanged();
}

bool isArcKind(EntityKind kind) { return kind == EntityKind::arc || kind == EntityKind::ellipticalArc; }

// Decides whether a constraint among the originals still holds among the copies. Dimensions and
// fix are left behind. Horizontal and vertical carry over only when there is no mirror and the
// angle is exactly 0, so even a turn by a whole revolution drops them. Every entity, and every
// point's entity, must be a key of copies.
bool copiesWith(const Constraint& c, const std::map<std::uint64_t, std::uint64_t>& copies, const Sketch& sketch,
                const Similarity& similarity) {
  if (isDimension(c.kind) || c.kind == ConstraintKind::fix) return false;
  const bool straight = !similarity.mirrored && similarity.angle == 0;
  if ((c.kind == ConstraintKind::horizontal || c.kind == ConstraintKind::vertical) && !straight) return false;
  auto chosen = [&](std::uint64_t id) { return copies.count(id) != 0; };
  if (!std::all_of(c.entities.begin(), c.entities.end(), chosen)) return false;
  for (const PointRef& p : c.points) {
    if (!chosen(p.entity)) return false;
    // An ellipse's second axis point would land on the wrong side of its image.
    const EntityRecord* e = sketch.findEntity(p.entity);
    if (similarity.mirrored && p.role == PointRole::node && p.index == 1 && e &&
        kindOf(e->geometry) != EntityKind::spline)
      return false;
  }
  return true;
}

// Clones the constraint onto the copies, with its id cleared. Under a mirror, ImageOf swaps an
// arc's or elliptical arc's start and end. So start and end roles on those kinds are swapped here
// to name the same spot. Every entity must be a key of copies, as copiesWith checked beforehand;
// at() throws on a missing key.
Constraint copyOf(const Constraint& c, const std::map<std::uint64_t, std::uint64_t>& copies, const Sketch& sketch,
                  bool mirrored) {
  Constraint copy = c;
  copy.id = 0;
  for (std::uint64_t& id : copy.entities) id = copies.at(id);
  for (PointRef& p : copy.points) {
    const EntityRecord* e = sketch.findEntity(p.entity);
    if (mirrored && e && isArcKind(kindOf(e->geometry))) {
      if (p.role == PointRole::start)
        p.role = PointRole::end;
      else if (p.role == PointRole::end)
        p.role = PointRole::start;
    }
    p.entity = copies.at(p.entity);
  }
  return copy;
}

// The pairs of points that a symmetric constraint ties between an entity and
// its mirror image, which runs the other way when it is an arc.
std::vector<std::pair<PointRef, PointRef>> mirroredPoints(const Sketch& sketch, std::uint64_t id, std::uint64_t image) {
  const EntityRecord* e = sketch.findEntity(id);
  auto at = [](std::uint64_t entity, PointRole role, std::int32_t index = 0) { return PointRef{entity, role, index}; };
  // Arcs pair crosswise because the mirrored arc runs the other way. Ellipses pair only the centre
  // and node 0, in step with copiesWith refusing node 1 under a mirror. Splines fall through and
  // pair each point with the same role and index on the image.
  switch (kindOf(e->geometry)) {
    case EntityKind::point: return {{at(id, PointRole::point), at(image, PointRole::point)}};
    case EntityKind::line:
      return {{at(id, PointRole::start), at(image, PointRole::start)}, {at(id, PointRole::end), at(image, PointRole::end)}};
    case EntityKind::circle: return {{at(id, PointRole::center), at(image, PointRole::center)}};
    case EntityKind::arc:
      return {{at(id, PointRole::start), at(image, PointRole::end)}, {at(id, PointRole::end), at(image, PointRole::start)}};
    case EntityKind::ellipse:
    case EntityKind::ellipticalArc:
      return {{at(id, PointRole::center), at(image, PointRole::center)},
              {at(id, PointRole::node, 0), at(image, PointRole::node, 0)}};
    case EntityKind::spline: break;
  }
  std::vector<std::pair<PointRef, PointRef>> pairs;
  for (PointRef p : sketch.pointsOf(id)) {
    PointRef q = p;
    q.entity = image;
    pairs.emplace_back(p, q);
  }
  return pairs;
}

// Adds one symmetric constraint about the mirror line for each point pair. Circles and arcs also
// get an equal constraint with their image.
void tieToImage(EditBuilder& edit, std::uint64_t id, std::uint64_t image, std::uint64_t line) {
  for (const auto& [p, q] : mirroredPoints(edit.working(), id, image))
    edit.constrainIfNew(makeConstraint(ConstraintKind::symmetric, {p, q}, {line}));
  const EntityKind kind = kindOf(edit.working().findEntity(id)->geometry);
  if (kind == EntityKind::circle || kind == EntityKind::arc)
    edit.constrainIfNew(makeConstraint(ConstraintKind::equal, {}, {id, image}));
}

// The reflection in the line's infinite line: its start stays where it is.
Similarity reflectionIn(const Line& line) {
  const math::Vector2 d = line.end - line.start;
  Similarity s;
  // Flipping y and then turning by twice the line's direction reflects in the line through the
  // origin with that direction. E.g. a line along 45° gives angle π/2, which sends (1,0) to (0,1).
  s.angle = 2 * std::atan2(d.y, d.x);
  s.mirrored = true;
  // The translation puts start back on itself: apply(start) is the turned flip of start, plus
  // start, minus that same turned flip.
  s.translation = line.start - Similarity{s.angle, 1, false, {}}.apply({line.start.x, -line.start.y});
  return s;
}

}  // namespace

// Adds one transformed copy per chosen id and returns the map from original to copy id; an id with
// no entity maps to 0. The constraint list is taken before any add, so only constraints among the
// originals are looked at. Nothing is carried over once an add has failed.
std::map<std::uint64_t, std::uint64_t> copyTransformed(EditBuilder& edit, const std::vector<std::uint64_t>& ids,
                                                       const Similarity& similarity) {
  const std::vector<Constraint> before = edit.working().constraints;
  std::map<std::uint64_t, std::uint64_t> copies;
  for (std::uint64_t id : ids) {
    const EntityRecord* e = edit.working().findEntity(id);
    copies[id] = e ? edit.add(transformed(e->geometry, similarity), e->construction) : 0;
  }
  if (edit.failed()) return copies;
  for (const Constraint& c : before)
    if (copiesWith(c, copies, edit.working(), similarity))
      edit.tryConstrain(copyOf(c, copies, edit.working(), similarity.mirrored));
  return copies;
}

core::Result<bool> moveEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 offset) {
  if (!math::isFinite(offset)) return refused("how far to move must be finite numbers");
  Similarity s;
  s.translation = offset;
  return transformEntities(sketch, ids, s);
}

core::Result<bool> rotateEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 center,
                                  double angle) {
  if (!math::isFinite(center) || !std::isfinite(angle))
    return refused("what to turn about, and how far, must be finite numbers");
  return transformEntities(sketch, ids, Similarity::about(center, angle, 1));
}

core::Result<bool> scaleEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 center,
                                 double factor) {
  if (!math::isFinite(center) || !std::isfinite(factor))
    return refused("what to scale from, and by how much, must be finite numbers");
  // Written as a negated greater-than, so zero and negative factors are refused as well: 0.5
  // passes, while 0 and -2 do not.
  if (!(factor > kLeastScale)) return refused("a scale must be more than nothing");
  return transformEntities(sketch, ids, Similarity::about(center, 0, factor));
}

// The map from original to copy is not needed here; finish reports what was made.
core::Result<Made> copyEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids, math::Vector2 offset) {
  if (!math::isFinite(offset)) return refused("how far away the copy is must be finite numbers");
  EditBuilder edit(sketch);
  edit.checkChosen(ids);
  Similarity s;
  s.translation = offset;
  copyTransformed(edit, ids, s);
  return edit.finish();
}

// The mirror must be a Line entity, and it may not be among the chosen. checkChosen still runs
// after an earlier failure, so one finish reports every problem. line is dereferenced only once
// nothing has failed, and that can happen only when it is non-null.
core::Result<Made> mirrorEntities(Sketch& sketch, const std::vector<std::uint64_t>& ids, std::uint64_t mirrorLine) {
  EditBuilder edit(sketch);
  const EntityRecord* e = edit.working().findEntity(mirrorLine);
  const Line* line = e ? std::get_if<Line>(&e->geometry) : nullptr;
  if (!line)
    edit.fail("Mirror takes the line to mirror in");
  else if (std::find(ids.begin(), ids.end(), mirrorLine) != ids.end())
    edit.fail("the line to mirror in cannot be mirrored in itself");
  edit.checkChosen(ids);
  if (edit.failed()) return edit.finish();
  const Similarity reflection = reflectionIn(*line);  // before adding moves the line's record
  const auto copies = copyTransformed(edit, ids, reflection);
  // Ties start only after every copy exists, because copies.at needs each id. The loop stops at
  // the first failure.
  for (std::uint64_t id : ids) {
    if (edit.failed()) break;
    tieToImage(edit, id, copies.at(id), mirrorLine);
  }
  return edit.finish();
}

}  // namespace torv::kest::sketch
