#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/geom/frame.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// An ellipse or elliptical arc in a frame's 2D coordinates. The major radius
// is |majorAxis|, the minor |ratio| times it; the angles are the kernel's
// ellipse parameters, counter-clockwise about the frame's normal. A span of
// 2 pi (within 1e-9) is the whole ellipse.
struct EllipseArc2 {
  math::Vector2 center;
  math::Vector2 majorAxis;
  double ratio = 1;
  double startAngle = 0;
  double endAngle = 0;
};

// A non-periodic B-spline in 2D. `knots` is the flat vector with repeated
// knots written out; a missing weight means 1.
struct BSpline2 {
  int degree = 0;
  std::vector<double> knots;
  std::vector<math::Vector2> poles;
  std::vector<double> weights;
};

// One piece of a loop: a line or bulge arc from `start` to `end`, or the
// ellipse, or (without an ellipse) the spline, trimmed to `range` when given.
// A bulge is tan(included angle / 4), positive counter-clockwise.
struct ProfilePiece {
  math::Vector2 start;
  math::Vector2 end;
  double bulge = 0;
  std::optional<EllipseArc2> ellipse;
  std::optional<BSpline2> spline;
  std::optional<std::pair<double, double>> range;
};

// One profile loop in a frame's 2D coordinates. Its form, by precedence:
// `pieces` when not empty, else `ellipse`, else `spline`, else the polyline of
// `points` with `bulges` (bulge i belongs to the segment from point i; missing
// ones are 0). Only surface operations accept an open loop.
struct ProfileLoop {
  std::vector<math::Vector2> points;
  std::vector<double> bulges;
  bool open = false;
  std::optional<EllipseArc2> ellipse;
  std::optional<BSpline2> spline;
  std::vector<ProfilePiece> pieces;

  // Twice the signed area, positive counter-clockwise, for the forms without
  // pieces (pieces need the kernel; they give 0 here).
  [[nodiscard]] double twiceSignedArea() const;
};

// A sheet of the planar face bounded by the loops: the largest is the outer
// boundary, the others holes.
[[nodiscard]] core::Result<Body> makeRegion(const Frame& frame, const std::vector<ProfileLoop>& loops);
// The same face, also when the kernel leaves it empty.
[[nodiscard]] core::Result<Body> makeProfileFace(const Frame& frame, const std::vector<ProfileLoop>& loops);

// The plane (point, unit normal) that holds every face of the body; none for
// an empty body, a curved face or faces off one plane.
[[nodiscard]] std::optional<std::pair<math::Vector3, math::Vector3>> commonPlane(const Body& body);
// Per face, its loops (outer first) as closed polylines of lines and bulge
// arcs in the frame's 2D coordinates; none when any edge is another curve.
[[nodiscard]] std::optional<std::vector<std::vector<ProfileLoop>>> planarFaceLoops(const Body& body,
                                                                                   const Frame& frame);

}  // namespace torv::geom
