/*
 * Builds sketch constraints and dimensions from script arguments and adds each through `edited`,
 * as one step labelled with the constraint kind. addConstraint and addDimension are the two paths
 * that reach the design. The argument-shape helpers fill a Constraint and then call addConstraint.
 * snapOptionsFrom and hintList translate drawing-aid options and results between the script and
 * the sketch. addValueDimension is different: it runs inside an edit the caller already holds and
 * does not open its own step.
 */
#include "sketch_readers.hpp"

#include <string>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// The same label names the undo step and begins the error texts.
std::string kindLabel(sketch::ConstraintKind kind) { return std::string(sketch::constraintLabel(kind)); }

}  // namespace

PyConstraint addConstraint(const PySketch& sketch, sketch::Constraint constraint) {
  (void)sketch.sketch();
  // The edit step is named after the kind, for example the label of a parallel constraint.
  const auto id = edited(sketch.ref, kindLabel(constraint.kind), [&](model::Design& design) {
    return script::valueOf(design.addSketchConstraint(sketch.id, std::move(constraint)));
  });
  return PyConstraint{sketch.ref, sketch.id, id};
}

PyConstraint lineOrTwoPoints(const PySketch& sketch, sketch::ConstraintKind kind, const py::handle& first,
                             const py::handle& second) {
  const auto label = kindLabel(kind);
  sketch::Constraint constraint{.kind = kind};
  // With no second argument, `first` must be a line entity. Otherwise both arguments must be
  // points of this sketch.
  if (second.is_none()) {
    constraint.entities = {sketch.entityArg(first, label + " takes a line or two points")};
  } else {
    auto a = sketch.pointRefArg(first);
    auto b = sketch.pointRefArg(second);
    // Either point failing to resolve, for example one from another sketch, gives the same
    // message.
    if (!a || !b) raiseScriptError(label + " takes a line or two points.");
    constraint.points = {*a, *b};
  }
  return addConstraint(sketch, std::move(constraint));
}

PyConstraint endsThatMeet(const PySketch& sketch, sketch::ConstraintKind kind, const py::handle& first,
                          const py::handle& second) {
  // Only PyPoint wrappers pass this check, which rules out entities and plain tuples.
  if (!py::isinstance<PyPoint>(first) || !py::isinstance<PyPoint>(second))
    raiseScriptError(kindLabel(kind) + " takes the two ends that meet (curve.start_point or curve.end_point of each).");
  // Both are points, so the reader finds one or refuses another sketch's.
  sketch::Constraint constraint{.kind = kind};
  constraint.points = {*sketch.pointRefArg(first), *sketch.pointRefArg(second)};
  return addConstraint(sketch, std::move(constraint));
}

PyConstraint addDimension(const PySketch& sketch, sketch::Constraint record, const py::handle& value,
                          const py::handle& driven) {
  (void)sketch.sketch();
  bool drivenIfRedundant = false;
  // PyBool_Check admits only real booleans, so 1 or 0 fall through to the refusal below.
  if (PyBool_Check(driven.ptr())) {
    record.driven = driven.cast<bool>();
  } else if (py::isinstance<py::str>(driven) && driven.cast<std::string>() == "if_redundant") {
    // "if_redundant" starts as a driving dimension and sets the flag passed to the design.
    record.driven = false;
    drivenIfRedundant = true;
  } else {
    raiseScriptError("driven is True, False or \"if_redundant\", not " + py::repr(driven).cast<std::string>() + ".");
  }
  const auto label = kindLabel(record.kind);
  // A driven dimension takes no expression, so `value` is not read at all in that case.
  const std::string expression = record.driven ? std::string() : expressionArg(value, label);
  const auto id = edited(sketch.ref, label, [&](model::Design& design) {
    return script::valueOf(design.addSketchDimension(sketch.id, std::move(record), expression, drivenIfRedundant));
  });
  return PyConstraint{sketch.ref, sketch.id, id};
}

sketch::SnapOptions snapOptionsFrom(const PySketch& sketch, double reach, const py::handle& toward, int off) {
  const auto& design = designOf(sketch.ref);
  sketch::SnapOptions options;
  // `reach` is converted from design units. For example, 0.5 in a design whose length factor is 10
  // becomes 5.
  options.reach = reach * lengthFactor(design);
  options.angleTolerance = 0.05;
  // Any nonzero `off`, for example -1 or 2, suppresses snapping.
  options.suppress = off != 0;
  // `toward` is optional; when it is None the options keep their default.
  if (!toward.is_none()) options.toward = sketch.entityListArg(toward, "toward takes a line or a list of lines");
  return options;
}

py::list hintList(const PySketch& sketch, const sketch::Snap& snap) {
  py::list hints;
  for (const auto& hint : snap.hints) {
    py::object target = py::none();
    // A coincident hint binds to a point. Other hints bind to an entity when their id is nonzero,
    // and otherwise to None.
    if (hint.kind == sketch::HintKind::coincident)
      target = py::cast(PyPoint{sketch.ref, sketch.id, hint.point});
    else if (hint.entity != 0)
      target = py::cast(PyEntity{sketch.ref, sketch.id, hint.entity});
    hints.append(py::make_tuple(std::string(sketch::hintName(hint.kind)), target));
  }
  return hints;
}

PyConstraint addTwoEntityConstraint(const PySketch& sketch, sketch::ConstraintKind kind, const py::handle& first,
                                    const py::handle& second) {
  // The same message serves both arguments, so the error does not say which one failed.
  const auto what = kindLabel(kind) + " takes two entities";
  sketch::Constraint constraint{.kind = kind};
  const auto a = sketch.entityArg(first, what);
  const auto b = sketch.entityArg(second, what);
  constraint.entities = {a, b};
  return addConstraint(sketch, std::move(constraint));
}

namespace {

// The name of the parameter an earlier dimension of the sketch follows, or
// "" when that dimension or its parameter is gone.
std::string parameterNameOf(const model::Design& design, model::FeatureId sketchId, std::uint64_t dimension) {
  const auto* owner = design.findSketch(sketchId);
  // Each lookup is guarded, so a missing sketch, constraint or parameter each end in the empty
  // name.
  const auto* constraint = owner ? owner->findConstraint(dimension) : nullptr;
  const auto* parameter = constraint ? design.parameters.findById(constraint->parameter) : nullptr;
  return parameter ? parameter->name : std::string();
}

}  // namespace

std::uint64_t addValueDimension(model::Design& design, model::FeatureId sketchId, sketch::Constraint&& dimension,
                                double value, std::optional<std::uint64_t> earlier) {
  // The default expression is the number itself as text.
  std::string expression = params::numberText(value);
  if (earlier) {
    // When the earlier dimension still has a named parameter, the new dimension's expression is
    // that name, so it follows the earlier value rather than copying it.
    if (auto followed = parameterNameOf(design, sketchId, *earlier); !followed.empty()) expression = followed;
  }
  // Always driving here, with "if_redundant" off, whatever the incoming record held.
  dimension.driven = false;
  return script::valueOf(design.addSketchDimension(sketchId, std::move(dimension), expression, false));
}

}  // namespace torv::kest::script
