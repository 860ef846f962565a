#pragma once

#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

struct TessellationOptions {
  // Largest distance (mm) between mesh and surface; not above 0, or not
  // finite, asks for `relativeDeflection` of the bounds' diagonal instead.
  double deflection = 0;
  // Clamped to [1e-6, 0.1].
  double relativeDeflection = 0.001;
  // Radians, clamped to [0.01, 1.5].
  double angle = 0.35;
  // Mesh a copy, leaving no triangulation in the body's shared shape.
  bool copyShape = false;
  // Radians; when above 0 and every face is a plane or a cylinder, replaces
  // `angle` (clamped likewise).
  double flatAngle = 0;
  // Mesh planar faces with many holes tile by tile (far faster on a plate
  // drilled thousands of times); each face's triangles still come as one
  // record under its own index, covering the same surface, but their
  // vertices differ along the tiles' seams.
  bool tileHoledFaces = false;
};

// The mesh of one face in world coordinates.
struct FaceTriangles {
  int face = 0;
  std::vector<math::Vector3> points;
  // One unit normal per point, out of the body.
  std::vector<math::Vector3> normals;
  // Three indices into `points` per triangle, wound to agree with `normals`.
  std::vector<int> triangles;
};

// The polyline of one edge in world coordinates, in its curve's direction.
struct EdgePolyline {
  int edge = 0;
  // Some face has the edge twice in its boundary (a cylinder's seam).
  bool seam = false;
  // No value when the body's edge-tag list does not reach this edge.
  SubshapeTag tag;
  std::vector<math::Vector3> points;
};

// Faces with at least one triangle and non-degenerate edges with at least two
// points, each in the body's face or edge order.
struct Tessellation {
  std::vector<FaceTriangles> faces;
  std::vector<EdgePolyline> edges;
};

// Without `copyShape` the triangulations stay in the body's shared shape
// (with `tileHoledFaces`, only when no face was tiled).
[[nodiscard]] core::Result<Tessellation> tessellateBody(const Body& body, const TessellationOptions& options);

}  // namespace torv::geom
