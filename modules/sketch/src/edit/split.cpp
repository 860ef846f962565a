// Split: a line or an arc becomes two joined pieces; a circle opens into an
// arc of a whole turn whose two ends lie at the pick.
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

#include "edit/edit_builder.hpp"
#include "torv/sketch/trim_edits.hpp"

namespace torv::kest::sketch {
namespace {

using math::Vector2;

// Closer than this to an end (mm, or rad round an arc) is the end itself.
constexpr double kSplitAtEnd = 1e-9;

void joinPieces(EditBuilder& edit, std::uint64_t id, std::uint64_t piece, ConstraintKind alike) {
  if (!piece) return;
  edit.constrain(makeConstraint(ConstraintKind::coincident, {{id, PointRole::end, 0}, {piece, PointRole::start, 0}}, {}));
  edit.tryConstrain(makeConstraint(alike, {}, {id, piece}));
}

void splitLineAt(EditBuilder& edit, std::uint64_t id, const Line& line, Vector2 pick) {
  const Vector2 d = line.end - line.start;
  const double t = math::dot(pick - line.start, d) / math::dot(d, d);
  const Vector2 x = line.start + d * t;
  if (!(t > 0 && t < 1) || math::distance(x, line.start) < kSplitAtEnd || math::distance(x, line.end) < kSplitAtEnd)
    return edit.fail("there is nothing to split there: it is the line's end");
  joinPieces(edit, id, edit.splitLine(id, x, x), ConstraintKind::collinear);
}

void splitArcAt(EditBuilder& edit, std::uint64_t id, const Arc& arc, Vector2 pick) {
  constexpr double turn = 2 * std::numbers::pi;
  double g = std::fmod(std::atan2(pick.y - arc.center.y, pick.x - arc.center.x) - arc.start, turn);
  if (g < 0) g += turn;
  if (!(g > kSplitAtEnd && g < arc.end - arc.start - kSplitAtEnd))
    return edit.fail("there is nothing to split there: it is not between the arc's ends");
  joinPieces(edit, id, edit.splitArc(id, arc.start + g, arc.start + g), ConstraintKind::concentric);
}

void openCircleAt(EditBuilder& edit, std::uint64_t id, const Circle& circle, Vector2 pick) {
  if (math::distance(pick, circle.center) < kSplitAtEnd)
    return edit.fail("where to open a circle must be away from its centre");
  const double g = std::atan2(pick.y - circle.center.y, pick.x - circle.center.x);
  edit.setGeometry(id, Arc{circle.center, circle.radius, g, g + 2 * std::numbers::pi});
}

}  // namespace

core::Result<Made> split(Sketch& sketch, std::uint64_t entity, Vector2 pick) {
  EditBuilder edit(sketch);
  const EntityRecord* record = edit.working().findEntity(entity);
  if (!record) edit.fail("the sketch has no such entity");
  if (!edit.changeable(entity, "Split")) return edit.finish();
  const Entity geometry = record->geometry;
  if (const auto* line = std::get_if<Line>(&geometry))
    splitLineAt(edit, entity, *line, pick);
  else if (const auto* arc = std::get_if<Arc>(&geometry))
    splitArcAt(edit, entity, *arc, pick);
  else if (const auto* circle = std::get_if<Circle>(&geometry))
    openCircleAt(edit, entity, *circle, pick);
  else
    edit.fail(std::string(kindPhrase(kindOf(geometry))) + " cannot be split yet (lines, arcs and circles can)");
  return edit.finish();
}

}  // namespace torv::kest::sketch
