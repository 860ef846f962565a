#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// `frame.origin` becomes (0, 0) of the view plane, `frame.z` points from the
// model to the viewer, `frame.x` is the horizontal (need not be
// perpendicular to z).
struct HiddenLineView {
  Frame frame;
  bool perspective = false;
  // Focal distance (mm) of a perspective projection.
  double focus = 0;
  // Splits each planar face with many holes that faces the eye well (normal
  // within 60° of z) into tiles before projecting, which draws the same lines
  // far sooner. Faces seen edge-on or at a grazing angle stay whole: the
  // kernel would draw their seams or lose slivers there. Parallel views only.
  bool tileHoledFaces = false;
};

// One input: a body (may be null; only read), closed polygons projected as
// planar faces and open polylines projected as wires, in model millimetres.
struct HiddenLinePiece {
  std::uint64_t key = 0;
  const Body* body = nullptr;
  std::vector<std::vector<math::Vector3>> outlines;
  std::vector<std::vector<math::Vector3>> polylines;
};

// The exact form of a projected circle or ellipse arc, running counter-
// clockwise in the view plane from `start` to `end` (radians in [0, 2π),
// the ellipse's own angle from its major axis).
struct ProjectedArc {
  math::Vector2 center;
  // Major-axis direction times the major radius.
  math::Vector2 majorAxis;
  // Minor over major radius.
  double ratio = 1;
  double start = 0;
  double end = 0;
  // The whole curve; then `start` 0 and `end` 2π.
  bool full = false;
};

// One output per piece; each arc list runs beside its polyline list.
struct HiddenLineCurves {
  std::uint64_t key = 0;
  std::vector<std::vector<math::Vector2>> visible;
  std::vector<std::vector<math::Vector2>> hidden;
  std::vector<std::optional<ProjectedArc>> visibleArcs;
  std::vector<std::optional<ProjectedArc>> hiddenArcs;
};

// All pieces hide one another in one computation. `tolerance` (mm) is the
// sampling deflection, 0.001 when not above 0 or not finite; `tangentEdges`
// keeps edges between tangent faces.
[[nodiscard]] core::Result<std::vector<HiddenLineCurves>> projectHiddenLines(
    const std::vector<HiddenLinePiece>& pieces, const HiddenLineView& view, double tolerance,
    bool tangentEdges);

}  // namespace torv::geom
