#pragma once

#include <cstdint>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/geom/body.hpp"
#include "torv/math/vector.hpp"

namespace torv::geom {

struct SubshapeRef {
  enum Kind : std::int32_t { face = 0, edge = 1, vertex = 2 };
};

// One face, edge or vertex of a body: its position in the body's map of that
// kind, counting from 0 (the same position selects its tag).
struct SubshapeId {
  SubshapeRef::Kind kind = SubshapeRef::face;
  std::int32_t index = 0;
  [[nodiscard]] bool operator==(const SubshapeId&) const = default;
};

enum class SurfaceKind : std::int32_t { plane = 0, cylinder = 1, cone = 2, sphere = 3, torus = 4, other = 5 };
enum class CurveKind : std::int32_t { line = 0, circle = 1, ellipse = 2, other = 3 };

// One face in world millimetres and radians. See faceGeometry for what
// `origin`, `axis` and the radii mean per surface kind.
struct FaceGeometry {
  SurfaceKind surface = SurfaceKind::other;
  math::Vector3 origin;
  // Plane: the unit normal out of the body; cylinder, cone, torus: the unit
  // surface axis; otherwise zero.
  math::Vector3 axis;
  double radius = 0;
  double minorRadius = 0;
  double halfAngle = 0;
  // The outward normal points towards the axis or centre (a hole's wall).
  bool inward = false;
  double area = 0;
  math::Vector3 centroid;
};

// One edge, taken in its own direction in the body's edge map.
struct EdgeGeometry {
  CurveKind curve = CurveKind::other;
  math::Vector3 start;
  math::Vector3 end;
  // Line: the start; circle and ellipse: the centre; otherwise zero.
  math::Vector3 center;
  // Line: the unit direction of travel; circle and ellipse: the unit axis,
  // negated when the edge runs against the curve; otherwise zero.
  math::Vector3 axis;
  double radius = 0;
  double minorRadius = 0;
  double length = 0;
  bool closed = false;
  math::Vector3 middle;
};

// A place on an edge; the tangent is a unit vector along the edge's travel,
// or zero where there is none.
struct CurvePoint {
  math::Vector3 point;
  math::Vector3 tangent;
};

[[nodiscard]] core::Result<FaceGeometry> faceGeometry(const Body& body, int face);
[[nodiscard]] core::Result<EdgeGeometry> edgeGeometry(const Body& body, int edge);
[[nodiscard]] core::Result<math::Vector3> vertexPoint(const Body& body, int vertex);
// `fraction` of the edge's arc length, clamped to [0, 1].
[[nodiscard]] core::Result<CurvePoint> pointOnEdge(const Body& body, int edge, double fraction);

// Neighbours, as ascending positions (edgeVertices: start then end, so a
// closed edge lists its vertex twice). An unknown index gives an empty list.
[[nodiscard]] std::vector<int> faceEdges(const Body& body, int face);
[[nodiscard]] std::vector<int> faceVertices(const Body& body, int face);
[[nodiscard]] std::vector<int> edgeFaces(const Body& body, int edge);
[[nodiscard]] std::vector<int> edgeVertices(const Body& body, int edge);
[[nodiscard]] std::vector<int> vertexEdges(const Body& body, int vertex);
[[nodiscard]] std::vector<int> vertexFaces(const Body& body, int vertex);

}  // namespace torv::geom
