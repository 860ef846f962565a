/*
 * Implements the script's view of sketch constraints. A PyConstraint is a handle of design
 * reference, sketch id and constraint id, and every reader looks the record up again through
 * constraint(). Every change runs inside edited() as one named step, and script::valueOf raises
 * any core refusal. Dimension values are read as params::Quantity so they read and print in the
 * design's units, while writes go in as expression text. The freedom readers ask the design for
 * the sketch's freedom or solve report on each call. The member adders build a constraint record
 * whose kind the argument types choose and hand it to addConstraint.
 */
#include "sketch_constraints.hpp"

#include <utility>
#include <vector>

#include "edit_step.hpp"
#include "sketch_readers.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// A dimension's value as a quantity: an angle in radians or a length in
// millimetres, as the record keeps it.
params::Quantity dimensionQuantity(const sketch::Constraint& record) {
  // Only the kind tells the unitless record value apart: a value of 1.5 on an angle kind is 1.5
  // rad, and on any other kind 1.5 mm.
  return params::Quantity{record.value, sketch::isAngle(record.kind) ? params::kAngle : params::kLength};
}

// The parameter that drives the dimension; null when it has none.
const params::Parameter* drivingParameter(const PyConstraint& c) {
  const auto& record = c.constraint();
  // A parameter id of 0 marks a dimension no parameter drives; any other id is resolved through
  // the design's parameters.
  if (record.parameter == 0) return nullptr;
  return designOf(c.ref).parameters.findById(record.parameter);
}

}  // namespace

py::object constraintValue(const PyConstraint& c) {
  const auto& record = c.constraint();
  // Non-dimension constraints read as None; a dimension is converted into the design's units
  // before it becomes a float.
  if (!sketch::isDimension(record.kind)) return py::none();
  return py::float_(dimensionQuantity(record).valueIn(designOf(c.ref).settings.units, nullptr));
}

py::object constraintExpression(const PyConstraint& c) {
  const auto* parameter = drivingParameter(c);
  if (!parameter) return py::none();
  // Prefers the parameter's unreadText whenever it is non-empty, falling back to the text of its
  // parsed expression.
  return py::str(parameter->unreadText.empty() ? parameter->expression.text() : parameter->unreadText);
}

void setConstraintValue(const PyConstraint& c, const py::object& value) {
  (void)c.constraint();
  // The value is read as expression text before the edit step, so a bad argument raises without
  // any step being made.
  const auto text = expressionArg(value, "A dimension's value");
  (void)edited(c.ref, "Edit dimension", [&](model::Design& design) {
    return script::valueOf(design.setSketchDimension(c.sketch, c.id, text));
  });
}

py::object constraintParameter(const PyConstraint& c) {
  const auto* parameter = drivingParameter(c);
  if (!parameter) return py::none();
  return py::cast(PyParameter{c.ref, parameter->id});
}

void setConstraintDriven(const PyConstraint& c, bool driven) {
  (void)c.constraint();
  (void)edited(c.ref, driven ? "Make driven" : "Make driving", [&](model::Design& design) {
    // The step's name follows the new state: true gives "Make driven", false "Make driving".
    return script::valueOf(design.setSketchDimensionDriven(c.sketch, c.id, driven));
  });
}

py::list constraintPoints(const PyConstraint& c) {
  py::list points;
  // Each PointRef of the record becomes a PyPoint in the same sketch, in the record's order.
  for (const auto& point : c.constraint().points) points.append(py::cast(PyPoint{c.ref, c.sketch, point}));
  return points;
}

py::list constraintEntities(const PyConstraint& c) {
  return entityList(PySketch{c.ref, c.sketch}, c.constraint().entities);
}

void removeConstraint(const PyConstraint& c) {
  (void)c.constraint();
  // The id is copied out so the editSketch callback can capture it by value.
  const auto id = c.id;
  (void)edited(c.ref, "Delete constraint", [&](model::Design& design) {
    return script::valueOf(
        design.editSketch(c.sketch, [id](sketch::Sketch& sketch) { return sketch.removeConstraint(id); }));
  });
}

std::string constraintRepr(const PyConstraint& c) {
  const auto& record = c.constraint();
  // Starts with the kind's key; dimensions add their value formatted with its unit and, when
  // driven, " (driven)".
  std::string text = "<SketchConstraint " + std::string(sketch::constraintKey(record.kind));
  if (sketch::isDimension(record.kind)) {
    const params::FormatOptions options{.withUnit = true, .decimals = -1, .trimZeros = true};
    text += " " + params::formatQuantity(dimensionQuantity(record), designOf(c.ref).settings.units, options);
    if (record.driven) text += " (driven)";
  }
  return text + ">";
}

