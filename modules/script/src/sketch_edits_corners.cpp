/*
 * Turns the script's split, trim, extend, fillet, chamfer and offset calls into edits of one
 * sketch, each run by edited as a single labelled step on the sketch's design. Entities and places
 * are read from the Python arguments before the step opens, and lengths are multiplied by the
 * design's length factor for the geometry. Split and trim go through cutInStep and hand back the
 * entities the cut created. Fillet, chamfer and offset go through cornerStep, where the geometry
 * change and its value dimensions share one all-or-nothing change, and the dimensions keep the
 * number the script passed.
 */
#include <cmath>
#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "sketch_readers.hpp"
#include "torv/sketch/corner_edits.hpp"
#include "torv/sketch/offset_edit.hpp"
#include "torv/sketch/trim_edits.hpp"

// Reshaping curves where they meet. The fillet, the chamfer and the offsets
// keep the size the script chose as dimensions made in the same step as the
// geometry, so a refused dimension takes the geometry back with it.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The ids a cut made, as entities of the sketch, after one edit step.
template <class Cut>
py::list cutInStep(const PySketch& s, const std::string& label, Cut&& cut) {
  (void)s.sketch();
  // applied runs the cut on this sketch inside the step and gives back what it created; only
  // made.entities is used, turned into entity handles of the same sketch in the order the cut
  // listed them.
  const auto made = edited(s.ref, label, [&](model::Design& design) { return applied(design, s.id, cut); });
  return entityList(s, made.entities);
}

// The geometry of a corner operation and then its dimensions, all or
// nothing even inside a transaction the script holds.
template <class Change>
auto cornerStep(const PySketch& s, const std::string& label, Change&& change) {
  (void)s.sketch();
  // The return type follows change, so fillet and chamfer get back one entity id and offset a list
  // of ids; allOrNothing hands change the design and passes its result on.
  return edited(s.ref, label, [&](model::Design& design) { return allOrNothing(design, change); });
}

// Only entity and role are set and any other PointRef field keeps its default, which fits an
// ordinary point, a start or an end but not a node that needs an index.
sketch::PointRef cornerPointRef(std::uint64_t entity, sketch::PointRole role) {
  return sketch::PointRef{.entity = entity, .role = role};
}

}  // namespace

// Both arguments are checked before any step opens, so a wrong entity or place raises without
// touching the design; the place is read with the design's units.
py::list splitMember(const PySketch& s, const py::object& entity, const py::object& at) {
  const auto id = s.entityArg(entity, "Split takes a line, an arc or a circle");
  const auto place = pointArg(designOf(s.ref), at, "Where to split");
  return cutInStep(s, "Split", [&](sketch::Sketch& edit) { return sketch::split(edit, id, place); });
}

py::list trimMember(const PySketch& s, const py::object& entity, const py::object& pick) {
  const auto id = s.entityArg(entity, "Trim takes a line, an arc or a circle");
  const auto place = pointArg(designOf(s.ref), pick, "Where to trim");
  return cutInStep(s, "Trim", [&](sketch::Sketch& edit) { return sketch::trim(edit, id, place); });
}

// The end must be a point handle such as line.end_point; an entity or a tuple is refused with its
// repr in the message.
void extendMember(const PySketch& s, const py::object& end) {
  if (!py::isinstance<PyPoint>(end))
    raiseScriptError("Extend takes an end of a line or of an arc (line.end_point), not " +
                     py::repr(end).cast<std::string>() + ".");
  const auto point = *s.pointRefArg(end);
  (void)s.sketch();
  // reshaped runs the edit as the Extend step; the script gets nothing back from it.
  reshaped(s, "Extend", [&](sketch::Sketch& edit) { return sketch::extend(edit, point); });
}

