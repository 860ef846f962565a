#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "torv/sketch/move_edits.hpp"

// Moving, turning and scaling chosen entities in place, and plain copies of
// them. The sketch engine works in millimetres and radians; the script in
// the design's units.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

double editAngleRadians(const model::Design& design, double angle) {
  const auto* unit = design.settings.units.angle;
  return unit ? unit->toBase(angle) : angle;
}

}  // namespace

void moveMember(const PySketch& s, const py::object& entities, const py::object& by) {
  const auto ids = s.entityListArg(entities, "Move takes an entity or a list of them");
  const auto offset = pointArg(designOf(s.ref), by, "How far to move");
  (void)s.sketch();
  reshaped(s, "Move", [&](sketch::Sketch& edit) { return sketch::moveEntities(edit, ids, offset); });
}

void rotateMember(const PySketch& s, const py::object& entities, const py::object& about, double angle) {
  const auto ids = s.entityListArg(entities, "Rotate takes an entity or a list of them");
  const auto& design = designOf(s.ref);
  const auto centre = pointArg(design, about, "What to turn about");
  const double turn = editAngleRadians(design, angle);
  (void)s.sketch();
  reshaped(s, "Rotate", [&](sketch::Sketch& edit) { return sketch::rotateEntities(edit, ids, centre, turn); });
}

void scaleMember(const PySketch& s, const py::object& entities, const py::object& about, double factor) {
  const auto ids = s.entityListArg(entities, "Scale takes an entity or a list of them");
  const auto centre = pointArg(designOf(s.ref), about, "What to scale from");
  (void)s.sketch();
  reshaped(s, "Scale", [&](sketch::Sketch& edit) { return sketch::scaleEntities(edit, ids, centre, factor); });
}

}  // namespace torv::kest::script
