#pragma once

#include <iosfwd>
#include <memory>

namespace torv::engine {
class Solid3DEntity;
class RegionEntity;
class Face3DEntity;
class MeshEntity;
class PolyfaceEntity;
class SubDMeshEntity;
class LightEntity;
class SectionEntity;
}  // namespace torv::engine

// The records of the three-dimensional kinds. A solid's ACIS data do not go
// into its record: the running write keeps them for the ACDSDATA section.
namespace torv::io::dxf {

// 3DSOLID, BODY, REGION or a surface record; nothing, and one more solid
// counted as left out, when no ACIS data can be had for it.
void writeSolidRecord(std::ostream& out, const engine::Solid3DEntity& solid);
// The region as one REGION record when its loops make a face, else one
// closed LWPOLYLINE per loop.
void writeRegionRecords(std::ostream& out, const engine::RegionEntity& region);
// A solid of kind region holding the face of the region's loops; null when
// the loops make none.
[[nodiscard]] std::unique_ptr<engine::Solid3DEntity> regionAsAcis(const engine::RegionEntity& region);

void writeFace3dRecord(std::ostream& out, const engine::Face3DEntity& face);
// POLYLINE with one VERTEX per vertex (and per face), then SEQEND.
void writePolygonMeshRecords(std::ostream& out, const engine::MeshEntity& mesh);
void writePolyfaceMeshRecords(std::ostream& out, const engine::PolyfaceEntity& mesh);
void writeSubDMeshRecord(std::ostream& out, const engine::SubDMeshEntity& mesh);
void writeLightRecord(std::ostream& out, const engine::LightEntity& light);
void writeSectionRecord(std::ostream& out, const engine::SectionEntity& section);

}  // namespace torv::io::dxf
