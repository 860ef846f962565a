/*
 * Reads a sketch entity's geometry for the script and writes changes back to it. Each reader picks
 * the geometry's kind out of its variant, raises through raiseNoSuch when that kind lacks the
 * value asked for, and converts internal lengths and angles into the design's units before
 * rounding them. Each setter copies the geometry, applies every named value to the copy, and only
 * then runs one labelled sketch edit step, so a bad name or value fails before the design changes.
 * Point handles come back from the sketch's own point lists rather than being built from
 * coordinates.
 */
#include "sketch_entity_reads.hpp"

#include <utility>
#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Turns an internal length into the design's length unit by dividing by the length factor, then
// rounds: with a factor of 10, an internal 35 reads as 3.5.
double lengthOut(const model::Design& design, double mm) { return params::roundTo15Digits(mm / lengthFactor(design)); }

// With no angle unit in the settings, radians pass out as they are; otherwise the unit converts
// from its base.
double angleOut(const model::Design& design, double radians) {
  const auto* unit = design.settings.units.angle;
  return params::roundTo15Digits(unit ? unit->fromBase(radians) : radians);
}

// The inverse of angleOut, without rounding, for angles a script sets.
double angleIn(const model::Design& design, double value) {
  const auto* unit = design.settings.units.angle;
  return unit ? unit->toBase(value) : value;
}

// Start (or end) of a kind that has one; refused through `what` otherwise.
math::Vector2 endOf(const sketch::EntityRecord& record, bool atStart, const char* what) {
  const auto& g = record.geometry;
  if (const auto* line = std::get_if<sketch::Line>(&g)) return atStart ? line->start : line->end;
  if (const auto* arc = std::get_if<sketch::Arc>(&g))
    return sketch::Circle{arc->center, arc->radius}.pointAt(atStart ? arc->start : arc->end);
  if (const auto* arc = std::get_if<sketch::EllipticalArc>(&g))
    return sketch::Ellipse{arc->center, arc->radius_x, arc->radius_y, arc->rotation}.pointAt(
        atStart ? arc->start : arc->end);
  if (const auto* spline = std::get_if<sketch::Spline>(&g))
    if (!spline->points.empty()) return atStart ? spline->points.front() : spline->points.back();
  raiseNoSuch(record, what);
}

// The values an ellipse and an elliptical arc share, so the radius and rotation readers serve both
// kinds.
struct EllipseView {
  double radiusX, radiusY, rotation;
};

EllipseView ellipseOf(const sketch::EntityRecord& record, const char* what) {
  if (const auto* e = std::get_if<sketch::Ellipse>(&record.geometry)) return {e->radius_x, e->radius_y, e->rotation};
  if (const auto* e = std::get_if<sketch::EllipticalArc>(&record.geometry))
    return {e->radius_x, e->radius_y, e->rotation};
  raiseNoSuch(record, what);
}

// The stored angles, start then end, before any unit conversion.
std::pair<double, double> anglesOf(const sketch::EntityRecord& record, const char* what) {
  if (const auto* a = std::get_if<sketch::Arc>(&record.geometry)) return {a->start, a->end};
  if (const auto* a = std::get_if<sketch::EllipticalArc>(&record.geometry)) return {a->start, a->end};
  raiseNoSuch(record, what);
}

// The reference points into the record, so it stays usable only while the record does.
const sketch::Spline& splineOf(const sketch::EntityRecord& record, const char* what) {
  if (const auto* s = std::get_if<sketch::Spline>(&record.geometry)) return *s;
  raiseNoSuch(record, what);
}

// Every setter goes through here, so each change is one labelled step whose Result is unwrapped by
// valueOf inside it.
void runSketchEdit(const PyEntity& e, const std::string& label, const model::SketchEdit& edit) {
  edited(e.ref, label, [&](model::Design& design) { return script::valueOf(design.editSketch(e.sketch, edit)); });
}

