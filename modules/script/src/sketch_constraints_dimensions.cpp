/*
 * Each dimension member reads its arguments through the PySketch readers and packs them with
 * dimensionRecord into a Constraint record. It then passes the record, with the raw value and
 * driven objects, to addDimension. Two helpers share the argument reading for the two-point and
 * one-entity kinds. distanceMember and lengthMember choose the constraint kind from what their
 * arguments turn out to be. dimensionMember instead asks dimensionFromPicks for the whole record,
 * and when no value is given it supplies the size the record currently measures.
 */
#include "sketch_constraints.hpp"

#include <string>
#include <utility>
#include <vector>

#include "conversions.hpp"
#include "sketch_readers.hpp"
#include "torv/params/literal.hpp"
#include "torv/script/script_error.hpp"
#include "torv/sketch/dimension_picks.hpp"

// The Sketch methods that add a dimension: each reads its points and
// entities into a record and hands it to the shared dimension adder, which
// reads `value` and `driven`.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

using DimensionKind = sketch::ConstraintKind;

// Points and entities are moved into the record in the order given. option stays 0 unless a caller
// passes 1, and only angleMember (otherSide) and circleDistanceMember (far) ever do.
sketch::Constraint dimensionRecord(DimensionKind kind, std::vector<sketch::PointRef> points,
                                   std::vector<std::uint64_t> entities, std::int32_t option = 0) {
  sketch::Constraint record{.kind = kind};
  record.points = std::move(points);
  record.entities = std::move(entities);
  record.option = option;
  return record;
}

// Both arguments go through requiredPointRefArg, which yields a point reference directly and takes
// `what` for an argument that is no point. The record holds first then second, with no entities.
PyConstraint twoPointDimension(const PySketch& s, DimensionKind kind, const std::string& what,
                               const py::object& first, const py::object& second, const py::object& value,
                               const py::object& driven) {
  const auto a = s.requiredPointRefArg(first, what);
  const auto b = s.requiredPointRefArg(second, what);
  return addDimension(s, dimensionRecord(kind, {a, b}, {}), value, driven);
}

// No entity kind is checked here; the accepted kinds appear only in the `what` message passed in.
PyConstraint oneEntityDimension(const PySketch& s, DimensionKind kind, const std::string& what,
                                const py::object& of, const py::object& value, const py::object& driven) {
  const auto entity = s.entityArg(of, what);
  return addDimension(s, dimensionRecord(kind, {}, {entity}), value, driven);
}

// What the geometry measures now, as a number in the design's units.
double measuredInDesignUnits(const model::Design& design, const sketch::Constraint& record) {
  // With no angle unit set, an angle stays in the base unit. Lengths are divided by lengthFactor,
  // the inverse of the scaling applied to script lengths, so a factor of 25.4 turns a stored 50.8
  // into 2. Both results are rounded to 15 digits.
  if (sketch::isAngle(record.kind)) {
    const auto* unit = design.settings.units.angle;
    return params::roundTo15Digits(unit ? unit->fromBase(record.value) : record.value);
  }
  return params::roundTo15Digits(record.value / lengthFactor(design));
}

}  // namespace

// Two points; a point and a line either way round; or two lines.
PyConstraint distanceMember(const PySketch& s, const py::object& first, const py::object& second,
                            const py::object& value, const py::object& driven) {
  static const std::string what = "Distance takes two points, a point and a line, or two lines";
  // pointRefArg gives an empty optional for anything that is not a point, so the two results pick
  // the case; two points give a plain distance.
  const auto a = s.pointRefArg(first);
  const auto b = s.pointRefArg(second);
  if (a && b) return addDimension(s, dimensionRecord(DimensionKind::distance, {*a, *b}, {}), value, driven);
  // With exactly one point, the other argument must be the line. The point is stored first either
  // way, so point-then-line and line-then-point build the same record.
  if (a || b) {
    const auto line = s.entityArg(a ? second : first, what);
    return addDimension(s, dimensionRecord(DimensionKind::lineDistance, {a ? *a : *b}, {line}), value, driven);
  }
  // Neither argument is a point, so both are read as entities and the record holds two lines and
  // no points.
  const auto one = s.entityArg(first, what);
  const auto other = s.entityArg(second, what);
  return addDimension(s, dimensionRecord(DimensionKind::lineDistance, {}, {one, other}), value, driven);
}

PyConstraint horizontalDistanceMember(const PySketch& s, const py::object& first, const py::object& second,
                                      const py::object& value, const py::object& driven) {
  // Same two-point record as verticalDistanceMember; only the kind and the message differ.
  return twoPointDimension(s, DimensionKind::horizontalDistance, "Horizontal distance takes two points", first,
                           second, value, driven);
}

PyConstraint verticalDistanceMember(const PySketch& s, const py::object& first, const py::object& second,
                                    const py::object& value, const py::object& driven) {
  return twoPointDimension(s, DimensionKind::verticalDistance, "Vertical distance takes two points", first,
                           second, value, driven);
}

