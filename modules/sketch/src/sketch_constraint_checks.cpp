// Whether a constraint is well formed against its sketch: what it names
// exists, it binds the right number and kinds of things, and its value,
// driven flag, parameter and option suit its kind. Positions are never read.
#include <cmath>
#include <optional>
#include <string>

#include "torv/core/error.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::sketch {
namespace {

using core::refused;
using Fault = std::optional<std::string>;
using K = ConstraintKind;
using E = EntityKind;

bool isLine(E k) { return k == E::line; }
bool isRound(E k) { return k == E::circle || k == E::arc; }
bool isElliptic(E k) { return k == E::ellipse || k == E::ellipticalArc; }

// The constraint with the kinds of what it names, read once; every reference
// has been found to exist before one is made.
class Shape {
 public:
  // Holds references to the sketch and the constraint, so it must not outlive either. entity() and
  // pointEntity() dereference findEntity with no null test, and point() and entity() index without
  // bounds checks. Each check therefore tests counts() before reading.
  Shape(const Sketch& sketch, const Constraint& c)
      : sketch_(sketch), c_(c), label_(constraintLabel(c.kind)) {}

  // Exact counts: a constraint with an extra point or entity fails every form.
  bool counts(std::size_t points, std::size_t entities) const {
    return c_.points.size() == points && c_.entities.size() == entities;
  }
  E entity(std::size_t i) const { return kindOf(sketch_.findEntity(c_.entities[i])->geometry); }
  E pointEntity(std::size_t i) const {
    return kindOf(sketch_.findEntity(c_.points[i].entity)->geometry);
  }
  const PointRef& point(std::size_t i) const { return c_.points[i]; }
  std::uint64_t entityId(std::size_t i) const { return c_.entities[i]; }
  // Compares only the first point with the first entity, which is the layout of every
  // point-and-curve form.
  bool pointOwnedByEntity() const { return c_.points[0].entity == c_.entities[0]; }
  // Compares whole references, so two different roles on one entity count as different points.
  bool samePoints() const { return c_.points[0] == c_.points[1]; }
  bool sameEntities() const { return c_.entities[0] == c_.entities[1]; }
  std::int32_t option() const { return c_.option; }

  // An end of a line, arc, elliptical arc or spline.
  bool isCurveEnd(std::size_t i) const {
    auto role = c_.points[i].role;
    E k = pointEntity(i);
    return (role == PointRole::start || role == PointRole::end) &&
           (k == E::line || k == E::arc || k == E::ellipticalArc || k == E::spline);
  }

  std::string label() const { return std::string(label_); }
  static std::string phrase(E k) { return std::string(kindPhrase(k)); }
  static std::string key(E k) { return std::string(entityKey(k)); }

