/*
 * Writes the geometry groups of lines, circles, arcs, points, ellipses, xlines and rays. Each
 * function casts the Entity to its concrete type without checking, so callers must pass an entity
 * of the matching type. Positions go out as x, y, z triples through writePlanePoint, followed by
 * radii, angles or parameters. Thickness comes before the position for lines, circles and arcs,
 * but after it for points.
 */
#include <cmath>
#include <ostream>

#include "dxf_write_entity_records.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/dxf_write_groups.hpp"

namespace torv::io::dxf {
namespace {

// Degrees in [0, 360); a value that would print as 360 is 0.
double arcDegrees(double radians) {
  // fmod keeps the sign, so -π/2 gives -90, which the next step turns into 270.
  double degrees = std::fmod(radians * kDegreesPerRadian, 360.0);
  if (degrees < 0) degrees += 360.0;
  // Values a hair under 360, such as those left by rounding a full turn, become 0 so the printed
  // angle never reads 360.
  if (degrees >= 359.999999999999) degrees = 0;
  return degrees;
}

}  // namespace

// The y and z codes are offsets of the x code; e.g. code 10 gives groups 10, 20 and 30, and code
// 11 gives 11, 21 and 31.
void writePlanePoint(std::ostream& out, int code, math::Vector2 point, double z) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, z);
}

void writeLineGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& line = static_cast<const engine::LineEntity&>(entity);
  writeThickness(out, line);
  // A line with heights gets its own z at each end; otherwise both ends sit at the entity's
  // elevation.
  writePlanePoint(out, 10, line.start, line.heights ? line.heights->first : line.elevation);
  writePlanePoint(out, 11, line.end, line.heights ? line.heights->second : line.elevation);
}

void writeCircleGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& circle = static_cast<const engine::CircleEntity&>(entity);
  writeThickness(out, circle);
  writePlanePoint(out, 10, circle.center, circle.elevation);
  writeDouble(out, 40, circle.radius);
}

void writeArcGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& arc = static_cast<const engine::ArcEntity&>(entity);
  writeThickness(out, arc);
  writePlanePoint(out, 10, arc.center, arc.elevation);
  writeDouble(out, 40, arc.radius);
  writeString(out, 100, "AcDbArc");
  // Stored angles are radians and are converted only on output, each normalised on its own, so an
  // end angle may come out smaller than the start angle.
  writeDouble(out, 50, arcDegrees(arc.startAngle));
  writeDouble(out, 51, arcDegrees(arc.endAngle));
}

void writePointGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& point = static_cast<const engine::PointEntity&>(entity);
  writePlanePoint(out, 10, point.position, point.elevation);
  writeThickness(out, point);
}

void writeEllipseGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& ellipse = static_cast<const engine::EllipseEntity&>(entity);
  writePlanePoint(out, 10, ellipse.center, ellipse.elevation);
  // The major axis is a vector relative to the centre, so its z is 0 rather than the elevation;
  // xline and ray directions follow the same rule.
  writePlanePoint(out, 11, ellipse.majorAxis, 0);
  writeDouble(out, 40, ellipse.minorRatio);
  writeDouble(out, 41, ellipse.startParam);
  writeDouble(out, 42, ellipse.endParam);
}

void writeXlineGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& xline = static_cast<const engine::XlineEntity&>(entity);
  writePlanePoint(out, 10, xline.base, xline.elevation);
  writePlanePoint(out, 11, xline.direction, 0);
}

void writeRayGroups(std::ostream& out, const engine::Entity& entity) {
  const auto& ray = static_cast<const engine::RayEntity&>(entity);
  writePlanePoint(out, 10, ray.origin, ray.elevation);
  writePlanePoint(out, 11, ray.direction, 0);
}

}  // namespace torv::io::dxf
