/*
 * Implements the Sketch methods that add one entity each. Every adder converts the script's
 * arguments into the design's base units: points via pointArg, lengths via lengthFactor and angles
 * via the design's angle unit. It then builds the sketch geometry and hands it to draw. draw wraps
 * the change in one named edit step through edited() and design.editSketch, and returns a PyEntity
 * carrying the new entity's id. Because conversion happens before draw, a bad argument raises
 * before any step is made.
 */
#include "sketch_adders.hpp"

#include <utility>
#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "torv/sketch/geometry_check.hpp"
#include "torv/sketch/sketch.hpp"
#include "torv/script/script_error.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// Lengths are multiplied by lengthFactor, so with a factor of 10 a radius of 2 becomes 20.
double lengthArg(const model::Design& design, double value) { return value * lengthFactor(design); }

// When the design has no angle unit the value is taken as already in radians; otherwise the unit's
// toBase converts it.
double angleArg(const model::Design& design, double value) {
  const auto* unit = design.settings.units.angle;
  return unit ? unit->toBase(value) : value;
}

}  // namespace

PyEntity draw(const PySketch& sketch, const std::string& label, sketch::Entity geometry, bool construction) {
  (void)sketch.sketch();
  const auto id = edited(sketch.ref, label, [&](model::Design& design) {
    // The id is written from inside the nested editSketch callback and returned from the edited()
    // callback, whose result becomes the PyEntity's id.
    std::uint64_t made = 0;
    (void)script::valueOf(design.editSketch(sketch.id, [&](sketch::Sketch& edit) -> core::Result<bool> {
      auto added = edit.addEntity(std::move(geometry), construction);
      // An addEntity refusal is passed back to editSketch as its error, and script::valueOf then
      // raises it, so made is never returned in that case.
      if (core::isError(added)) return core::errorOf(added);
      made = core::valueOf(added);
      return true;
    }));
    return made;
  });
  return PyEntity{sketch.ref, sketch.id, id};
}

PyEntity addPoint(const PySketch& s, const py::object& at, bool construction) {
  const auto& design = designOf(s.ref);
  return draw(s, "Sketch point", sketch::Point{pointArg(design, at, "A point")}, construction);
}

PyEntity addLine(const PySketch& s, const py::object& start, const py::object& end, bool construction) {
  const auto& design = designOf(s.ref);
  // Both ends are converted before draw, so a bad point raises before any edit step starts.
  sketch::Line line{pointArg(design, start, "A line's start"), pointArg(design, end, "A line's end")};
  return draw(s, "Sketch line", line, construction);
}

PyEntity addCircle(const PySketch& s, const py::object& center, double radius, bool construction) {
  const auto& design = designOf(s.ref);
  sketch::Circle circle{pointArg(design, center, "A circle's centre"), lengthArg(design, radius)};
  return draw(s, "Sketch circle", circle, construction);
}

PyEntity addArc(const PySketch& s, const py::object& center, double radius, double startAngle, double endAngle,
                bool construction) {
  const auto& design = designOf(s.ref);
  sketch::Arc arc{pointArg(design, center, "An arc's centre"), lengthArg(design, radius),
                  angleArg(design, startAngle), angleArg(design, endAngle)};
  return draw(s, "Sketch arc", arc, construction);
}

PyEntity addEllipse(const PySketch& s, const py::object& center, double radiusX, double radiusY, double rotation,
                    bool construction) {
  const auto& design = designOf(s.ref);
  sketch::Ellipse ellipse{pointArg(design, center, "An ellipse's centre"), lengthArg(design, radiusX),
                          lengthArg(design, radiusY), angleArg(design, rotation)};
  return draw(s, "Sketch ellipse", ellipse, construction);
}

PyEntity addEllipticalArc(const PySketch& s, const py::object& center, double radiusX, double radiusY,
                          double startAngle, double endAngle, double rotation, bool construction) {
  const auto& design = designOf(s.ref);
  // The EllipticalArc takes rotation before the start and end angles, unlike this function's own
  // parameter order.
  sketch::EllipticalArc arc{pointArg(design, center, "An elliptical arc's centre"), lengthArg(design, radiusX),
                            lengthArg(design, radiusY), angleArg(design, rotation), angleArg(design, startAngle),
                            angleArg(design, endAngle)};
  return draw(s, "Sketch elliptical arc", arc, construction);
}

PyEntity addSpline(const PySketch& s, const py::object& points, bool fit, bool construction) {
  const auto& design = designOf(s.ref);
  // A str is itself a Python sequence, so it is refused explicitly before the sequence test; "abc"
  // would otherwise pass that test.
  if (py::isinstance<py::str>(points) || !py::isinstance<py::sequence>(points))
    raiseScriptError("A spline's points are a list of (x, y), not " + py::repr(points).cast<std::string>() + ".");
  // fit is stored as given; each point is converted with the same length scaling as any other
  // point, in the list's order.
  sketch::Spline spline{.fit = fit};
  for (const auto item : points.cast<py::sequence>())
    spline.points.push_back(pointArg(design, item, "A spline's point"));
  return draw(s, "Sketch spline", std::move(spline), construction);
}

// Both arcs are built, and refused, before the edit step begins.
PyEntity addArcThrough(const PySketch& s, const py::object& center, const py::object& start, const py::object& end,
                       bool construction) {
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "An arc's centre");
  const auto a = pointArg(design, start, "An arc's start");
  const auto b = pointArg(design, end, "An arc's end");
  return draw(s, "Sketch arc", script::valueOf(sketch::arcFromPoints(c, a, b)), construction);
}

PyEntity addArcThreePoints(const PySketch& s, const py::object& start, const py::object& through,
                           const py::object& end, bool construction) {
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, start, "An arc's start");
  const auto m = pointArg(design, through, "An arc's middle point");
  const auto b = pointArg(design, end, "An arc's end");
  // The three points are converted and the arc is built through valueOf before draw, with the same
  // early refusal as addArcThrough.
  return draw(s, "Sketch arc", script::valueOf(sketch::arcThroughPoints(a, m, b)), construction);
}

}  // namespace torv::kest::script
