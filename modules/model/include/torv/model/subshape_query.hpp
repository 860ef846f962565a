#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "torv/geom/subshape.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"

namespace torv::geom {
class Body;
}

// Finding a body's faces, edges and corners by what they are: their kind of
// surface or curve, directions and sizes, neighbours, the feature that made
// them, the point they are nearest. An absent field does not filter. Lengths
// are millimetres; directions need not be unit vectors, but one shorter than
// 1e-12 matches nothing. Pure and never failing: geometry that cannot be
// read for one face or edge fails that one only.
namespace torv::kest::model {

enum class Convexity : std::int32_t { convex = 0, concave = 1, smooth = 2, undetermined = 3 };

struct EdgeQuery {
  std::optional<geom::CurveKind> curve;
  // Parallel to a line, or to a circle's or ellipse's axis, either way.
  std::optional<math::Vector3> direction;
  // Circles and ellipses (the larger radius) only.
  std::optional<double> radius;
  std::optional<double> length;
  std::optional<bool> closed;
  std::optional<Convexity> convexity;
  // Every one of these faces holds the edge.
  std::vector<std::int32_t> faces;
  // Its rim tags or one of its faces' tags say this feature made it.
  FeatureId madeBy;
  std::string role;
  std::string of;
  // Held by exactly one face.
  std::optional<bool> free;
  // Of the edges passing the rest, only the nearest (the first of equals).
  std::optional<math::Vector3> nearest;
};

struct FaceQuery {
  std::optional<geom::SurfaceKind> surface;
  // A plane whose normal, as the face is oriented, points this way.
  std::optional<math::Vector3> normal;
  // A cylinder, cone or torus with its axis parallel to this, either way.
  std::optional<math::Vector3> axis;
  // Cylinders, spheres and tori only.
  std::optional<double> radius;
  // Curved faces of a known kind whose normal points to the axis or centre.
  std::optional<bool> inward;
  FeatureId madeBy;
  std::string role;
  std::string of;
  std::optional<math::Vector3> nearest;
};

struct VertexQuery {
  std::vector<std::int32_t> faces;  // all touch the vertex
  std::vector<std::int32_t> edges;  // all meet there
  std::optional<math::Vector3> nearest;
};

// Indices, ascending unless `nearest` kept one.
[[nodiscard]] std::vector<std::int32_t> matchEdges(const geom::Body& body, const Naming& naming, const EdgeQuery& q);
[[nodiscard]] std::vector<std::int32_t> matchFaces(const geom::Body& body, const Naming& naming, const FaceQuery& q);
[[nodiscard]] std::vector<std::int32_t> matchVertices(const geom::Body& body, const VertexQuery& q);

// How the two faces of an edge meet, with their normals as the faces are
// oriented in the body; undetermined unless exactly two faces hold it.
[[nodiscard]] Convexity edgeConvexity(const geom::Body& body, std::int32_t edge);
// The connected part of the face's boundary that holds the edge (its outer
// boundary or one hole's), leaving out free edges and seams; ascending, and
// empty when the edge is not such an edge of the face.
[[nodiscard]] std::vector<std::int32_t> edgeLoopOf(const geom::Body& body, std::int32_t face, std::int32_t edge);
// The edge and every edge reached from it through corners where they run on
// without a kink; added edges have two faces. Ascending.
[[nodiscard]] std::vector<std::int32_t> tangentChainOf(const geom::Body& body, std::int32_t edge);

}  // namespace torv::kest::model
