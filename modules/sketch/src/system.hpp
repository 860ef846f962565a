#pragma once

// The equation system of a sketch: every number of every entity's geometry in
// one vector of variables, which of them are held, the decisions taken once
// from the starting geometry, and the residuals of every constraint over the
// variables as dual numbers. Module-private: solving, dragging, freedom
// analysis and measuring build a fresh System from a sketch, work on its
// `values` and read the result back from them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "torv/math/vector.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/sketch/numeric_dual.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::sketch {

// A fix of a point that is not a pair of variables itself (an arc's start).
struct FixPoint {
  std::uint64_t constraint = 0;
  PointRef ref;
  double x = 0;
  double y = 0;
};

// A fix written as an equation on one variable, for systems built with fixes
// as equations.
struct FixVariable {
  std::uint64_t constraint = 0;
  std::uint64_t entity = 0;
  std::int32_t variable = 0;
  double target = 0;
};

// First and second derivative at a curve end; D1 points out of the curve.
struct EndDerivatives {
  numeric::DualPoint d1;
  numeric::DualPoint d2;
};

// Number of variables of the geometry: 2, 4, 3, 5, 5, 7, or 2 per spline point.
[[nodiscard]] std::int32_t variableCount(const Entity& geometry) noexcept;
// Where the reference's x lies among its entity's variables (y next), or none
// when the point is computed from several variables (arc and ellipse ends).
[[nodiscard]] std::optional<std::int32_t> pointOffset(const Entity& geometry,
                                                      const PointRef& ref) noexcept;

class System {
 public:
  // Fixes are held variables unless `fixesAsEquations`, when each becomes
  // residuals of its own (classification reads them as rows). The sketch is
  // borrowed and must outlive the System and stay unchanged.
  System(const Sketch& sketch, bool fixesAsEquations);
  System(Sketch&&, bool) = delete;

  // Where an entity's variables lie in `values`.
  struct Slot {
    const EntityRecord* record = nullptr;
    std::int32_t first = 0;  // index of its first variable
    std::int32_t count = 0;  // how many it has
  };

  const Sketch* sketch = nullptr;
  // Empty, or why the System holds no equations: a constraint names an entity
  // or a point that the sketch does not hold (a sketch whose lists were
  // changed directly). The message is the constraint check's. Such a System
  // has its variables but no residuals, fixes, decisions or joined groups.
  std::string fault;
  std::vector<double> values;  // entity after entity in sketch order
  std::unordered_map<std::uint64_t, std::int32_t> firstVariable;
  // Per entity, which variables are held; no entry means none.
  std::unordered_map<std::uint64_t, std::vector<bool>> held;
  std::vector<double> startValues;  // `values` as built
  std::unordered_map<std::uint64_t, SplineBasis> splineBases;
  std::unordered_map<std::uint64_t, double> smoothScales;  // by constraint id
  std::vector<FixPoint> fixPoints;
  std::vector<FixVariable> fixVariables;
  // By constraint id: a dimension's sign (−1 or 1); a tangent's side (−1 or 1
  // with a line) or its circle case (0 outside, 1 first larger, 2 second larger).
  std::unordered_map<std::uint64_t, std::int32_t> branches;
  std::unordered_map<std::uint64_t, PointRef> tangentArcEnds;
  std::unordered_map<std::uint64_t, PointRef> tangentLineEnds;
  // Dimension values used instead of the constraint's own while a solve steps them.
  std::unordered_map<std::uint64_t, double> valueOverrides;

  // Variables. Entities are found by id; an unknown id has no slot.
  [[nodiscard]] const Slot* slot(std::uint64_t id) const;
  // The entity's position in the sketch's list, or -1 for an unknown id.
  [[nodiscard]] std::int32_t position(std::uint64_t id) const;
  [[nodiscard]] const EntityRecord* entity(std::uint64_t id) const;
  [[nodiscard]] bool isHeld(std::uint64_t id, std::int32_t k) const;
  // The k-th variable of the entity: one partial, or a constant when held.
  [[nodiscard]] numeric::Dual variable(std::uint64_t id, std::int32_t k) const;
  // Variables 0 and 1: the centre of a circle, arc or ellipse.
  [[nodiscard]] numeric::DualPoint centre(std::uint64_t id) const;

  // Geometry over the variables.
  [[nodiscard]] numeric::DualPoint point(const PointRef& ref) const;
  [[nodiscard]] numeric::DualPoint ellipsePoint(std::uint64_t id, const numeric::Dual& t) const;
  [[nodiscard]] numeric::DualPoint rotate(std::uint64_t id, const numeric::Dual& u,
                                          const numeric::Dual& v) const;
  // The point (order 0) or its first or second derivative at t, clamped to 0…1.
  [[nodiscard]] numeric::DualPoint splinePoint(std::uint64_t id, double t, int order) const;
  [[nodiscard]] EndDerivatives endDerivatives(const PointRef& ref) const;
  // Positive to the left of the line's direction; not finite for a line of length 0.
  [[nodiscard]] numeric::Dual signedDistance(const numeric::DualPoint& p, std::uint64_t line) const;

