#include <cstdint>
#include <string>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "design_edits.hpp"
#include "edit_step.hpp"
#include "member_tables.hpp"
#include "torv/assembly/drag.hpp"
#include "torv/core/error.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

// Design's members that remove assembly relations by id, leave out or put
// back a component pattern's instance, place the joints and drag an
// occurrence: each one undo step.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// A core edit as one step; the core's refusal cancels it. Ids are
// 64-bit; a negative number names nothing, as the core then says.
template <class Remove>
void coreEdit(const PyDesign& d, const std::string& label, Remove remove) {
  (void)edited(d.ref, label, [&](model::Design& design) { return script::valueOf(remove(design)); });
}

std::uint64_t idArg(std::int64_t id) { return static_cast<std::uint64_t>(id); }

// A point of a drag: three numbers in the design's length unit, given to
// the model in millimetres. A sequence of another size is refused with the
// point's message; what is no sequence at all is a type error.
math::Vector3 dragPointArg(const model::Design& design, const py::handle& value) {
  const char* refusal = "A point is (x, y, z).";
  if (py::isinstance<py::str>(value)) raiseScriptError(refusal);
  const py::sequence items = py::reinterpret_borrow<py::object>(value);
  const Py_ssize_t size = PySequence_Size(items.ptr());
  if (size < 0) throw py::error_already_set();
  if (size != 3) raiseScriptError(refusal);
  const double f = lengthFactor(design);
  return {items[0].cast<double>() * f, items[1].cast<double>() * f, items[2].cast<double>() * f};
}

}  // namespace

void removeExplodeStep(const PyDesign& d, std::int64_t view, std::int64_t step) {
  coreEdit(d, "Delete step",
          [&](model::Design& design) { return design.removeExplodeStep(idArg(view), static_cast<std::size_t>(step)); });
}

void removeExplodedView(const PyDesign& d, std::int64_t id) {
  coreEdit(d, "Delete exploded view", [&](model::Design& design) { return design.deleteExplodedView(idArg(id)); });
}

void removePosition(const PyDesign& d, std::int64_t id) {
  coreEdit(d, "Delete position", [&](model::Design& design) { return design.deletePosition(idArg(id)); });
}

void removeComponentPattern(const PyDesign& d, std::int64_t id) {
  coreEdit(d, "Delete component pattern",
          [&](model::Design& design) { return design.deleteComponentPattern(idArg(id)); });
}

void removeRigidGroup(const PyDesign& d, std::int64_t id) {
  (void)edited(d.ref, "Delete rigid group", [&](model::Design& design) {
    if (!design.deleteRigidGroup(idArg(id))) raiseScriptError("There is no such rigid group.");
    return true;
  });
}

void removeMotionLink(const PyDesign& d, std::int64_t id) {
  coreEdit(d, "Delete motion link", [&](model::Design& design) { return design.deleteMotionLink(idArg(id)); });
}

void skipPatternInstance(const PyDesign& d, std::uint64_t id, const py::object& key, bool skipped) {
  const std::string place = py::str(key);
  (void)designOf(d.ref);
  coreEdit(d, skipped ? "Leave out" : "Put back",
          [&](model::Design& design) { return design.skipPatternInstance(id, place, skipped); });
}

py::dict draggedOccurrence(const PyDesign& d, const PyOccurrence& occurrence, const py::object& grabbed,
                           const py::object& to, std::int64_t steps) {
  (void)designOf(d.ref);
  const auto id = occurrence.occurrence().id;
  auto report = edited(d.ref, "Drag", [&](model::Design& design) {
    // Read inside the step, so that a malformed point cancels it.
    const auto target = dragPointArg(design, to);
    const auto from = dragPointArg(design, grabbed);
    return assembly::dragOccurrence(design, id, from, target, static_cast<std::int32_t>(steps));
  });
  py::dict result;
  result["moved"] = report.moved;
  result["reached"] = report.reached;
  result["touched"] = report.touched;
  // A drag that gave a reason measured nothing.
  result["missed_by"] =
      report.why.empty() ? params::roundTo15Digits(report.missed_by / lengthFactor(designOf(d.ref))) : 0.0;
  result["why"] = report.why;
  return result;
}

py::dict placedJoints(const PyDesign& d, bool outward) {
  auto report = edited(d.ref, "Place", [&](model::Design& design) {
    return assembly::solve(design, assembly::SolveOptions{.outward = outward});
  });
  py::list moved;
  for (auto id : report.moved) moved.append(PyOccurrence{d.ref, id});
  py::list failed;
  for (const auto& failure : report.failed) failed.append(py::make_tuple(PyJoint{d.ref, failure.joint}, failure.why));
  py::dict result;
  result["moved"] = moved;
  result["failed"] = failed;
  return result;
}

}  // namespace torv::kest::script
