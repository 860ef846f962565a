/*
 * The members here read their entity lists and places through the PySketch readers, convert angles
 * to radians and counts to int, then run one sketch engine operation inside a single edit step.
 * Move, rotate and scale change entities in place through reshaped and return nothing. Copy,
 * mirror and both patterns go through copiesInStep and return the new entities as a list.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "torv/sketch/move_edits.hpp"
#include "torv/sketch/pattern_edits.hpp"

// Moving, turning and scaling chosen entities in place, and plain copies of
// them. The sketch engine works in millimetres and radians; the script in
// the design's units.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// With no angle unit set, the value is taken as radians already; with degrees as the unit, 90
// becomes about 1.5708.
double editAngleRadians(const model::Design& design, double angle) {
  const auto* unit = design.settings.units.angle;
  return unit ? unit->toBase(angle) : angle;
}

// A count as the sketch engine takes it; one out of its range either way is
// refused there, and clamping keeps a huge one from wrapping into range.
int editCountArg(std::int64_t count) { return static_cast<int>(std::clamp<std::int64_t>(count, INT_MIN, INT_MAX)); }

// The copies an operation made, as entities, after one edit step.
template <class Copy>
py::list copiesInStep(const PySketch& s, const std::string& label, Copy&& copy) {
  (void)s.sketch();
  // Unlike reshaped, this goes through applied, whose Made record lists the entities the operation
  // created.
  const auto made = edited(s.ref, label, [&](model::Design& design) { return applied(design, s.id, copy); });
  return entityList(s, made.entities);
}

}  // namespace

void moveMember(const PySketch& s, const py::object& entities, const py::object& by) {
  // The ids and the offset are read before the step, so a bad argument raises with the sketch
  // unchanged.
  const auto ids = s.entityListArg(entities, "Move takes an entity or a list of them");
  const auto offset = pointArg(designOf(s.ref), by, "How far to move");
  (void)s.sketch();
  reshaped(s, "Move", [&](sketch::Sketch& edit) { return sketch::moveEntities(edit, ids, offset); });
}

void rotateMember(const PySketch& s, const py::object& entities, const py::object& about, double angle) {
  const auto ids = s.entityListArg(entities, "Rotate takes an entity or a list of them");
  const auto& design = designOf(s.ref);
  const auto centre = pointArg(design, about, "What to turn about");
  // Only the angle is converted; the centre is passed on as pointArg read it.
  const double turn = editAngleRadians(design, angle);
  (void)s.sketch();
  reshaped(s, "Rotate", [&](sketch::Sketch& edit) { return sketch::rotateEntities(edit, ids, centre, turn); });
}

void scaleMember(const PySketch& s, const py::object& entities, const py::object& about, double factor) {
  const auto ids = s.entityListArg(entities, "Scale takes an entity or a list of them");
  // The factor is a plain ratio and is passed on without any unit conversion.
  const auto centre = pointArg(designOf(s.ref), about, "What to scale from");
  (void)s.sketch();
  reshaped(s, "Scale", [&](sketch::Sketch& edit) { return sketch::scaleEntities(edit, ids, centre, factor); });
}

py::list copyMember(const PySketch& s, const py::object& entities, const py::object& by) {
  const auto ids = s.entityListArg(entities, "Copy takes an entity or a list of them");
  const auto offset = pointArg(designOf(s.ref), by, "How far away the copy is");
  return copiesInStep(s, "Copy", [&](sketch::Sketch& edit) { return sketch::copyEntities(edit, ids, offset); });
}

py::list mirrorMember(const PySketch& s, const py::object& entities, const py::object& line) {
  const auto ids = s.entityListArg(entities, "Mirror takes an entity or a list of them");
  // The mirror line is read as a single entity, apart from the list of entities to copy.
  const auto mirror = s.entityArg(line, "Mirror takes the line to mirror in");
  return copiesInStep(s, "Mirror", [&](sketch::Sketch& edit) { return sketch::mirrorEntities(edit, ids, mirror); });
}

py::list patternRectangularMember(const PySketch& s, const py::object& entities, const py::object& step,
                                  std::int64_t count, const py::object& step2, std::int64_t count2) {
  const auto ids = s.entityListArg(entities, "A pattern takes an entity or a list of them");
  const auto& design = designOf(s.ref);
  const auto along = pointArg(design, step, "A pattern's spacing");
  // Without step2 the second direction is a zero vector, and count2 still reaches
  // patternRectangular unchanged.
  const auto across = step2.is_none() ? math::Vector2{} : pointArg(design, step2, "A pattern's spacing");
  const int places = editCountArg(count);
  const int rows = editCountArg(count2);
  return copiesInStep(s, "Pattern", [&](sketch::Sketch& edit) {
    return sketch::patternRectangular(edit, ids, along, places, across, rows);
  });
}

py::list patternCircularMember(const PySketch& s, const py::object& entities, const py::object& about,
                               std::int64_t count, const py::object& angle) {
  const auto ids = s.entityListArg(entities, "A pattern takes an entity or a list of them");
  const auto& design = designOf(s.ref);
  const auto centre = pointArg(design, about, "A pattern's centre");
  // The count is clamped as in polygon drawing, so 2^31 reaches the engine as INT_MAX instead of
  // wrapping.
  const int places = editCountArg(count);
  // None is a whole turn; a number is in the design's angle unit.
  const double spread = angle.is_none() ? 2 * M_PI : editAngleRadians(design, angle.cast<double>());
  return copiesInStep(s, "Pattern", [&](sketch::Sketch& edit) {
    return sketch::patternCircular(edit, ids, centre, places, spread);
  });
}

}  // namespace torv::kest::script
