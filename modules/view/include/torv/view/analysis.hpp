#pragma once

#include <cstdint>

#include "torv/math/vector.hpp"

namespace torv::kest::view {

// What an analysis paints bodies by. The values are stored and shown.
enum class Analysis : std::int32_t {
  none = 0,
  draft = 1,      // "draft"
  zebra = 2,      // "zebra"
  curvature = 3,  // "curvature"
  minRadius = 4,  // "min_radius"
};

struct AnalysisOptions {
  Analysis kind = Analysis::none;
  // Pull direction of draft; the direction zebra stripes are set against.
  math::Vector3 direction{0, 0, 1};
  double angle = 0.05235987755982988;  // least draft angle, radians (3 degrees)
  double radius = 1.0;                 // least radius of min_radius, mm
  std::int32_t stripes = 24;           // zebra stripes, used 2 to 400
};

}  // namespace torv::kest::view
