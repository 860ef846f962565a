/*
 * Adds things to a component from Python: bodies, child components, placed occurrences, sketches
 * and mirrored components, and moves bodies into it. Each member runs one edited step. Its lambda
 * first calls refuseExternal to check that the component can be changed in this design, then calls
 * the design and returns the new id, which is wrapped with the same Ref. Body lists are read
 * before the edit; placements need the design and are read inside the lambda.
 */
#include "component_contents.hpp"

#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/assembly/component_tools.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// One body wrapper alone, or a list of them.
std::vector<model::BodyId> bodyIds(const py::object& bodies) {
  std::vector<model::BodyId> ids;
  // A single Body, anything that is not a sequence, or a str (itself a sequence) counts as one
  // item; any other sequence gives one id per item, in order.
  if (py::isinstance<PyBody>(bodies) || !py::isinstance<py::sequence>(bodies) || py::isinstance<py::str>(bodies)) {
    ids.emplace_back(objectIdArg(bodies));
    return ids;
  }
  for (const auto item : bodies.cast<py::sequence>()) ids.emplace_back(objectIdArg(item));
  return ids;
}

// A component of another design's file is changed there, not here.
void refuseExternal(const model::Design& design, model::ComponentId id) {
  // editableComponent returns a reason when the component cannot be changed here, and that reason
  // is raised.
  if (auto why = model::editableComponent(design, id)) raiseScriptError(*why);
}

}  // namespace

PyBody addComponentBody(const PyComponent& c, const PyShape& shape, const std::string& name) {
  const auto id = edited(c.ref, "Add body", [&](model::Design& design) {
    refuseExternal(design, c.id);
    return script::valueOf(design.addBody(c.id, shape.body, name));
  });
  return PyBody{c.ref, id};
}

PyOccurrence addChildComponent(const PyComponent& c, const std::string& name, const py::object& at) {
  const auto id = edited(c.ref, "New component", [&](model::Design& design) {
    // The placement is read from the design being edited, before the editability check.
    const auto placement = placementArg(design, at);
    refuseExternal(design, c.id);
    return script::valueOf(design.addComponent(c.id, name, placement));
  });
  return PyOccurrence{c.ref, id};
}

PyOccurrence addComponentFrom(const PyComponent& c, const py::object& bodies, const std::string& name) {
  const auto ids = bodyIds(bodies);
  const auto id = edited(c.ref, "New component", [&](model::Design& design) {
    refuseExternal(design, c.id);
    return script::valueOf(design.componentFromBodies(c.id, ids, name));
  });
  return PyOccurrence{c.ref, id};
}

void takeBodies(const PyComponent& c, const py::object& bodies) {
  const auto ids = bodyIds(bodies);
  // The result of edited is not used; the bodies are moved into c.
  edited(c.ref, "Move bodies", [&](model::Design& design) {
    refuseExternal(design, c.id);
    return script::valueOf(design.moveBodies(ids, c.id));
  });
}

PyOccurrence addOccurrence(const PyComponent& c, const PyComponent& placed, const py::object& at) {
  // The label is built from the placed component's name before the edit.
  const auto label = "Place " + placed.component().name;
  const auto id = edited(c.ref, label, [&](model::Design& design) {
    const auto placement = placementArg(design, at);
    refuseExternal(design, c.id);
    return script::valueOf(design.placeComponent(c.id, placed.id, placement));
  });
  return PyOccurrence{c.ref, id};
}

PySketch addComponentSketch(const PyComponent& c, const py::object& plane, const std::string& name) {
  // A Name puts the sketch on that face, a str picks one of the component's origin planes, and
  // anything else is read as an object id.
  if (py::isinstance<PyName>(plane)) {
    const auto face = plane.cast<const PyName&>().name;
    const auto id = edited(c.ref, "New sketch", [&](model::Design& design) {
      refuseExternal(design, c.id);
      return script::valueOf(design.addSketchOnFace(c.id, face, name));
    });
    return PySketch{c.ref, id};
  }
  std::uint64_t planeId = 0;
  if (py::isinstance<py::str>(plane)) {
    const auto word = plane.cast<std::string>();
    const auto& origin = c.component().origin;
    // The origin holds the xy, xz and yz planes at indices 0, 1 and 2.
    if (word == "xy") planeId = origin[0];
    else if (word == "xz") planeId = origin[1];
    else if (word == "yz") planeId = origin[2];
    else raiseScriptError(core::quoted(word) + " is not a plane (xy, xz, yz).");
  } else {
    planeId = objectIdArg(plane);
  }
  const auto id = edited(c.ref, "New sketch", [&](model::Design& design) {
    refuseExternal(design, c.id);
    return script::valueOf(design.addSketch(c.id, planeId, name));
  });
  return PySketch{c.ref, id};
}

PyOccurrence mirrorComponentOf(const PyComponent& c, const PyOccurrence& occurrence, std::int64_t plane,
                               const std::string& name) {
  const auto id = edited(c.ref, "Mirror component", [&](model::Design& design) {
    refuseExternal(design, c.id);
    // The plane id is converted from signed to unsigned for mirrorComponent.
    return script::valueOf(
        assembly::mirrorComponent(design, c.id, occurrence.id, static_cast<std::uint64_t>(plane), name));
  });
  return PyOccurrence{c.ref, id};
}

}  // namespace torv::kest::script
