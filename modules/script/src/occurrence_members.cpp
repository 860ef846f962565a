/*
 * Python getters and setters for an occurrence's placement, flags and look, and for removing,
 * copying and reordering it. Each change goes through edited, which runs the lambda on the design
 * as one undo step under a label and hands back what the lambda returns. Getters read the record
 * through o.occurrence(), the same lookup the labels use. Lengths are divided by the design's
 * length factor on their way to Python. Copies return a new wrapper on the same holder, carrying
 * the id the step gives back.
 */
#include "occurrence_members.hpp"

#include <algorithm>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "material_readers.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

py::list occurrenceTransform(const PyOccurrence& o) {
  const auto& transform = o.occurrence().transform;
  const double length = lengthFactor(designOf(o.ref));
  py::list rows;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Only the top three entries of the last column are lengths; the rotation and the bottom row
      // are not scaled. With a length factor of 10, a stored 250 at row 0, column 3 reads as 25,
      // while a 1 on the diagonal stays 1.
      const bool translation = c == 3 && r < 3;
      rows.append(params::roundTo15Digits(transform.at(r, c) / (translation ? length : 1.0)));
    }
  return rows;
}

void setOccurrenceTransform(const PyOccurrence& o, const py::object& value) {
  // Read inside the step: a value that is refused leaves no undo entry.
  edited(o.ref, "Move " + o.occurrence().name, [&](model::Design& design) {
    return script::valueOf(design.setOccurrenceTransform(o.id, placementArg(design, value)));
  });
}

bool occurrenceVisible(const PyOccurrence& o) { return o.occurrence().visible; }

// The flag setters hand the id on unresolved: the design answers false for
// an occurrence that has gone, and that answer is not news to the script.
void setOccurrenceVisible(const PyOccurrence& o, bool visible) {
  edited(o.ref, "Show or hide", [&](model::Design& design) { return design.setOccurrenceVisible(o.id, visible); });
}

bool occurrenceFlexible(const PyOccurrence& o) { return o.occurrence().flexible; }

void setOccurrenceFlexible(const PyOccurrence& o, bool flexible) {
  // The label tells which way the flag was set.
  edited(o.ref, flexible ? "Flexible" : "Rigid",
         [&](model::Design& design) { return design.setFlexible(o.id, flexible); });
}

bool occurrenceGrounded(const PyOccurrence& o) { return o.occurrence().grounded; }

void setOccurrenceGrounded(const PyOccurrence& o, bool grounded) {
  edited(o.ref, "Ground", [&](model::Design& design) { return design.setOccurrenceGrounded(o.id, grounded); });
}

py::dict occurrenceAppearance(const PyOccurrence& o) { return appearanceDict(o.occurrence().look); }

void setOccurrenceAppearance(const PyOccurrence& o, const py::object& value) {
  // Resolved first: the design's false answer would otherwise blame the
  // look for an occurrence that has gone.
  (void)o.occurrence();
  // The value is read before the step, so a badly formed value raises with no step begun.
  const auto look = appearanceFrom(value);
  edited(o.ref, "Appearance", [&](model::Design& design) {
    // A false answer here is reported as an appearance value out of range.
    if (!design.setOccurrenceAppearance(o.id, look))
      raiseScriptError("An appearance's opacity, metalness and roughness are from 0 to 1.");
    return true;
  });
}

void removeOccurrence(const PyOccurrence& o) {
  edited(o.ref, "Delete " + o.occurrence().name,
         [&](model::Design& design) { return script::valueOf(design.removeOccurrence(o.id)); });
}

namespace {

// The placement given, or where the occurrence stands when none is.
math::Matrix4 occurrenceCopyPlacement(const PyOccurrence& o, const model::Design& design, const py::object& at) {
  return at.is_none() ? o.occurrence().transform : placementArg(design, at);
}

}  // namespace

PyOccurrence copyOccurrence(const PyOccurrence& o, const py::object& at) {
  const auto id = edited(o.ref, "Paste " + o.occurrence().name, [&](model::Design& design) {
    // The copy goes under the same parent and places the same component again.
    const auto& here = o.occurrence();
    return script::valueOf(design.placeComponent(here.parent, here.component, occurrenceCopyPlacement(o, design, at)));
  });
  return PyOccurrence{o.ref, id};
}

PyOccurrence copyOccurrenceNew(const PyOccurrence& o, const py::object& at, const std::string& name) {
  const auto id = edited(o.ref, "Paste New " + o.occurrence().name, [&](model::Design& design) {
    // copyComponent is given the component, the parent, the placement and the new name, while
    // copyOccurrence places the existing component again.
    const auto placement = occurrenceCopyPlacement(o, design, at);
    const auto& here = o.occurrence();
    return script::valueOf(design.copyComponent(here.component, here.parent, placement, name));
  });
  return PyOccurrence{o.ref, id};
}

void moveOccurrenceTo(const PyOccurrence& o, std::int64_t place) {
  // A negative place becomes 0, so -3 moves the occurrence to the front. Larger values go to the
  // design unchanged.
  const auto position = static_cast<std::size_t>(std::max<std::int64_t>(place, 0));
  edited(o.ref, "Reorder " + o.occurrence().name,
         [&](model::Design& design) { return script::valueOf(design.reorderOccurrence(o.id, position)); });
}

std::string occurrenceRepr(const PyOccurrence& o) { return "<Occurrence " + o.occurrence().name + ">"; }

std::string jointOriginRepr(const PyJointOrigin& o) {
  // The repr names the snap kind of the joint origin.
  return "<JointOrigin " + std::string(model::jointOriginKindName(o.origin.snap)) + ">";
}

}  // namespace torv::kest::script
