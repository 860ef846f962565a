/*
 * Sends each entity, by its type, to the producer that writes its display geometry. Each case
 * downcasts and forwards. The build context goes only to circle, arc, ellipse, polyline, spline,
 * block reference and 3D solid, the producers that use the scale or the drawing. Kinds with no
 * line geometry of their own only flag the list for the entity painter.
 */
#include "display_producers.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/construction_lines.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::render::detail {

using engine::EntityType;

// There is no default: a type not listed leaves the list untouched and sets no flag.
void buildGeometry(engine::Entity& e, DisplayList& list, const BuildContext& context) {
  switch (e.type()) {
    case EntityType::Line: return appendLine(static_cast<engine::LineEntity&>(e), list);
    case EntityType::Circle: return appendCircle(static_cast<engine::CircleEntity&>(e), list, context);
    case EntityType::Arc: return appendArc(static_cast<engine::ArcEntity&>(e), list, context);
    case EntityType::Ellipse: return appendEllipse(static_cast<engine::EllipseEntity&>(e), list, context);
    case EntityType::Polyline: return appendPolyline(static_cast<engine::PolylineEntity&>(e), list, context);
    case EntityType::Spline: return appendSpline(static_cast<engine::SplineEntity&>(e), list, context);
    case EntityType::Xline: return appendXline(static_cast<engine::XlineEntity&>(e), list);
    case EntityType::Ray: return appendRay(static_cast<engine::RayEntity&>(e), list);
    case EntityType::Leader: return appendLeader(static_cast<engine::LeaderEntity&>(e), list);
    case EntityType::MLine: return appendMLine(static_cast<engine::MLineEntity&>(e), list);
    case EntityType::Hatch: return appendHatch(static_cast<engine::HatchEntity&>(e), list);
    case EntityType::Region: return appendRegion(static_cast<engine::RegionEntity&>(e), list);
    case EntityType::Image: return appendImage(static_cast<engine::ImageEntity&>(e), list);
    case EntityType::Wipeout: return appendWipeout(static_cast<engine::WipeoutEntity&>(e), list);
    case EntityType::Solid2D: return appendSolid2D(static_cast<engine::Solid2DEntity&>(e), list);
    case EntityType::Shape: return appendShape(static_cast<engine::ShapeEntity&>(e), list);
    // The context supplies the drawing that block names are resolved in; the entity is taken as
    // non-const because expansion can evaluate a dynamic block on it.
    case EntityType::BlockReference:
      return appendBlockReference(static_cast<engine::BlockReferenceEntity&>(e), list, context);
    case EntityType::Face3D: return appendFace3D(static_cast<engine::Face3DEntity&>(e), list);
    case EntityType::Polyline3D: return appendPolyline3D(static_cast<engine::Polyline3DEntity&>(e), list);
    case EntityType::Mesh: return appendMesh(static_cast<engine::MeshEntity&>(e), list);
    case EntityType::Solid3D: return appendSolid3D(static_cast<engine::Solid3DEntity&>(e), list, context);
    case EntityType::Polyface: return appendPolyface(static_cast<engine::PolyfaceEntity&>(e), list);
    case EntityType::Section: return appendSection(static_cast<engine::SectionEntity&>(e), list);
    case EntityType::SubDMesh: return appendSubDMesh(static_cast<engine::SubDMeshEntity&>(e), list);
    // Points are drawn only by the entity painter; isPoint marks the list as a point's.
    case EntityType::Point:
      list.needsEntityPaint = true;
      list.isPoint = true;
      return;
    case EntityType::Text:
    case EntityType::MText:
    case EntityType::Dimension:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::AttributeDefinition:
    // Viewports and lights add no geometry but are still flagged, like the text-like kinds above.
    case EntityType::Viewport:
    case EntityType::Light:
      list.needsEntityPaint = true;
      return;
  }
}

}  // namespace torv::render::detail
