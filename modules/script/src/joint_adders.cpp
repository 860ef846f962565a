/*
 * Converts Python arguments into text expressions and id lists before an edit begins. Each
 * addition is then one named step through edited, with the design's result unwrapped by valueOf.
 * Joint sides are resolved inside the step by jointSideFrom, against the design being edited. The
 * five adders that return an id give it as a Python int converted by asInt. The two joint adders
 * return a Joint wrapper instead.
 */
#include "joint_adders.hpp"

#include <array>
#include <vector>

#include "edit_step.hpp"
#include "joint_readers.hpp"
#include "torv/assembly/component_tools.hpp"
#include "torv/assembly/joint_tools.hpp"
#include "torv/core/error.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// An unknown word raises a script error that lists the accepted types. For example, "hinge" is
// refused.
model::JointType jointTypeArg(const std::string& word) {
  const auto type = model::jointTypeNamed(word);
  if (!type)
    raiseScriptError(core::quoted(word) +
                     " is not a joint type: rigid, revolute, slider, cylindrical, pin_slot, planar or ball.");
  return *type;
}

// Every item must be an Occurrence, and the first item that is not raises the given refusal. An
// empty list gives an empty vector.
std::vector<model::OccurrenceId> occurrenceIdsArg(const py::list& items, const char* refusal) {
  std::vector<model::OccurrenceId> ids;
  for (const auto item : items) {
    if (!py::isinstance<PyOccurrence>(item)) raiseScriptError(refusal);
    ids.push_back(item.cast<const PyOccurrence&>().id);
  }
  return ids;
}

std::int64_t asInt(std::uint64_t id) { return static_cast<std::int64_t>(id); }

}  // namespace

PyJoint addJoint(const PyComponent& c, const PyJointOrigin& one, const PyJointOrigin& two, const std::string& type,
                 const py::object& offset, const py::object& angle, bool flip, const std::string& name) {
  const auto kind = jointTypeArg(type);
  // These are the defaults of zero offsets in mm and zero angle in deg, used when offset or angle
  // is None.
  std::array<std::string, 4> texts{"0 mm", "0 mm", "0 mm", "0 deg"};
  if (!offset.is_none()) {
    // offset must have exactly three items. Each item becomes expression text named "offset" for
    // errors.
    if (py::len(offset) != 3) raiseScriptError("offset is (x, y, z).");
    const auto items = py::reinterpret_borrow<py::sequence>(offset);
    for (std::size_t i = 0; i < 3; ++i) texts[i] = expressionArg(items[i], "offset");
  }
  if (!angle.is_none()) texts[3] = expressionArg(angle, "angle");
  const auto id = edited(c.ref, "Joint", [&](model::Design& design) {
    // The second side is resolved before the first. Both are resolved inside the step, against the
    // design being edited.
    auto second = jointSideFrom(design, c.id, two);
    auto first = jointSideFrom(design, c.id, one);
    const auto made = script::valueOf(design.addJoint(c.id, kind, std::move(first), std::move(second), texts[0],
                                                      texts[1], texts[2], texts[3], name));
    // Flipping is applied after the joint is made, within the same step, and its result is
    // ignored.
    if (flip) (void)design.setJointFlip(made, true);
    return made;
  });
  return PyJoint{c.ref, id};
}

PyJoint addAsBuiltJoint(const PyComponent& c, const PyJointOrigin& one, const PyOccurrence& two,
                        const std::string& type, const std::string& name) {
  const auto kind = jointTypeArg(type);
  const auto id = edited(c.ref, "Joint", [&](model::Design& design) {
    // The second side is the occurrence itself, reached through the first
    // places of the component it is placed in.
    PyJointOrigin placed{c.ref, {}};
    // The side snaps to the occurrence's origin. Its path is the path to the occurrence's parent
    // with the occurrence itself appended.
    placed.origin.snap = model::JointOriginKind::origin;
    placed.origin.path = occurrencePathTo(design, two.occurrence().parent);
    placed.origin.path.push_back(two.id);
    const auto second = jointSideFrom(design, c.id, placed);
    const auto first = jointSideFrom(design, c.id, one);
    // Only the path of the resolved second side is passed on, while the first side goes whole.
    return script::valueOf(assembly::addAsBuiltJoint(design, c.id, kind, first, second.path, name));
  });
  return PyJoint{c.ref, id};
}

std::int64_t addRigidGroup(const PyComponent& c, const py::list& occurrences, const std::string& name) {
  auto ids = occurrenceIdsArg(occurrences, "A rigid group holds occurrences.");
  return asInt(edited(c.ref, "Rigid group", [&](model::Design& design) {
    return script::valueOf(design.addRigidGroup(c.id, std::move(ids), name));
  }));
}