// The geometry with one named value replaced; a name the kind lacks is
// refused before anything changes.
void setNamed(const model::Design& design, const sketch::EntityRecord& record, sketch::Entity& g,
              const std::string& name, const py::handle& value) {
  // The message names the geometry's kind and the key that was asked for.
  const auto refuse = [&] {
    raiseScriptError(std::string(sketch::kindPhrase(sketch::kindOf(record.geometry))) + " has no \"" + name +
                     "\" to set.");
  };
  // A length arrives in the design's unit and is multiplied up to internal length; a value that is
  // not a number fails the cast and raises before anything is edited.
  const auto length = [&] { return value.cast<double>() * lengthFactor(design); };
  const auto angle = [&] { return angleIn(design, value.cast<double>()); };
  const auto point = [&](const char* what) { return pointArg(design, value, what); };
  // Each branch accepts only the keys its kind stores and refuses the rest; the branch is picked
  // from the copy, which starts as the record's own kind.
  if (auto* p = std::get_if<sketch::Point>(&g)) {
    if (name != "at") refuse();
    p->at = point("A point");
  } else if (auto* l = std::get_if<sketch::Line>(&g)) {
    if (name == "start") l->start = point("A line's start");
    else if (name == "end") l->end = point("A line's end");
    else refuse();
  } else if (auto* c = std::get_if<sketch::Circle>(&g)) {
    if (name == "center") c->center = point("A circle's centre");
    else if (name == "radius") c->radius = length();
    else refuse();
  } else if (auto* a = std::get_if<sketch::Arc>(&g)) {
    if (name == "center") a->center = point("An arc's centre");
    else if (name == "radius") a->radius = length();
    else if (name == "start_angle") a->start = angle();
    else if (name == "end_angle") a->end = angle();
    else refuse();
  } else if (auto* el = std::get_if<sketch::Ellipse>(&g)) {
    if (name == "center") el->center = point("An ellipse's centre");
    else if (name == "radius_x") el->radius_x = length();
    else if (name == "radius_y") el->radius_y = length();
    else if (name == "rotation") el->rotation = angle();
    else refuse();
  } else if (auto* ea = std::get_if<sketch::EllipticalArc>(&g)) {
    if (name == "center") ea->center = point("An elliptical arc's centre");
    else if (name == "radius_x") ea->radius_x = length();
    else if (name == "radius_y") ea->radius_y = length();
    else if (name == "rotation") ea->rotation = angle();
    else if (name == "start_angle") ea->start = angle();
    else if (name == "end_angle") ea->end = angle();
    else refuse();
  } else if (auto* s = std::get_if<sketch::Spline>(&g)) {
    // A new list of points replaces the old one whole, and the stored parameters are cleared with
    // it so none of the old ones remain.
    if (name != "points") refuse();
    s->points.clear();
    s->parameters.clear();
    for (const auto item : py::iter(value)) s->points.push_back(pointArg(design, item, "A spline's point"));
  }
}

}  // namespace

py::tuple entityStart(const PyEntity& e) {
  return sketchPointTuple(designOf(e.ref), endOf(e.entity(), true, "start"));
}

py::tuple entityEnd(const PyEntity& e) { return sketchPointTuple(designOf(e.ref), endOf(e.entity(), false, "end")); }

// Only circles, arcs, ellipses and elliptical arcs have a centre; any other kind is refused as
// lacking one.
py::tuple entityCenter(const PyEntity& e) {
  const auto& record = e.entity();
  const auto& g = record.geometry;
  math::Vector2 center;
  if (const auto* c = std::get_if<sketch::Circle>(&g)) center = c->center;
  else if (const auto* a = std::get_if<sketch::Arc>(&g)) center = a->center;
  else if (const auto* el = std::get_if<sketch::Ellipse>(&g)) center = el->center;
  else if (const auto* ea = std::get_if<sketch::EllipticalArc>(&g)) center = ea->center;
  else raiseNoSuch(record, "centre");
  return sketchPointTuple(designOf(e.ref), center);
}

// Only circles and arcs; an ellipse's two radii are read through radius_x and radius_y instead.
double entityRadius(const PyEntity& e) {
  const auto& record = e.entity();
  double radius = 0;
  if (const auto* c = std::get_if<sketch::Circle>(&record.geometry)) radius = c->radius;
  else if (const auto* a = std::get_if<sketch::Arc>(&record.geometry)) radius = a->radius;
  else raiseNoSuch(record, "radius");
  return lengthOut(designOf(e.ref), radius);
}

double entityRadiusX(const PyEntity& e) {
  return lengthOut(designOf(e.ref), ellipseOf(e.entity(), "radius along an axis of its own (see radius)").radiusX);
}

double entityRadiusY(const PyEntity& e) {
  return lengthOut(designOf(e.ref), ellipseOf(e.entity(), "radius along an axis of its own (see radius)").radiusY);
}

// The rotation goes out in the design's angle unit, rounded like the lengths.
double entityRotation(const PyEntity& e) {
  return angleOut(designOf(e.ref), ellipseOf(e.entity(), "rotation").rotation);
}

double entityStartAngle(const PyEntity& e) {
  return angleOut(designOf(e.ref), anglesOf(e.entity(), "start angle").first);
}

double entityEndAngle(const PyEntity& e) { return angleOut(designOf(e.ref), anglesOf(e.entity(), "end angle").second); }

