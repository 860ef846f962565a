#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "torv/core/result.hpp"
#include "torv/math/matrix.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/naming.hpp"

// Measuring one or two things of a design without changing it. Values are
// in mm, mm^2 and radians, in the design's frame after each placement.
namespace torv::kest::model {

class Design;

// A face, edge or corner by its name, else an origin or work plane, axis or
// point by its id, in the instance that `placement` puts into the design
// (the identity for the design's own geometry).
struct MeasureTarget {
  std::optional<SubshapeName> name;
  std::uint64_t object = 0;  // used when `name` is empty
  math::Matrix4 placement;
};

// Shown as "face", "edge", "vertex", "plane", "axis" and "point".
enum class MeasuredKind : std::int32_t { face = 0, edge = 1, vertex = 2, plane = 3, axis = 4, point = 5 };

struct Measured {
  MeasuredKind kind = MeasuredKind::face;
  std::string what;  // in words: "a flat face", "a circular edge", "an axis"...
  std::optional<double> area;    // faces
  std::optional<double> length;  // edges
  std::optional<double> radius;  // cylinders, spheres, tori (major), circles
  math::Vector3 point;           // a face's centroid, an edge's middle, the vertex, the origin
  std::optional<math::Vector3> direction;  // unit: a normal or an axis
};

// With one thing only `a` is filled: the rest is empty or zero.
struct Measurement {
  Measured a;
  std::optional<Measured> b;
  std::optional<double> distance;  // the least distance between a and b
  math::Vector3 pointA;  // on a
  math::Vector3 pointB;  // on b
  math::Vector3 delta;   // pointB - pointA
  // Between normals 0 to pi, otherwise 0 to pi/2; empty unless both have a direction.
  std::optional<double> angle;
};

// Refusals have code 1, but for the messages of planeOf, axisOf and pointOf,
// which come through unchanged.
[[nodiscard]] core::Result<Measurement> measure(const Design& design, const MeasureTarget& target);
[[nodiscard]] core::Result<Measurement> measureBetween(const Design& design, const MeasureTarget& first,
                                                       const MeasureTarget& second);

}  // namespace torv::kest::model
