#pragma once

#include <cstdint>
#include <string>
#include <variant>

// Small value types shared by every part of the DWG library.
namespace kdraw {

// A point or vector in a plane (hatch boundaries, view centres).
struct Point2 {
  double x = 0;
  double y = 0;
};

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// The colour of a layer or an entity. The true colour is valid only when
// hasRgb is set. The default is by layer, what a new entity carries.
struct Color {
  std::int32_t index = 256;  // colour index: 256 by layer, 0 by block, 1 to 255 the palette
  std::uint8_t hasRgb = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// A header variable's value; the alternatives' order is fixed (index 0 text,
// 1 integer, 2 real, 3 point). A default value is the empty text.
using HeaderValue = std::variant<std::string, std::int64_t, double, Point3>;

}  // namespace kdraw
