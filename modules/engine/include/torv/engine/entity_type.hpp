#pragma once

#include <cstdint>

namespace torv::engine {

// The kind of an entity. The numbers are fixed: file writers and the
// display lists switch on them.
enum class EntityType : std::uint8_t {
  Line = 0,
  Circle = 1,
  Arc = 2,
  Polyline = 3,
  Point = 4,
  Text = 5,
  MText = 6,
  Hatch = 7,
  Dimension = 8,
  BlockReference = 9,
  Image = 10,
  Spline = 11,
  Ellipse = 12,
  Xline = 13,
  Ray = 14,
  Leader = 15,
  MLine = 16,
  MLeader = 17,
  Table = 18,
  Wipeout = 19,
  Region = 20,
  Tolerance = 21,
  AttributeDefinition = 22,
  Viewport = 23,
  Face3D = 24,
  Polyline3D = 25,
  Mesh = 26,
  Solid3D = 27,
  Solid2D = 28,
  Polyface = 29,
  Shape = 30,
  SubDMesh = 31,
  Light = 32,
  Section = 33,
};

}  // namespace torv::engine