 private:
  const Sketch& sketch_;
  const Constraint& c_;
  std::string_view label_;
};

// Coincident also refuses two points of one entity even when their roles differ. The two-point
// forms of other kinds allow this.
Fault coincident(const Shape& s) {
  if (!s.counts(2, 0)) return "Coincident takes two points, or a point and a curve";
  if (s.samePoints()) return s.label() + " needs two different points";
  if (s.point(0).entity == s.point(1).entity) {
    return "Coincident: the two points are of the same " + Shape::key(s.pointEntity(0));
  }
  return {};
}

Fault pointOnCurve(const Shape& s) {
  // Shares Coincident's wording, since a point-on-curve constraint is offered to the user as a
  // coincidence.
  if (!s.counts(1, 1)) return "Coincident takes two points, or a point and a curve";
  if (s.entity(0) == E::point) {
    return "Coincident: a point cannot lie on a point (make the two points coincident)";
  }
  if (s.pointOwnedByEntity()) return "Coincident: the point is one of that " + Shape::key(s.entity(0)) + "'s own";
  return {};
}

Fault horizontalOrVertical(const Shape& s) {
  // In the two-point form only the very same point is refused.
  if (s.counts(2, 0)) return s.samePoints() ? Fault(s.label() + " needs two different points") : Fault();
  if (s.counts(0, 1) && !isLine(s.entity(0))) {
    return s.label() + " takes a line or two points, not " + Shape::phrase(s.entity(0));
  }
  if (s.counts(0, 1)) return {};
  return s.label() + " takes a line or two points";
}

Fault fix(const Shape& s) {
  // Any entity kind may be fixed, and so may any point.
  if (s.counts(1, 0) || s.counts(0, 1)) return {};
  return "Fix takes an entity or a point";
}

// Two points, not the same one; `takes` is the message for other counts.
Fault twoPoints(const Shape& s, const std::string& takes) {
  if (!s.counts(2, 0)) return takes;
  if (s.samePoints()) return s.label() + " needs two different points";
  return {};
}

// Kinds are checked before sameness, so the same circle named twice gets the "not a circle"
// message.
Fault twoLines(const Shape& s) {
  if (!s.counts(0, 2)) return s.label() + " takes two lines";
  for (std::size_t i = 0; i < 2; ++i) {
    if (!isLine(s.entity(i))) return s.label() + " takes two lines, not " + Shape::phrase(s.entity(i));
  }
  if (s.sameEntities()) return s.label() + " needs two different lines";
  return {};
}

Fault concentric(const Shape& s) {
  if (!s.counts(0, 2)) return "Concentric takes two circles or arcs";
  for (std::size_t i = 0; i < 2; ++i) {
    if (!isRound(s.entity(i))) return "Concentric takes two circles or arcs, not " + Shape::phrase(s.entity(i));
  }
  if (s.sameEntities()) return "Concentric needs two different circles or arcs";
  return {};
}

Fault midpoint(const Shape& s) {
  if (!s.counts(1, 1)) return "Midpoint takes a point and a line or an arc";
  // Ownership is checked before kind.
  if (s.pointOwnedByEntity()) return "Midpoint: the point is one of that " + Shape::key(s.entity(0)) + "'s own";
  if (s.entity(0) != E::line && s.entity(0) != E::arc) {
    return "Midpoint takes a point and a line or an arc, not " + Shape::phrase(s.entity(0));
  }
  return {};
}

// Two lines or two circles or arcs; `takes` names the pair in the message.
Fault likePair(const Shape& s, const std::string& takes, const std::string& same,
               const std::string& mixed) {
  // Sameness is checked before kinds here, unlike twoLines.
  if (!s.counts(0, 2)) return takes;
  if (s.sameEntities()) return same;
  E a = s.entity(0), b = s.entity(1);
  if ((isLine(a) && isLine(b)) || (isRound(a) && isRound(b))) return {};
  return mixed + ", not " + Shape::phrase(a) + " and " + Shape::phrase(b);
}

Fault tangentEnds(const Shape& s) {
  // The ends-only form is kept for joints that involve a spline or an elliptical arc on at least
  // one side. Lines, circles and arcs use the entity form instead.
  bool special = s.pointEntity(0) == E::spline || s.pointEntity(0) == E::ellipticalArc ||
                 s.pointEntity(1) == E::spline || s.pointEntity(1) == E::ellipticalArc;
  if (!s.isCurveEnd(0) || !s.isCurveEnd(1) || !special) {
    return "Tangent at two ends takes the ends where a spline or an elliptical arc meets another curve";
  }
  if (s.point(0).entity == s.point(1).entity) return "Tangent needs the ends of two different curves";
  return {};
}

Fault tangent(const Shape& s) {
  const std::string takes = "Tangent takes a line and a circle or an arc, or two circles or arcs";
  if (s.counts(2, 0)) return tangentEnds(s);
  if (!s.counts(0, 2)) return takes;
  if (s.sameEntities()) return "Tangent needs two different entities";
  E a = s.entity(0), b = s.entity(1);
  // A line with an ellipse or elliptical arc is accepted here, before the general refusal of
  // elliptic curves below.
  if ((isLine(a) && isElliptic(b)) || (isElliptic(a) && isLine(b))) return {};
  if (a == E::spline || b == E::spline) {
    return "Tangent: a spline is made tangent where it meets another curve (give the two ends that meet)";
  }
  if (isElliptic(a) || isElliptic(b)) return "Tangent: an ellipse can be made tangent to a line only";
  if (isLine(a) && isLine(b)) return "Tangent: two lines cannot be tangent (make them collinear or parallel)";
  // Catches any remaining kind, such as a point, in either place.
  if (!(isLine(a) || isRound(a)) || !(isLine(b) || isRound(b))) return takes;
  return {};
}

Fault symmetric(const Shape& s) {
  if (!s.counts(2, 1)) return "Symmetric takes two points and the line they mirror in";
  if (s.samePoints()) return s.label() + " needs two different points";
  if (!isLine(s.entity(0))) {
    return "Symmetric takes two points and the line they mirror in, not " + Shape::phrase(s.entity(0));
  }
  // Refused when either point belongs to the mirror line itself.
  if (s.point(0).entity == s.entityId(0) || s.point(1).entity == s.entityId(0)) {
    return "Symmetric: a point of the mirror line cannot be mirrored in it";
  }
  return {};
}

Fault smooth(const Shape& s) {
  // At least one of the two ends must belong to a spline.
  if (!s.counts(2, 0) || !s.isCurveEnd(0) || !s.isCurveEnd(1) ||
      (s.pointEntity(0) != E::spline && s.pointEntity(1) != E::spline)) {
    return "Smooth takes the two ends where a spline meets another curve";
  }
  if (s.point(0).entity == s.point(1).entity) return "Smooth needs the ends of two different curves";
  return {};
}

Fault lineDistance(const Shape& s) {
  const std::string takes = "Distance takes a point and a line, or two lines";
  // The point-and-line form; the two-line form follows.
  if (s.counts(1, 1)) {
    if (!isLine(s.entity(0))) return takes + ", not " + Shape::phrase(s.entity(0));
    if (s.pointOwnedByEntity()) return "Distance: the point is one of that line's own";
    return {};
  }
  if (!s.counts(0, 2)) return takes;
  for (std::size_t i = 0; i < 2; ++i) {
    if (!isLine(s.entity(i))) return takes + ", not " + Shape::phrase(s.entity(i));
  }
  if (s.sameEntities()) return "Distance needs two different lines";
  return {};
}

Fault roundSize(const Shape& s) {
  if (!s.counts(0, 1)) return s.label() + " takes a circle or an arc";
  if (!isRound(s.entity(0))) return s.label() + " takes a circle or an arc, not " + Shape::phrase(s.entity(0));
  return {};
}

Fault angle(const Shape& s) {
  const std::string badSide = "Angle: which side it measures is not one there is";
  if (s.counts(0, 2)) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (!isLine(s.entity(i))) return "Angle takes two lines, or three points, not " + Shape::phrase(s.entity(i));
    }
    if (s.sameEntities()) return "Angle needs two different lines";
    // Two lines allow side choices 0 to 3. Three points allow only 0.
    return s.option() < 0 || s.option() > 3 ? Fault(badSide) : Fault();
  }
  if (!s.counts(3, 0)) return "Angle takes two lines, or three points (the corner first)";
  if (s.point(0) == s.point(1) || s.point(1) == s.point(2) || s.point(0) == s.point(2)) {
    return "Angle needs three different points";
  }
  return s.option() != 0 ? Fault(badSide) : Fault();
}

