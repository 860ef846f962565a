/*
 * Reads a sketch's entities, extent, placement and 3D frame as Python lists, tuples and dicts, and
 * writes its placement. Every read first resolves the sketch. Placement points go through
 * sketchPointTuple and space points through pointTuple, both given the design. Angles convert
 * through the design's angle unit when one is set and otherwise pass in the base unit. placeSketch
 * changes only the fields that are given and writes the result in one edit step.
 */
#include "sketch_placement.hpp"

#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Frame axes are directions, so they are snapped but not scaled by the length unit.
py::tuple frameDirection(const math::Vector3& v) {
  return py::make_tuple(params::snapTo15Digits(v.x), params::snapTo15Digits(v.y), params::snapTo15Digits(v.z));
}

model::SketchFrame frameOf(const PySketch& s) {
  (void)s.sketch();
  // `valueOf` unwraps the design's frame result for this sketch.
  return script::valueOf(designOf(s.ref).sketchFrame(s.id));
}

}  // namespace

py::list sketchEntities(const PySketch& s) {
  std::vector<std::uint64_t> ids;
  // Ids are collected in the order the sketch stores its entity records.
  for (const auto& record : s.sketch().entities) ids.push_back(record.id);
  return entityList(s, ids);
}

py::object sketchExtent(const PySketch& s) {
  const auto box = s.sketch().bounds();
  // An empty bound, as for a sketch with no entity, reads as None.
  if (!box) return py::none();
  const auto& design = designOf(s.ref);
  return py::make_tuple(sketchPointTuple(design, box->min), sketchPointTuple(design, box->max));
}

py::dict sketchPlacement(const PySketch& s) {
  (void)s.sketch();
  const auto& design = designOf(s.ref);
  const auto& placement = design.feature(s.id)->placement;
  // The angle unit may be null; the stored angle is then returned as it is.
  const auto* unit = design.settings.units.angle;
  py::dict out;
  out["origin"] = sketchPointTuple(design, placement.origin);
  out["angle"] = params::roundTo15Digits(unit ? unit->fromBase(placement.angle) : placement.angle);
  out["flipped"] = placement.flipped;
  return out;
}

py::dict sketchFrame(const PySketch& s) {
  const auto frame = frameOf(s);
  const auto& design = designOf(s.ref);
  py::dict out;
  // The frame origin is a point in space, so it uses pointTuple, whereas the placement origin
  // above uses sketchPointTuple.
  out["origin"] = pointTuple(design, frame.origin);
  out["x"] = frameDirection(frame.x);
  out["y"] = frameDirection(frame.y);
  out["normal"] = frameDirection(frame.normal);
  return out;
}

py::tuple sketchToSpace(const PySketch& s, const py::object& point) {
  const auto frame = frameOf(s);
  const auto& design = designOf(s.ref);
  // The point is read in design units, mapped from sketch coordinates into space by
  // `frame.pointAt`, and returned in design units.
  return pointTuple(design, frame.pointAt(pointArg(design, point, "A point")));
}

void placeSketch(const PySketch& s, const py::object& origin, const py::object& angle, const py::object& flipped) {
  (void)s.sketch();
  const auto& design = designOf(s.ref);
  // Starts from a copy of the current placement, so any field left as None keeps its present
  // value.
  auto placement = design.feature(s.id)->placement;
  if (!origin.is_none()) placement.origin = pointArg(design, origin, "A sketch's origin");
  if (!angle.is_none()) {
    const auto* unit = design.settings.units.angle;
    // A value that is not a number fails in pybind11's cast, before any edit begins.
    const double value = angle.cast<double>();
    placement.angle = unit ? unit->toBase(value) : value;
  }
  // `py::bool_` takes Python truthiness, so 0, "" or an empty list all mean False.
  if (!flipped.is_none()) placement.flipped = py::bool_(flipped).cast<bool>();
  edited(s.ref, "Place sketch",
         [&](model::Design& edit) { return script::valueOf(edit.setSketchPlacement(s.id, placement)); });
}

}  // namespace torv::kest::script