py::list sketchConstraints(const PySketch& s) {
  py::list constraints;
  for (const auto& record : s.sketch().constraints) constraints.append(py::cast(PyConstraint{s.ref, s.id, record.id}));
  return constraints;
}

namespace {

sketch::Freedom freedomOf(const PySketch& s) {
  (void)s.sketch();
  // Freedom is computed afresh on every call, so each of the readers below asks the design once
  // per call.
  return script::valueOf(designOf(s.ref).sketchFreedom(s.id));
}

}  // namespace

std::int64_t sketchDof(const PySketch& s) { return freedomOf(s).total; }

bool sketchFullyConstrained(const PySketch& s) { return freedomOf(s).total == 0; }

py::list sketchFreeEntities(const PySketch& s) { return entityList(s, freedomOf(s).freeEntities); }

py::list sketchUnsolved(const PySketch& s) {
  (void)s.sketch();
  // Each unsolved constraint id in the solve report is wrapped as a PyConstraint of this sketch.
  const auto report = script::valueOf(designOf(s.ref).sketchSolveReport(s.id));
  py::list unsolved;
  for (auto id : report.unsolved) unsolved.append(py::cast(PyConstraint{s.ref, s.id, id}));
  return unsolved;
}

namespace {

sketch::Constraint constraintRecord(sketch::ConstraintKind kind, std::vector<sketch::PointRef> points,
                                    std::vector<std::uint64_t> entities) {
  sketch::Constraint record{.kind = kind};
  record.points = std::move(points);
  record.entities = std::move(entities);
  return record;
}

}  // namespace

// Two points meet; a point and a curve: the point lies on the curve. A
// point entity counts as a point here.
PyConstraint coincidentMember(const PySketch& s, const py::object& first, const py::object& second) {
  static const std::string what = "Coincident takes two points, or a point and a curve";
  const auto a = s.pointRefArg(first);
  const auto b = s.pointRefArg(second);
  // Two points give coincident. With exactly one point, the other argument must be a curve entity
  // and the kind becomes pointOnCurve. E.g. (line, point) takes the curve from first and the point
  // from second.
  if (a && b) return addConstraint(s, constraintRecord(sketch::ConstraintKind::coincident, {*a, *b}, {}));
  if (!a && !b) raiseScriptError(what + ".");
  const auto curve = s.entityArg(a ? second : first, what);
  return addConstraint(s, constraintRecord(sketch::ConstraintKind::pointOnCurve, {a ? *a : *b}, {curve}));
}

// Only a SketchPoint fixes a point; a point entity is fixed as an entity.
PyConstraint fixMember(const PySketch& s, const py::object& what) {
  // The isinstance test runs first, so a point entity goes to entityArg and is fixed as a whole
  // entity rather than as a point.
  if (py::isinstance<PyPoint>(what))
    return addConstraint(s, constraintRecord(sketch::ConstraintKind::fix, {*s.pointRefArg(what)}, {}));
  const auto entity = s.entityArg(what, "Fix takes an entity or a point");
  return addConstraint(s, constraintRecord(sketch::ConstraintKind::fix, {}, {entity}));
}

PyConstraint midpointMember(const PySketch& s, const py::object& point, const py::object& of) {
  static const std::string what = "Midpoint takes a point and a line or an arc";
  const auto p = s.pointRefArg(point);
  // The point is checked before the curve, so a bad point is reported first even when the curve is
  // bad too.
  if (!p) raiseScriptError(what + ".");
  const auto curve = s.entityArg(of, what);
  return addConstraint(s, constraintRecord(sketch::ConstraintKind::midpoint, {*p}, {curve}));
}

PyConstraint symmetricMember(const PySketch& s, const py::object& first, const py::object& second,
                             const py::object& about) {
  static const std::string what = "Symmetric takes two points and the line they mirror in";
  const auto a = s.pointRefArg(first);
  const auto b = s.pointRefArg(second);
  // Both points are required before the mirror line is read; the record holds the two points and
  // the line as its single entity.
  if (!a || !b) raiseScriptError(what + ".");
  const auto line = s.entityArg(about, what);
  return addConstraint(s, constraintRecord(sketch::ConstraintKind::symmetric, {*a, *b}, {line}));
}

}  // namespace torv::kest::script