Fault arcLength(const Shape& s) {
  if (!s.counts(0, 1)) return "Arc length takes an arc";
  if (s.entity(0) != E::arc) return "Arc length takes an arc, not " + Shape::phrase(s.entity(0));
  return {};
}

Fault circleDistance(const Shape& s) {
  if (!s.counts(1, 1)) return "Distance takes a point and a circle or an arc";
  if (!isRound(s.entity(0))) return "Distance takes a point and a circle or an arc, not " + Shape::phrase(s.entity(0));
  if (s.pointOwnedByEntity()) return "Distance: the point is one of that " + Shape::key(s.entity(0)) + "'s own";
  // 0 and 1 are the two sides the distance may be measured to.
  if (s.option() != 0 && s.option() != 1) return "Distance: it is measured to the near side or the far side";
  return {};
}

Fault linearDiameter(const Shape& s) {
  if (!s.counts(1, 1)) return "Linear diameter takes a point and a centre line";
  if (s.pointOwnedByEntity()) return "Linear diameter: the point is one of the centre line's own";
  if (!isLine(s.entity(0))) {
    return "Linear diameter takes a point and a centre line, not " + Shape::phrase(s.entity(0));
  }
  return {};
}

// Picks the form check for each kind and returns its first fault, or nothing. Several kinds share
// one check and differ only in label.
Fault shapeFault(const Shape& s, K kind) {
  const std::string offset = "Offset takes a curve and its offset: two lines, or two circles or arcs";
  switch (kind) {
    case K::coincident: return coincident(s);
    case K::pointOnCurve: return pointOnCurve(s);
    case K::horizontal:
    case K::vertical: return horizontalOrVertical(s);
    case K::fix: return fix(s);
    case K::distance: return twoPoints(s, "Distance takes two points");
    case K::parallel:
    case K::perpendicular:
    case K::collinear: return twoLines(s);
    case K::concentric: return concentric(s);
    case K::midpoint: return midpoint(s);
    case K::equal:
      return likePair(s, "Equal takes two lines, or two circles or arcs", "Equal needs two different entities",
                      "Equal takes two lines (the same length), or two circles or arcs (the same radius)");
    case K::tangent: return tangent(s);
    case K::symmetric: return symmetric(s);
    case K::smooth: return smooth(s);
    case K::horizontalDistance:
    case K::verticalDistance: return twoPoints(s, s.label() + " takes two points");
    case K::lineDistance: return lineDistance(s);
    case K::radius:
    case K::diameter: return roundSize(s);
    case K::angle: return angle(s);
    case K::arcLength: return arcLength(s);
    case K::circleDistance: return circleDistance(s);
    case K::linearDiameter: return linearDiameter(s);
    case K::offsetDistance: return likePair(s, offset, "Offset needs two different curves", offset);
  }
  // Kinds come from the fixed table; a value outside it cannot be stored.
  return "a sketch constraint must be of a kind there is";
}

