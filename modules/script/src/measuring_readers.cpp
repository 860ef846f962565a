/*
 * Turns what a script asks to measure into a model target, and turns what measuring found back
 * into dicts. measureTargetFrom reads the thing as a Name or as an object id. When an instance is
 * given, it asks the design to place the occurrence path and keeps that placement's transform.
 * measurementDict builds each side with measuredThingDict. Lengths are divided by the design's
 * length factor and areas by its square, directions are not scaled, and every number is rounded to
 * 15 digits.
 */
#include "measuring_readers.hpp"

#include <vector>

#include "conversions.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The occurrence ids of one Occurrence or of a list or tuple of them; the
// wrappers are not resolved, the design judges the path.
std::vector<model::OccurrenceId> occurrencePathArg(const py::handle& instance) {
  // One message serves every refusal, whether the argument itself or a single item of a list is
  // wrong.
  static const std::string refusal = "An instance is given by its occurrences, from the design down.";
  auto idOf = [](const py::handle& item) {
    if (!py::isinstance<PyOccurrence>(item)) raiseScriptError(refusal);
    return item.cast<const PyOccurrence&>().id;
  };
  std::vector<model::OccurrenceId> path;
  // Only a list or tuple is walked. Any other value, a generator included, is taken as one item
  // and refused unless it is an Occurrence.
  if (PyList_Check(instance.ptr()) || PyTuple_Check(instance.ptr())) {
    for (auto item : py::reinterpret_borrow<py::iterable>(instance)) path.push_back(idOf(item));
  } else {
    path.push_back(idOf(instance));
  }
  return path;
}

const char* kindWord(model::MeasuredKind kind) {
  static constexpr const char* words[] = {"face", "edge", "vertex", "plane", "axis", "point"};
  const auto index = static_cast<std::size_t>(kind);
  // An index past the table reads as "point", the table's last word.
  return index < std::size(words) ? words[index] : "point";
}

py::tuple unitless(const math::Vector3& v) {
  return py::make_tuple(params::roundTo15Digits(v.x), params::roundTo15Digits(v.y), params::roundTo15Digits(v.z));
}

}  // namespace

model::MeasureTarget measureTargetFrom(const model::Design& design, const py::handle& thing,
                                       const py::handle& instance) {
  model::MeasureTarget target;
  if (py::isinstance<PyName>(thing))
    target.name = thing.cast<const PyName&>().name;
  else
    target.object = objectIdArg(thing);
  if (instance.is_none()) return target;
  // An empty list names no instance, as None does: the root's placement.
  const auto placed = script::valueOf(design.placedOccurrence(occurrencePathArg(instance)));
  target.placement = placed.transform;
  return target;
}

py::dict measuredThingDict(const model::Design& design, const model::Measured& thing) {
  const double F = lengthFactor(design);
  py::dict out;
  out["kind"] = kindWord(thing.kind);
  out["what"] = thing.what;
  out["point"] = pointTuple(design, thing.point);
  // Area scales by the square of the length factor: with a factor of 10, a stored 500 becomes 5.
  if (thing.area) out["area"] = params::roundTo15Digits(*thing.area / (F * F));
  if (thing.length) out["length"] = params::roundTo15Digits(*thing.length / F);
  if (thing.radius) {
    out["radius"] = params::roundTo15Digits(*thing.radius / F);
    out["diameter"] = params::roundTo15Digits(2 * *thing.radius / F);
  }
  if (thing.direction) out["direction"] = unitless(*thing.direction);
  return out;
}

py::dict measurementDict(const model::Design& design, const model::Measurement& measurement) {
  py::dict out;
  out["a"] = measuredThingDict(design, measurement.a);
  if (!measurement.b) return out;
  out["b"] = measuredThingDict(design, *measurement.b);
  // A missing distance is given as 0 rather than None.
  out["distance"] = params::roundTo15Digits(measurement.distance.value_or(0) / lengthFactor(design));
  out["point_a"] = pointTuple(design, measurement.pointA);
  out["point_b"] = pointTuple(design, measurement.pointB);
  out["delta"] = pointTuple(design, measurement.delta);
  if (measurement.angle) {
    const auto* unit = design.settings.units.angle;
    // Without an angle unit, the stored angle is given as it is, only rounded.
    out["angle"] = params::roundTo15Digits(unit ? unit->fromBase(*measurement.angle) : *measurement.angle);
  } else {
    out["angle"] = py::none();
  }
  return out;
}

}  // namespace torv::kest::script
