/*
 * Builds each kind of drawing entity on the heap and hands it back as an owning std::unique_ptr,
 * so the caller holds the only pointer. Each factory passes its arguments straight to the entity's
 * constructor, moving strings and vectors instead of copying them. A few factories take no
 * arguments and fill the constructor themselves: Solid2D and Face3D get four default-constructed
 * corners, and Table gets two fixed numbers after its insertion point, rows and columns.
 */
#include "torv/engine/entity_creation.hpp"

namespace torv::engine {

using math::Vector2;
using math::Vector3;

// The path string is moved into the entity, so the caller's argument is left moved-from.
std::unique_ptr<ImageEntity> makeImageEntity(std::string filePath, Vector2 insertion, double width, double height) {
  return std::make_unique<ImageEntity>(std::move(filePath), insertion, width, height);
}

std::unique_ptr<LeaderEntity> makeLeaderEntity(std::vector<Vector2> vertices, std::string annotation) {
  return std::make_unique<LeaderEntity>(std::move(vertices), std::move(annotation));
}

// The light, region, section and viewport factories take nothing, so each entity starts from
// whatever its default constructor sets.
std::unique_ptr<LightEntity> makeLightEntity() { return std::make_unique<LightEntity>(); }

std::unique_ptr<MLineEntity> makeMLineEntity(std::vector<Vector2> vertices, double scale, std::int32_t elements) {
  return std::make_unique<MLineEntity>(std::move(vertices), scale, elements);
}

std::unique_ptr<MTextEntity> makeMTextEntity(Vector2 position, double width, double height, std::string contents) {
  return std::make_unique<MTextEntity>(position, width, height, std::move(contents));
}

std::unique_ptr<MeshEntity> makeMeshEntity(std::uint64_t rows, std::uint64_t cols, std::vector<Vector3> vertices,
                                           bool closedM, bool closedN) {
  // The vertex list is moved in unchecked; nothing here compares its size with rows times cols.
  return std::make_unique<MeshEntity>(rows, cols, std::move(vertices), closedM, closedN);
}

std::unique_ptr<PolyfaceEntity> makePolyfaceEntity(std::vector<Vector3> vertices, std::vector<PolyfaceFace> faces) {
  return std::make_unique<PolyfaceEntity>(std::move(vertices), std::move(faces));
}

std::unique_ptr<Polyline3DEntity> makePolyline3DEntity(std::vector<Vector3> vertices, bool closed) {
  return std::make_unique<Polyline3DEntity>(std::move(vertices), closed);
}

std::unique_ptr<RayEntity> makeRayEntity(Vector2 origin, Vector2 direction) {
  return std::make_unique<RayEntity>(origin, direction);
}

std::unique_ptr<RegionEntity> makeRegionEntity() { return std::make_unique<RegionEntity>(); }

std::unique_ptr<SectionEntity> makeSectionEntity() { return std::make_unique<SectionEntity>(); }

std::unique_ptr<ShapeEntity> makeShapeEntity(Vector2 position, std::string name, double size) {
  return std::make_unique<ShapeEntity>(position, std::move(name), size);
}

std::unique_ptr<Solid2DEntity> makeSolid2DEntity() {
  // All four corners are the same default value, so the caller sets the real corners after
  // creation.
  return std::make_unique<Solid2DEntity>(Vector2{}, Vector2{}, Vector2{}, Vector2{});
}

std::unique_ptr<Face3DEntity> makeFace3DEntity() {
  // All four corners start equal, so Face3DEntity::isTriangle reports true until corner 3 is moved
  // away from corner 2.
  return std::make_unique<Face3DEntity>(Vector3{}, Vector3{}, Vector3{}, Vector3{});
}

std::unique_ptr<Solid3DEntity> makeSolid3DEntity(SolidKind kind, std::vector<std::uint8_t> binaryModel,
                                                 std::vector<std::string> textModel, std::int32_t modelerVersion) {
  // Both model forms are moved in together; nothing here checks that either one is filled or that
  // they agree.
  return std::make_unique<Solid3DEntity>(kind, std::move(binaryModel), std::move(textModel), modelerVersion);
}

std::unique_ptr<SplineEntity> makeSplineEntity(std::vector<Vector2> controlPoints, std::int32_t degree, bool closed) {
  return std::make_unique<SplineEntity>(std::move(controlPoints), degree, closed);
}

std::unique_ptr<SubDMeshEntity> makeSubDMeshEntity(SubDMeshData data) {
  return std::make_unique<SubDMeshEntity>(std::move(data));
}

std::unique_ptr<TableEntity> makeTableEntity(Vector2 insertion, std::int32_t rows, std::int32_t columns) {
  // Every table starts with 5.0 and 25.0 as the last two constructor arguments; only insertion,
  // rows and columns come from the caller.
  return std::make_unique<TableEntity>(insertion, rows, columns, 5.0, 25.0);
}

std::unique_ptr<ToleranceEntity> makeToleranceEntity(Vector2 insertion) {
  return std::make_unique<ToleranceEntity>(insertion);
}

std::unique_ptr<ViewportEntity> makeViewportEntity() { return std::make_unique<ViewportEntity>(); }

std::unique_ptr<WipeoutEntity> makeWipeoutEntity(std::vector<Vector2> vertices) {
  return std::make_unique<WipeoutEntity>(std::move(vertices));
}

std::unique_ptr<XlineEntity> makeXlineEntity(Vector2 base, Vector2 direction) {
  return std::make_unique<XlineEntity>(base, direction);
}

}  // namespace torv::engine
