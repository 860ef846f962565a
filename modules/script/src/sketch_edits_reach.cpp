#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"

// Projection and intersection bring reference geometry into a sketch from
// outside it; dragging moves geometry as far as its constraints let it.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// What `project` was given, sorted by kind but each kind in its given order.
struct ProjectionSources {
  std::vector<model::SubshapeName> names;
  std::vector<std::uint64_t> entities;

  void add(const py::handle& item) {
    if (py::isinstance<PyEntity>(item)) {
      entities.push_back(item.cast<const PyEntity&>().id);
    } else if (py::isinstance<PyName>(item)) {
      names.push_back(item.cast<const PyName&>().name);
    } else {
      raiseScriptError(
          "Project takes faces, edges or vertices of a body (body.face(n), body.edge(n), body.vertex(n)) or "
          "entities of another sketch, not " + py::repr(item).cast<std::string>() + ".");
    }
  }
};

std::vector<std::uint64_t> projectedInto(model::Design& design, model::FeatureId sketchId,
                                         const ProjectionSources& sources) {
  std::vector<std::uint64_t> made;
  for (const auto& name : sources.names) {
    const auto ids = script::valueOf(design.projectIntoSketch(sketchId, name));
    made.insert(made.end(), ids.begin(), ids.end());
  }
  for (auto entity : sources.entities) {
    if (auto id = script::valueOf(design.projectEntityIntoSketch(sketchId, entity)); id != 0) made.push_back(id);
  }
  return made;
}

// Where an entity is taken when no grab place is given: a line by its
// middle as it is now, anything else at the target itself.
math::Vector2 dragDefaultGrab(const PyEntity& entity, math::Vector2 target) {
  const auto* line = std::get_if<sketch::Line>(&entity.entity().geometry);
  if (!line) return target;
  return (line->start + line->end) * 0.5;
}

}  // namespace

py::list projectMember(const PySketch& s, const py::object& what) {
  (void)s.sketch();
  ProjectionSources sources;
  if (py::isinstance<py::str>(what) || !py::isinstance<py::sequence>(what)) {
    sources.add(what);
  } else {
    for (const auto item : what.cast<py::sequence>()) sources.add(item);
  }
  // A refusal part way leaves nothing projected, even when a script catches
  // it inside a transaction of its own.
  const auto made = edited(s.ref, "Project", [&](model::Design& design) {
    return allOrNothing(design, [&](model::Design& inner) { return projectedInto(inner, s.id, sources); });
  });
  return entityList(s, made);
}

py::list intersectMember(const PySketch& s, const PyBody& body) {
  (void)s.sketch();
  const auto made = edited(s.ref, "Intersect", [&](model::Design& design) {
    return script::valueOf(design.intersectIntoSketch(s.id, body.id));
  });
  return entityList(s, made);
}

bool dragMember(const PySketch& s, const py::object& what, const py::object& to, const py::object& grab) {
  (void)s.sketch();
  const auto target = pointArg(designOf(s.ref), to, "Where to drag to");
  if (py::isinstance<PyPoint>(what)) {
    const auto& point = what.cast<const PyPoint&>();
    if (point.ref != s.ref || point.sketch != s.id) raiseScriptError("That point is not of this sketch.");
    (void)point.position();
    const auto report = edited(s.ref, "Drag", [&](model::Design& design) {
      return script::valueOf(design.dragSketchPoint(s.id, point.point, target));
    });
    return report.reached;
  }
  if (py::isinstance<PyEntity>(what)) {
    const auto& entity = what.cast<const PyEntity&>();
    if (entity.ref != s.ref || entity.sketch != s.id) raiseScriptError("That entity is not of this sketch.");
    const auto from =
        grab.is_none() ? dragDefaultGrab(entity, target) : pointArg(designOf(s.ref), grab, "Where it is taken");
    const auto report = edited(s.ref, "Drag", [&](model::Design& design) {
      return script::valueOf(design.dragSketchEntity(s.id, entity.id, from, target));
    });
    return report.reached;
  }
  raiseScriptError("Drag takes a point or an entity of the sketch, not " + py::repr(what).cast<std::string>() + ".");
}

}  // namespace torv::kest::script
