/*
 * Turns one drawing entity into its DXF record or records. Entities read with a flipped normal are
 * diverted first. A switch on the kind then hands the complex kinds to their own writers, which
 * start from group 0. The eight plain kinds share one path through a table of record name,
 * subclass marker and group writer. That path writes group 0, the common header ending in the
 * subclass, the kind's groups and then the extended data. Kinds matched by neither the switch nor
 * the table produce no output.
 */
#include <ostream>

#include "dxf_write_3d_records.hpp"
#include "dxf_write_annotation_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::io::dxf {
namespace {

using engine::EntityType;

// One plain kind's record: the group-0 name, the subclass marker handed to the header, and the
// function that writes the kind's own groups after it.
struct SimpleRecord {
  std::string_view type;
  std::string_view subclass;
  void (*groups)(std::ostream&, const engine::Entity&);
};

// The kinds written as one record of their own; the others write nothing
// until their record writers exist.
const SimpleRecord* simpleRecordOf(EntityType kind) {
  // Static entries live for the whole program, so the returned pointer stays valid; ARC reuses the
  // circle subclass marker and gets its own groups from writeArcGroups.
  static constexpr SimpleRecord kLine{"LINE", "AcDbLine", writeLineGroups};
  static constexpr SimpleRecord kCircle{"CIRCLE", "AcDbCircle", writeCircleGroups};
  static constexpr SimpleRecord kArc{"ARC", "AcDbCircle", writeArcGroups};
  static constexpr SimpleRecord kPoint{"POINT", "AcDbPoint", writePointGroups};
  static constexpr SimpleRecord kEllipse{"ELLIPSE", "AcDbEllipse", writeEllipseGroups};
  static constexpr SimpleRecord kXline{"XLINE", "AcDbXline", writeXlineGroups};
  static constexpr SimpleRecord kRay{"RAY", "AcDbRay", writeRayGroups};
  static constexpr SimpleRecord kShape{"SHAPE", "AcDbShape", writeShapeGroups};
  switch (kind) {
    case EntityType::Line: return &kLine;
    case EntityType::Circle: return &kCircle;
    case EntityType::Arc: return &kArc;
    case EntityType::Point: return &kPoint;
    case EntityType::Ellipse: return &kEllipse;
    case EntityType::Xline: return &kXline;
    case EntityType::Ray: return &kRay;
    case EntityType::Shape: return &kShape;
    // Any other kind, including those the switch in writeEntity handles, yields null.
    default: return nullptr;
  }
}

}  // namespace

void writeEntity(std::ostream& out, const engine::Entity& entity) {
  // When the flipped path writes a clone it returns true and the original is never written as
  // well.
  if (writeFlippedBack(out, entity)) return;
  // Each static_cast relies on type() naming the entity's real class; a kind handled here returns
  // without reaching the table below.
  switch (entity.type()) {
    case EntityType::Polyline: return writePolylineRecords(out, static_cast<const engine::PolylineEntity&>(entity));
    case EntityType::Polyline3D:
      return writePolyline3dRecords(out, static_cast<const engine::Polyline3DEntity&>(entity));
    case EntityType::Spline: return writeSplineRecord(out, static_cast<const engine::SplineEntity&>(entity));
    case EntityType::Text: return writeTextRecord(out, static_cast<const engine::TextEntity&>(entity));
    case EntityType::MLine: return writeMlineRecord(out, static_cast<const engine::MLineEntity&>(entity));
    case EntityType::MText: return writeMtextRecords(out, static_cast<const engine::MTextEntity&>(entity));
    case EntityType::AttributeDefinition:
      return writeAttributeDefinitionRecord(out, static_cast<const engine::AttributeDefinitionEntity&>(entity));
    case EntityType::BlockReference:
      return writeInsertRecords(out, static_cast<const engine::BlockReferenceEntity&>(entity));
    case EntityType::Table: return writeTableRecord(out, static_cast<const engine::TableEntity&>(entity));
    // Annotation and area kinds.
    case EntityType::Dimension:
      return writeDimensionRecord(out, static_cast<const engine::DimensionEntity&>(entity));
    case EntityType::Leader: return writeLeaderRecord(out, static_cast<const engine::LeaderEntity&>(entity));
    case EntityType::MLeader: return writeMLeaderRecord(out, static_cast<const engine::MLeaderEntity&>(entity));
    case EntityType::Tolerance:
      return writeToleranceRecord(out, static_cast<const engine::ToleranceEntity&>(entity));
    case EntityType::Hatch: return writeHatchRecord(out, static_cast<const engine::HatchEntity&>(entity));
    case EntityType::Solid2D: return writeSolid2dRecord(out, static_cast<const engine::Solid2DEntity&>(entity));
    case EntityType::Wipeout: return writeWipeoutRecord(out, static_cast<const engine::WipeoutEntity&>(entity));
    case EntityType::Image: return writeImageRecord(out, static_cast<const engine::ImageEntity&>(entity));
    case EntityType::Viewport: return writeViewportRecord(out, static_cast<const engine::ViewportEntity&>(entity));
    // Three-dimensional kinds.
    case EntityType::Solid3D: return writeSolidRecord(out, static_cast<const engine::Solid3DEntity&>(entity));
    case EntityType::Region: return writeRegionRecords(out, static_cast<const engine::RegionEntity&>(entity));
    case EntityType::Face3D: return writeFace3dRecord(out, static_cast<const engine::Face3DEntity&>(entity));
    case EntityType::Mesh: return writePolygonMeshRecords(out, static_cast<const engine::MeshEntity&>(entity));
    case EntityType::Polyface:
      return writePolyfaceMeshRecords(out, static_cast<const engine::PolyfaceEntity&>(entity));
    case EntityType::SubDMesh: return writeSubDMeshRecord(out, static_cast<const engine::SubDMeshEntity&>(entity));
    case EntityType::Light: return writeLightRecord(out, static_cast<const engine::LightEntity&>(entity));
    case EntityType::Section: return writeSectionRecord(out, static_cast<const engine::SectionEntity&>(entity));
    default: break;
  }
  // Only kinds the switch left fall through to here; a null record means no output at all, not
  // even a header.
  const SimpleRecord* record = simpleRecordOf(entity.type());
  if (record == nullptr) return;
  // The order is fixed: type name, common header up to the subclass marker, the kind's groups,
  // then extended data to close the record.
  writeString(out, 0, record->type);
  writeEntityHeader(out, entity, record->subclass);
  record->groups(out, entity);
  writeXdata(out, entity);
}

// The section driver sets the owner and the paper-space flag on the context
// that is the running write's.
void writeEntityRecord(std::ostream& out, WriterContext&, const engine::Entity& entity) { writeEntity(out, entity); }

}  // namespace torv::io::dxf
