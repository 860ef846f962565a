/*
 * Writes the DXF entity records for 3D faces, polygon and polyface meshes, subdivision meshes,
 * lights and section objects as group-code and value pairs on a stream. Polygon and polyface
 * meshes go out as a POLYLINE head, then VERTEX records, then a SEQEND. Each of those records
 * names the head's handle, read from the current writer context, as its owner. Lights and sections
 * write their points and doubles through writeDoubleG17, while mesh points use writeDouble. A
 * section record also takes a fresh handle from the writer context for its SECTION_SETTINGS
 * object, which the objects writer emits later.
 */
#include <cstdint>
#include <ostream>

#include "dxf_write_3d_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_write_sections.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::io::dxf {
namespace {

// The y and z codes are the x code plus 10 and plus 20. Code 10 gives 10, 20 and 30, and code 13
// gives 13, 23 and 33.
void writeMeshPoint(std::ostream& out, int code, const math::Vector3& point) {
  writeDouble(out, code, point.x);
  writeDouble(out, code + 10, point.y);
  writeDouble(out, code + 20, point.z);
}

// Uses the same code layout as writeMeshPoint, but each value goes through writeDoubleG17.
void writeExactPoint(std::ostream& out, int code, const math::Vector3& point) {
  writeDoubleG17(out, code, point.x);
  writeDoubleG17(out, code + 10, point.y);
  writeDoubleG17(out, code + 20, point.z);
}

// The main record's handle, as its VERTEX and SEQEND records name their owner.
std::string meshOwnerHandle() {
  // Without a current writer, the owner falls back to "0".
  const WriterContext* c = currentWriter();
  return c != nullptr ? c->currentEntityHandle : std::string("0");
}

// Group 66 set to 1 announces that vertex records follow the head. The head's own point is always
// the origin, and the caller picks the 70 flags and the 71 and 72 counts.
void writeMeshHead(std::ostream& out, const engine::Entity& mesh, std::string_view subclass, std::int32_t flags,
                   std::int32_t first, std::int32_t second) {
  writeString(out, 0, "POLYLINE");
  writeEntityHeader(out, mesh, subclass);
  writeInt(out, 66, 1);
  writeMeshPoint(out, 10, {0, 0, 0});
  writeInt(out, 70, flags);
  writeInt(out, 71, first);
  writeInt(out, 72, second);
  writeXdata(out, mesh);
}

// The top byte marks a packed value as a true colour, and rgbOfPacked keeps the low 24 bits, so
// 0xC2FF8000 gives 0xFF8000.
bool isTrueColour(std::uint32_t packed) { return packed >> 24 == 0xC2; }
std::int32_t rgbOfPacked(std::uint32_t packed) { return static_cast<std::int32_t>(packed & 0xFFFFFF); }

}  // namespace

void writeFace3dRecord(std::ostream& out, const engine::Face3DEntity& face) {
  writeString(out, 0, "3DFACE");
  writeEntityHeader(out, face, "AcDbFace");
  // All four corners are always written, under codes 10 to 13 with their y and z at 20 to 23 and
  // 30 to 33. The 70 edge flags appear only when they are nonzero.
  for (int i = 0; i < 4; ++i) writeMeshPoint(out, 10 + i, face.corners[static_cast<std::size_t>(i)]);
  if (face.edgeFlags != 0) writeInt(out, 70, face.edgeFlags);
  writeXdata(out, face);
}

void writePolygonMeshRecords(std::ostream& out, const engine::MeshEntity& mesh) {
  // The flags are 16, plus 1 when the mesh is closed in M, plus 32 when it is closed in N, so a
  // mesh closed both ways gives 49.
  const std::int32_t flags = 16 + (mesh.closedM ? 1 : 0) + (mesh.closedN ? 32 : 0);
  writeMeshHead(out, mesh, "AcDbPolygonMesh", flags, static_cast<std::int32_t>(mesh.rows),
                static_cast<std::int32_t>(mesh.cols));
  // The handle is read once, after the head is written, and repeated on every VERTEX and on the
  // SEQEND.
  const std::string owner = meshOwnerHandle();
  for (const math::Vector3& vertex : mesh.vertices) {
    writeSubRecordHeader(out, "VERTEX", mesh.layer, owner);
    writeString(out, 100, "AcDbVertex");
    writeString(out, 100, "AcDbPolygonMeshVertex");
    writeMeshPoint(out, 10, vertex);
    writeInt(out, 70, 64);
  }
  writeSubRecordHeader(out, "SEQEND", mesh.layer, owner);
}

void writePolyfaceMeshRecords(std::ostream& out, const engine::PolyfaceEntity& mesh) {
  // The 71 and 72 counts are the vertex count and the face count.
  writeMeshHead(out, mesh, "AcDbPolyFaceMesh", 64, static_cast<std::int32_t>(mesh.vertices.size()),
                static_cast<std::int32_t>(mesh.faces.size()));
  const std::string owner = meshOwnerHandle();
  for (const math::Vector3& vertex : mesh.vertices) {
    writeSubRecordHeader(out, "VERTEX", mesh.layer, owner);
    writeString(out, 100, "AcDbVertex");
    writeString(out, 100, "AcDbPolyFaceMeshVertex");
    writeMeshPoint(out, 10, vertex);
    // Flag 192 is 128 plus 64, the value every polyface vertex carries.
    writeInt(out, 70, 192);
  }
  // Faces follow all the vertices. Each is a VERTEX with a zero point and flag 128, and a zero
  // index is left out, so {1, 2, 3, 0} writes only 71, 72 and 73.
  for (const engine::PolyfaceFace& face : mesh.faces) {
    writeSubRecordHeader(out, "VERTEX", mesh.layer, owner);
    writeString(out, 100, "AcDbFaceRecord");
    writeMeshPoint(out, 10, {0, 0, 0});
    writeInt(out, 70, 128);
    for (int i = 0; i < 4; ++i) {
      const std::int32_t index = face[static_cast<std::size_t>(i)];
      if (index != 0) writeInt(out, 71 + i, index);
    }
  }
  writeSubRecordHeader(out, "SEQEND", mesh.layer, owner);
}

