#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// The circular arc a bulge makes between two points.
struct BulgeArc {
  math::Vector2 center;
  double radius = 0;
  double startAngle = 0;  // at the segment's start point
  double endAngle = 0;  // at its end point
  bool counterClockwise = true;

  // The angle lies on the arc, within 1e-10 of its sweep.
  [[nodiscard]] bool containsAngle(double angle) const noexcept;
  // The point halfway along the arc in its own direction.
  [[nodiscard]] math::Vector2 midpoint() const noexcept;
};

// No arc for a bulge below 1e-10 in magnitude or a chord shorter than 1e-10.
// The bulge is the tangent of a quarter of the included angle, positive
// counter-clockwise.
[[nodiscard]] std::optional<BulgeArc> bulgeArc(math::Vector2 start, math::Vector2 end, double bulge) noexcept;

// One vertex of a curve-fit or spline-fit polyline as the readers found it.
struct PolylineFitVertex {
  double x = 0;
  double y = 0;
  double bulge = 0;
  double startWidth = 0;
  double endWidth = 0;
  std::int32_t flags = 0;
};

// The fitted vertex list older polylines arrive with; carried, transformed
// and written back.
struct PolylineFit {
  bool spline = false;  // spline-fit; false: curve-fit
  std::int32_t curveType = 0;  // smooth-surface curve type; 0 none
  std::vector<PolylineFitVertex> records;
};

// A 2D polyline of straight and bulged segments. Segment i starts at vertex
// i and ends at vertex i + 1, or at vertex 0 for the closing segment.
// Invariant: `bulges`, `startWidths` and `endWidths` hold one entry per
// vertex after construction and after the width setters; a bulge beyond the
// list reads as 0.
class PolylineEntity : public Entity {
 public:
  std::vector<math::Vector2> vertices;
  std::vector<double> bulges;
  std::vector<double> startWidths;
  std::vector<double> endWidths;
  bool closed = false;
  bool ltgen = false;  // the linetype runs on across vertices
  std::optional<PolylineFit> fit;

  // The lists are taken over; bulges are cut or padded with 0 to the vertex
  // count, widths are zeros.
  PolylineEntity(std::vector<math::Vector2> vertices, std::vector<double> bulges, bool closed);
  PolylineEntity(std::vector<math::Vector2> vertices, bool closed);
  // Appends the point with its bulge and start and end width 0.
  void appendVertex(math::Vector2 point, double bulge);

  // Taken over, then cut or padded with 0 to the vertex count.
  void setStartWidths(std::vector<double> widths);
  void setEndWidths(std::vector<double> widths);
  // Some bulge, or some start or end width, above 1e-10 in magnitude.
  [[nodiscard]] bool hasBulges() const noexcept;
  [[nodiscard]] bool hasWidths() const noexcept;
  [[nodiscard]] std::size_t segmentCount() const noexcept;
  // The bulge of segment i; 0 beyond the list.
  [[nodiscard]] double bulgeAt(std::size_t segment) const noexcept;

  [[nodiscard]] EntityType type() const override { return EntityType::Polyline; }
  [[nodiscard]] math::Bounds2 bounds() const override;
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  [[nodiscard]] double distanceTo(math::Vector2 point) const override { return Entity::distanceTo(point); }
  // (0, 0) for a polyline without vertices.
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The vertices, then the midpoint of each segment.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  // A vertex grip moves the vertex; a segment grip moves the segment
  // parallel to itself.
  void moveGrip(std::size_t index, math::Vector2 target) override;
};

}  // namespace torv::engine
