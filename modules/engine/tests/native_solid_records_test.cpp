/*
 * Reads and writes single entity records of the solid, mesh and related kinds through
 * entityFromJson and entityToJson. The checks cover how short, surplus or mistyped members are
 * handled and which members are left out on write. viewsSolidRead adds the type member, reads the
 * record and returns the entity as the expected class, failing the test on a mismatch. The last
 * test writes one entity of each listed kind, reads it back and requires the same type and
 * identical JSON.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "entity_json.hpp"
#include "torv/engine/attribute_definition.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/leader.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/mline.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/engine/viewport.hpp"
#include "torv/engine/file_encodings.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/surface_data.hpp"

namespace torv::engine {
namespace {

template <class T>
std::unique_ptr<T> viewsSolidRead(Json record, const char* type) {
  record["type"] = type;
  std::unique_ptr<Entity> entity = entityFromJson(record);
  auto* typed = dynamic_cast<T*>(entity.get());
  EXPECT_NE(typed, nullptr) << record.dump();
  if (!typed) return nullptr;
  entity.release();
  return std::unique_ptr<T>(typed);
}

Json viewsPoint(double x, double y, double z) { return {{"x", x}, {"y", y}, {"z", z}}; }

TEST(NativeSolidRecords, Face3DCornersFromThreeOrFourVertices) {
  auto triangle = viewsSolidRead<Face3DEntity>(
      {{"vertices", {viewsPoint(1, 0, 0), viewsPoint(0, 1, 0), viewsPoint(0, 0, 1)}}, {"edgeFlags", 5}}, "Face3D");
  ASSERT_TRUE(triangle);
  EXPECT_EQ(triangle->corners[3], (math::Vector3{0, 0, 1}));
  const Json written = entityToJson(*triangle);
  EXPECT_EQ(written["vertices"].size(), 4u);
  EXPECT_EQ(written["edgeFlags"], 5);

  // Two vertices are too few, so every corner stays at the origin; with no edge flags given, none
  // are written.
  auto two = viewsSolidRead<Face3DEntity>({{"vertices", {viewsPoint(1, 1, 1), viewsPoint(2, 2, 2)}}}, "Face3D");
  ASSERT_TRUE(two);
  for (const math::Vector3& corner : two->corners) EXPECT_EQ(corner, (math::Vector3{}));
  EXPECT_FALSE(entityToJson(*two).contains("edgeFlags"));
}

TEST(NativeSolidRecords, PolylineAndMeshKeepTheirValuesAsRead) {
  // The second vertex has only x, so its y and z read as 0.
  const Json vertices = {viewsPoint(1, 2, 3), {{"x", 4}}};
  auto polyline = viewsSolidRead<Polyline3DEntity>({{"vertices", vertices}, {"closed", true}}, "Polyline3D");
  ASSERT_TRUE(polyline);
  EXPECT_EQ(polyline->vertices, (std::vector<math::Vector3>{{1, 2, 3}, {4, 0, 0}}));
  EXPECT_TRUE(polyline->closed);

  // rows and cols are kept as read, with no check against the single vertex, and closedM is
  // written as false.
  auto mesh = viewsSolidRead<MeshEntity>({{"rows", 3}, {"cols", 3}, {"vertices", {viewsPoint(0, 0, 0)}}}, "Mesh");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->rows, 3u);
  EXPECT_EQ(mesh->vertices.size(), 1u);
  const Json written = entityToJson(*mesh);
  EXPECT_EQ(written["cols"], 3u);
  EXPECT_EQ(written["closedM"], false);
}

TEST(NativeSolidRecords, SolidModelDataPrefersBinaryText) {
  const std::vector<std::uint8_t> bytes{1, 2, 3, 250};
  // When both are present, sab is decoded from base64 and sat is dropped, so only sab is written
  // back.
  auto both = viewsSolidRead<Solid3DEntity>({{"sab", base64Encode(bytes)}, {"sat", {"line"}}}, "Solid3D");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->sab, bytes);
  EXPECT_TRUE(both->sat.empty());
  const Json written = entityToJson(*both);
  EXPECT_EQ(written["sab"], base64Encode(bytes));
  EXPECT_FALSE(written.contains("sat"));

  // An sab that is not a string is ignored and the sat lines are kept. The lower-case kind solid
  // reads as SolidKind::Solid3D and is written as Solid3D.
  auto lines = viewsSolidRead<Solid3DEntity>({{"sab", 5}, {"sat", {"700 0 1 0", "no model"}}, {"kind", "solid"}},
                                             "Solid3D");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->kind, SolidKind::Solid3D);
  EXPECT_EQ(lines->sat, (std::vector<std::string>{"700 0 1 0", "no model"}));
  const Json back = entityToJson(*lines);
  EXPECT_EQ(back["kind"], "Solid3D");
  EXPECT_EQ(back["sat"].size(), 2u);
  // A default solid still writes sat as an empty array.
  EXPECT_EQ(entityToJson(Solid3DEntity{})["sat"], Json::array());
}

TEST(NativeSolidRecords, SurfaceFieldsFollowTheClassLayout) {
  const auto& layout = surfaceFieldLayout("EXTRUDEDSURFACE");
  ASSERT_FALSE(layout.empty());
  Json fields = Json::array();
  // Every field entry carries all of i, d, p and curves. On write, each field keeps only the one
  // member its place in the class layout calls for: curves for field 0 and p for field 1.
  for (std::size_t k = 0; k < layout.size(); ++k)
    fields.push_back(
        {{"i", 7}, {"d", 2.5}, {"p", {1, 2, 3}}, {"curves", {{{"type", 17}, {"bits", 8}, {"data", "/w=="}}}}});
  const Json surface = {{"class", "EXTRUDEDSURFACE"}, {"u", 3}, {"fields", fields}};
  auto solid = viewsSolidRead<Solid3DEntity>({{"kind", "Surface"}, {"surface", surface}}, "Solid3D");
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->kind, SolidKind::Surface);
  ASSERT_EQ(solid->surface.fields.size(), layout.size());
  EXPECT_EQ(solid->surface.u, 3);
  EXPECT_EQ(solid->surface.v, 6);
  EXPECT_EQ(solid->surface.fields[0].curves[0].data, (std::vector<std::uint8_t>{0xFF}));

  const Json written = entityToJson(*solid)["surface"];
  ASSERT_EQ(written["fields"].size(), layout.size());
  for (std::size_t k = 0; k < layout.size(); ++k) EXPECT_EQ(written["fields"][k].size(), 1u) << k;
  EXPECT_EQ(written["fields"][0]["curves"][0]["data"], "/w==");
  EXPECT_EQ(written["fields"][1], (Json{{"p", {1.0, 2.0, 3.0}}}));

  Json shorter = surface;
  // With one field fewer than the layout calls for, no fields are kept at all, though the class
  // name is.
  shorter["fields"].erase(shorter["fields"].size() - 1);
  auto without = viewsSolidRead<Solid3DEntity>({{"kind", "Surface"}, {"surface", shorter}}, "Solid3D");
  ASSERT_TRUE(without);
  EXPECT_TRUE(without->surface.fields.empty());
  EXPECT_EQ(without->surface.className, "EXTRUDEDSURFACE");
  // Kind Body ignores the surface member: the class name falls back to SURFACE and no surface is
  // written.
  auto body = viewsSolidRead<Solid3DEntity>({{"kind", "Body"}, {"surface", surface}}, "Solid3D");
  ASSERT_TRUE(body);
  EXPECT_EQ(body->surface.className, "SURFACE");
  EXPECT_FALSE(entityToJson(*body).contains("surface"));
}

TEST(NativeSolidRecords, Solid2DAndShape) {
  // Only one corner is given, so the other three are at the origin, yet four corners are written.
  auto solid = viewsSolidRead<Solid2DEntity>({{"corners", {{{"x", 1}, {"y", 2}}}}, {"trace", true}}, "Solid2D");
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->corners[0], (math::Vector2{1, 2}));
  EXPECT_EQ(solid->corners[1], (math::Vector2{}));
  const Json written = entityToJson(*solid);
  EXPECT_EQ(written["corners"].size(), 4u);
  EXPECT_EQ(written["trace"], true);

  // The missing y, size and width factor read as 0, 1 and 1.
  auto shape = viewsSolidRead<ShapeEntity>({{"x", 3}, {"name", "BOX"}, {"number", 4}}, "Shape");
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->position, (math::Vector2{3, 0}));
  EXPECT_EQ(shape->size, 1.0);
  EXPECT_EQ(shape->widthFactor, 1.0);
  EXPECT_EQ(entityToJson(*shape)["number"], 4);
}

TEST(NativeSolidRecords, PolyfaceSkipsFacesOfOtherSizes) {
  // The two-coordinate vertex is dropped, leaving two vertices. The three-index face is dropped
  // and the four-index face kept.
  const Json record = {{"vertices", {{0, 0, 0}, {1, 0}, {1, 1, 0}}}, {"faces", {{1, 2, 3}, {1, 2, 3, 0}}}};
  auto polyface = viewsSolidRead<PolyfaceEntity>(record, "Polyface");
  ASSERT_TRUE(polyface);
  EXPECT_EQ(polyface->vertices.size(), 2u);
  ASSERT_EQ(polyface->faces.size(), 1u);
  EXPECT_EQ(polyface->faces[0], (PolyfaceFace{1, 2, 3, 0}));
  EXPECT_EQ(entityToJson(*polyface)["faces"], Json::parse("[[1, 2, 3, 0]]"));
}

TEST(NativeSolidRecords, SubDMeshKeepsFaceIndicesAsRead) {
  // The face entry 5 is not a list and is dropped, while the face naming index 99 is kept as read;
  // the one-index edge is dropped.
  const Json record = {{"vertices", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
                       {"faces", {{0, 1, 2, 99}, 5, {0, 1, 2}}},
                       {"edges", {{0, 1}, {2}}},
                       {"creases", {0.5}}};
  auto mesh = viewsSolidRead<SubDMeshEntity>(record, "SubDMesh");
  ASSERT_TRUE(mesh);
  ASSERT_EQ(mesh->data.faces.size(), 2u);
  EXPECT_EQ(mesh->data.faces[0][3], 99);
  // The face naming a missing vertex is skipped; the triangle alone spans
  // the box.
  EXPECT_EQ(mesh->data.edges.size(), 1u);
  const math::Bounds2 box = mesh->bounds();
  EXPECT_EQ(box.min, (math::Vector2{0, 0}));
  EXPECT_EQ(box.max, (math::Vector2{1, 1}));

  // Faces are written as kept. version and blendCrease are left out until they are set, then
  // written.
  const Json written = entityToJson(*mesh);
  EXPECT_EQ(written["faces"], Json::parse("[[0, 1, 2, 99], [0, 1, 2]]"));
  EXPECT_FALSE(written.contains("version"));
  EXPECT_FALSE(written.contains("blendCrease"));
  mesh->version = 3;
  mesh->blendCrease = true;
  EXPECT_EQ(entityToJson(*mesh)["version"], 3);
}

TEST(NativeSolidRecords, EachRecordKindWritesItsTypeAndReadsBackAsItself) {
  // Each pair holds an entity built by its constructor and the type name its record must carry.
  std::vector<std::pair<std::unique_ptr<Entity>, const char*>> kinds;
  kinds.emplace_back(std::make_unique<LeaderEntity>(std::vector<math::Vector2>{{0, 0}}, "a"), "Leader");
  kinds.emplace_back(std::make_unique<MLineEntity>(std::vector<math::Vector2>{}, 1.0, 2), "MLine");
  kinds.emplace_back(std::make_unique<MLeaderEntity>(), "MLeader");
  kinds.emplace_back(std::make_unique<TableEntity>(math::Vector2{}, 1, 1, 5.0, 25.0), "Table");
  kinds.emplace_back(std::make_unique<ToleranceEntity>(math::Vector2{}), "Tolerance");
  kinds.emplace_back(std::make_unique<AttributeDefinitionEntity>(), "AttributeDefinition");
  kinds.emplace_back(std::make_unique<ViewportEntity>(), "Viewport");
  kinds.emplace_back(std::make_unique<LightEntity>(), "Light");
  kinds.emplace_back(std::make_unique<SectionEntity>(), "Section");
  kinds.emplace_back(std::make_unique<Face3DEntity>(math::Vector3{}, math::Vector3{}, math::Vector3{}, math::Vector3{}),
                     "Face3D");
  kinds.emplace_back(std::make_unique<Polyline3DEntity>(std::vector<math::Vector3>{}, false), "Polyline3D");
  kinds.emplace_back(std::make_unique<MeshEntity>(0, 0, std::vector<math::Vector3>{}, false, false), "Mesh");
  kinds.emplace_back(std::make_unique<Solid3DEntity>(), "Solid3D");
  kinds.emplace_back(std::make_unique<Solid2DEntity>(math::Vector2{}, math::Vector2{}, math::Vector2{}, math::Vector2{}),
                     "Solid2D");
  kinds.emplace_back(std::make_unique<PolyfaceEntity>(std::vector<math::Vector3>{}, std::vector<PolyfaceFace>{}),
                     "Polyface");
  kinds.emplace_back(std::make_unique<ShapeEntity>(math::Vector2{}, "S", 1.0), "Shape");
  kinds.emplace_back(std::make_unique<SubDMeshEntity>(SubDMeshData{}), "SubDMesh");
  // The written type, the class read back and a second write must all agree, so a reader that
  // loses or adds a member fails the last check.
  for (const auto& [entity, type] : kinds) {
    const Json record = entityToJson(*entity);
    EXPECT_EQ(record["type"], type);
    const std::unique_ptr<Entity> back = entityFromJson(record);
    ASSERT_NE(back, nullptr) << type;
    EXPECT_EQ(back->type(), entity->type()) << type;
    EXPECT_EQ(entityToJson(*back), record) << type;
  }
}

}  // namespace
}  // namespace torv::engine
