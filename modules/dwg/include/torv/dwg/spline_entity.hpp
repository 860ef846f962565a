#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// The helix parameters that follow a HELIX's spline data. The defaults are
// those of a new helix, which a reader creates before it reads the groups.
struct SplineHelix {
  Point3 axisBasePoint;
  Point3 startPoint;
  Point3 axisVector{0, 0, 1};
  double radius = 1.0;
  double turns = 3.0;
  double turnHeight = 0.0;
  bool rightHanded = true;
  std::int32_t constraint = 0;  // 0 turn height, 1 turns, 2 height
  std::int32_t majorRelease = 33;
  std::int32_t maintenanceRelease = 427;
};

// Both SPLINE and HELIX; a helix has the helix part.
struct SplineEntity : EntityBase<SplineEntity, entitykind::spline> {
  std::int32_t degree = 3;
  bool closed = false;
  bool periodic = false;
  bool rational = false;
  Point3 normal{0, 0, 1};  // of a planar spline
  std::vector<double> knots;
  std::vector<Point3> controlPoints;
  std::vector<double> weights;  // empty when not rational
  std::vector<Point3> fitPoints;
  Point3 startTangent;
  Point3 endTangent;
  double knotTolerance = 1e-7;
  double controlPointTolerance = 1e-7;
  double fitTolerance = 1e-10;
  std::optional<SplineHelix> helix;
};

}  // namespace kdraw
