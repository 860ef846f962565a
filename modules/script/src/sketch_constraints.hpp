/*
 * Declares the free functions behind SketchConstraint and the constraint side of Sketch. Each
 * takes a PyConstraint or PySketch handle and looks its record up in the design on every call.
 * Readers return Python objects, with None where a constraint has no value or no driving
 * parameter. The setters and removeConstraint make one edit step each, and the members return a
 * PyConstraint for the one constraint they add.
 */
#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "wrappers.hpp"

// A sketch's constraints and dimensions as scripts see them: what one holds
// and its value, the sketch's solve state, and the Sketch methods that add
// them. Every change is one undo step named for what it does.
namespace torv::kest::script {

// SketchConstraint's members.
[[nodiscard]] pybind11::object constraintValue(const PyConstraint& c);
// None when no parameter drives the dimension; otherwise the parameter's unreadText, or its
// expression's text when that is empty.
[[nodiscard]] pybind11::object constraintExpression(const PyConstraint& c);
// value is read by expressionArg as expression text and applied in one "Edit dimension" step.
void setConstraintValue(const PyConstraint& c, const pybind11::object& value);
// A PyParameter for the driving parameter, or None when the record has parameter id 0.
[[nodiscard]] pybind11::object constraintParameter(const PyConstraint& c);
void setConstraintDriven(const PyConstraint& c, bool driven);
// One PyPoint per point of the record, in the record's order.
[[nodiscard]] pybind11::list constraintPoints(const PyConstraint& c);
[[nodiscard]] pybind11::list constraintEntities(const PyConstraint& c);
// Removes the constraint through the sketch in one "Delete constraint" step.
void removeConstraint(const PyConstraint& c);
[[nodiscard]] std::string constraintRepr(const PyConstraint& c);

// How far the sketch is solved and held.
[[nodiscard]] pybind11::list sketchConstraints(const PySketch& s);
// The total degrees of freedom the design reports for the sketch.
[[nodiscard]] std::int64_t sketchDof(const PySketch& s);
// True exactly when that total is zero.
[[nodiscard]] bool sketchFullyConstrained(const PySketch& s);
// The entities that the same freedom report lists as free.
[[nodiscard]] pybind11::list sketchFreeEntities(const PySketch& s);
// The constraints the design's solve report lists as unsolved.
[[nodiscard]] pybind11::list sketchUnsolved(const PySketch& s);

// Constraints whose form the arguments' types choose.
[[nodiscard]] PyConstraint coincidentMember(const PySketch& s, const pybind11::object& first,
                                            const pybind11::object& second);
// A SketchPoint argument fixes that point; anything else must be an entity and is fixed whole.
[[nodiscard]] PyConstraint fixMember(const PySketch& s, const pybind11::object& what);
[[nodiscard]] PyConstraint midpointMember(const PySketch& s, const pybind11::object& point,
                                          const pybind11::object& of);
[[nodiscard]] PyConstraint symmetricMember(const PySketch& s, const pybind11::object& first,
                                           const pybind11::object& second, const pybind11::object& about);

// Dimensions; `value` and `driven` as the shared dimension adder reads them.
[[nodiscard]] PyConstraint distanceMember(const PySketch& s, const pybind11::object& first,
                                          const pybind11::object& second, const pybind11::object& value,
                                          const pybind11::object& driven);
[[nodiscard]] PyConstraint horizontalDistanceMember(const PySketch& s, const pybind11::object& first,
                                                    const pybind11::object& second, const pybind11::object& value,
                                                    const pybind11::object& driven);
[[nodiscard]] PyConstraint verticalDistanceMember(const PySketch& s, const pybind11::object& first,
                                                  const pybind11::object& second, const pybind11::object& value,
                                                  const pybind11::object& driven);
[[nodiscard]] PyConstraint lengthMember(const PySketch& s, const pybind11::object& of, const pybind11::object& value,
                                        const pybind11::object& driven);
[[nodiscard]] PyConstraint radiusMember(const PySketch& s, const pybind11::object& of, const pybind11::object& value,
                                        const pybind11::object& driven);
[[nodiscard]] PyConstraint diameterMember(const PySketch& s, const pybind11::object& of,
                                          const pybind11::object& value, const pybind11::object& driven);
[[nodiscard]] PyConstraint angleMember(const PySketch& s, const pybind11::object& first,
                                       const pybind11::object& second, const pybind11::object& value, bool otherSide,
                                       const pybind11::object& driven);
[[nodiscard]] PyConstraint angleAtMember(const PySketch& s, const pybind11::object& corner,
                                         const pybind11::object& first, const pybind11::object& second,
                                         const pybind11::object& value, const pybind11::object& driven);
[[nodiscard]] PyConstraint circleDistanceMember(const PySketch& s, const pybind11::object& point,
                                                const pybind11::object& circle, const pybind11::object& value,
                                                bool far, const pybind11::object& driven);
[[nodiscard]] PyConstraint linearDiameterMember(const PySketch& s, const pybind11::object& point,
                                                const pybind11::object& centreLine, const pybind11::object& value,
                                                const pybind11::object& driven);
[[nodiscard]] PyConstraint dimensionMember(const PySketch& s, const pybind11::args& picks,
                                           const pybind11::object& at, const pybind11::object& value,
                                           const pybind11::object& driven);

}  // namespace torv::kest::script
