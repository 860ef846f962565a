/*
 * Adds whole constrained shapes to a sketch: rectangles in three forms, polygons, straight slots
 * and arc slots. Each adder reads its points and lengths in design units before anything changes.
 * shapeStep then resolves the sketch and runs the shape builder on it through `edited` and
 * `applied`, as one named step. The entities the builder reports come back as script entities in
 * that order.
 */
#include "sketch_shape_adders.hpp"

#include <algorithm>
#include <string>

#include "conversions.hpp"
#include "edit_step.hpp"
#include "sketch_applied.hpp"
#include "torv/sketch/shape_edits.hpp"

namespace torv::kest::script {

namespace py = pybind11;

namespace {

// One edit step named `label` that runs `operation` on the sketch; the
// sketch is resolved first so that a stale wrapper says so before anything
// begins.
template <class Operation>
py::list shapeStep(const PySketch& s, const std::string& label, Operation&& operation) {
  (void)s.sketch();
  // `applied` runs the operation on the sketch with id `s.id` inside the design being edited; its
  // `entities` are what the builder made.
  const auto made = edited(s.ref, label, [&](model::Design& design) { return applied(design, s.id, operation); });
  return entityList(s, made.entities);
}

}  // namespace

py::list addRectangle(const PySketch& s, const py::object& corner, const py::object& opposite) {
  const auto& design = designOf(s.ref);
  // Both corners are read before the step, so a bad point raises with nothing changed.
  const auto a = pointArg(design, corner, "A rectangle's corner");
  const auto b = pointArg(design, opposite, "A rectangle's corner");
  return shapeStep(s, "Rectangle", [&](sketch::Sketch& edit) { return sketch::rectangleByCorners(edit, a, b); });
}

py::list addCenterRectangle(const PySketch& s, const py::object& center, const py::object& corner) {
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "A rectangle's centre");
  const auto p = pointArg(design, corner, "A rectangle's corner");
  return shapeStep(s, "Rectangle", [&](sketch::Sketch& edit) { return sketch::centreRectangle(edit, c, p); });
}

py::list addThreePointRectangle(const PySketch& s, const py::object& first, const py::object& second,
                                const py::object& third) {
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, first, "A rectangle's point");
  const auto b = pointArg(design, second, "A rectangle's point");
  const auto c = pointArg(design, third, "A rectangle's point");
  return shapeStep(s, "Rectangle",
                   [&](sketch::Sketch& edit) { return sketch::threePointRectangle(edit, a, b, c); });
}

py::list addPolygon(const PySketch& s, const py::object& center, const py::object& corner, std::int64_t sides,
                    bool circumscribed) {
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "A polygon's centre");
  const auto p = pointArg(design, corner, "A polygon's corner");
  // Any count the polygon refuses stays one it refuses once narrowed to int.
  const int count = static_cast<int>(std::clamp<std::int64_t>(sides, -1, 1'000'000));
  return shapeStep(s, "Polygon",
                   [&](sketch::Sketch& edit) { return sketch::polygon(edit, c, p, count, circumscribed); });
}

py::list addSlot(const PySketch& s, const py::object& first, const py::object& second, double width, bool overall) {
  const auto& design = designOf(s.ref);
  const auto a = pointArg(design, first, "A slot's end");
  const auto b = pointArg(design, second, "A slot's end");
  // The width is scaled by the length factor; for example, 2 with a factor of 10 becomes 20.
  const double w = width * lengthFactor(design);
  return shapeStep(s, "Slot", [&](sketch::Sketch& edit) {
    // `overall` chooses the end-to-end builder; otherwise the points are taken as the slot's
    // centres.
    return overall ? sketch::slotBetweenEnds(edit, a, b, w) : sketch::slotBetweenCentres(edit, a, b, w);
  });
}

py::list addArcSlot(const PySketch& s, const py::object& center, const py::object& start, const py::object& end,
                    double width) {
  const auto& design = designOf(s.ref);
  const auto c = pointArg(design, center, "A slot's centre");
  const auto a = pointArg(design, start, "A slot's start");
  const auto b = pointArg(design, end, "A slot's end");
  const double w = width * lengthFactor(design);
  // The arc slot passes its centre, start, end and scaled width to the builder unchanged.
  return shapeStep(s, "Slot", [&](sketch::Sketch& edit) { return sketch::arcSlot(edit, c, a, b, w); });
}

}  // namespace torv::kest::script
