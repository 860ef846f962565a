#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/geom/body.hpp"
#include "torv/math/matrix.hpp"

// The shapes of a STEP or IGES file as parts, assemblies and placed roots;
// read and written by the functions of step.hpp and iges.hpp. Texts are UTF-8.
namespace torv::geom {
struct Progress;
}  // namespace torv::geom

namespace torv::geom::step {

// One simple shape. Face colours that the part's colour does not already say
// are in the body's face tags (`rgb` set, `colorIndex` 0).
struct Part {
  std::string name;
  Body body;
  // 0xRRGGBB in 8-bit sRGB; none when the shape has no colour of its own.
  std::optional<std::uint32_t> color;
};

// A placed use of a part or an assembly; exactly one of the indices is set
// (the other is -1). `placement` is the kernel transformation in the upper
// three rows: rotation times scale, translation in elements 12 to 14.
struct Instance {
  std::int32_t part = -1;
  std::int32_t assembly = -1;
  math::Matrix4 placement;
  // Always empty for roots.
  std::string name;
};

struct Assembly {
  std::string name;
  std::vector<Instance> components;
};

// Every part and assembly once, in the order first reached; `roots` are the
// file's free shapes placed in the model.
struct Model {
  std::vector<Part> parts;
  std::vector<Assembly> assemblies;
  std::vector<Instance> roots;
};

struct ReadOptions {
  // Millimetres per length unit of the model.
  double lengthUnit = 1;
  // Repair each part; for IGES also sew faces into solids.
  bool heal = false;
  // Its cancel is asked while the file is read, and a cancel ends the read
  // with code 13; reports may not come. Null for none.
  const Progress* progress = nullptr;
};

}  // namespace torv::geom::step
