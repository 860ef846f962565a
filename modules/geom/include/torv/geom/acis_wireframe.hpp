#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/math/vector.hpp"

// Display polylines read straight from an ACIS model's records, without the
// kernel, so that a drawing shows its solids without converting them.
namespace torv::geom::acis {

// One drawn edge in world coordinates.
struct EdgeCurve {
  // 0 a line (start, end), 1 an ellipse arc (center, axes, angles), 2 a polyline.
  int kind = 2;
  math::Vector3 start;
  math::Vector3 end;
  math::Vector3 center;
  // The point at angle a is center + majorAxis cos a + minorAxis sin a.
  math::Vector3 majorAxis;
  math::Vector3 minorAxis;
  double startAngle = 0;
  // In (0, 2 pi].
  double sweepAngle = 0;
  std::vector<math::Vector3> points;
};

// The polylines showing the model with `density` isolines per face: edges in
// record order, then face isolines, then circles of faces without loops.
// When `edgesOut` is given, one curve per drawn edge is appended to it.
[[nodiscard]] Wireframe extractWireframe(const Model& model, std::vector<EdgeCurve>* edgesOut, int density);
// Of the SAB bytes when they read, else of the SAT lines; none when neither reads.
[[nodiscard]] Wireframe extractWireframe(const std::vector<std::uint8_t>& sab, const std::vector<std::string>& sat,
                                         int density);

// Appends centre + x cos a + y sin a from `start` over `sweep`, at most 5
// degrees and at least 4 segments; nothing when the angles are not finite.
void arcPoints(const math::Vector3& centre, const math::Vector3& x, const math::Vector3& y, double start, double sweep,
               std::vector<math::Vector3>& out);
// Appends the full circle of radius r in the plane of a and b: 73 points,
// the last equal to the first.
void circlePolyline(Wireframe& list, const math::Vector3& centre, const math::Vector3& a, const math::Vector3& b,
                    double r);
// cos and sin of i pi / n, exact at 0, a quarter and a half turn.
[[nodiscard]] std::pair<double, double> halfTurnCosSin(int i, int n) noexcept;
// The angle of p on the ellipse; the sine part is 0 for a degenerate minor axis.
[[nodiscard]] double ellipseParameter(const math::Vector3& center, const math::Vector3& majorAxis,
                                      const math::Vector3& minorAxis, const math::Vector3& p) noexcept;

}  // namespace torv::geom::acis
