// The sketch's tables, lookups, ids and the positions of entity points.
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "torv/core/error.hpp"
#include "torv/sketch/sketch.hpp"
#include "constraint_refs.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using math::Vector2;

// The table is indexed by the EntityKind value through rowOf, so its order must follow the enum's
// order.
constexpr std::array<std::string_view, 7> kEntityKeys = {
    "point", "line", "circle", "arc", "ellipse", "elliptical_arc", "spline"};
constexpr std::array<std::string_view, 7> kEntityPhrases = {
    "a point", "a line", "a circle", "an arc", "an ellipse", "an elliptical arc", "a spline"};

struct KindNames {
  std::string_view key;
  std::string_view label;
};

// Each row is found by the ConstraintKind value. Keys differ, while several kinds share the label
// "Distance" or "Coincident".
constexpr std::array<KindNames, 25> kConstraintNames = {{
    {"coincident", "Coincident"},
    {"point_on_curve", "Coincident"},
    {"horizontal", "Horizontal"},
    {"vertical", "Vertical"},
    {"fix", "Fix"},
    {"distance", "Distance"},
    {"parallel", "Parallel"},
    {"perpendicular", "Perpendicular"},
    {"collinear", "Collinear"},
    {"concentric", "Concentric"},
    {"midpoint", "Midpoint"},
    {"equal", "Equal"},
    {"tangent", "Tangent"},
    {"symmetric", "Symmetric"},
    {"smooth", "Smooth"},
    {"horizontal_distance", "Horizontal distance"},
    {"vertical_distance", "Vertical distance"},
    {"line_distance", "Distance"},
    {"radius", "Radius"},
    {"diameter", "Diameter"},
    {"angle", "Angle"},
    {"arc_length", "Arc length"},
    {"circle_distance", "Distance"},
    {"linear_diameter", "Linear diameter"},
    {"offset_distance", "Offset"},
}};

// Table rows for a kind; values below 0 or past the end take the last row,
// which the tables give for every value past the last.
template <class Table>
const auto& rowOf(const Table& table, std::int32_t value) noexcept {
  auto last = static_cast<std::int32_t>(table.size()) - 1;
  // Out-of-range values take the last row. For example, in the 7-row entity tables both 9 and -1
  // give row 6.
  return table[static_cast<std::size_t>(value >= 0 && value < last ? value : last)];
}

constexpr double kHalfPi = 1.5707963267948966;

// The position of an entity's point, or none when the entity has no such point.
struct PointFinder {
  PointRole role;
  std::int32_t index;

  // Each geometry answers only the roles it has; for example, a circle asked for its start gives
  // none.
  std::optional<Vector2> operator()(const Point& p) const {
    return role == PointRole::point ? std::optional(p.at) : std::nullopt;
  }
  std::optional<Vector2> operator()(const Line& l) const {
    if (role == PointRole::start) return l.start;
    if (role == PointRole::end) return l.end;
    return std::nullopt;
  }
  std::optional<Vector2> operator()(const Circle& c) const {
    return role == PointRole::center ? std::optional(c.center) : std::nullopt;
  }
  std::optional<Vector2> operator()(const Arc& a) const {
    Circle c{a.center, a.radius};
    if (role == PointRole::start) return c.pointAt(a.start);
    if (role == PointRole::end) return c.pointAt(a.end);
    if (role == PointRole::center) return a.center;
    return std::nullopt;
  }
  std::optional<Vector2> operator()(const Ellipse& e) const {
    if (role == PointRole::center) return e.center;
    return node(e);
  }
  std::optional<Vector2> operator()(const EllipticalArc& a) const {
    Ellipse e{a.center, a.radius_x, a.radius_y, a.rotation};
    if (role == PointRole::start) return e.pointAt(a.start);
    if (role == PointRole::end) return e.pointAt(a.end);
    if (role == PointRole::center) return a.center;
    return node(e);
  }
  std::optional<Vector2> operator()(const Spline& s) const {
    if (s.points.empty()) return std::nullopt;
    if (role == PointRole::start) return s.points.front();
    if (role == PointRole::end) return s.points.back();
    // Any stored point, including the first and last, can be named as a node by its index.
    if (role == PointRole::node && index >= 0 && static_cast<std::size_t>(index) < s.points.size()) {
      return s.points[static_cast<std::size_t>(index)];
    }
    return std::nullopt;
  }