PyEntity filletMember(const PySketch& s, const py::object& first, const py::object& second, double radius) {
  const auto a = s.entityArg(first, "Fillet takes two lines");
  const auto b = s.entityArg(second, "Fillet takes two lines");
  // The geometry takes the radius in internal length while the dimension below keeps the script's
  // number: with a length factor of 10, radius 2 builds an arc of 20 and a radius dimension of 2.
  const double across = radius * lengthFactor(designOf(s.ref));
  const auto arc = cornerStep(s, "Fillet", [&](model::Design& design) {
    const auto made =
        applied(design, s.id, [&](sketch::Sketch& edit) { return sketch::fillet(edit, a, b, across); });
    // The first entity the fillet made is taken as the arc; at throws if it made none, and that
    // throw leaves cornerStep before any dimension is added.
    const auto id = made.entities.at(0);
    (void)addValueDimension(design, s.id, sketch::makeConstraint(sketch::ConstraintKind::radius, {}, {id}), radius);
    return id;
  });
  return PyEntity{s.ref, s.id, arc};
}

PyEntity chamferMember(const PySketch& s, const py::object& first, const py::object& second, double distance) {
  const auto a = s.entityArg(first, "Chamfer takes two lines");
  const auto b = s.entityArg(second, "Chamfer takes two lines");
  const double back = distance * lengthFactor(designOf(s.ref));
  const auto line = cornerStep(s, "Chamfer", [&](model::Design& design) {
    const auto made =
        applied(design, s.id, [&](sketch::Sketch& edit) { return sketch::chamfer(edit, a, b, back); });
    // Index 0 of what the chamfer made is the new line and index 1 the point left where the corner
    // was; at throws if fewer than two were made.
    const auto cut = made.entities.at(0);
    const auto corner = cornerPointRef(made.entities.at(1), sketch::PointRole::point);
    // Measured from the corner left behind to each end of the new line.
    auto fromCorner = [&](sketch::PointRole end) {
      return sketch::makeConstraint(sketch::ConstraintKind::distance, {corner, cornerPointRef(cut, end)}, {});
    };
    // The first distance gets its own value; its id is passed to the second so that one follows
    // it, and both keep the unconverted distance.
    const auto toStart = addValueDimension(design, s.id, fromCorner(sketch::PointRole::start), distance);
    (void)addValueDimension(design, s.id, fromCorner(sketch::PointRole::end), distance, toStart);
    return cut;
  });
  return PyEntity{s.ref, s.id, line};
}

py::list offsetMember(const PySketch& s, const py::object& entities, double distance) {
  const auto ids = s.entityListArg(entities, "Offset takes an entity or a list of them");
  const double sideways = distance * lengthFactor(designOf(s.ref));
  const auto copies = cornerStep(s, "Offset", [&](model::Design& design) {
    const auto made =
        applied(design, s.id, [&](sketch::Sketch& edit) { return sketch::offset(edit, ids, sideways, false); });
    // Every later copy follows the first one's distance.
    std::optional<std::uint64_t> first;
    // Sources and copies are paired by index, stopping at the shorter of the two lists.
    for (std::size_t i = 0; i < ids.size() && i < made.entities.size(); ++i) {
      auto dimension = sketch::makeConstraint(sketch::ConstraintKind::offsetDistance, {}, {ids[i], made.entities[i]});
      // The sign of distance picks the side in the geometry while each dimension holds only the
      // size: for -3 the copies go to the right and every dimension reads 3. The first dimension
      // gets no leader, and its id becomes the leader of the rest.
      const auto id = addValueDimension(design, s.id, std::move(dimension), std::fabs(distance), first);
      if (!first) first = id;
    }
    return made.entities;
  });
  return entityList(s, copies);
}

// Adds only the dimension between two curves that already exist; value and driven pass unchanged
// to addDimension.
PyConstraint offsetDistanceMember(const PySketch& s, const py::object& curve, const py::object& offset,
                                  const py::object& value, const py::object& driven) {
  const auto what = "Offset takes a curve and its offset";
  const auto a = s.entityArg(curve, what);
  const auto b = s.entityArg(offset, what);
  return addDimension(s, sketch::makeConstraint(sketch::ConstraintKind::offsetDistance, {}, {a, b}), value, driven);
}

}  // namespace torv::kest::script
