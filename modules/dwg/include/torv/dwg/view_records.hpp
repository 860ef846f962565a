#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// Named views (VIEW) and named user coordinate systems (UCS) as their table
// records hold them; the building step names their references.
namespace kdraw::dwg {

struct DecodedUcs {
  bool ok = false;  // named, and read exactly
  std::uint64_t handle = 0;
  std::string name;
  Point3 origin;
  Point3 xAxis{1, 0, 0};
  Point3 yAxis{0, 1, 0};
  double elevation = 0;
  std::int32_t orthoViewType = 0;
  std::vector<DwgEed> eed;
};

struct DecodedView {
  bool ok = false;  // named, and read exactly
  std::uint64_t handle = 0;
  std::string name;
  bool isPaperSpace = false;
  double height = 1;
  double width = 1;
  Point2 center;
  Point3 direction{0, 0, 1};
  Point3 target;
  double lensLength = 50;
  double twist = 0;  // degrees
  double frontClip = 0;
  double backClip = 0;
  std::int32_t viewMode = 0;  // bits 1, 2, 4 and 16
  std::uint8_t renderMode = 0;
  bool hasUcs = false;
  Point3 ucsOrigin;
  Point3 ucsXAxis{1, 0, 0};
  Point3 ucsYAxis{0, 1, 0};
  double ucsElevation = 0;
  std::int32_t ucsOrthoViewType = 0;
  bool cameraPlottable = false;   // R2007 and later
  std::uint64_t baseUcsHandle = 0;  // when hasUcs
  std::vector<DwgEed> eed;
};

// A UCS object (type 63); ok false for any other object.
[[nodiscard]] DecodedUcs decodeUcs(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                   DwgVersion version);
// A VIEW object (type 61); ok false for any other object.
[[nodiscard]] DecodedView decodeView(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                     DwgVersion version);

}  // namespace kdraw::dwg
