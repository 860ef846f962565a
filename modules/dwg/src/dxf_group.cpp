/*
 * Builds a DXF group from a code and its text, and converts degrees to radians.
 */
#include "torv/dwg/dxf_group.hpp"

#include <utility>

namespace kdraw {

DxfGroup makeDxfGroup(std::int32_t code, std::string text) {
  DxfGroup group;
  group.code = code;
  group.text = std::move(text);
  return group;
}

double degreesToRadians(double degrees) noexcept { return degrees * 0.017453292519943295; }

}  // namespace kdraw
