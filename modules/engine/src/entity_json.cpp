/*
 * Converts between drawing entities and their JSON records in the native file, using one fixed
 * table that links each record "type" string to an EntityType and to that kind's reader and
 * writer. Reading looks the record's "type" up by string, lets the kind's reader build the entity,
 * and then applies the members that every record shares. Writing runs the other way: it writes the
 * shared members first, then finds the table row by the entity's EntityType, stamps "type" and
 * lets the kind's writer add its own members. A kind missing from the table reads as null and
 * writes as "Unknown".
 */
#include "entity_json.hpp"

#include <string>

#include "native_entity_kinds.hpp"

namespace torv::engine {
namespace {

// Both lookups scan this table from the top, so if two rows had the same string or the same
// EntityType, only the first would ever be used.
constexpr EntityRecordKind kKinds[] = {
    {"Line", EntityType::Line, records::readLine, records::writeLine},
    {"Circle", EntityType::Circle, records::readCircle, records::writeCircle},
    {"Arc", EntityType::Arc, records::readArc, records::writeArc},
    {"Polyline", EntityType::Polyline, records::readPolyline, records::writePolyline},
    {"Point", EntityType::Point, records::readPoint, records::writePoint},
    {"Text", EntityType::Text, records::readText, records::writeText},
    {"MText", EntityType::MText, records::readMText, records::writeMText},
    {"Hatch", EntityType::Hatch, records::readHatch, records::writeHatch},
    {"Dimension", EntityType::Dimension, records::readDimension, records::writeDimension},
    {"BlockReference", EntityType::BlockReference, records::readBlockReference, records::writeBlockReference},
    {"Image", EntityType::Image, records::readImage, records::writeImage},
    {"Spline", EntityType::Spline, records::readSpline, records::writeSpline},
    {"Ellipse", EntityType::Ellipse, records::readEllipse, records::writeEllipse},
    {"Xline", EntityType::Xline, records::readXline, records::writeXline},
    {"Ray", EntityType::Ray, records::readRay, records::writeRay},
    {"Wipeout", EntityType::Wipeout, records::readWipeout, records::writeWipeout},
    {"Region", EntityType::Region, records::readRegion, records::writeRegion},
    {"Leader", EntityType::Leader, records::readLeader, records::writeLeader},
    {"MLine", EntityType::MLine, records::readMLine, records::writeMLine},
    {"MLeader", EntityType::MLeader, records::readMLeader, records::writeMLeader},
    {"Table", EntityType::Table, records::readTable, records::writeTable},
    {"Tolerance", EntityType::Tolerance, records::readTolerance, records::writeTolerance},
    {"AttributeDefinition", EntityType::AttributeDefinition, records::readAttributeDefinition,
     records::writeAttributeDefinition},
    {"Viewport", EntityType::Viewport, records::readViewport, records::writeViewport},
    {"Light", EntityType::Light, records::readLight, records::writeLight},
    {"Section", EntityType::Section, records::readSection, records::writeSection},
    {"Face3D", EntityType::Face3D, records::readFace3D, records::writeFace3D},
    {"Polyline3D", EntityType::Polyline3D, records::readPolyline3D, records::writePolyline3D},
    {"Mesh", EntityType::Mesh, records::readMesh, records::writeMesh},
    {"Solid3D", EntityType::Solid3D, records::readSolid3D, records::writeSolid3D},
    {"Solid2D", EntityType::Solid2D, records::readSolid2D, records::writeSolid2D},
    {"Polyface", EntityType::Polyface, records::readPolyface, records::writePolyface},
    {"Shape", EntityType::Shape, records::readShape, records::writeShape},
    {"SubDMesh", EntityType::SubDMesh, records::readSubDMesh, records::writeSubDMesh},
};

}  // namespace

std::span<const EntityRecordKind> entityRecordKinds() noexcept { return kKinds; }

// The kind's members first, then the common ones: a common member present
// overrides what the kind's reader put into the same field.
std::unique_ptr<Entity> entityFromJson(const Json& record) {
  // A missing "type" becomes the empty string, which no row carries, so the loop finds nothing and
  // the result is null.
  const std::string type = memberOr<std::string>(record, "type", "");
  for (const EntityRecordKind& kind : entityRecordKinds()) {
    if (kind.type != type) continue;
    // A kind's reader may return null, for example on members it rejects; the shared members are
    // applied only to an entity that was built.
    std::unique_ptr<Entity> entity = kind.read(record);
    if (entity) applyPropertiesJson(*entity, record);
    // The first row with a matching string ends the search, whether or not the read worked.
    return entity;
  }
  return nullptr;
}

Json entityToJson(const Entity& entity) {
  // The shared members go in first, so a kind writer that sets a member of the same name
  // overwrites the shared value.
  Json record = entityPropertiesToJson(entity);
  for (const EntityRecordKind& kind : entityRecordKinds()) {
    // Rows are matched by the entity's EntityType here, not by the string, so the string written
    // comes from the table, never from the entity.
    if (kind.kind != entity.type()) continue;
    record["type"] = kind.type;
    kind.write(entity, record);
    return record;
  }
  // The shared members are kept even for an unknown kind; only "type" marks the record as one no
  // reader will accept.
  record["type"] = "Unknown";
  return record;
}

}  // namespace torv::engine
