#pragma once

#include <array>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/group_codes.hpp"
#include "torv/dwg/xdata_app.hpp"

namespace kdraw {

// The clip boundary of a block reference. The transforms are 3 rows of 4,
// row by row.
struct SpatialFilter {
  std::vector<Point2> boundary;  // in the clip coordinate system
  Point3 normal{0, 0, 1};        // of the clip plane
  Point3 origin;                 // of the clip coordinate system
  bool enabled = true;
  double frontDistance = 0;
  bool frontClip = false;
  double backDistance = 0;
  bool backClip = false;
  std::array<double, 12> inverseBlockTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::array<double, 12> clipTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::vector<GroupCodeValue> invertedClipData;  // ACAD_INVERTEDCLIP_ROUNDTRIP, kept for rewriting
  std::vector<XdataApp> xdata;
};

}  // namespace kdraw