  // Appends the constraint's residuals; nothing for a driven constraint.
  void residuals(const Constraint& c, std::vector<numeric::Dual>& out) const;
  // Clears both lists, then appends the residuals of the constraints at these
  // positions of the sketch's list, in order, and for each residual the
  // position of its constraint to `owners` when given.
  void residualsOf(const std::vector<std::uint64_t>& positions, std::vector<numeric::Dual>& out,
                   std::vector<std::uint64_t>* owners = nullptr) const;
  // The same over every constraint of the sketch.
  void residualsOf(std::vector<numeric::Dual>& out, std::vector<std::uint64_t>* owners = nullptr) const;
  // How many residuals `residuals` appends for the constraint, found without
  // evaluating any: the count depends only on the constraint's shape.
  [[nodiscard]] std::int32_t residualCount(const Constraint& c) const;
  // The sum over the constraints at these positions, or over the whole sketch.
  [[nodiscard]] std::int32_t residualCount(const std::vector<std::uint64_t>& positions) const;
  [[nodiscard]] std::int32_t residualCount() const;
  // Clears `owners`, then gives each residual of `residualsOf(positions, ...)`
  // the position of its constraint, without evaluating the residuals.
  void ownersOf(const std::vector<std::uint64_t>& positions, std::vector<std::uint64_t>& owners) const;

  // Dimensions.
  [[nodiscard]] numeric::Dual measure(const Constraint& c) const;
  [[nodiscard]] double dimensionValue(const Constraint& c) const;
  // The value shown for a dimension; 0 for any other constraint.
  [[nodiscard]] double measuredValue(const Constraint& c) const;

  // Pull terms of dragging; both lists are cleared first. An entity's pull
  // counts its offset from `was`, the entity's geometry when the drag began.
  void pullPoint(const PointRef& ref, math::Vector2 target, std::vector<numeric::Dual>& pulls,
                 std::vector<numeric::Dual>& holds) const;
  void pullEntity(std::uint64_t id, const Entity& was, math::Vector2 from, math::Vector2 to,
                  std::vector<numeric::Dual>& pulls, std::vector<numeric::Dual>& holds) const;

 private:
  [[nodiscard]] std::string missingReference() const;
  void holdFixes(bool fixesAsEquations);
  void layOutVariables();
  void decideSigns();
  void decideTangent(const Constraint& c);

  void relationResiduals(const Constraint& c, std::vector<numeric::Dual>& out) const;
  void pointOnCurve(const Constraint& c, std::vector<numeric::Dual>& out) const;
  void fixResiduals(const Constraint& c, std::vector<numeric::Dual>& out) const;
  void tangentResidual(const Constraint& c, std::vector<numeric::Dual>& out) const;
  void smoothResiduals(const Constraint& c, std::vector<numeric::Dual>& out) const;
  void dimensionResiduals(const Constraint& c, std::vector<numeric::Dual>& out) const;
  [[nodiscard]] std::int32_t dimensionCount(const Constraint& c) const;

  [[nodiscard]] EntityKind kindOf(std::uint64_t id) const;
  [[nodiscard]] numeric::Dual lineLength(std::uint64_t line) const;
  [[nodiscard]] numeric::DualPoint lineVector(std::uint64_t line) const;
  [[nodiscard]] numeric::Dual radius(std::uint64_t id) const { return variable(id, 2); }
  [[nodiscard]] std::int32_t branch(std::uint64_t constraint) const;
  [[nodiscard]] numeric::Dual variableOf(const Slot& at, std::int32_t k) const;

  // Slot position by id: a table indexed by id when the ids are small enough
  // (the usual case, ids counting up from 1), else a hash map.
  std::vector<Slot> slots_;  // in sketch order
  std::vector<std::int32_t> slotById_;
  std::unordered_map<std::uint64_t, std::int32_t> slotByLargeId_;
  std::vector<char> heldVariables_;  // per variable of `values`: held, as in `held`
};

// One independent piece of a sketch: no constraint joins it to another.
struct Group {
  std::vector<std::uint64_t> entities;     // ids, in sketch order
  std::vector<std::uint64_t> constraints;  // positions in the sketch's constraint list
  std::vector<std::int32_t> variables;     // indices in `values` of the free variables
};

// The groups in the order of their first entities; driven constraints join
// nothing and belong to no group.
[[nodiscard]] std::vector<Group> groupsOf(const System& system);

}  // namespace torv::kest::sketch

// Small vector algebra on dual points, shared by the residual families.
namespace torv::kest::sketch::dual {

using numeric::Dual;
using numeric::DualPoint;

[[nodiscard]] inline Dual negated(const Dual& a) { return numeric::chain(a, -a.value, -1.0); }
[[nodiscard]] inline Dual scaled(const Dual& a, double k) {
  return numeric::chain(a, k * a.value, k);
}
[[nodiscard]] inline DualPoint minus(const DualPoint& a, const DualPoint& b) {
  return {a.x - b.x, a.y - b.y};
}
[[nodiscard]] inline Dual cross(const DualPoint& a, const DualPoint& b) {
  return a.x * b.y - a.y * b.x;
}
[[nodiscard]] inline Dual dot(const DualPoint& a, const DualPoint& b) {
  return a.x * b.x + a.y * b.y;
}
[[nodiscard]] inline Dual length(const DualPoint& a) { return numeric::distance(a, DualPoint{}); }
[[nodiscard]] inline DualPoint midpoint(const DualPoint& a, const DualPoint& b) {
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

}  // namespace torv::kest::sketch::dual
