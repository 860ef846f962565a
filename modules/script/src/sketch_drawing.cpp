/*
 * Each draw member reads its places in the design's units through pointArg and builds its snap
 * options once. Then, in one edit step, it lands each place on geometry within reach before
 * calling the matching sketch drawing operation. drawnByHand wraps that step: edited opens it, and
 * applied runs the drawing on the sketch s.id. Members that make one curve return it as an entity,
 * or None when nothing was made. Polygon, slot and rectangle return every entity made as a list.
 */
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_edits.hpp"
#include "sketch_readers.hpp"
#include "torv/sketch/drawing.hpp"
#include "torv/sketch/snap.hpp"

// Drawing as a hand draws: every point is landed on what lies within reach
// of it in the sketch being edited (so inside the step, against the sketch
// the step changes), and the drawing operation ties the landings down.
namespace torv::kest::script {

namespace py = pybind11;

namespace {

// One edit step named `label` whose edit lands the points and draws.
template <class Draw>
sketch::Made drawnByHand(const PySketch& s, const std::string& label, Draw&& draw) {
  (void)s.sketch();
  // The Made that applied returns from `draw` is what the step yields, and it is passed back to
  // the caller.
  return edited(s.ref, label, [&](model::Design& design) { return applied(design, s.id, draw); });
}

// The curve a one-curve drawing made: the first entity it reports.
py::object drawnCurve(const PySketch& s, const sketch::Made& made) {
  // An operation that reports no entity gives None rather than raising. When it reports several,
  // only the first is returned.
  if (made.entities.empty()) return py::none();
  return py::cast(PyEntity{s.ref, s.id, made.entities.front()});
}

sketch::SnapOptions handOptions(const PySketch& s, double reach, bool suppress) {
  // handOptions always passes None for `toward`; only drawLineMember passes one, by calling
  // snapOptionsFrom itself. suppress becomes 1 or 0.
  return snapOptionsFrom(s, reach, py::none(), suppress ? 1 : 0);
}

}  // namespace

py::object drawLineMember(const PySketch& s, const py::object& start, const py::object& to, double reach,
                          const py::object& toward, bool suppress, bool construction) {
  (void)s.sketch();
  // Only the line forwards `toward` to the snap options.
  const auto options = snapOptionsFrom(s, reach, toward, suppress ? 1 : 0);
  const auto& design = designOf(s.ref);
  const auto from = pointArg(design, start, "A line's start");
  const auto end = pointArg(design, to, "A line's end");
  const auto made = drawnByHand(s, "Line", [&](sketch::Sketch& edit) {
    // The start is landed first, and its snap is handed to snap for the end, so the end is placed
    // with the start as context. Both snaps then go to drawLine.
    const auto first = sketch::snapToPoint(edit, from, options);
    return sketch::drawLine(edit, first, sketch::snap(edit, first, end, options), construction);
  });
  return drawnCurve(s, made);
}

py::object drawTangentArcMember(const PySketch& s, const py::object& fromEnd, const py::object& to, double reach,
                                bool suppress, bool construction) {
  (void)s.sketch();
  // Only a point object can name an end, so any other argument raises, quoting its repr, before
  // anything else is read.
  if (!py::isinstance<PyPoint>(fromEnd))
    raiseScriptError("A tangent arc continues from an end of a line or of an arc (line.end_point), not " +
                     py::repr(fromEnd).cast<std::string>() + ".");
  // The start is an existing point reference and is not snapped; only the arc's far end is landed.
  const auto from = *s.pointRefArg(fromEnd);
  const auto options = handOptions(s, reach, suppress);
  const auto end = pointArg(designOf(s.ref), to, "An arc's end");
  const auto made = drawnByHand(s, "Arc", [&](sketch::Sketch& edit) {
    return sketch::drawTangentArc(edit, from, sketch::snapToPoint(edit, end, options), construction);
  });
  return drawnCurve(s, made);
}

py::object drawPointMember(const PySketch& s, const py::object& at, double reach, bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto place = pointArg(designOf(s.ref), at, "A point");
  const auto made = drawnByHand(s, "Point", [&](sketch::Sketch& edit) {
    return sketch::drawPoint(edit, sketch::snapToPoint(edit, place, options), construction);
  });
  return drawnCurve(s, made);
}

py::list drawPolygonMember(const PySketch& s, const py::object& center, const py::object& corner, std::int64_t sides,
                           double reach, bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "A polygon's centre");
  const auto k = pointArg(design, corner, "A polygon's corner");
  // Out of range either way is refused by the operation; clamping keeps a
  // huge count from wrapping into a valid one.
  const int n = static_cast<int>(std::clamp<std::int64_t>(sides, INT_MIN, INT_MAX));
  const auto made = drawnByHand(s, "Polygon", [&](sketch::Sketch& edit) {
    // Centre and corner are each landed separately before drawPolygon gets them.
    return sketch::drawPolygon(edit, sketch::snapToPoint(edit, c, options), sketch::snapToPoint(edit, k, options), n,
                               construction);
  });
  return entityList(s, made.entities);
}

