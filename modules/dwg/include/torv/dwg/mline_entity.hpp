#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/entity.hpp"

namespace kdraw {

// The parameters of one style element at one vertex.
struct MLineElementParameters {
  std::vector<double> parameters;
  std::vector<double> fillParameters;
};

struct MLineEntity : EntityBase<MLineEntity, entitykind::mline> {
  std::string style = "Standard";  // multiline style name
  double scale = 1.0;
  std::int32_t justification = 0;  // 0 top, 1 zero, 2 bottom
  // 1 has vertices, 2 closed, 4 start caps suppressed, 8 end caps suppressed.
  std::int32_t flags = 0;
  Point3 normal{0, 0, 1};
  Point3 startPoint;
  std::vector<Point3> vertices;
  std::int32_t elementCount = 0;  // elements of the style
  // One entry per vertex, or none.
  std::vector<Point3> segmentDirections;  // of the segment starting at each vertex
  std::vector<Point3> miterDirections;
  // For each vertex, one record per style element; empty when no vertex has any.
  std::vector<std::vector<MLineElementParameters>> vertexParameters;
};

}  // namespace kdraw