  // Node 0 and node 1 end the ellipse's own x and y half axes.
  std::optional<Vector2> node(const Ellipse& e) const {
    // Only nodes 0 and 1 exist on an ellipse. Parameter 0 and π/2 give the ends of the rotated x
    // and y half axes.
    if (role != PointRole::node || index < 0 || index > 1) return std::nullopt;
    return e.pointAt(index == 0 ? 0.0 : kHalfPi);
  }
};

// The returned word completes the message "… has no …" in pointPosition. A node role falls to
// "such point".
std::string_view missingPointWord(PointRole role) noexcept {
  switch (role) {
    case PointRole::point: return "point of its own";
    case PointRole::start: return "start";
    case PointRole::end: return "end";
    case PointRole::center: return "centre";
    default: return "such point";
  }
}

}  // namespace

Vector2 Circle::pointAt(double angle) const noexcept {
  return center + radius * Vector2{std::cos(angle), std::sin(angle)};
}

// The point is taken on the axis-aligned ellipse, rotated about the origin by rotation, then moved
// to the centre.
Vector2 Ellipse::pointAt(double t) const noexcept {
  double x = radius_x * std::cos(t);
  double y = radius_y * std::sin(t);
  double c = std::cos(rotation);
  double s = std::sin(rotation);
  return {x * c - y * s + center.x, x * s + y * c + center.y};
}

std::string_view entityKey(EntityKind kind) noexcept {
  return rowOf(kEntityKeys, static_cast<std::int32_t>(kind));
}

std::string_view kindPhrase(EntityKind kind) noexcept {
  return rowOf(kEntityPhrases, static_cast<std::int32_t>(kind));
}

std::string_view constraintKey(ConstraintKind kind) noexcept {
  return rowOf(kConstraintNames, static_cast<std::int32_t>(kind)).key;
}

std::string_view constraintLabel(ConstraintKind kind) noexcept {
  return rowOf(kConstraintNames, static_cast<std::int32_t>(kind)).label;
}

std::string_view pointRoleKey(PointRole role) noexcept {
  switch (role) {
    case PointRole::point: return "point";
    case PointRole::start: return "start";
    case PointRole::end: return "end";
    case PointRole::center: return "center";
    // Every role not listed, node included, gives "node".
    default: return "node";
  }
}

const std::vector<ConstraintKind>& allConstraintKinds() {
  // Built once; constant for the life of the process, so safe to share.
  static const std::vector<ConstraintKind> kinds = [] {
    std::vector<ConstraintKind> all;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(kConstraintNames.size()); ++k) {
      all.push_back(static_cast<ConstraintKind>(k));
    }
    return all;
  }();
  return kinds;
}

bool isDimension(ConstraintKind kind) noexcept {
  // Distance counts as a dimension, as does every kind valued above 14. Read against the table,
  // that is horizontal_distance through offset_distance.
  return kind == ConstraintKind::distance || static_cast<std::int32_t>(kind) > 14;
}

bool isAngle(ConstraintKind kind) noexcept { return kind == ConstraintKind::angle; }

const EntityRecord* Sketch::findEntity(std::uint64_t id) const noexcept {
  const auto at = entityPosition(id);
  // The pointer points into the entities list, so it is valid only until that list reallocates or
  // reorders.
  return at ? &entities[*at] : nullptr;
}

const Constraint* Sketch::findConstraint(std::uint64_t id) const noexcept {
  const auto at = constraintPosition(id);
  return at ? &constraints[*at] : nullptr;
}

EntityRecord* Sketch::findEntityToChange(std::uint64_t id) noexcept {
  // Casting away const is sound here because this method runs on a non-const Sketch.
  return const_cast<EntityRecord*>(findEntity(id));
}

