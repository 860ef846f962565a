/*
 * Exposes to Python the members of sketch handles: entities, their points, patterns, profiles and
 * constraints. Each define function registers properties and methods on one pybind11 class. Every
 * handle carries the design ref and the sketch it came from. Getters reach the stored record
 * through accessors such as entity(), position(), pattern(), region() and constraint(), then turn
 * sketch coordinates into (x, y) tuples with sketchPointTuple against that design. The small
 * helpers in the anonymous namespace check that an entity's geometry variant has the part asked
 * for and refuse through raiseNoSuch when it does not. New handles are built from the current
 * one's ref and sketch, so a point leads back to its entity and an entity back to its sketch.
 */
#include <pybind11/stl.h>

#include "conversions.hpp"
#include "member_tables.hpp"
#include "sketch_constraints.hpp"
#include "sketch_entity_reads.hpp"
#include "sketch_profiles.hpp"
#include "torv/script/script_error.hpp"

// The members of what a sketch gives back: its entities, their points, its
// patterns, profiles and constraints. Reading what identifies them is done
// here; changing them and reading their geometry arrive with the sketch
// editing services.
namespace torv::kest::script {

namespace py = pybind11;
using namespace py::literals;

namespace {

// The kind is derived from whichever alternative the geometry variant holds, so it always matches
// the stored shape rather than any flag on the handle.
sketch::EntityKind kindOfEntity(const PyEntity& e) { return sketch::kindOf(e.entity().geometry); }

std::string entityKind(const PyEntity& e) { return std::string(sketch::entityKey(kindOfEntity(e))); }

// The record is looked up and its result discarded. Whatever entity() does for an id it cannot
// find therefore happens before a sketch handle is built from the entity handle's ref and sketch
// alone.
py::object entitySketch(const PyEntity& e) {
  (void)e.entity();
  return py::cast(PySketch{e.ref, e.sketch});
}

// Only a point entity has a place of its own. Lines, circles and the rest are refused and their
// positions are read through start, end or center instead.
py::tuple entityAt(const PyEntity& e) {
  const auto& record = e.entity();
  const auto* point = std::get_if<sketch::Point>(&record.geometry);
  if (!point) raiseNoSuch(record, "position of its own (see start, end, center)");
  return sketchPointTuple(designOf(e.ref), point->at);
}

// Only a spline stores the fit flag. Any other kind is refused rather than read as False.
bool entityFit(const PyEntity& e) {
  const auto& record = e.entity();
  const auto* spline = std::get_if<sketch::Spline>(&record.geometry);
  if (!spline) raiseNoSuch(record, "points to pass through or be drawn toward");
  return spline->fit;
}

// The entity's point in `role`, or its refusal naming `missing` when its
// kind has no such point.
py::object entityPointIn(const PyEntity& e, sketch::PointRole role, const char* missing) {
  using K = sketch::EntityKind;
  // Whether the kind has a point in the requested role is decided from the geometry's kind alone,
  // before any handle is made.
  const auto& record = e.entity();
  const auto kind = sketch::kindOf(record.geometry);
  bool has = false;
  // For example, an arc passes for start, end and center; a circle and an ellipse pass only for
  // center; a line and a spline pass for start and end; and a point passes only for point.
  switch (role) {
    case sketch::PointRole::point: has = kind == K::point; break;
    case sketch::PointRole::start:
    case sketch::PointRole::end:
      has = kind == K::line || kind == K::arc || kind == K::ellipticalArc || kind == K::spline;
      break;
    case sketch::PointRole::center:
      has = kind == K::circle || kind == K::arc || kind == K::ellipse || kind == K::ellipticalArc;
      break;
    // Any other role, node included, falls through with has still false, so nodes are never handed
    // out here.
    default: break;
  }
  // On refusal, `missing` names what the entity lacks, so each wrapper below supplies its own
  // wording.
  if (!has) raiseNoSuch(record, missing);
  // The PointRef sets only entity and role, so the index stays at its default; the "index"
  // property reads 0 for these roles anyway.
  return py::cast(PyPoint{e.ref, e.sketch, sketch::PointRef{.entity = record.id, .role = role}});
}

// The message for a non-point entity points the user to the role-specific properties.
py::object entityPoint(const PyEntity& e) {
  return entityPointIn(e, sketch::PointRole::point, "point of its own (see start_point, end_point, center_point)");
}
py::object entityStartPoint(const PyEntity& e) { return entityPointIn(e, sketch::PointRole::start, "start"); }
py::object entityEndPoint(const PyEntity& e) { return entityPointIn(e, sketch::PointRole::end, "end"); }
py::object entityCenterPoint(const PyEntity& e) { return entityPointIn(e, sketch::PointRole::center, "centre"); }

// The point's place is resolved by the handle itself through position() and converted against the
// design the handle belongs to.
py::tuple sketchPointAt(const PyPoint& p) { return sketchPointTuple(designOf(p.ref), p.position()); }

// As with entitySketch, position() runs first only for its lookup. The entity handle is then built
// from the entity id stored in the point reference.
py::object pointEntity(const PyPoint& p) {
  (void)p.position();
  return py::cast(PyEntity{p.ref, p.sketch, p.point.entity});
}

// Kind 1 reads as circular, and every other stored value reads as rectangular.
std::string patternKind(const PyPattern& p) { return p.pattern().kind == 1 ? "circular" : "rectangular"; }

// The count comes back wrapped as a parameter handle tied to the same design ref rather than as a
// bare number, so it can be read or driven like other parameters.
py::object patternCount(const PyPattern& p) { return py::cast(PyParameter{p.ref, p.pattern().count}); }

// The region stores one point known to lie inside it, and it is converted to (x, y) in the
// design's units like other sketch points.
py::tuple profileInside(const PyProfile& p) { return sketchPointTuple(designOf(p.ref), p.region().inside); }

}  // namespace

// Read-only properties come from the helpers above or the included headers. construction has a
// setter, and set and remove change the sketch.
void defineEntityMembers(Class<PyEntity>& cls) {
  // This id is read from the stored record, while __eq__ and __hash__ below use the id held on the
  // handle.
  cls.def_property_readonly("id", [](const PyEntity& e) { return e.entity().id; },
      "Its id in the sketch.");
  cls.def_property_readonly("kind", &entityKind,
      "\"point\", \"line\", \"circle\" or \"arc\".");
  cls.def_property_readonly("sketch", &entitySketch,
      "The sketch it is in.");
  // construction is the only entity property with a setter. Other geometry changes go through set,
  // which re-solves the sketch.
  cls.def_property("construction", &entityConstruction, &setEntityConstruction,
      "Construction geometry takes part in constraints but not in profiles.");
  cls.def_property_readonly("reference", [](const PyEntity& e) { return e.entity().reference; },
      "Reference geometry: projected from a body (sketch.project, sketch.intersect). It is held where "
      "it is, follows the body when the design regenerates, and can be constrained to.");
  cls.def_property_readonly("at", &entityAt,
      "A point's place, (x, y); refused for an entity that is not a point.");
  cls.def_property_readonly("start", &entityStart,
      "Where a line, an arc or a spline starts, (x, y).");
  cls.def_property_readonly("end", &entityEnd,
      "Where a line, an arc or a spline ends, (x, y).");
  cls.def_property_readonly("center", &entityCenter,
      "The centre of a circle, an arc or an ellipse, (x, y).");
  cls.def_property_readonly("radius", &entityRadius,
      "The radius of a circle or an arc; an ellipse's radius along its own X.");
  cls.def_property_readonly("radius_x", &entityRadiusX,
      "An ellipse's half size along its own X axis (which rotation turns from the sketch's).");
  cls.def_property_readonly("radius_y", &entityRadiusY,
      "An ellipse's radius along its own Y.");
  cls.def_property_readonly("rotation", &entityRotation,
      "How far an ellipse's own X is turned from the sketch's, in the design's angle unit.");
  cls.def_property_readonly("fit", &entityFit,
      "A spline: True if it passes through its points, False if it is drawn toward them (control "
      "points).");
  cls.def_property_readonly("points", &entityPoints,
      "A spline's points, in order: [(x, y), ...].");
  cls.def_property_readonly("spline_points", &entitySplinePoints,
      "A spline's points as points to constrain or drag, in order (the first is its start_point, the "
      "last its end_point).");
  cls.def_property_readonly("axis_points", &entityAxisPoints,
      "An ellipse's two axis ends, as points to constrain: the end of its own X axis, then of its Y "
      "axis. (Its radii are set by distances from its center_point to these; its direction by making "
      "one level or upright with the centre.)");
  cls.def_property_readonly("start_angle", &entityStartAngle,
      "An arc runs counter-clockwise from its start angle to its end angle.");
  cls.def_property_readonly("end_angle", &entityEndAngle,
      "An arc's end angle, in the design's angle unit (counter-clockwise from the sketch's X).");
  cls.def_property_readonly("length", &entityLength,
      "A line's or an arc's length, a circle's circumference; 0 for a point.");
  cls.def_property_readonly("fully_constrained", &entityFullyConstrained,
      "Nothing of it can move.");
  cls.def_property_readonly("point", &entityPoint,
      "A point entity as a point to constrain.");
  cls.def_property_readonly("start_point", &entityStartPoint,
      "A line's or an arc's start, as a point to constrain.");
  cls.def_property_readonly("end_point", &entityEndPoint,
      "The end as a point to constrain.");
  cls.def_property_readonly("center_point", &entityCenterPoint,
      "The centre as a point to constrain (coincident, distance ...).");
  cls.def_property_readonly("constraints", &entityConstraints,
      "The constraints that refer to it.");
  cls.def("set", &setSketchEntity,
      "Its geometry given anew, by name: line.set(end=(10, 5)), circle.set(center=(0, 0), radius=4), "
      "arc.set(start_angle=0, end_angle=90), spline.set(points=[...]) (as many points as it has). The "
      "sketch is then solved: what its constraints hold comes back.");
  cls.def("remove", &removeSketchEntity,
      "Its constraints go with it.");
  // Two handles are equal only when the design ref, the sketch and the id all match. The same id
  // in another sketch is a different entity.
  cls.def("__eq__", [](const PyEntity& a,
      const PyEntity& b) { return a.ref == b.ref && a.sketch == b.sketch && a.id == b.id; },
      py::is_operator());
  // The hash uses only the id, which stays consistent with __eq__ because equal handles share an
  // id. Entities with the same id in different sketches collide but still compare unequal.
  cls.def("__hash__", [](const PyEntity& e) { return e.id; });
  cls.def("__repr__", &entityRepr);
}


// A point handle is an entity id plus a role and, for nodes, an index. It has no existence of its
// own in the sketch.
void definePointMembers(Class<PyPoint>& cls) {
  cls.def_property_readonly("at", &sketchPointAt,
      "Where it is: (x, y).");
  cls.def_property_readonly("entity", &pointEntity,
      "The entity the point is of.");
  // The role key is read from the handle's PointRef, not recomputed from geometry.
  cls.def_property_readonly("which", [](const PyPoint& p) { return std::string(sketch::pointRoleKey(p.point.role)); },
      "\"point\", \"start\", \"end\", \"center\", or \"node\" (a spline's point between its ends, an "
      "ellipse's axis end: see index).");
  // The stored index is reported only for node roles. Every other role reads 0 whatever the handle
  // holds.
  cls.def_property_readonly("index",
      [](const PyPoint& p) { return p.point.role == sketch::PointRole::node ? p.point.index : 0; },
      "Which node; 0 for the others.");
  cls.def("__eq__", [](const PyPoint& a,
      const PyPoint& b) { return a.ref == b.ref && a.sketch == b.sketch && a.point == b.point; },
      py::is_operator());
  cls.def("__repr__", &pointRepr);
}


// kind and count are read from the stored pattern. count yields a parameter handle, not a number.
void definePatternMembers(Class<PyPattern>& cls) {
  cls.def_property_readonly("kind", &patternKind,
      "\"rectangular\" or \"circular\".");
  cls.def_property_readonly("sources", [](const PyPattern&) -> py::object {
        notAvailableYet("SketchPattern.sources"); },
      "What it repeats.");
  cls.def_property_readonly("instances", [](const PyPattern&) -> py::object {
        notAvailableYet("SketchPattern.instances"); },
      "The instances after the original, in order: for each, the entity made of each source.");
  cls.def_property_readonly("count", &patternCount,
      "The parameter that says how many (in all).");
  cls.def_property_readonly("spacing", [](const PyPattern&) -> py::object {
        notAvailableYet("SketchPattern.spacing"); },
      "A rectangular pattern's spacing along its first direction, as its parameter (None for a "
      "circular one).");
  cls.def_property_readonly("count2", [](const PyPattern&) -> py::object { notAvailableYet("SketchPattern.count2"); },
      "A rectangular pattern's count along its second direction, as its parameter (None when it has "
      "one row).");
  cls.def_property_readonly("spacing2", [](const PyPattern&) -> py::object {
        notAvailableYet("SketchPattern.spacing2"); },
      "A rectangular pattern's spacing along its second direction, as its parameter (None when it has "
      "one row).");
  cls.def_property_readonly("angle", [](const PyPattern&) -> py::object { notAvailableYet("SketchPattern.angle"); },
      "A circular pattern's angle between instances, as its parameter (None for a rectangular one).");
  cls.def("remove", [](const PyPattern&) -> void { notAvailableYet("SketchPattern.remove"); },
      "Its instances and its parameters go with it.");
  cls.def("__repr__", &plainRepr<PyPattern>);
}


// A profile is a region bounded by sketch entities. Its area, boundary, holes and containment test
// come from the profile helpers.
void defineProfileMembers(Class<PyProfile>& cls) {
  // The sketch handle is built straight from the ref and the sketch id stored in the profile, with
  // no lookup of the region first.
  cls.def_property_readonly("sketch", [](const PyProfile& p) -> py::object { return py::cast(PySketch{p.ref,
      p.profile.sketch}); },
      "The sketch the region is in.");
  cls.def_property_readonly("area", &profileArea,
      "In the design's length unit, squared; its islands are not counted.");
  cls.def_property_readonly("entities", &profileEntities,
      "The entities of its outer boundary, in order round it (counter-clockwise).");
  cls.def_property_readonly("holes", &profileHoles,
      "Its islands: for each, the entities round it.");
  cls.def_property_readonly("inside", &profileInside,
      "A point inside it: (x, y).");
  cls.def_property_readonly("exists", &profileExists,
      "False once the entities that bounded it no longer bound a region.");
  cls.def("contains", &profileContains,
      "Whether (x, y) is inside it (and in none of its islands).");
  cls.def("__repr__", &profileRepr);
}


// Every member reads through constraint(), so each property reflects the stored constraint at the
// time it is read.
void defineConstraintMembers(Class<PyConstraint>& cls) {
  cls.def_property_readonly("id", [](const PyConstraint& c) { return c.constraint().id; },
      "Its id in the sketch.");
  cls.def_property_readonly("kind",
      [](const PyConstraint& c) { return std::string(sketch::constraintKey(c.constraint().kind)); },
      "\"coincident\", \"point_on_curve\", \"horizontal\", \"vertical\", \"fix\", \"distance\", "
      "\"parallel\", \"perpendicular\", \"collinear\", \"concentric\", \"midpoint\", \"equal\", "
      "\"tangent\" or \"symmetric\".");
  // value and expression share setConstraintValue as their setter, so assigning a number or an
  // expression string to either goes through the same path and the same solve.
  cls.def_property("value", &constraintValue, &setConstraintValue,
      "A dimension's value as a number in the design's units; None for a constraint that has none. Set "
      "it with a number or an expression: the sketch is solved, and refuses a value it cannot have.");
  cls.def_property("expression", &constraintExpression, &setConstraintValue,
      "A driving dimension's value as it is stored (\"width / 2\"); None for a driven one and for a "
      "constraint with no value.");
  cls.def_property_readonly("parameter", &constraintParameter,
      "The parameter that gives a driving dimension its value (d1, d2, ...): rename it, read it from "
      "other expressions.");
  // Reading driven returns the stored flag. Setting it goes through setConstraintDriven, since
  // flipping a dimension between driving and driven changes what the sketch holds.
  cls.def_property("driven", [](const PyConstraint& c) { return c.constraint().driven; },
      &setConstraintDriven,
      "A driven (reference) dimension holds nothing and reads what the geometry measures.");
  cls.def_property_readonly("points", &constraintPoints,
      "The points it holds (an end, a centre, a point of a spline), in the order of its definition.");
  cls.def_property_readonly("entities", &constraintEntities,
      "The entities it holds, in the order of its definition.");
  cls.def("remove", &removeConstraint,
      "Delete the constraint (one undo step); its dimension's parameter goes with it.");
  cls.def("__eq__", [](const PyConstraint& a,
      const PyConstraint& b) { return a.ref == b.ref && a.sketch == b.sketch && a.id == b.id; },
      py::is_operator());
  // As for entities, the hash is the id alone, which is consistent with __eq__ comparing ref,
  // sketch and id.
  cls.def("__hash__", [](const PyConstraint& c) { return c.id; });
  cls.def("__repr__", &constraintRepr);
}


}  // namespace torv::kest::script
