#pragma once

// Creation functions for the entity kinds the drawing-file readers make by
// kind. Each returns the new entity, owned; everything not given takes the
// class's defaults.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "torv/engine/construction_lines.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/image.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/spline.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/wipeout.hpp"

namespace torv::engine {

[[nodiscard]] std::unique_ptr<ImageEntity> makeImageEntity(std::string filePath, math::Vector2 insertion, double width,
                                                           double height);
[[nodiscard]] std::unique_ptr<LeaderEntity> makeLeaderEntity(std::vector<math::Vector2> vertices,
                                                             std::string annotation);
[[nodiscard]] std::unique_ptr<LightEntity> makeLightEntity();
[[nodiscard]] std::unique_ptr<MLineEntity> makeMLineEntity(std::vector<math::Vector2> vertices, double scale,
                                                           std::int32_t elements);
[[nodiscard]] std::unique_ptr<MTextEntity> makeMTextEntity(math::Vector2 position, double width, double height,
                                                           std::string contents);
[[nodiscard]] std::unique_ptr<MeshEntity> makeMeshEntity(std::uint64_t rows, std::uint64_t cols,
                                                         std::vector<math::Vector3> vertices, bool closedM,
                                                         bool closedN);
[[nodiscard]] std::unique_ptr<PolyfaceEntity> makePolyfaceEntity(std::vector<math::Vector3> vertices,
                                                                 std::vector<PolyfaceFace> faces);
[[nodiscard]] std::unique_ptr<Polyline3DEntity> makePolyline3DEntity(std::vector<math::Vector3> vertices, bool closed);
// The direction is stored as a unit vector, or (0, 0) below 1e-10.
[[nodiscard]] std::unique_ptr<RayEntity> makeRayEntity(math::Vector2 origin, math::Vector2 direction);
// No loops yet.
[[nodiscard]] std::unique_ptr<RegionEntity> makeRegionEntity();
[[nodiscard]] std::unique_ptr<SectionEntity> makeSectionEntity();
[[nodiscard]] std::unique_ptr<ShapeEntity> makeShapeEntity(math::Vector2 position, std::string name, double size);
// Four corners at (0, 0), not a trace.
[[nodiscard]] std::unique_ptr<Solid2DEntity> makeSolid2DEntity();
// Four corners at (0, 0, 0), every edge visible.
[[nodiscard]] std::unique_ptr<Face3DEntity> makeFace3DEntity();
// The model data go through Solid3DEntity::setAcisData.
[[nodiscard]] std::unique_ptr<Solid3DEntity> makeSolid3DEntity(SolidKind kind, std::vector<std::uint8_t> binaryModel,
                                                               std::vector<std::string> textModel,
                                                               std::int32_t modelerVersion);
[[nodiscard]] std::unique_ptr<SplineEntity> makeSplineEntity(std::vector<math::Vector2> controlPoints,
                                                             std::int32_t degree, bool closed);
[[nodiscard]] std::unique_ptr<SubDMeshEntity> makeSubDMeshEntity(SubDMeshData data);
// Rows 5.0 high and columns 25.0 wide. Throws std::length_error, as the
// table's constructor does, for a negative count or more than 1,000,000 cells.
[[nodiscard]] std::unique_ptr<TableEntity> makeTableEntity(math::Vector2 insertion, std::int32_t rows,
                                                           std::int32_t columns);
// One default row.
[[nodiscard]] std::unique_ptr<ToleranceEntity> makeToleranceEntity(math::Vector2 insertion);
[[nodiscard]] std::unique_ptr<ViewportEntity> makeViewportEntity();
[[nodiscard]] std::unique_ptr<WipeoutEntity> makeWipeoutEntity(std::vector<math::Vector2> vertices);
// The direction is stored as a unit vector, or (0, 0) below 1e-10.
[[nodiscard]] std::unique_ptr<XlineEntity> makeXlineEntity(math::Vector2 base, math::Vector2 direction);

}  // namespace torv::engine
