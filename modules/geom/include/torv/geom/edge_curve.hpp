#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

// One edge's curve as plain data in the body's space, millimetres. Fields a
// kind does not use keep their defaults.
struct EdgeCurve {
  enum Kind : std::int32_t { Line = 0, Circle = 1, Arc = 2, Sampled = 3 };
  // The point at parameter t is center + cos t majorAxis + sin t ratio (normal x majorAxis).
  struct Ellipse {
    math::Vector3 center;
    math::Vector3 normal;
    math::Vector3 majorAxis;
    double ratio = 1;
    double startParameter = 0;
    double endParameter = 0;
  };
  // Non-periodic; knots repeated by multiplicity; weights empty when not rational.
  struct Spline {
    int degree = 0;
    std::vector<double> knots;
    std::vector<math::Vector3> poles;
    std::vector<double> weights;
  };

  Kind kind = Line;
  // At the edge's first and last curve parameter, whatever its orientation.
  math::Vector3 start;
  math::Vector3 end;
  math::Vector3 center;
  math::Vector3 normal{0, 0, 1};
  double radius = 0;
  math::Vector3 arcStart;
  math::Vector3 arcEnd;
  std::vector<math::Vector3> points;
  std::optional<Ellipse> ellipse;
  std::optional<Spline> spline;
};

// The exact curve of edge `edge` (index in the body's edge map).
[[nodiscard]] core::Result<EdgeCurve> edgeCurve(const Body& body, int edge);

}  // namespace torv::geom
