#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "torv/engine/entity.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {

// A closed loop of straight and bulged edges. Edge i runs from vertex i to
// vertex (i + 1) modulo the count with bulge i; a missing bulge is 0.
struct RegionLoop {
  std::vector<math::Vector2> vertices;
  std::vector<double> bulges;

  // A point within 1e-9 of the last vertex is not added; a bulge that is
  // not 0 then replaces the last one's.
  void addVertex(math::Vector2 point, double bulge);
  // The arc as one bulged vertex, or two past a half turn, then its end
  // vertex. Angles in degrees; a clockwise arc runs through negated angles.
  void addArc(math::Vector2 center, double radius, double startDegrees, double endDegrees, bool counterClockwise);
  // A spline edge (repaired when it is not valid) between two new vertices,
  // its start vertex set; the spline goes to `edges`. An edge that stays
  // invalid adds nothing.
  void addSplineEdge(HatchSpline&& spline, std::vector<HatchSpline>& edges);
};

// A flat area in its own plane: the first loop bounds it, every later loop
// is a hole. Bounds and nearest points act on the loops' outlines.
// The solid a region was converted from, with the region's loops, normal
// and elevation as they were at the conversion.
struct RegionSource {
  std::shared_ptr<const Entity> solid;
  std::vector<RegionLoop> loops;
  math::Vector3 normal;
  double elevation = 0;
};

class RegionEntity : public Entity {
 public:
  std::vector<RegionLoop> loops;
  // Null unless the region was converted from a solid; shared by clones.
  std::shared_ptr<const RegionSource> source;

  RegionEntity() = default;

  // The loop flattened with `arcSegments` segments per bulged edge, closed
  // without repeating its first point; empty for a loop index out of range.
  [[nodiscard]] std::vector<math::Vector2> loopOutline(std::size_t loop, std::size_t arcSegments) const;

  [[nodiscard]] EntityType type() const override { return EntityType::Region; }
  // The loop vertices and the quadrant points of the bulged edges' arcs.
  [[nodiscard]] math::Bounds2 bounds() const override;
  // A mirror turns the bulges over.
  void transform(const math::Matrix4& matrix) override;
  [[nodiscard]] std::unique_ptr<Entity> clone() const override;
  // 0 inside the outer loop and outside every hole (edges taken straight),
  // else the distance to the nearest edge.
  [[nodiscard]] double distanceTo(math::Vector2 point) const override;
  [[nodiscard]] math::Vector2 closestPoint(math::Vector2 point) const override;
  // The vertices of the outer loop.
  [[nodiscard]] std::vector<math::Vector2> gripPoints() const override;
  void moveGrip(std::size_t index, math::Vector2 target) override;

  // Takes the loops over; `newLoops` is left empty.
  void setLoops(std::vector<RegionLoop>&& newLoops) { loops = std::move(newLoops); }
  void addLoop(RegionLoop&& loop) { loops.push_back(std::move(loop)); }
};

}  // namespace torv::engine