// Relations carry no value, driven flag, parameter or option; each must be zero or false.
Fault relationValues(const Constraint& c, const std::string& label) {
  if (c.value != 0) return label + " has no value";
  if (c.driven) return label + " is not a dimension: it cannot be driven";
  if (c.parameter != 0) return label + " has no value for a parameter to give";
  if (c.option != 0) return label + " has no sides to choose between";
  return {};
}

// Dimensions are checked on their value and option. A driven dimension skips every value test,
// since its value is measured. Only angle and circle distance may carry a nonzero option; its
// range was already checked in shapeFault.
Fault dimensionValues(const Constraint& c, const std::string& label) {
  const Fault noSides = c.option != 0 ? Fault(label + " has no sides to choose between") : Fault();
  bool sided = c.kind == K::angle || c.kind == K::circleDistance;
  if (c.driven) return sided ? Fault() : noSides;
  if (!std::isfinite(c.value)) return label + ": the value must be a finite number";
  // Distance has its own message, pointing to coincidence as the way to join two points.
  if (c.kind == K::distance && c.value < 1e-9) {
    return "Distance: the value must be more than nothing (to put two points together, make them coincident)";
  }
  if (c.kind == K::angle) {
    // A half turn plus the angle tolerance, so that π itself passes.
    bool inRange = c.value >= 1e-12 && c.value <= 3.141592653590793;
    return inRange ? Fault() : Fault("Angle: the value must be more than nothing and no more than a half turn (180 deg)");
  }
  // Every other dimension, such as radius or arc length, needs at least 1e-9.
  if (c.value < 1e-9) return label + ": the value must be more than nothing";
  return sided ? Fault() : noSides;
}

}  // namespace

// Checks in a fixed order and returns the first fault. Every point reference must resolve to a
// position, every entity must exist, the form must suit the kind, and the values must suit it too.
// Existence comes first because Shape dereferences findEntity unchecked.
core::Result<bool> Sketch::checkConstraint(const Constraint& c) const {
  std::string label(constraintLabel(c.kind));
  for (const auto& p : c.points) {
    auto at = pointPosition(p);
    if (core::isError(at)) return refused(label + ": " + core::errorOf(at).message);
  }
  for (auto e : c.entities) {
    if (!findEntity(e)) return refused(label + ": the sketch has no such entity");
  }
  if (auto fault = shapeFault(Shape(*this, c), c.kind)) return refused(*fault);
  auto values = isDimension(c.kind) ? dimensionValues(c, label) : relationValues(c, label);
  if (values) return refused(*values);
  return true;
}

}  // namespace torv::kest::sketch