std::int64_t addComponentPattern(const PyComponent& c, const py::object& occurrences, const py::object& axis,
                                 const py::object& count, const py::object& distance, const py::object& angle,
                                 const std::string& name) {
  py::list items;
  // A single Occurrence is accepted as well as an iterable, and it is wrapped into a one-item
  // list.
  if (py::isinstance<PyOccurrence>(occurrences)) items.append(occurrences);
  else items = py::list(occurrences);
  auto sources = occurrenceIdsArg(items, "A component pattern repeats occurrences.");
  // Exactly one of distance and angle must be given. When both are None or both are set, a script
  // error names which case it was.
  if (distance.is_none() == angle.is_none())
    raiseScriptError(distance.is_none() ? "Give a distance (a row along the axis) or an angle (a ring round it)."
                                        : "Give a distance (a row) or an angle (a ring), not both.");
  // The axis is either a Feature, whose id is used, or a plain integer taken as the id.
  const std::uint64_t axisId = py::isinstance<PyFeature>(axis)
                                   ? axis.cast<const PyFeature&>().id.value
                                   : static_cast<std::uint64_t>(axis.cast<std::int64_t>());
  // A whole number counts as it is (True as 1); anything else is an expression.
  std::string countText;
  // PyLong_Check also accepts bool, because bool subclasses int. So count=4 gives "4", while a
  // float or a string goes through expressionArg.
  if (PyLong_Check(count.ptr())) {
    // int() first, so that True is written 1, not True.
    const auto whole = py::reinterpret_steal<py::object>(PyNumber_Long(count.ptr()));
    // A null result from PyNumber_Long means a Python exception is set, so it is rethrown.
    if (!whole) throw py::error_already_set();
    countText = py::str(whole).cast<std::string>();
  } else {
    countText = expressionArg(count, "count");
  }
  // A ring is passed to the design as pattern type 1, and a row is passed as 0.
  const bool ring = !angle.is_none();
  std::string spacing;
  // For a ring, any angle other than True, including False, goes through expressionArg.
  if (!ring) spacing = expressionArg(distance, "distance");
  else if (angle.ptr() == Py_True) spacing = "360 deg";  // evenly all round
  else spacing = expressionArg(angle, "angle");
  return asInt(edited(c.ref, "Component pattern", [&](model::Design& design) {
    return script::valueOf(
        design.addComponentPattern(c.id, ring ? 1 : 0, std::move(sources), axisId, countText, spacing, name));
  }));
}

std::int64_t addExplodedView(const PyComponent& c, const std::string& name) {
  return asInt(edited(c.ref, "Exploded view",
                      [&](model::Design& design) { return script::valueOf(design.addExplodedView(c.id, name)); }));
}

std::int64_t capturePosition(const PyComponent& c, const std::string& name) {
  // The position is recorded through assembly::capturePosition rather than a Design method, and it
  // takes no values from the script.
  return asInt(edited(c.ref, "Position", [&](model::Design& design) {
    return script::valueOf(assembly::capturePosition(design, c.id, name));
  }));
}

std::int64_t addPosition(const PyComponent& c, const std::string& name, const py::list& values) {
  std::vector<model::PositionValue> entries;
  for (const auto item : values) {
    // Each value may be a tuple or any iterable, which is turned into a tuple. It must have three
    // items with a Joint first, and the key is cast to a string.
    const auto entry = py::isinstance<py::tuple>(item) ? py::reinterpret_borrow<py::tuple>(item)
                                                       : py::tuple(py::reinterpret_borrow<py::object>(item));
    if (entry.size() != 3 || !py::isinstance<PyJoint>(entry[0]))
      raiseScriptError("A position's value is (joint, key, value).");
    const auto value = entry[2];
    // A string value is kept as written. Anything else becomes expression text through
    // expressionArg.
    entries.push_back({entry[0].cast<const PyJoint&>().id, entry[1].cast<std::string>(),
                       py::isinstance<py::str>(value) ? value.cast<std::string>() : expressionArg(value, "value")});
  }
  return asInt(edited(c.ref, "Position", [&](model::Design& design) {
    return script::valueOf(design.addPosition(c.id, name, std::move(entries)));
  }));
}

std::int64_t addMotionLink(const PyComponent& c, const PyJoint& first, const PyJoint& second,
                           const std::string& firstKey, const std::string& secondKey, const py::object& ratio,
                           const py::object& offset, const std::string& name) {
  // ratio is required, while an offset of None becomes an empty text.
  const auto ratioText = expressionArg(ratio, "ratio");
  const auto offsetText = offset.is_none() ? std::string() : expressionArg(offset, "offset");
  return asInt(edited(c.ref, "Motion link", [&](model::Design& design) {
    return script::valueOf(
        design.addMotionLink(c.id, first.id, firstKey, second.id, secondKey, ratioText, offsetText, name));
  }));
}

}  // namespace torv::kest::script
