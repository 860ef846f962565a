#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/interop/dxf_import.hpp"
#include "torv/math/vector.hpp"
#include "torv/sketch/entity.hpp"

namespace torv::engine {
class Drawing;
}

namespace torv::kest::sketch {
class Sketch;
}

// The pieces that bringing a drawing into a sketch shares with its
// neighbours: the collector the entity conversion fills, the sketch edit that
// adds what was collected and joins its ends, two numeric helpers of the
// spline refit and two text helpers of the drawing reader and writer.
namespace torv::kest::interop {

// The state of one conversion of a drawing's entities into sketch geometry.
// A drawing point p becomes scale * p + offset in the sketch; lengths are
// scaled, angles kept. The drawing, options and report are not owned.
struct SketchCurveCollector {
  const engine::Drawing& drawing;
  const DxfImportOptions& options;
  double scale = 1;  // millimetres per drawing unit
  DxfImportReport& report;
  // In the order collected, in sketch millimetres.
  std::vector<sketch::Entity> curves;
  // Curves left out for not lying in the drawing's XY plane.
  std::uint64_t offPlaneCount = 0;
  // Block references left out for scaling X and Y differently.
  std::uint64_t unevenInsertCount = 0;
  // Millimetres: the largest deviation of a spline replaced by a fit.
  double largestFitDeviation = 0;
  // Control points of the best fit so far of the spline being refitted.
  std::int32_t fitControlPoints = 0;
  std::int32_t mostFitControlPoints = 0;
  std::uint64_t refittedSplineCount = 0;
  // Splines given only by fit points.
  std::uint64_t fitPointSplineCount = 0;

  SketchCurveCollector(const engine::Drawing& drawing, const DxfImportOptions& options, double scale,
                       DxfImportReport& report)
      : drawing(drawing), options(options), scale(scale), report(report) {}

  // True when the options take entities of this layer.
  [[nodiscard]] bool acceptsLayer(std::string_view layer) const;
  // Appends geometry already in millimetres; nothing is checked or counted.
  void addCurve(sketch::Entity geometry);
  // In drawing units. A line of no length after mapping adds nothing.
  void addLine(math::Vector2 start, math::Vector2 end);
  // In drawing units, counter-clockwise; an end not above the start is
  // raised by a full turn, so equal angles make a full circle.
  void addArc(math::Vector2 center, double radius, double startAngle, double endAngle);
  // A polyline segment with the DXF bulge (tangent of a quarter of the
  // included angle, positive counter-clockwise), in drawing units.
  void addBulgeSegment(math::Vector2 start, math::Vector2 end, double bulge);

  [[nodiscard]] math::Vector2 mapped(math::Vector2 point) const noexcept {
    return {scale * point.x + options.offset.x, scale * point.y + options.offset.y};
  }
};

// The sketch edit that adds every collected curve (construction false) and,
// when the options ask, makes ends of new curves that lie within the
// tolerance coincident, counting each constraint added in `coincident`. Its
// result is the first refusal of the sketch, unchanged; the caller's sketch
// edit then discards the copy. All three are held by reference.
[[nodiscard]] std::function<core::Result<bool>(sketch::Sketch&)> importCurvesEdit(
    const SketchCurveCollector& collector, const DxfImportOptions& options, std::uint64_t& coincident);

// The least distance from `point` to the segments of `points` within
// `window` of segment `center` (segment i joins points i - 1 and i); 1e300
// when no segment is looked at. `found`, when given, receives the first
// nearest segment's index and is left alone when there is none.
[[nodiscard]] double nearestSegmentDistance(const std::vector<math::Vector2>& points, math::Vector2 point,
                                            std::size_t center, std::size_t window, std::size_t* found);

// The B-spline basis functions of `degree` at t, one per control point; the
// span ending at 1 also holds t = 1 and beyond. An empty knot vector gives
// zeros.
[[nodiscard]] std::vector<double> bsplineBasis(const std::vector<double>& knots, std::int32_t degree,
                                               std::int32_t controlPoints, double t);

namespace detail {

// ASCII capitals made small; every other byte, UTF-8 included, kept.
[[nodiscard]] std::string lowercased(std::string text);
// The path's text in UTF-8.
[[nodiscard]] std::string pathText(const std::filesystem::path& path);

}  // namespace detail

}  // namespace torv::kest::interop