Constraint* Sketch::findConstraintToChange(std::uint64_t id) noexcept {
  return const_cast<Constraint*>(findConstraint(id));
}

// The refs come in a fixed order for each kind. A spline gets start, its interior nodes 1 to n−2,
// then end, so a two-point spline gives only start and end.
std::vector<PointRef> Sketch::pointsOf(std::uint64_t entity) const {
  const EntityRecord* record = findEntity(entity);
  if (!record) return {};
  auto ref = [entity](PointRole role, std::int32_t index = 0) { return PointRef{entity, role, index}; };
  switch (kindOf(record->geometry)) {
    case EntityKind::point: return {ref(PointRole::point)};
    case EntityKind::line: return {ref(PointRole::start), ref(PointRole::end)};
    case EntityKind::circle: return {ref(PointRole::center)};
    case EntityKind::arc: return {ref(PointRole::start), ref(PointRole::end), ref(PointRole::center)};
    case EntityKind::ellipse:
      return {ref(PointRole::center), ref(PointRole::node, 0), ref(PointRole::node, 1)};
    case EntityKind::ellipticalArc:
      return {ref(PointRole::start), ref(PointRole::end), ref(PointRole::center),
              ref(PointRole::node, 0), ref(PointRole::node, 1)};
    default: break;
  }
  // Every kind other than spline has already returned. If a non-spline reached here, std::get
  // would throw std::bad_variant_access.
  const auto& spline = std::get<Spline>(record->geometry);
  std::vector<PointRef> refs{ref(PointRole::start)};
  for (std::size_t i = 1; i + 1 < spline.points.size(); ++i) {
    refs.push_back(ref(PointRole::node, static_cast<std::int32_t>(i)));
  }
  refs.push_back(ref(PointRole::end));
  return refs;
}

std::optional<Vector2> detail::pointOn(const Entity& geometry, PointRole role, std::int32_t index) {
  // A non-node role with a nonzero index names no point; for example, {start, 3} gives none.
  if (role != PointRole::node && index != 0) return std::nullopt;
  return std::visit(PointFinder{role, index}, geometry);
}

core::Result<Vector2> Sketch::pointPosition(const PointRef& ref) const {
  const EntityRecord* record = findEntity(ref.entity);
  if (!record) return refused("the sketch has no such entity");
  std::string phrase(kindPhrase(kindOf(record->geometry)));
  if (ref.role != PointRole::node && ref.index != 0) return refused(phrase + " has no such point");
  auto at = detail::pointOn(record->geometry, ref.role, ref.index);
  // The message is built from the kind phrase and the role word; for example, a circle asked for
  // its start gives "a circle has no start".
  if (!at) return refused(phrase + " has no " + std::string(missingPointWord(ref.role)));
  return *at;
}

std::vector<const Constraint*> Sketch::constraintsOn(std::uint64_t entity) const {
  std::vector<const Constraint*> on;
  for (const auto& c : constraints) {
    // Every constraint is scanned, and the pointers returned point into the constraint list.
    if (detail::namesEntity(c, entity)) on.push_back(&c);
  }
  return on;
}

bool Sketch::idInUse(std::uint64_t id) const noexcept {
  // Entities and constraints share one id space, so an id taken by either counts as in use.
  return findEntity(id) != nullptr || findConstraint(id) != nullptr;
}

std::uint64_t Sketch::newId() {
  for (;;) {
    // Ids come from the shared source when one is set, otherwise from the sketch's own counter.
    // Candidates are drawn until one is nonzero and unused.
    std::uint64_t candidate = ids ? ids->nextId() : nextId++;
    // The own counter wraps to 0 after a loaded id at the top of the range;
    // 0 is never an id.
    if (candidate != 0 && !idInUse(candidate)) return candidate;
  }
}

void Sketch::reserveId(std::uint64_t id) {
  // Both the shared source and the own counter are moved past the reserved id, so neither hands it
  // out again.
  if (ids) ids->reservePast(id);
  if (id >= nextId) nextId = id + 1;
}

}  // namespace torv::kest::sketch