void writeSubDMeshRecord(std::ostream& out, const engine::SubDMeshEntity& mesh) {
  const engine::SubDMeshData& data = mesh.data;
  writeString(out, 0, "MESH");
  writeEntityHeader(out, mesh, "AcDbSubDMesh");
  writeInt(out, 71, mesh.version);
  writeInt(out, 72, mesh.blendCrease ? 1 : 0);
  writeInt(out, 91, data.level);
  writeInt(out, 92, static_cast<std::int32_t>(data.vertices.size()));
  for (const math::Vector3& vertex : data.vertices) writeMeshPoint(out, 10, vertex);
  // Each face counts its indices plus one slot for its own size, so a triangle and a quad give 4 +
  // 5 = 9.
  std::size_t listSize = 0;
  for (const auto& face : data.faces) listSize += face.size() + 1;
  writeInt(out, 93, static_cast<std::int32_t>(listSize));
  for (const auto& face : data.faces) {
    writeInt(out, 90, static_cast<std::int32_t>(face.size()));
    for (const std::int32_t index : face) writeInt(out, 90, index);
  }
  writeInt(out, 94, static_cast<std::int32_t>(data.edges.size()));
  for (const auto& [from, to] : data.edges) {
    writeInt(out, 90, from);
    writeInt(out, 90, to);
  }
  // The crease count always equals the edge count. Edges with no crease value are padded with 0.0,
  // so both lists keep the same length.
  writeInt(out, 95, static_cast<std::int32_t>(data.edges.size()));
  for (std::size_t i = 0; i < data.edges.size(); ++i) {
    writeDouble(out, 140, i < data.creases.size() ? data.creases[i] : 0.0);
  }
  writeInt(out, 90, 0);
  writeXdata(out, mesh);
}

void writeLightRecord(std::ostream& out, const engine::LightEntity& light) {
  writeString(out, 0, "LIGHT");
  writeEntityHeader(out, light, "AcDbLight");
  writeInt(out, 90, light.version);
  writeString(out, 1, light.name);
  writeInt(out, 70, light.lightType);
  writeInt(out, 290, light.on ? 1 : 0);
  const bool trueColour = isTrueColour(light.lightColor);
  // The stored lightAci is used only for a true colour with a nonnegative index; otherwise the
  // index is derived from the packed colour. Group 421 carries the RGB only for a true colour.
  writeInt(out, 63, trueColour && light.lightAci >= 0 ? light.lightAci : engine::packedColorToAci(light.lightColor));
  if (trueColour) writeInt(out, 421, rgbOfPacked(light.lightColor));
  writeInt(out, 291, light.plotGlyph ? 1 : 0);
  writeDoubleG17(out, 40, light.intensity);
  writeExactPoint(out, 10, light.position);
  writeExactPoint(out, 11, light.target);
  writeInt(out, 72, light.attenuation);
  writeInt(out, 292, light.useLimits ? 1 : 0);
  writeDoubleG17(out, 41, light.limitStart);
  writeDoubleG17(out, 42, light.limitEnd);
  writeDoubleG17(out, 50, exactDegrees(light.hotspot));
  writeDoubleG17(out, 51, exactDegrees(light.falloff));
  writeInt(out, 293, light.castShadows ? 1 : 0);
  writeInt(out, 73, light.shadowType);
  writeInt(out, 91, light.shadowMapSize);
  writeInt(out, 280, light.shadowSoftness);
  writeXdata(out, light);
}

void writeSectionRecord(std::ostream& out, const engine::SectionEntity& section) {
  writeString(out, 0, "SECTIONOBJECT");
  writeEntityHeader(out, section, "AcDbSection");
  writeInt(out, 90, section.state);
  writeInt(out, 91, section.flags);
  writeString(out, 1, section.name);
  writeExactPoint(out, 10, section.vertical);
  writeDoubleG17(out, 40, section.topHeight);
  writeDoubleG17(out, 41, section.bottomHeight);
  writeInt(out, 70, section.sectionTransparency);
  writeInt(out, 62, engine::packedColorToAci(section.indicatorColor));
  if (isTrueColour(section.indicatorColor)) writeInt(out, 420, rgbOfPacked(section.indicatorColor));
  writeInt(out, 92, static_cast<std::int32_t>(section.vertices.size()));
  for (const math::Vector3& vertex : section.vertices) writeExactPoint(out, 11, vertex);
  writeInt(out, 93, static_cast<std::int32_t>(section.backLine.size()));
  for (const math::Vector3& vertex : section.backLine) writeExactPoint(out, 12, vertex);
  if (WriterContext* c = currentWriter(); c != nullptr) {
    // The handle is reserved now and recorded with this entity's handle and settings type, so
    // writeSectionSettingsObjects can emit a matching object under that handle later.
    const std::string settings = handleToHex(nextFreeHandle(*c));
    c->sectionSettings.push_back({settings, c->currentEntityHandle, section.settingsType});
    // The settings object is an OBJECTS record; until those are written the
    // pointer would dangle.
    if (sectionRecordsWritten()) writeString(out, 360, settings);
  }
  writeXdata(out, section);
}

}  // namespace torv::io::dxf
