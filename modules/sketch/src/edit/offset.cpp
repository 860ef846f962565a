// Offset: copies moved sideways, then the joints and tangencies among the
// originals carried over to the copies.
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "edit/edit_builder.hpp"
#include "torv/sketch/offset_edit.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// A distance below this is none (mm).
constexpr double kOffsetLeast = 1e-9;
// Copies of joined curves whose ends lie closer than this still meet (mm).
constexpr double kOffsetStillMeet = 1e-7;
// Copies whose directions' cross product is below this share of their
// lengths' product are parallel.
constexpr double kOffsetParallel = 1e-12;

struct OffsetCopies {
  std::map<std::uint64_t, std::uint64_t> copyOf;
  std::map<std::uint64_t, Line> lineCopies;  // as first placed, by original id
};

// The copy's geometry, or nothing after recording why there is none.
std::optional<Entity> movedSideways(EditBuilder& edit, const Entity& geometry, double distance) {
  if (const auto* line = std::get_if<Line>(&geometry)) {
    const Vector2 u = (line->end - line->start).normalized();
    const Vector2 n{-u.y, u.x};
    return Line{line->start + n * distance, line->end + n * distance};
  }
  if (const auto* circle = std::get_if<Circle>(&geometry)) {
    if (circle->radius - distance < kOffsetLeast) {
      edit.fail("Offset: that far inward nothing is left of the circle");
      return std::nullopt;
    }
    return Circle{circle->center, circle->radius - distance};
  }
  if (const auto* arc = std::get_if<Arc>(&geometry)) {
    if (arc->radius - distance < kOffsetLeast) {
      edit.fail("Offset: that far inward nothing is left of the arc");
      return std::nullopt;
    }
    return Arc{arc->center, arc->radius - distance, arc->start, arc->end};
  }
  edit.fail("Offset takes lines, arcs and circles, not " + std::string(kindPhrase(kindOf(geometry))));
  return std::nullopt;
}

OffsetCopies addCopies(EditBuilder& edit, const std::vector<std::uint64_t>& ids, double distance) {
  OffsetCopies copies;
  for (std::uint64_t id : ids) {
    if (edit.failed()) break;
    const EntityRecord original = *edit.working().findEntity(id);
    const auto moved = movedSideways(edit, original.geometry, distance);
    if (!moved) break;
    const std::uint64_t copy = edit.add(*moved, original.construction);
    if (!copy) break;
    copies.copyOf[id] = copy;
    if (const auto* line = std::get_if<Line>(&*moved)) copies.lineCopies[id] = *line;
  }
  return copies;
}

// The copies of two joined lines meet where their infinite lines cross; the
// crossing comes from the copies as first placed, so a copy joined at both
// ends takes each end from its own neighbour.
void rejoinLines(EditBuilder& edit, const Line& a, const Line& b, const PointRef& atA, const PointRef& atB) {
  const Vector2 p = a.end - a.start, q = b.end - b.start;
  const double turn = math::cross(p, q);
  const Constraint joint = makeConstraint(ConstraintKind::coincident, {atA, atB}, {});
  if (std::fabs(turn) < p.length() * q.length() * kOffsetParallel) return edit.tryConstrain(joint);
  const Vector2 meet = a.start + p * (math::cross(b.start - a.start, q) / turn);
  edit.moveLineEnd(atA, meet);
  edit.moveLineEnd(atB, meet);
  edit.constrain(joint);
}

void rejoin(EditBuilder& edit, const std::vector<Constraint>& before, const OffsetCopies& copies) {
  for (const Constraint& c : before) {
    if (edit.failed()) return;
    if (c.kind != ConstraintKind::coincident || c.points.size() < 2) continue;
    const PointRef& a = c.points[0];
    const PointRef& b = c.points[1];
    const auto ca = copies.copyOf.find(a.entity), cb = copies.copyOf.find(b.entity);
    if (ca == copies.copyOf.end() || cb == copies.copyOf.end()) continue;
    const PointRef atA{ca->second, a.role, 0}, atB{cb->second, b.role, 0};
    const auto la = copies.lineCopies.find(a.entity), lb = copies.lineCopies.find(b.entity);
    if (la != copies.lineCopies.end() && lb != copies.lineCopies.end()) {
      rejoinLines(edit, la->second, lb->second, atA, atB);
      continue;
    }
    const auto pa = edit.working().pointPosition(atA), pb = edit.working().pointPosition(atB);
    if (core::isError(pa) || core::isError(pb)) continue;
    if (math::distance(core::valueOf(pa), core::valueOf(pb)) < kOffsetStillMeet)
      edit.tryConstrain(makeConstraint(ConstraintKind::coincident, {atA, atB}, {}));
  }
}

void copyTangencies(EditBuilder& edit, const std::vector<Constraint>& before, const OffsetCopies& copies) {
  for (const Constraint& c : before) {
    if (edit.failed()) return;
    if (c.kind != ConstraintKind::tangent || c.entities.size() != 2) continue;
    const auto ca = copies.copyOf.find(c.entities[0]), cb = copies.copyOf.find(c.entities[1]);
    if (ca == copies.copyOf.end() || cb == copies.copyOf.end()) continue;
    edit.tryConstrain(makeConstraint(ConstraintKind::tangent, {}, {ca->second, cb->second}));
  }
}

}  // namespace

core::Result<Made> offset(Sketch& sketch, const std::vector<std::uint64_t>& ids, double distance,
                          bool withDimensions) {
  EditBuilder edit(sketch);
  if (!std::isfinite(distance) || std::fabs(distance) < kOffsetLeast) {
    edit.fail("Offset: the distance must be something");
    return edit.finish();
  }
  if (!edit.checkChosen(ids)) return edit.finish();
  const std::vector<Constraint> before = edit.working().constraints;
  const OffsetCopies copies = addCopies(edit, ids, distance);
  rejoin(edit, before, copies);
  copyTangencies(edit, before, copies);
  for (std::size_t i = 0; withDimensions && i < ids.size() && !edit.failed(); ++i) {
    const std::uint64_t id = ids[i];
    edit.constrain(makeConstraint(ConstraintKind::offsetDistance, {}, {id, copies.copyOf.at(id)}, std::fabs(distance)));
  }
  return edit.finish();
}

}  // namespace torv::kest::sketch
