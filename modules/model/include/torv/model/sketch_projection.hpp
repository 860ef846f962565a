#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/vector.hpp"
#include "torv/model/face_plane.hpp"
#include "torv/model/id.hpp"
#include "torv/model/naming.hpp"
#include "torv/sketch/entity.hpp"
#include "torv/sketch/sketch.hpp"

// Model geometry as sketch geometry: orthographic projection along a sketch's
// normal, a point P landing at ((P - origin) . x, (P - origin) . y) of the
// sketch's frame. Bodies, points and frames must be in the same coordinates.
// Pure functions: they may run on any thread.
namespace torv::kest::model {

enum class ProjectionKind : std::int32_t { subshape = 0, section = 1, entity = 2 };

// Reference geometry brought into a sketch: what it came from and the
// entities it made, in the order made.
struct SketchProjection {
  ProjectionKind kind = ProjectionKind::subshape;
  SubshapeName name;         // subshape: the projected edge or corner
  BodyId body;               // section: the body cut by the plane
  std::uint64_t entity = 0;  // entity: the entity of another sketch
  std::vector<std::uint64_t> made;
};

// A point.
[[nodiscard]] core::Result<sketch::Entity> projectVertex(const geom::Body& body, int vertex, const SketchFrame& frame);
// A line (a point when it runs along the normal), a circle, arc, ellipse or
// elliptical arc, or a spline through 13 points evenly along the edge.
[[nodiscard]] core::Result<sketch::Entity> projectEdge(const geom::Body& body, int edge, const SketchFrame& frame);
// A circle, or the arc from `start` to `end` counter-clockwise about `axis`,
// as seen in the sketch; none when it stands edge-on to the sketch.
[[nodiscard]] std::optional<sketch::Entity> projectCircle(const math::Vector3& center, const math::Vector3& axis,
                                                          double radius, bool whole, const math::Vector3& start,
                                                          const math::Vector3& end, const SketchFrame& frame);
// A spline through the points, less those within 1e-9 of the point kept
// before; a point when fewer than two are left (the sketch origin for none).
[[nodiscard]] sketch::Entity splineThrough(const std::vector<math::Vector2>& points);
// Where the frame's plane cuts the body; empty when it misses.
[[nodiscard]] core::Result<std::vector<sketch::Entity>> sectionCurves(const geom::Body& body,
                                                                      const SketchFrame& frame);
// An entity of the sketch at `from` as seen in the sketch at `to`. Points and
// lines go between any two planes, other curves only between parallel ones.
[[nodiscard]] core::Result<sketch::Entity> projectedEntity(const sketch::Entity& geometry, const SketchFrame& from,
                                                           const SketchFrame& to);
// Adds each geometry as a reference entity with a new id, appending the ids
// to `made`; stops at the first geometry the sketch refuses, keeping those
// added before it (the caller works on a copy).
[[nodiscard]] core::Result<bool> addReferenceEntities(sketch::Sketch& sketch, const std::vector<sketch::Entity>& geometries,
                                                      std::vector<std::uint64_t>& made);
// The plane of a flat face, its normal as the face is oriented.
[[nodiscard]] core::Result<FacePlane> facePlaneOf(const geom::Body& body, int face);
// The plane with the normal made unit length; through the point when
// `keepPoint`, else through the point of the plane nearest the coordinates'
// origin. Its x is the X axis, or the Y axis when X is almost the normal,
// with the part along the normal taken away.
[[nodiscard]] FacePlane planeThrough(const math::Vector3& point, const math::Vector3& normal, bool keepPoint);

}  // namespace torv::kest::model
