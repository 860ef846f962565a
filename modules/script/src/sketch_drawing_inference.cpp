#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "sketch_readers.hpp"
#include "torv/sketch/auto_constrain.hpp"
#include "torv/sketch/snap.hpp"

// What the sketch engine infers from geometry, in a script's hands: the
// answer for a line not yet drawn, and the constraints drawn geometry
// already meets.
namespace torv::kest::script {

namespace py = pybind11;

py::dict inferLineMember(const PySketch& s, const py::object& start, const py::object& to, double reach,
                         const py::object& toward, bool suppress) {
  const auto& stored = s.sketch();
  const auto options = snapOptionsFrom(s, reach, toward, suppress ? 1 : 0);
  const auto& design = designOf(s.ref);
  const auto first = sketch::snapToPoint(stored, pointArg(design, start, "A line's start"), options);
  const auto second = sketch::snap(stored, first, pointArg(design, to, "A line's end"), options);
  py::dict answer;
  answer["start"] = sketchPointTuple(design, first.position);
  answer["end"] = sketchPointTuple(design, second.position);
  answer["start_hints"] = hintList(s, first);
  answer["end_hints"] = hintList(s, second);
  return answer;
}

py::list autoConstrainMember(const PySketch& s, const py::object& tolerance) {
  (void)s.sketch();
  // A tolerance left out is a thousandth of a millimetre in any unit.
  double within = 0.001;
  if (!tolerance.is_none()) {
    within = tolerance.cast<double>();
    within *= lengthFactor(designOf(s.ref));
  }
  const auto made = edited(s.ref, "Auto-constrain", [&](model::Design& design) {
    return applied(design, s.id, [&](sketch::Sketch& edit) { return sketch::autoConstrain(edit, within); });
  });
  py::list constraints;
  for (auto id : made.constraints) constraints.append(py::cast(PyConstraint{s.ref, s.id, id}));
  return constraints;
}

}  // namespace torv::kest::script
