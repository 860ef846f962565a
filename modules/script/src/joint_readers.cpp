/*
 * Builds joint origins from script arguments and converts an origin's path between two forms.
 * Scripts give and see the full occurrence path from the top of the assembly. A joint stores only
 * the path below the component that holds it. occurrencePathTo finds that component's own path,
 * jointSideFrom strips it off as a prefix, and jointSideDict turns a stored side back into a dict.
 */
#include "joint_readers.hpp"

#include <algorithm>

#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

PyJointOrigin jointOriginFrom(const Ref& ref, std::vector<model::OccurrenceId> path, const std::string& word,
                              const py::tuple& picks, const py::handle& further) {
  // "fixed" is read too, though the refusal does not offer it.
  const auto kind = model::jointOriginKindNamed(word);
  if (!kind)
    raiseScriptError("\"" + word +
                     "\" is not a joint origin: centre, middle, face_centre, vertex, point, origin, between_faces or "
                     "edges_crossing.");
  // The origin is filled in field by field; the picks are not checked against the kind here.
  PyJointOrigin made{ref, {}};
  made.origin.path = std::move(path);
  made.origin.snap = *kind;
  // Picks are kept in the order given, and the first one that is not a Name wrapper raises.
  for (auto pick : picks) {
    if (!py::isinstance<PyName>(pick))
      raiseScriptError("A joint origin is taken from faces, edges or vertices (body.face(n), feature.end_faces[0], ...).");
    made.origin.geometry.push_back(pick.cast<const PyName&>().name);
  }
  // None leaves the point at its default; anything else must pass objectIdArg.
  if (!further.is_none()) made.origin.point = objectIdArg(further);
  return made;
}

std::vector<model::OccurrenceId> occurrencePathTo(const model::Design& design, model::ComponentId id) {
  std::vector<model::OccurrenceId> path;
  // Climbs from the component towards the root. At each level it takes the first occurrence that
  // places the current component, puts it at the front and moves to that occurrence's parent. If C
  // sits in B through o2 and B sits at the root through o1, the path is [o1, o2]. A level that has
  // no occurrence stops the climb with what has been gathered.
  while (id != design.root) {
    const auto places = design.occurrencesOf(id);
    if (places.empty()) break;
    path.insert(path.begin(), places.front());
    const auto* first = design.findOccurrence(places.front());
    if (!first) break;
    id = first->parent;
  }
  return path;
}

model::JointOrigin jointSideFrom(const model::Design& design, model::ComponentId component,
                                 const PyJointOrigin& origin) {
  model::JointOrigin side;
  side.snap = origin.origin.snap;
  side.geometry = origin.origin.geometry;
  side.point = origin.origin.point;
  const auto holder = occurrencePathTo(design, component);
  const auto& full = origin.origin.path;
  // The holder's path must be a prefix of the origin's full path. With holder [o1] and origin [o1,
  // o5, o7], the side keeps [o5, o7]. Otherwise the error names the component, or quotes an empty
  // name if its record is gone.
  if (full.size() < holder.size() || !std::equal(holder.begin(), holder.end(), full.begin())) {
    const auto* record = design.findComponent(component);
    raiseScriptError("That joint origin is not inside " + core::quoted(record ? record->name : std::string()) + ".");
  }
  side.path.assign(full.begin() + static_cast<std::ptrdiff_t>(holder.size()), full.end());
  return side;
}

py::dict jointSideDict(const Ref& ref, const model::JointOrigin& side) {
  py::dict out;
  out["snap"] = std::string(model::jointOriginKindName(side.snap));
  // An empty path gives None, meaning the origin lies in the holding component itself; otherwise
  // only the deepest occurrence is reported.
  out["occurrence"] = side.path.empty() ? py::object(py::none()) : py::cast(PyOccurrence{ref, side.path.back()});
  return out;
}

}  // namespace torv::kest::script
