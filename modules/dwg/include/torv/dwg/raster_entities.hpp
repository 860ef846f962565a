#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

// Raster images and wipeouts: a pixel grid placed by an insertion point and
// one pixel's U and V vectors, with an optional clip boundary in pixels.
namespace kdraw {

struct ImageEntity : EntityBase<ImageEntity, entitykind::image> {
  Point3 insertionPoint;
  Point3 uVector{1, 0, 0};
  Point3 vVector{0, 1, 0};
  Point2 imageSize{1, 1};  // pixels
  std::uint64_t imageDefHandle = 0;
  std::int32_t displayFlags = 1;
  bool clipping = false;
  std::int32_t brightness = 50;
  std::int32_t contrast = 50;
  std::int32_t fade = 0;
  std::vector<Point2> clipBoundary;
  bool clipInverted = false;           // the boundary hides its inside
  std::int32_t clipBoundaryType = 1;   // 1 rectangular, 2 polygonal
  // From the image definition the handle names.
  std::string imageFile;
  Point2 pixelSize{1, 1};
  std::int64_t resolutionUnits = 0;  // 0 none, 2 centimetres, 5 inches
};

struct WipeoutEntity : EntityBase<WipeoutEntity, entitykind::wipeout> {
  Point3 insertionPoint;
  Point3 uVector{1, 0, 0};
  Point3 vVector{0, 1, 0};
  Point2 imageSize{1, 1};
  std::vector<Point2> clipBoundary;
  std::int32_t displayFlags = 1;
  bool clipping = false;
  std::int32_t brightness = 50;
  std::int32_t contrast = 50;
  std::int32_t fade = 0;
  bool clipInverted = false;
  std::int32_t clipBoundaryType = 2;  // 1 rectangular, 2 polygonal
};

}  // namespace kdraw