py::list drawSlotMember(const PySketch& s, const py::object& first, const py::object& second, double width,
                        double reach, bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, first, "A slot's end");
  const auto b = pointArg(design, second, "A slot's end");
  // The width is scaled by lengthFactor into engine units, so a width of 2 with a factor of 25.4
  // becomes 50.8.
  const double across = width * lengthFactor(design);
  const auto made = drawnByHand(s, "Slot", [&](sketch::Sketch& edit) {
    return sketch::drawSlot(edit, sketch::snapToPoint(edit, a, options), sketch::snapToPoint(edit, b, options),
                            across, construction);
  });
  return entityList(s, made.entities);
}

py::object drawSplineMember(const PySketch& s, const py::object& points, double reach, bool suppress,
                            bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  // A Python string is itself a sequence, so it is refused explicitly before any other sequence is
  // accepted.
  if (py::isinstance<py::str>(points) || !py::isinstance<py::sequence>(points))
    raiseScriptError("A spline's points are a list of (x, y), not " + py::repr(points).cast<std::string>() + ".");
  const auto& design = designOf(s.ref);
  std::vector<math::Vector2> places;
  // Every place is read before the edit step starts, so a bad point raises before the sketch
  // changes.
  for (const auto item : points.cast<py::sequence>()) places.push_back(pointArg(design, item, "A spline's point"));
  const auto made = drawnByHand(s, "Spline", [&](sketch::Sketch& edit) {
    std::vector<sketch::Snap> landed;
    // Places are landed in order inside the step. An empty list reaches drawSpline as an empty
    // vector, and drawSpline decides what that means.
    for (const auto& place : places) landed.push_back(sketch::snapToPoint(edit, place, options));
    return sketch::drawSpline(edit, landed, construction);
  });
  return drawnCurve(s, made);
}

py::list drawRectangleMember(const PySketch& s, const py::object& corner, const py::object& opposite, double reach,
                             bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, corner, "A rectangle's corner");
  const auto b = pointArg(design, opposite, "A rectangle's opposite corner");
  const auto made = drawnByHand(s, "Rectangle", [&](sketch::Sketch& edit) {
    return sketch::drawRectangle(edit, sketch::snapToPoint(edit, a, options), sketch::snapToPoint(edit, b, options),
                                 construction);
  });
  return entityList(s, made.entities);
}

py::object drawCircleMember(const PySketch& s, const py::object& center, const py::object& through, double reach,
                            bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "A circle's centre");
  // Both the centre and the rim point are landed before drawCircle gets them.
  const auto rim = pointArg(design, through, "A point of a circle's rim");
  const auto made = drawnByHand(s, "Circle", [&](sketch::Sketch& edit) {
    return sketch::drawCircle(edit, sketch::snapToPoint(edit, c, options), sketch::snapToPoint(edit, rim, options),
                              construction);
  });
  return drawnCurve(s, made);
}

py::object drawArcMember(const PySketch& s, const py::object& start, const py::object& end, const py::object& through,
                         double reach, bool suppress, bool construction) {
  (void)s.sketch();
  const auto options = handOptions(s, reach, suppress);
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, start, "An arc's start");
  const auto b = pointArg(design, end, "An arc's end");
  const auto m = pointArg(design, through, "A point of an arc");
  const auto made = drawnByHand(s, "Arc", [&](sketch::Sketch& edit) {
    // Only the start and end are snapped; the through point m goes to drawArc exactly as read.
    return sketch::drawArc(edit, sketch::snapToPoint(edit, a, options), sketch::snapToPoint(edit, b, options), m,
                           construction);
  });
  return drawnCurve(s, made);
}

}  // namespace torv::kest::script
