// Extend: the curve is lengthened far past everything on a scratch copy of
// the sketch, and the first crossing beyond the old end is where it stops.
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "edit/edit_builder.hpp"
#include "torv/sketch/crossings.hpp"
#include "torv/sketch/trim_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

constexpr double kExtendMeeting = 1e-6;
// A crossing this close (in parameter) to the old end is where the end is
// already: the curve goes on past it.
constexpr double kExtendPast = 1e-9;
// An arc lengthened on the scratch copy stops this short of a whole turn, so
// that it never comes round onto its own other end.
constexpr double kExtendShortOfTurn = 1e-6;

// Farther than any crossing can lie from the sketch's geometry.
double reachOf(const Sketch& sketch) {
  const auto box = sketch.bounds();
  return box ? 4 * box->size().length() + 1 : 1;
}

// The entity lengthened on a scratch copy: its geometry as the sketch
// stores it, and its crossings there.
struct Lengthened {
  Entity geometry;
  std::vector<CurveHit> hits;
};

std::optional<Lengthened> lengthened(EditBuilder& edit, std::uint64_t id, Entity geometry) {
  Sketch scratch = edit.working();
  auto done = scratch.reshapeEntity(id, std::move(geometry));
  if (core::isError(done)) {
    edit.fail(core::errorOf(done).message);
    return std::nullopt;
  }
  return Lengthened{scratch.findEntity(id)->geometry, intersectionsOn(scratch, id, kExtendMeeting)};
}

void extendLine(EditBuilder& edit, const PointRef& end, const Line& line) {
  const bool atEnd = end.role == PointRole::end;
  const Vector2 d = line.end - line.start;
  const double l = d.length(), reach = reachOf(edit.working());
  Line longer = line;
  if (atEnd)
    longer.end = line.end + d * (reach / l);
  else
    longer.start = line.start - d * (reach / l);
  const auto scratch = lengthened(edit, end.entity, longer);
  if (!scratch) return;
  // Where the old end lies on the lengthened line.
  const double t0 = atEnd ? l / (l + reach) : reach / (l + reach);
  const CurveHit* best = nullptr;
  for (const CurveHit& h : scratch->hits) {
    if (atEnd && h.t > t0 + kExtendPast && (!best || h.t < best->t)) best = &h;
    if (!atEnd && h.t < t0 - kExtendPast && (!best || h.t > best->t)) best = &h;
  }
  if (!best) return edit.fail("there is nothing for the line to be extended to");
  edit.moveLineEnd(end, best->point);
  edit.tryConstrain(makeConstraint(ConstraintKind::pointOnCurve, {end}, {best->other}));
}

void extendArc(EditBuilder& edit, const PointRef& end, const Arc& arc) {
  const bool atEnd = end.role == PointRole::end;
  const double most = 2 * std::numbers::pi - kExtendShortOfTurn;
  const Arc longer{arc.center, arc.radius, atEnd ? arc.start : arc.end - most, atEnd ? arc.start + most : arc.end};
  const auto scratch = lengthened(edit, end.entity, longer);
  if (!scratch) return;
  // The crossings' angles lie in the range of the arc as stored.
  const Arc& stored = std::get<Arc>(scratch->geometry);
  const double sweep = arc.end - arc.start;
  const CurveHit* best = nullptr;
  double turn = 0;
  for (const CurveHit& h : scratch->hits) {
    const double d = atEnd ? h.t - stored.start : stored.end - h.t;
    if (d > sweep + kExtendPast && (!best || d < turn)) best = &h, turn = d;
  }
  if (!best) return edit.fail("there is nothing for the arc to be extended to");
  edit.reshape(end.entity,
               Arc{arc.center, arc.radius, atEnd ? arc.start : arc.end - turn, atEnd ? arc.start + turn : arc.end});
  edit.tryConstrain(makeConstraint(ConstraintKind::pointOnCurve, {end}, {best->other}));
}

}  // namespace

core::Result<bool> extend(Sketch& sketch, const PointRef& end) {
  EditBuilder edit(sketch);
  const EntityRecord* record = edit.working().findEntity(end.entity);
  if (!record) {
    edit.fail("the sketch has no such entity");
  } else if (end.role != PointRole::start && end.role != PointRole::end) {
    edit.fail("Extend takes an end of a line or of an arc");
  } else if (edit.changeable(end.entity, "Extend")) {
    const Entity geometry = record->geometry;
    if (const auto* line = std::get_if<Line>(&geometry))
      extendLine(edit, end, *line);
    else if (const auto* arc = std::get_if<Arc>(&geometry))
      extendArc(edit, end, *arc);
    else
      edit.fail("Extend takes an end of a line or of an arc, not of " + std::string(kindPhrase(kindOf(geometry))));
  }
  return edit.finishChanged();
}

}  // namespace torv::kest::sketch
