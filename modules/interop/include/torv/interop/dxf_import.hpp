#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/math/vector.hpp"

// The options and the report of bringing a DXF or DWG drawing into a sketch.
namespace torv::kest::interop {

struct DxfImportOptions {
  // The unit of the drawing's numbers ("mm", "cm", "m", "in", "ft", "inch",
  // "foot", any case); empty: what the drawing says.
  std::string units;
  // Applied after the unit; more than 0 and finite.
  double scale = 1.0;
  // Millimetres, added after the unit and the scale.
  math::Vector2 offset;
  // Only entities on these layers, compared without regard to ASCII case;
  // empty takes every layer.
  std::vector<std::string> layers;
  // Millimetres: ends at most this far apart are made coincident.
  double tolerance = 1e-6;
  // Whether ends that meet are made coincident.
  bool constrain = true;
  // The most curves one import adds to a sketch.
  std::uint64_t maxCurves = 5000;
};

struct DxfImportReport {
  // Sketch entities made of each kind: ellipses include elliptical arcs,
  // polyline segments count as lines and arcs.
  std::uint64_t lines = 0;
  std::uint64_t arcs = 0;
  std::uint64_t circles = 0;
  std::uint64_t ellipses = 0;
  std::uint64_t splines = 0;
  std::uint64_t points = 0;
  // Coincident constraints added.
  std::uint64_t coincident = 0;
  // Drawing entities no sketch entity can stand for, and block references
  // whose block is missing or lies too deep.
  std::uint64_t skipped = 0;
  // The unit the drawing was read in.
  std::string units;
  std::vector<std::string> warnings;
};

}  // namespace torv::kest::interop