// The sketch measures the entity itself by id; this only converts the result to the design's unit.
double entityLength(const PyEntity& e) {
  const auto& record = e.entity();
  const auto& design = designOf(e.ref);
  return lengthOut(design, design.findSketch(e.sketch)->length(record.id));
}

// Coordinates only, as tuples; entitySplinePoints gives point handles from the sketch instead,
// which constraints can take.
py::list entityPoints(const PyEntity& e) {
  const auto& design = designOf(e.ref);
  py::list out;
  for (const auto& p : splineOf(e.entity(), "list of points (see start, end, center)").points)
    out.append(sketchPointTuple(design, p));
  return out;
}

// The spline read is only a kind check; the handles come from the sketch's pointsOf for the
// entity's id.
py::list entitySplinePoints(const PyEntity& e) {
  const auto& record = e.entity();
  (void)splineOf(record, "list of points (see start_point, end_point, center_point)");
  py::list out;
  for (const auto& ref : designOf(e.ref).findSketch(e.sketch)->pointsOf(record.id))
    out.append(PyPoint{e.ref, e.sketch, ref});
  return out;
}

// The axis ends are the ellipse's node points 0 and 1; the ellipse read beforehand refuses any
// other kind.
py::tuple entityAxisPoints(const PyEntity& e) {
  const auto& record = e.entity();
  (void)ellipseOf(record, "axis ends");
  const auto node = [&](std::int32_t index) {
    return PyPoint{e.ref, e.sketch, sketch::PointRef{.entity = record.id, .role = sketch::PointRole::node, .index = index}};
  };
  return py::make_tuple(node(0), node(1));
}

// The freedom report covers the whole sketch; the entity counts as fully constrained when its id
// is not free in it.
bool entityFullyConstrained(const PyEntity& e) {
  const auto& record = e.entity();
  return !script::valueOf(designOf(e.ref).sketchFreedom(e.sketch)).isFree(record.id);
}

// Handles for the constraints the sketch lists on this entity, in the order constraintsOn gives
// them, each by constraint id.
py::list entityConstraints(const PyEntity& e) {
  const auto& record = e.entity();
  py::list out;
  for (const auto* c : designOf(e.ref).findSketch(e.sketch)->constraintsOn(record.id))
    out.append(PyConstraint{e.ref, e.sketch, c->id});
  return out;
}

bool entityConstruction(const PyEntity& e) { return e.entity().construction; }

// The id is taken before the step, and the lambda returns the sketch's own Result from
// setConstruction.
void setEntityConstruction(const PyEntity& e, bool construction) {
  const auto id = e.entity().id;
  runSketchEdit(e, "Construction", [&](sketch::Sketch& s) -> core::Result<bool> {
    return s.setConstruction(id, construction);
  });
}

// Read and converted whole before the step, so a refused value changes nothing.
void setSketchEntity(const PyEntity& e, const py::kwargs& values) {
  const auto& design = designOf(e.ref);
  const auto& record = e.entity();
  // A copy: the record stays as it is while the keys are applied, and only reshapeEntity inside
  // the step replaces the geometry.
  auto geometry = record.geometry;
  // The first bad key or value raises from setNamed and the copy is dropped with nothing edited.
  for (const auto& [key, value] : values) setNamed(design, record, geometry, key.cast<std::string>(), value);
  const auto id = record.id;
  runSketchEdit(e, "Edit sketch entity",
                [&](sketch::Sketch& s) { return s.reshapeEntity(id, geometry); });
}

// Removal runs as its own labelled step; what becomes of constraints on the entity is decided by
// removeEntity.
void removeSketchEntity(const PyEntity& e) {
  const auto id = e.entity().id;
  runSketchEdit(e, "Delete sketch entity", [&](sketch::Sketch& s) { return s.removeEntity(id); });
}

// Reads as <SketchEntity key id>, the key taken from the geometry's kind.
std::string entityRepr(const PyEntity& e) {
  const auto& record = e.entity();
  return "<SketchEntity " + std::string(sketch::entityKey(sketch::kindOf(record.geometry))) + " " +
         std::to_string(record.id) + ">";
}

std::string pointRepr(const PyPoint& p) {
  (void)p.position();
  // The role key, then the index for a node point only, then the id of the entity the point
  // belongs to.
  std::string text = "<SketchPoint " + std::string(sketch::pointRoleKey(p.point.role));
  if (p.point.role == sketch::PointRole::node) text += " " + std::to_string(p.point.index);
  return text + " of " + std::to_string(p.point.entity) + ">";
}

}  // namespace torv::kest::script
