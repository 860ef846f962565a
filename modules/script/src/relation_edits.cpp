#include <cstdint>
#include <string>

#include <pybind11/stl.h>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "member_tables.hpp"
#include "torv/assembly/drag.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"

// Design's members that remove assembly relations by id, leave out or put
// back a component pattern's instance, place the joints and drag an
// occurrence: each one undo step.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// A removal by id as one step; the core's refusal cancels it.
template <class Remove>
void removed(const PyDesign& d, const char* label, Remove remove) {
  (void)edited(d.ref, label, [&](model::Design& design) { return script::valueOf(remove(design)); });
}

void defineRemovals(Class<PyDesign>& c) {
  c.def("remove_explode_step",
      [](const PyDesign& d, std::uint64_t view, std::uint64_t step) {
        removed(d, "Delete step", [&](model::Design& design) { return design.removeExplodeStep(view, step); });
      },
      "view"_a, "step"_a, "The step by its place, from 0.");
  c.def("remove_exploded_view",
      [](const PyDesign& d, std::uint64_t id) {
        removed(d, "Delete exploded view", [&](model::Design& design) { return design.deleteExplodedView(id); });
      },
      "id"_a, "Delete the exploded view `id` (one undo step).");
  c.def("remove_position",
      [](const PyDesign& d, std::uint64_t id) {
        removed(d, "Delete position", [&](model::Design& design) { return design.deletePosition(id); });
      },
      "id"_a, "Delete the positional representation `id` (one undo step).");
  c.def("remove_component_pattern",
      [](const PyDesign& d, std::uint64_t id) {
        removed(d, "Delete component pattern",
                [&](model::Design& design) { return design.deleteComponentPattern(id); });
      },
      "id"_a, "Delete the component pattern `id` and the instances it placed (one undo step).");
  c.def("remove_rigid_group",
      [](const PyDesign& d, std::uint64_t id) {
        (void)edited(d.ref, "Delete rigid group", [&](model::Design& design) {
          if (!design.deleteRigidGroup(id)) raiseScriptError("There is no such rigid group.");
          return true;
        });
      },
      "id"_a, "Delete the rigid group `id`: its occurrences move freely again (one undo step).");
  c.def("remove_motion_link",
      [](const PyDesign& d, std::uint64_t id) {
        removed(d, "Delete motion link", [&](model::Design& design) { return design.deleteMotionLink(id); });
      },
      "id"_a, "Delete the motion link `id` (one undo step).");
}

// A point of a drag: three numbers in the design's length unit, given to
// the model in millimetres.
math::Vector3 dragPointArg(const model::Design& design, const py::handle& value) {
  const char* refusal = "A point is (x, y, z).";
  if (!PySequence_Check(value.ptr()) || py::isinstance<py::str>(value)) raiseScriptError(refusal);
  const Py_ssize_t size = PySequence_Size(value.ptr());
  if (size < 0) throw py::error_already_set();
  if (size != 3) raiseScriptError(refusal);
  auto items = py::reinterpret_borrow<py::sequence>(value);
  const double f = lengthFactor(design);
  return {items[0].cast<double>() * f, items[1].cast<double>() * f, items[2].cast<double>() * f};
}

py::dict placeReportDict(const Ref& ref, const assembly::PlaceReport& report) {
  py::list moved;
  for (auto id : report.moved) moved.append(PyOccurrence{ref, id});
  py::list failed;
  for (const auto& failure : report.failed) failed.append(py::make_tuple(PyJoint{ref, failure.joint}, failure.why));
  py::dict result;
  result["moved"] = moved;
  result["failed"] = failed;
  return result;
}

void defineAssemblyEdits(Class<PyDesign>& c) {
  c.def("skip_pattern_instance",
      [](const PyDesign& d, std::uint64_t id, const py::object& key, bool skipped) {
        (void)designOf(d.ref);
        const std::string place = py::str(key);
        removed(d, skipped ? "Leave out" : "Put back",
                [&](model::Design& design) { return design.skipPatternInstance(id, place, skipped); });
      },
      "id"_a, "key"_a, "skipped"_a = true,
      "Leave an instance of a component pattern out by its place (1, 2, ...), or put it back.");
  c.def("drag",
      [](const PyDesign& d, const PyOccurrence& occurrence, const py::object& grabbed, const py::object& to,
         std::int32_t steps) {
        const auto id = occurrence.occurrence().id;
        auto report = edited(d.ref, "Drag", [&](model::Design& design) {
          // Read inside the step, so that a malformed point cancels it.
          const auto from = dragPointArg(design, grabbed);
          const auto target = dragPointArg(design, to);
          return assembly::dragOccurrence(design, id, from, target, steps);
        });
        py::dict result;
        result["moved"] = report.moved;
        result["reached"] = report.reached;
        result["touched"] = report.touched;
        result["missed_by"] = report.missed_by / lengthFactor(designOf(d.ref));
        result["why"] = report.why;
        return result;
      },
      "occurrence"_a, "grabbed"_a, "to"_a, "steps"_a = 8,
      "Drag an occurrence by a point of it (where it is now, in its parent's coordinates) toward another: what "
      "its joints let move follows, within their limits. {moved, reached, missed_by, why}.");
  c.def("place_joints",
      [](const PyDesign& d, bool outward) {
        auto report = edited(d.ref, "Place", [&](model::Design& design) {
          return assembly::solve(design, assembly::SolveOptions{.outward = outward});
        });
        return placeReportDict(d.ref, report);
      },
      "outward"_a = true,
      "Put every joint's components where it says (done after every change anyway): {moved: occurrences, "
      "failed: [(joint, why)]}. outward=False: solve all the joints at once from where things are now (the least "
      "change).");
}

}  // namespace

void defineDesignRelationEdits(Class<PyDesign>& c) {
  defineRemovals(c);
  defineAssemblyEdits(c);
}

}  // namespace torv::kest::script
