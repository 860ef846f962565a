/*
 * Declares one producer per entity kind that appends that kind's geometry to a display list, plus
 * the dispatcher buildGeometry that the cache calls. Producers never clear the list, so the caller
 * must empty its geometry first, as buildList and setScale do. BuildContext carries the cache
 * state a producer may read: the current scale and the drawing. Only the curve, polyline, spline,
 * block reference and solid producers take it; the rest depend on the entity alone. The engine
 * types are only forward-declared here.
 */
#pragma once

// The producers of the display lists, one per entity kind, and what they
// read of the cache. Each appends to the list and never clears it.

#include "torv/render/display_list.hpp"

namespace torv::engine {
class ArcEntity;
class BlockReferenceEntity;
class CircleEntity;
class EllipseEntity;
class Face3DEntity;
class HatchEntity;
class ImageEntity;
class LeaderEntity;
class LineEntity;
class MeshEntity;
class MLineEntity;
class Polyline3DEntity;
class PolylineEntity;
class PolyfaceEntity;
class RayEntity;
class RegionEntity;
class SectionEntity;
class ShapeEntity;
class Solid2DEntity;
class Solid3DEntity;
class SplineEntity;
class SubDMeshEntity;
class WipeoutEntity;
class XlineEntity;
}  // namespace torv::engine

namespace torv::render::detail {

// One full turn in radians.
inline constexpr double kFullTurn = 6.283185307179586;

// What the producers read of the cache; workers share it read-only.
struct BuildContext {
  // The cache's pixels per drawing unit at build time, copied so workers never read the cache
  // itself.
  double scale = 1.0;
  // May be null; appendSolid3D then falls back to its default isoline density.
  const engine::Drawing* drawing = nullptr;
};

// Dispatches on the entity's kind.
void buildGeometry(engine::Entity& entity, DisplayList& list, const BuildContext& context);

void appendLine(const engine::LineEntity& line, DisplayList& list);
void appendCircle(const engine::CircleEntity& circle, DisplayList& list, const BuildContext& context);
void appendArc(const engine::ArcEntity& arc, DisplayList& list, const BuildContext& context);
void appendEllipse(const engine::EllipseEntity& ellipse, DisplayList& list, const BuildContext& context);
void appendPolyline(const engine::PolylineEntity& polyline, DisplayList& list, const BuildContext& context);
void appendSpline(const engine::SplineEntity& spline, DisplayList& list, const BuildContext& context);
void appendXline(const engine::XlineEntity& xline, DisplayList& list);
void appendRay(const engine::RayEntity& ray, DisplayList& list);

void appendLeader(const engine::LeaderEntity& leader, DisplayList& list);
void appendMLine(const engine::MLineEntity& mline, DisplayList& list);

void appendHatch(const engine::HatchEntity& hatch, DisplayList& list);
void appendRegion(const engine::RegionEntity& region, DisplayList& list);
void appendImage(const engine::ImageEntity& image, DisplayList& list);
void appendWipeout(const engine::WipeoutEntity& wipeout, DisplayList& list);
void appendSolid2D(const engine::Solid2DEntity& solid, DisplayList& list);
void appendShape(const engine::ShapeEntity& shape, DisplayList& list);

// Takes the reference non-const; rebuildAll builds references only on the calling thread, never in
// the parallel slices.
void appendBlockReference(engine::BlockReferenceEntity& reference, DisplayList& list, const BuildContext& context);

void appendFace3D(const engine::Face3DEntity& face, DisplayList& list);
void appendPolyline3D(const engine::Polyline3DEntity& polyline, DisplayList& list);
void appendMesh(const engine::MeshEntity& mesh, DisplayList& list);
// Takes the solid non-const because it stores a regenerated wireframe on the entity; the context
// supplies the drawing's ISOLINES value.
void appendSolid3D(engine::Solid3DEntity& solid, DisplayList& list, const BuildContext& context);
// Appends the mesh's visible edges, each as its own two-point wire.
void appendPolyface(const engine::PolyfaceEntity& mesh, DisplayList& list);
void appendSection(const engine::SectionEntity& section, DisplayList& list);
void appendSubDMesh(const engine::SubDMeshEntity& mesh, DisplayList& list);

}  // namespace torv::render::detail
