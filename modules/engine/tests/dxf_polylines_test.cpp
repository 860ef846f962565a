/*
 * Checks how the DXF loader builds polyline-family entities. Heavy POLYLINE sequences become 2D
 * polylines or polyface meshes, buildPolyline picks the entity kind from its flags, and
 * readSubDMesh reads MESH group lists into faces, edges and creases. It also checks region
 * rebuilding: LWPOLYLINE loops tagged with TORV_REGION index and count data are joined into one
 * RegionEntity when a full sequence is present, and are handed back as plain polylines otherwise.
 * Loading goes through DxfFourLoad, whose empty string result is taken as success.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxf_assembled.hpp"
#include "dxf_four_load.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/subd_mesh.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// Records a failure unless exactly one entity was loaded, and throws rather than returning a null
// reference when that entity is of another kind.
template <class Kind>
const Kind& DxfFourOnly(const engine::Drawing& drawing) {
  EXPECT_EQ(drawing.entities().size(), 1u);
  const auto* entity = dynamic_cast<const Kind*>(drawing.entities().at(0).get());
  if (entity == nullptr) throw std::runtime_error("the entity is of another kind");
  return *entity;
}

// The elevation comes from the 30 of the POLYLINE's own point. The handles of the three vertices
// and of the SEQEND are collected in order into reactorHandles, and the header's application data
// is kept on the entity.
TEST(DxfPolylines, HeavyPolylineTakesItsElevationHandleAndVertexHandles) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "POLYLINE").pair(5, "1A").pair(70, 0).pair(10, 0.0).pair(20, 0.0).pair(30, 7.0);
  entities.pair(1001, "DXFFOURAPP").pair(1000, "kept");
  const double points[3][2] = {{0, 0}, {4, 0}, {4, 3}};
  const char* handles[3] = {"1B", "1C", "1D"};
  for (int i = 0; i < 3; ++i) {
    entities.pair(0, "VERTEX").pair(5, handles[i]).pair(10, points[i][0]).pair(20, points[i][1]).pair(30, 7.0);
  }
  entities.pair(0, "SEQEND").pair(5, "1E");
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  const auto& polyline = DxfFourOnly<engine::PolylineEntity>(drawing);
  EXPECT_EQ(polyline.vertices.size(), 3u);
  EXPECT_EQ(polyline.elevation, 7.0);
  EXPECT_EQ(polyline.handle, 0x1Au);
  EXPECT_EQ(polyline.reactorHandles, (std::vector<std::uint64_t>{0x1B, 0x1C, 0x1D, 0x1E}));
  EXPECT_NE(polyline.xdata("DXFFOURAPP"), nullptr);
}

// A 70 of 64 makes the polyline a polyface. The four vertices flagged 192 are positions, and the
// vertex flagged 16 at (9, 9) is not one of them. The vertices flagged 128 are face records read
// from 71 to 73. A negative index is kept as written, and a missing fourth index reads as 0.
TEST(DxfPolylines, PolyfaceTakesPositionVerticesAndFaceRecords) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  entities.pair(0, "POLYLINE").pair(70, 64).pair(71, 4).pair(72, 2);
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const auto& c : corners) entities.pair(0, "VERTEX").pair(10, c[0]).pair(20, c[1]).pair(30, 0.0).pair(70, 192);
  entities.pair(0, "VERTEX").pair(70, 16).pair(10, 9.0).pair(20, 9.0);
  entities.pair(0, "VERTEX").pair(70, 128).pair(71, 1).pair(72, 2).pair(73, 3);
  entities.pair(0, "VERTEX").pair(70, 128).pair(71, 1).pair(72, 3).pair(73, -4);
  entities.pair(0, "SEQEND");
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  const auto& polyface = DxfFourOnly<engine::PolyfaceEntity>(drawing);
  EXPECT_EQ(polyface.vertices.size(), 4u);
  ASSERT_EQ(polyface.faces.size(), 2u);
  EXPECT_EQ(polyface.faces[1], (engine::PolyfaceFace{1, 3, -4, 0}));
}

TEST(DxfPolylines, MeshCountsWidthsFitDataAndThreeDimensions) {
  // The third vertex carries flag 16 and is dropped from every polyline built below, except from
  // the fit records.
  std::vector<PolylineVertex> vertices(3);
  vertices[1].x = 1;
  vertices[2].flags = 16;
  std::vector<std::unique_ptr<engine::Entity>> out;
  // Flag 16 gives a mesh with 1 row and 3 columns that holds only the 2 vertices without flag 16.
  buildPolyline(out, 16, 0, 0, 3, 0, 0, vertices);
  const auto* mesh = dynamic_cast<const engine::MeshEntity*>(out.back().get());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->rows, 1u);
  EXPECT_EQ(mesh->cols, 3u);
  EXPECT_EQ(mesh->vertices.size(), 2u);

  // Flag 4 with curve type 6 gives a fitted polyline. The 0.5 width is given to each of its 2
  // vertices, and its fit records keep all 3 vertices, including the flag 16 one.
  buildPolyline(out, 4, 6, 0, 0, 0.5, 0, vertices);
  const auto* fitted = dynamic_cast<const engine::PolylineEntity*>(out.back().get());
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->vertices.size(), 2u);
  EXPECT_EQ(fitted->startWidths, (std::vector<double>{0.5, 0.5}));
  ASSERT_TRUE(fitted->fit.has_value());
  EXPECT_TRUE(fitted->fit->spline);
  EXPECT_EQ(fitted->fit->curveType, 6);
  ASSERT_EQ(fitted->fit->records.size(), 3u);
  EXPECT_EQ(fitted->fit->records[2].flags, 16);

  // With no width given, each kept vertex still gets a start width of 0.
  buildPolyline(out, 0, 0, 0, 0, 0, 0, vertices);
  EXPECT_EQ(dynamic_cast<const engine::PolylineEntity&>(*out.back()).startWidths, (std::vector<double>{0, 0}));

  // Flags 9 with no vertices still give a closed 3D polyline. Each call appends to `out`, so there
  // are four entities.
  buildPolyline(out, 9, 0, 0, 0, 0, 0, {});
  const auto* empty3d = dynamic_cast<const engine::Polyline3DEntity*>(out.back().get());
  ASSERT_NE(empty3d, nullptr);
  EXPECT_TRUE(empty3d->closed);
  EXPECT_EQ(out.size(), 4u);
}

// The groups of a MESH entity from its subclass marker on.
std::vector<GroupCodePair> DxfFourMesh(const std::vector<std::pair<int, std::string>>& body) {
  // The entity marker comes first and the SubD marker after it, and neither carries trailing
  // blanks.
  std::vector<GroupCodePair> pairs{{100, "AcDbEntity", 0}, {100, "AcDbSubDMesh", 0}};
  for (const auto& [code, value] : body) pairs.push_back({code, value, 0});
  return pairs;
}

std::vector<std::pair<int, std::string>> DxfFourFiveVertices() {
  // Five vertices at (i, i % 2, 0), preceded by their header groups.
  std::vector<std::pair<int, std::string>> body{{71, "2"}, {72, "1"}, {91, "0"}, {92, "5"}};
  for (int i = 0; i < 5; ++i) {
    body.push_back({10, std::to_string(i)});
    body.push_back({20, std::to_string(i % 2)});
    body.push_back({30, "0"});
  }
  return body;
}

// The 93 count of 9 covers the face list, in which each face is a size followed by its indices: 3
// 0 1 2 and 4 0 1 2 3. The 94 count of 3 gives three edges as index pairs. Only one crease value,
// 0.5, is given, and the crease list is filled out with zeros to match the three edges.
TEST(DxfPolylines, SubDMeshFacesEdgesAndCreases) {
  auto body = DxfFourFiveVertices();
  body.push_back({93, "9"});
  for (const char* v : {"3", "0", "1", "2", "4", "0", "1", "2", "3"}) body.push_back({90, v});
  body.push_back({94, "3"});
  for (const char* v : {"0", "1", "1", "2", "2", "0"}) body.push_back({90, v});
  body.push_back({95, "1"});
  body.push_back({140, "0.5"});
  const auto mesh = readSubDMesh(DxfFourMesh(body));
  ASSERT_NE(mesh, nullptr);
  EXPECT_TRUE(mesh->blendCrease);
  ASSERT_EQ(mesh->data.faces.size(), 2u);
  EXPECT_EQ(mesh->data.faces[0], (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(mesh->data.faces[1], (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(mesh->data.edges.size(), 3u);
  EXPECT_EQ(mesh->data.creases, (std::vector<double>{0.5, 0, 0}));
}

// The face's index 5 is past the last of the five vertices (0 to 4), so no mesh is returned. A
// list without the subclass markers is also rejected. Counts of 1e300 and nan only need to be read
// without throwing.
TEST(DxfPolylines, SubDMeshWithABadIndexOrNoMarkerIsNotRead) {
  auto body = DxfFourFiveVertices();
  body[1].second = "0";
  body.push_back({93, "4"});
  for (const char* v : {"3", "0", "1", "5"}) body.push_back({90, v});
  EXPECT_EQ(readSubDMesh(DxfFourMesh(body)), nullptr);
  std::vector<GroupCodePair> unmarked{{10, "1", 0}, {20, "1", 0}, {30, "1", 0}};
  EXPECT_EQ(readSubDMesh(unmarked), nullptr);
  auto huge = DxfFourFiveVertices();
  huge.push_back({93, "1e300"});
  huge.push_back({94, "nan"});
  huge.push_back({90, "1e300"});
  EXPECT_NO_THROW((void)readSubDMesh(DxfFourMesh(huge)));
}


// One loop of a region as an LWPOLYLINE tagged with its index and count.
void DxfFourLoop(DxfTextWriter& entities, int index, int count) {
  // Each loop is a closed three-vertex triangle with legs of index + 1, so the loops differ in
  // size, tagged with its index and the loop count.
  entities.pair(0, "LWPOLYLINE").pair(90, 3).pair(70, 1);
  const double size = index + 1.0;
  entities.pair(10, 0.0).pair(20, 0.0).pair(10, size).pair(20, 0.0).pair(10, 0.0).pair(20, size);
  entities.pair(1001, "TORV_REGION").pair(1070, index).pair(1070, count);
}

std::vector<engine::EntityType> DxfFourTypes(const engine::Drawing& drawing) {
  std::vector<engine::EntityType> types;
  for (const auto& entity : drawing.entities()) types.push_back(entity->type());
  return types;
}

// A LINE between the loops does not break the sequence. The three loops become one region, placed
// after the line.
TEST(DxfPolylines, RegionLoopsWrittenAsPolylinesBecomeOneRegion) {
  using engine::EntityType;
  engine::Drawing drawing;
  DxfTextWriter entities;
  DxfFourLoop(entities, 0, 3);
  entities.pair(0, "LINE").pair(10, 0.0).pair(20, 0.0).pair(11, 1.0).pair(21, 1.0);
  DxfFourLoop(entities, 1, 3);
  DxfFourLoop(entities, 2, 3);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(DxfFourTypes(drawing), (std::vector<EntityType>{EntityType::Line, EntityType::Region}));
  const auto& region = dynamic_cast<const engine::RegionEntity&>(*drawing.entities()[1]);
  EXPECT_EQ(region.loops.size(), 3u);
  // The marker served the reading; the finished load drops it.
  EXPECT_EQ(region.xdata("TORV_REGION"), nullptr);
}

// Loops 0 and 1 of 3 are followed by a new sequence, so they come back as polylines that keep
// their tag. Loops 0 and 1 of 2 make a region, and the last loop, which has no partner, stays a
// polyline.
TEST(DxfPolylines, BrokenRegionSequenceGivesItsPolylinesBack) {
  using engine::EntityType;
  engine::Drawing drawing;
  DxfTextWriter entities;
  DxfFourLoop(entities, 0, 3);
  DxfFourLoop(entities, 1, 3);
  DxfFourLoop(entities, 0, 2);
  DxfFourLoop(entities, 1, 2);
  DxfFourLoop(entities, 0, 2);  // the section ends before its second loop
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  EXPECT_EQ(DxfFourTypes(drawing), (std::vector<EntityType>{EntityType::Polyline, EntityType::Polyline,
                                                            EntityType::Region, EntityType::Polyline}));
  EXPECT_NE(drawing.entities()[0]->xdata("TORV_REGION"), nullptr);
}

}  // namespace
}  // namespace torv::io::dxf
