/*
 * Mirrors an entity's in-plane data in X: positions and corners change sign in X, bulges reverse,
 * and angles are reflected and brought back into one turn. flipEntityNormal picks the steps by
 * entity type and reports whether the type was handled; hatches and polylines use helpers that
 * cover all their sub-parts.
 */
#include <cmath>

#include "dxf_entities.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/text_entities.hpp"

// Turning an entity over between the normals (0, 0, 1) and (0, 0, -1). By
// the arbitrary-axis rule the two planes share their Y axis and have
// opposite X axes, so the in-plane data mirror in X. The reader uses it to
// bring such entities into the world plane, the writer to give them their
// normal back.
namespace torv::io::dxf {
namespace {

constexpr double kHalfTurn = 3.141592653589793;
constexpr double kWholeTurn = 6.283185307179586;

// Brings an angle into [0, 2π): e.g. -π/2 becomes 3π/2, and a result within 1e-12 below 2π snaps
// to 0, so a whole turn reads as zero.
double normalisedAngle(double angle) {
  double a = std::fmod(angle, kWholeTurn);
  if (a < 0) a += kWholeTurn;
  if (a > kWholeTurn - 1e-12) a = 0;
  return a;
}

void flipX(math::Vector2& point) { point.x = -point.x; }

void flipHatch(engine::HatchEntity& hatch) {
  for (engine::HatchLoop& loop : hatch.loops) {
    for (math::Vector2& vertex : loop.vertices) flipX(vertex);
    // Mirroring reverses the turning direction of a bulge, so its sign flips.
    for (double& bulge : loop.bulges) bulge = -bulge;
    for (engine::HatchEllipseEdge& edge : loop.ellipses) {
      flipX(edge.center);
      flipX(edge.u);
      flipX(edge.v);
    }
    for (engine::HatchSpline& spline : loop.splines) {
      for (math::Vector2& point : spline.controlPoints) flipX(point);
      for (math::Vector2& point : spline.fitPoints) flipX(point);
      flipX(spline.startTangent);
      flipX(spline.endTangent);
    }
  }
  // A direction θ mirrored in X becomes π − θ; e.g. a pattern angle of π/6 becomes 5π/6.
  hatch.patternAngle = normalisedAngle(kHalfTurn - hatch.patternAngle);
  flipX(hatch.patternOrigin);
}

void flipPolyline(engine::PolylineEntity& polyline) {
  for (math::Vector2& vertex : polyline.vertices) flipX(vertex);
  const std::size_t count = polyline.vertices.size();
  // Bulges and widths are padded to one per vertex before the sign change, so shorter lists come
  // out aligned.
  polyline.bulges.resize(count, 0.0);
  polyline.startWidths.resize(count, 0.0);
  polyline.endWidths.resize(count, 0.0);
  for (double& bulge : polyline.bulges) bulge = -bulge;
}

}  // namespace

// Returns false and changes nothing for a type it does not handle; elevationUnchanged is written
// only for an ellipse, so the caller must set its default.
bool flipEntityNormal(engine::Entity& entity, bool& elevationUnchanged) {
  switch (entity.type()) {
    case engine::EntityType::Circle:
      flipX(static_cast<engine::CircleEntity&>(entity).center);
      return true;
    case engine::EntityType::Arc: {
      auto& arc = static_cast<engine::ArcEntity&>(entity);
      flipX(arc.center);
      // The ends are swapped as well as reflected, so the arc still runs counter-clockwise: an arc
      // from 0 to π/2 becomes π/2 to π.
      const double start = arc.startAngle;
      arc.startAngle = normalisedAngle(kHalfTurn - arc.endAngle);
      arc.endAngle = normalisedAngle(kHalfTurn - start);
      return true;
    }
    case engine::EntityType::Polyline:
      flipPolyline(static_cast<engine::PolylineEntity&>(entity));
      return true;
    case engine::EntityType::Text: {
      auto& text = static_cast<engine::TextEntity&>(entity);
      flipX(text.position);
      // The rotation is negated and the backward flag toggled.
      text.rotation = normalisedAngle(-text.rotation);
      text.backward = !text.backward;
      return true;
    }
    case engine::EntityType::Hatch:
      flipHatch(static_cast<engine::HatchEntity&>(entity));
      return true;
    case engine::EntityType::BlockReference: {
      auto& reference = static_cast<engine::BlockReferenceEntity&>(entity);
      flipX(reference.insertion);
      // The mirror is carried by a negative X scale, together with a negated rotation.
      reference.scaleX = -reference.scaleX;
      reference.rotation = normalisedAngle(-reference.rotation);
      return true;
    }
    case engine::EntityType::Ellipse: {
      auto& ellipse = static_cast<engine::EllipseEntity&>(entity);
      // Only a partial ellipse has its parameter range negated and swapped; its center and axes
      // are not changed here.
      if (!ellipse.isFull()) {
        const double start = ellipse.startParam;
        ellipse.startParam = -ellipse.endParam;
        ellipse.endParam = -start;
      }
      elevationUnchanged = true;
      return true;
    }
    case engine::EntityType::AttributeDefinition: {
      auto& definition = static_cast<engine::AttributeDefinitionEntity&>(entity);
      flipX(definition.position);
      definition.rotation = normalisedAngle(-definition.rotation);
      definition.backward = !definition.backward;
      return true;
    }
    case engine::EntityType::Solid2D:
      for (math::Vector2& corner : static_cast<engine::Solid2DEntity&>(entity).corners) flipX(corner);
      return true;
    default:
      return false;
  }
}

}  // namespace torv::io::dxf