// A line's length is the distance of its ends; an arc's is measured along it.
PyConstraint lengthMember(const PySketch& s, const py::object& of, const py::object& value, const py::object& driven) {
  const auto id = s.entityArg(of, "Length takes a line or an arc");
  // The geometry kind picks the record. A line becomes a plain distance between its own start and
  // end, the same record distanceMember builds for those two points, while an arc becomes
  // arcLength on the entity itself.
  const auto kind = sketch::kindOf(s.sketch().findEntity(id)->geometry);
  if (kind == sketch::EntityKind::line) {
    const sketch::PointRef start{.entity = id, .role = sketch::PointRole::start};
    const sketch::PointRef end{.entity = id, .role = sketch::PointRole::end};
    return addDimension(s, dimensionRecord(DimensionKind::distance, {start, end}, {}), value, driven);
  }
  if (kind == sketch::EntityKind::arc)
    return addDimension(s, dimensionRecord(DimensionKind::arcLength, {}, {id}), value, driven);
  // Every other kind raises, naming the kind in the message.
  raiseScriptError("Length takes a line or an arc, not " + std::string(sketch::kindPhrase(kind)) + ".");
}

PyConstraint radiusMember(const PySketch& s, const py::object& of, const py::object& value, const py::object& driven) {
  // Radius and diameter share the one-entity record and differ only in kind.
  return oneEntityDimension(s, DimensionKind::radius, "Radius takes a circle or an arc", of, value, driven);
}

PyConstraint diameterMember(const PySketch& s, const py::object& of, const py::object& value,
                            const py::object& driven) {
  return oneEntityDimension(s, DimensionKind::diameter, "Diameter takes a circle or an arc", of, value, driven);
}

PyConstraint angleMember(const PySketch& s, const py::object& first, const py::object& second,
                         const py::object& value, bool otherSide, const py::object& driven) {
  static const std::string what = "Angle takes two lines";
  const auto a = s.entityArg(first, what);
  const auto b = s.entityArg(second, what);
  // The two lines keep the order given; otherSide is stored as option 1, else 0.
  return addDimension(s, dimensionRecord(DimensionKind::angle, {}, {a, b}, otherSide ? 1 : 0), value, driven);
}

PyConstraint angleAtMember(const PySketch& s, const py::object& corner, const py::object& first,
                           const py::object& second, const py::object& value, const py::object& driven) {
  static const std::string what = "An angle at a corner takes three points";
  // The corner is stored first, then the two arms, all as points with no entities. This is how the
  // same angle kind is told apart from angleMember's two-line form.
  const auto c = s.requiredPointRefArg(corner, what);
  const auto a = s.requiredPointRefArg(first, what);
  const auto b = s.requiredPointRefArg(second, what);
  return addDimension(s, dimensionRecord(DimensionKind::angle, {c, a, b}, {}), value, driven);
}

PyConstraint circleDistanceMember(const PySketch& s, const py::object& point, const py::object& circle,
                                  const py::object& value, bool far, const py::object& driven) {
  static const std::string what = "A distance to a circle takes a point and a circle or an arc";
  const auto p = s.requiredPointRefArg(point, what);
  const auto c = s.entityArg(circle, what);
  // far is stored as option 1, else 0; the point comes before the circle or arc.
  return addDimension(s, dimensionRecord(DimensionKind::circleDistance, {p}, {c}, far ? 1 : 0), value, driven);
}

PyConstraint linearDiameterMember(const PySketch& s, const py::object& point, const py::object& centreLine,
                                  const py::object& value, const py::object& driven) {
  static const std::string what = "A linear diameter takes a point and a centre line";
  const auto p = s.requiredPointRefArg(point, what);
  const auto line = s.entityArg(centreLine, what);
  // The record holds the point and the centre line, and the option stays 0.
  return addDimension(s, dimensionRecord(DimensionKind::linearDiameter, {p}, {line}), value, driven);
}

// The kind comes from what is picked and where the dimension is put; without
// a value the dimension keeps the size the geometry has now.
PyConstraint dimensionMember(const PySketch& s, const py::args& picks, const py::object& at, const py::object& value,
                             const py::object& driven) {
  const auto& owner = s.sketch();
  const auto& design = designOf(s.ref);
  std::vector<sketch::DimensionPick> chosen;
  // Each positional pick becomes a DimensionPick in the order given. A PyPoint becomes a point
  // reference flagged isPoint, and anything else is read as an entity.
  for (const auto& pick : picks) {
    if (py::isinstance<PyPoint>(pick)) {
      chosen.push_back(sketch::DimensionPick{.point = *s.pointRefArg(pick), .isPoint = true});
    } else {
      chosen.push_back(
          sketch::DimensionPick{.entity = s.entityArg(pick, "A dimension takes points and entities of the sketch")});
    }
  }
  // Far from any sketch when not given: the plain distance of two points.
  const math::Vector2 place =
      at.is_none() ? math::Vector2{1e9, 1e9} : pointArg(design, at, "Where the dimension is put");
  // The unwrapped record already holds the geometry's present size in base units, which the next
  // line converts.
  const auto record = script::valueOf(sketch::dimensionFromPicks(owner, chosen, place));
  // Only None is replaced, by the measured size wrapped as a Python float so addDimension reads
  // both paths alike; a given value is passed on untouched.
  const py::object given = value.is_none() ? py::object(py::float_(measuredInDesignUnits(design, record))) : value;
  return addDimension(s, record, given, driven);
}

}  // namespace torv::kest::script
