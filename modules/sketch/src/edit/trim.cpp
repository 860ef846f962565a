// Trim: the pieces of a curve lie between its crossings with the others.
//
// Notation: a cut list runs from the curve's start through its inner
// crossings to its end; piece i lies between cuts i and i + 1. Parameters
// are those of the crossings: a line's fraction 0…1, an arc's angle within
// its own range, a circle's angle 0…2π.
#include <cmath>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "edit/edit_builder.hpp"
#include "torv/sketch/crossings.hpp"
#include "torv/sketch/trim_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Curves closer than this meet; crossings this close to an end are the end.
constexpr double kTrimMeeting = 1e-6;
constexpr double kTrimTurn = 2 * std::numbers::pi;

struct TrimCut {
  double t = 0;
  Vector2 point;
  std::uint64_t other = 0;  // 0 for the curve's own ends
};

// An angle reduced into [0, 2π) with one fmod.
double turnWithin(double angle) {
  double r = std::fmod(angle, kTrimTurn);
  return r < 0 ? r + kTrimTurn : r;
}

std::vector<TrimCut> cutList(const std::vector<CurveHit>& hits, TrimCut start, TrimCut end) {
  std::vector<TrimCut> cuts{start};
  for (const CurveHit& h : hits) {
    const bool atAnEnd = math::distance(h.point, start.point) <= kTrimMeeting ||
                         math::distance(h.point, end.point) <= kTrimMeeting;
    if (!atAnEnd) cuts.push_back({h.t, h.point, h.other});
  }
  cuts.push_back(end);
  return cuts;
}

// The piece the pick at parameter w falls in; a pick on a crossing belongs
// to the piece before it.
std::size_t pieceAt(const std::vector<TrimCut>& cuts, double w) {
  std::size_t i = 0;
  while (i + 2 < cuts.size() && w > cuts[i + 1].t) ++i;
  return i;
}

Constraint onCurve(PointRef point, std::uint64_t curve) {
  return makeConstraint(ConstraintKind::pointOnCurve, {point}, {curve});
}

// Takes piece i of a line or an arc; `shortened(from, to)` is the curve cut
// down to the cuts' parameters.
template <class Shortened>
void takePiece(EditBuilder& edit, std::uint64_t id, const std::vector<TrimCut>& cuts, std::size_t i,
               bool isLine, Shortened&& shortened) {
  const std::size_t n = cuts.size();
  const PointRef start{id, PointRole::start, 0}, end{id, PointRole::end, 0};
  if (n == 2) return edit.remove(id);
  if (i == 0) {
    edit.removeConstraintsAt(start);
    edit.reshape(id, shortened(cuts[1], cuts[n - 1]));
    return edit.tryConstrain(onCurve(start, cuts[1].other));
  }
  if (i == n - 2) {
    edit.removeConstraintsAt(end);
    edit.reshape(id, shortened(cuts[0], cuts[i]));
    return edit.tryConstrain(onCurve(end, cuts[i].other));
  }
  const std::uint64_t piece = isLine ? edit.splitLine(id, cuts[i].point, cuts[i + 1].point)
                                     : edit.splitArc(id, cuts[i].t, cuts[i + 1].t);
  if (!piece) return;
  edit.tryConstrain(onCurve(end, cuts[i].other));
  edit.tryConstrain(onCurve({piece, PointRole::start, 0}, cuts[i + 1].other));
  edit.tryConstrain(makeConstraint(isLine ? ConstraintKind::collinear : ConstraintKind::concentric, {}, {id, piece}));
}

void trimLine(EditBuilder& edit, std::uint64_t id, const Line& line, const std::vector<CurveHit>& hits, double w) {
  const auto cuts = cutList(hits, {0, line.start, 0}, {1, line.end, 0});
  takePiece(edit, id, cuts, pieceAt(cuts, w), true,
            [](const TrimCut& from, const TrimCut& to) { return Entity(Line{from.point, to.point}); });
}

void trimArc(EditBuilder& edit, std::uint64_t id, const Arc& arc, const std::vector<CurveHit>& hits, double w) {
  const Circle round{arc.center, arc.radius};
  const auto cuts =
      cutList(hits, {arc.start, round.pointAt(arc.start), 0}, {arc.end, round.pointAt(arc.end), 0});
  takePiece(edit, id, cuts, pieceAt(cuts, w), false,
            [&arc](const TrimCut& from, const TrimCut& to) {
              return Entity(Arc{arc.center, arc.radius, from.t, to.t});
            });
}

// The circle opens into the arc between the crossings on either side of the
// pick that leaves the pick's piece out.
void trimCircle(EditBuilder& edit, std::uint64_t id, const Circle& circle, const std::vector<CurveHit>& hits,
                double m) {
  if (hits.size() < 2) return edit.remove(id);
  std::size_t o = hits.size() - 1;
  for (std::size_t k = 0; k + 1 < hits.size(); ++k) {
    if (hits[k].t <= m && m < hits[k + 1].t) {
      o = k;
      break;
    }
  }
  const std::size_t next = (o + 1) % hits.size();
  const double start = hits[next].t;
  edit.setGeometry(id, Arc{circle.center, circle.radius, start, start + turnWithin(hits[o].t - start)});
  edit.tryConstrain(onCurve({id, PointRole::start, 0}, hits[next].other));
  edit.tryConstrain(onCurve({id, PointRole::end, 0}, hits[o].other));
}

}  // namespace

core::Result<Made> trim(Sketch& sketch, std::uint64_t entity, Vector2 pick) {
  EditBuilder edit(sketch);
  const EntityRecord* record = edit.working().findEntity(entity);
  if (!record) edit.fail("the sketch has no such entity");
  if (!edit.changeable(entity, "Trim")) return edit.finish();
  const Entity geometry = record->geometry;
  const std::vector<CurveHit> hits = intersectionsOn(edit.working(), entity, kTrimMeeting);
  // The pick's parameter: on a line its projection clamped to the ends, on
  // an arc its angle, or past the ends the end nearer round the circle.
  const auto near = closestPointOn(edit.working(), entity, pick);
  const double w = near ? near->t : 0;
  if (const auto* line = std::get_if<Line>(&geometry))
    trimLine(edit, entity, *line, hits, w);
  else if (const auto* arc = std::get_if<Arc>(&geometry))
    trimArc(edit, entity, *arc, hits, w);
  else if (const auto* circle = std::get_if<Circle>(&geometry))
    trimCircle(edit, entity, *circle, hits, w);
  else
    edit.fail(std::string(kindPhrase(kindOf(geometry))) + " cannot be trimmed yet (lines, arcs and circles can)");
  return edit.finish();
}

}  // namespace torv::kest::sketch
