/*
 * Methods of SketchCurveCollector that turn a drawing's lines, arcs and bulged polyline segments
 * into sketch curves. Points go through mapped and radii through scale, and each curve added is
 * counted in the report. acceptsLayer compares layer names without regard to letter case.
 */
#include <cmath>
#include <utility>

#include "torv/interop/sketch_import.hpp"

namespace torv::kest::interop {

bool SketchCurveCollector::acceptsLayer(std::string_view layer) const {
  // An empty layer list accepts every layer.
  if (options.layers.empty()) return true;
  const std::string wanted = detail::lowercased(std::string(layer));
  for (const std::string& name : options.layers)
    if (detail::lowercased(name) == wanted) return true;
  return false;
}

void SketchCurveCollector::addCurve(sketch::Entity geometry) { curves.push_back(std::move(geometry)); }

void SketchCurveCollector::addLine(math::Vector2 start, math::Vector2 end) {
  const math::Vector2 a = mapped(start);
  const math::Vector2 b = mapped(end);
  // Lines that map to zero length, or to NaN, are dropped and not counted.
  if (!(math::distance(a, b) > 0)) return;
  addCurve(sketch::Line{a, b});
  ++report.lines;
}

void SketchCurveCollector::addArc(math::Vector2 center, double radius, double startAngle, double endAngle) {
  constexpr double fullTurn = 6.283185307179586;
  // Arcs run counterclockwise from start to end: a start of 6.0 and an end of 0.5 give an end of
  // about 6.783, and equal angles give a full turn.
  if (startAngle >= endAngle) endAngle += fullTurn;
  addCurve(sketch::Arc{mapped(center), scale * radius, startAngle, endAngle});
  ++report.arcs;
}

void SketchCurveCollector::addBulgeSegment(math::Vector2 start, math::Vector2 end, double bulge) {
  // A bulge this close to 0 is treated as a straight segment.
  if (std::fabs(bulge) < 1e-12) {
    addLine(start, end);
    return;
  }
  const math::Vector2 chord = end - start;
  const double length = chord.length();
  if (!(length > 0)) return;
  // The centre lies on the chord's perpendicular bisector, on the left of the
  // chord for a positive bulge.
  const math::Vector2 middle = start + chord * 0.5;
  // Signed offset of the centre from the chord's middle, bulge being the tangent of a quarter of
  // the included angle: a bulge of 1, a half circle, gives 0, so the centre is the middle.
  const double h = (1 - bulge * bulge) * length / (4 * bulge);
  const math::Vector2 center = middle + math::Vector2{-chord.y, chord.x} * (h / length);
  const double radius = math::distance(center, start);
  const double alpha = std::atan2(start.y - center.y, start.x - center.x);
  const double beta = std::atan2(end.y - center.y, end.x - center.x);
  // A negative bulge runs clockwise, so its angles are swapped and the arc still runs
  // counterclockwise.
  if (bulge > 0)
    addArc(center, radius, alpha, beta);
  else
    addArc(center, radius, beta, alpha);
}

}  // namespace torv::kest::interop
