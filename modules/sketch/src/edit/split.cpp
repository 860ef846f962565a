// Split: a line or an arc becomes two joined pieces; a circle opens into an
// arc of a whole turn whose two ends lie at the pick.
#include <numbers>
#include <string>
#include <variant>

#include "edit/edit_builder.hpp"
#include "torv/sketch/crossings.hpp"
#include "torv/sketch/trim_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Closer than this to an end (mm, or rad round an arc) is the end itself.
constexpr double kSplitAtEnd = 1e-9;

void joinSplitPieces(EditBuilder& edit, std::uint64_t id, std::uint64_t piece, ConstraintKind alike) {
  if (!piece) return;
  edit.constrain(makeConstraint(ConstraintKind::coincident, {{id, PointRole::end, 0}, {piece, PointRole::start, 0}}, {}));
  edit.tryConstrain(makeConstraint(alike, {}, {id, piece}));
}

// `near` is the pick's nearest point on the curve: on a line clamped to its
// ends, on an arc snapped to an end when the pick lies past the ends.
void splitLineAt(EditBuilder& edit, std::uint64_t id, const Line& line, const CurvePoint& near) {
  if (!(near.t > 0 && near.t < 1) || math::distance(near.point, line.start) < kSplitAtEnd ||
      math::distance(near.point, line.end) < kSplitAtEnd)
    return edit.fail("there is nothing to split there: it is the line's end");
  joinSplitPieces(edit, id, edit.splitLine(id, near.point, near.point), ConstraintKind::collinear);
}

void splitArcAt(EditBuilder& edit, std::uint64_t id, const Arc& arc, const CurvePoint& near) {
  const double g = near.t - arc.start;
  if (!(g > kSplitAtEnd && g < arc.end - arc.start - kSplitAtEnd))
    return edit.fail("there is nothing to split there: it is not between the arc's ends");
  joinSplitPieces(edit, id, edit.splitArc(id, near.t, near.t), ConstraintKind::concentric);
}

void openCircleAt(EditBuilder& edit, std::uint64_t id, const Circle& circle, const CurvePoint& near, Vector2 pick) {
  if (math::distance(pick, circle.center) < kSplitAtEnd)
    return edit.fail("where to open a circle must be away from its centre");
  edit.setGeometry(id, Arc{circle.center, circle.radius, near.t, near.t + 2 * std::numbers::pi});
}

}  // namespace

core::Result<Made> split(Sketch& sketch, std::uint64_t entity, Vector2 pick) {
  EditBuilder edit(sketch);
  const EntityRecord* record = edit.working().findEntity(entity);
  if (!record) edit.fail("the sketch has no such entity");
  if (!edit.changeable(entity, "Split")) return edit.finish();
  const Entity geometry = record->geometry;
  const CurvePoint near = closestPointOn(edit.working(), entity, pick).value_or(CurvePoint{});
  if (const auto* line = std::get_if<Line>(&geometry))
    splitLineAt(edit, entity, *line, near);
  else if (const auto* arc = std::get_if<Arc>(&geometry))
    splitArcAt(edit, entity, *arc, near);
  else if (const auto* circle = std::get_if<Circle>(&geometry))
    openCircleAt(edit, entity, *circle, near, pick);
  else
    edit.fail(std::string(kindPhrase(kindOf(geometry))) + " cannot be split yet (lines, arcs and circles can)");
  return edit.finish();
}

}  // namespace torv::kest::sketch
