/*
 * Tests that writing 3D entities to DXF gives the expected group codes and that the entities read
 * back unchanged. The entities covered are ACIS solids, bodies, regions and surfaces with their
 * ACDSDATA section, 3D faces, polyface and polygon meshes, subdivision meshes, lights and section
 * objects. `groups3dOf` parses written text into (code, value) pairs, and `record3d` and
 * `values3d` pick out one record or one code's values. `written3d` writes a single entity through
 * a `WriterContext` that `Writer3DScope` installs as the current writer once handles are planned,
 * while whole-file tests save into a `Folder3D` temporary directory. `readBack3d` saves twice,
 * checks that the bytes match and the section structure holds, then loads the file and compares
 * drawings, returning every problem it finds.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "dxf_read_back.hpp"
#include "dxf_write_3d_records.hpp"
#include "dxf_write_entity_records.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_read.hpp"
#include "torv/engine/dxf_write.hpp"
#include "torv/engine/dxf_write_groups.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/light.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/section.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/surface_data.hpp"
#include "torv/geom/acis.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::io::dxf {
namespace {

namespace fs = std::filesystem;
using math::Vector2;
using math::Vector3;

using Groups3D = std::vector<std::pair<int, std::string>>;

// Reads two lines at a time, code then value. A trailing code line without a value is dropped, and
// std::stoi throws on a code line that is not a number.
Groups3D groups3dOf(const std::string& text) {
  Groups3D groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// All values of one code in file order; the result is empty when the code never appears.
std::vector<std::string> values3d(const Groups3D& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, v] : groups) {
    if (c == code) values.push_back(v);
  }
  return values;
}

// The groups from the record of the given type whose handle is `handle`
// (any handle when empty) up to the next group 0.
Groups3D record3d(const Groups3D& groups, std::string_view type, std::string_view handle = {}) {
  // The bound i + 1 < size keeps the handle look-ahead in range, so a type pair that is the very
  // last group is never matched.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].first != 0 || groups[i].second != type) continue;
    if (!handle.empty() && !(groups[i + 1].first == 5 && groups[i + 1].second == handle)) continue;
    Groups3D record;
    // The record's own 0 pair is left out, so the result starts with the group that follows the
    // type.
    for (std::size_t k = i + 1; k < groups.size() && groups[k].first != 0; ++k) record.push_back(groups[k]);
    return record;
  }
  return {};
}

// Installs a context as the current writer for its lifetime and puts back whichever writer was
// current before, also when an ASSERT leaves the test early. Copying is deleted so that the old
// writer is restored exactly once.
class Writer3DScope {
 public:
  explicit Writer3DScope(WriterContext& context) : before_(setCurrentWriter(&context)) {}
  Writer3DScope(const Writer3DScope&) = delete;
  Writer3DScope& operator=(const Writer3DScope&) = delete;
  ~Writer3DScope() { setCurrentWriter(before_); }

 private:
  WriterContext* before_;
};

// Handles are planned before writing, and later tests read a drawing entity's planned handle from
// `context.entityHandles`. Entities that are not in `drawing` are written too, as in the
// record-name test.
Groups3D written3d(const engine::Drawing& drawing, const engine::Entity& entity) {
  WriterContext context(drawing);
  const Writer3DScope scope(context);
  planHandles(context);
  std::ostringstream out;
  writeEntity(out, entity);
  return groups3dOf(out.str());
}

class Folder3D {
 public:
  // A random number names the folder under the system temporary directory. The destructor removes
  // it with errors ignored, so a failed cleanup does not fail a test.
  Folder3D() {
    path_ = fs::temp_directory_path() / ("torv_3d_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  Folder3D(const Folder3D&) = delete;
  Folder3D& operator=(const Folder3D&) = delete;
  ~Folder3D() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The drawing takes ownership. The returned pointer lets the test set fields afterwards and stays
// valid while the drawing keeps the entity.
template <class Kind, class... Args>
Kind* add3d(engine::Drawing& drawing, Args&&... args) {
  auto entity = std::make_unique<Kind>(std::forward<Args>(args)...);
  Kind* raw = entity.get();
  drawing.addEntity(std::move(entity));
  return raw;
}

// A save failure is reported through EXPECT, but the file text is still read and returned.
std::string savedText3d(const engine::Drawing& drawing, const fs::path& path) {
  const std::string failed = saveDxf(drawing, path);
  EXPECT_EQ(failed, "");
  return testing::dxfReadBackFileText(path);
}

// Written twice, structurally sound (with the ACDSDATA section when asked),
// read back with the same entities.
std::vector<std::string> readBack3d(const engine::Drawing& drawing, const fs::path& folder, bool acisData) {
  const fs::path first = folder / "first.dxf";
  const std::string text = savedText3d(drawing, first);
  std::vector<std::string> out;
  // Writing the same drawing twice must give the same bytes, so the output cannot depend on
  // anything that changes between writes.
  if (text != savedText3d(drawing, folder / "second.dxf")) out.push_back("written twice, the bytes differ");
  std::vector<std::string> sections{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
  if (acisData) sections.push_back("ACDSDATA");
  for (std::string& problem : testing::dxfStructureProblems(text, sections)) out.push_back(std::move(problem));
  engine::Drawing read;
  const std::string failed = loadDxf(read, first);
  if (!failed.empty()) return {"read: " + failed};
  for (std::string& difference : testing::dxfDrawingDifferences(drawing, read)) out.push_back(std::move(difference));
  return out;
}

geom::Body box3d(double x, double y, double z) {
  auto box = geom::makeBox(geom::Frame{}, x, y, z);
  EXPECT_FALSE(core::isError(box));
  return core::valueOf(box);
}

// SAT text for a 10 by 20 by 30 box, for solids that hold text but no binary data.
std::vector<std::string> boxSatLines() {
  auto lines = geom::acis::fromBody(box3d(10, 20, 30));
  EXPECT_FALSE(core::isError(lines));
  return core::valueOf(lines);
}

// `bulges` may stay empty; tests give bulges where an edge is curved or where a bad bulge is
// needed.
engine::RegionLoop loop3d(std::vector<Vector2> points, std::vector<double> bulges = {}) {
  engine::RegionLoop loop;
  loop.vertices = std::move(points);
  loop.bulges = std::move(bulges);
  return loop;
}

// ---- 3D solids and their ACIS data ----

TEST(DxfWrite3D, SolidWithItsBodyReadsBackWithTheSameBytes) {
  engine::Drawing drawing;
  auto* solid = add3d<engine::Solid3DEntity>(drawing);
  // setBody fills the solid's binary data, which is compared again after reading back.
  ASSERT_FALSE(core::isError(solid->setBody(box3d(10, 20, 30))));
  ASSERT_EQ(solid->kind, engine::SolidKind::Solid3D);
  Folder3D folder;
  const Groups3D groups = groups3dOf(savedText3d(drawing, folder.path() / "box.dxf"));
  const Groups3D record = record3d(groups, "3DSOLID");
  ASSERT_FALSE(record.empty());
  // The solid record carries the three subclass markers, and this solid, with no identifier set,
  // writes 290 0 and 350 0.
  EXPECT_EQ(values3d(record, 100), (std::vector<std::string>{"AcDbEntity", "AcDbModelerGeometry", "AcDb3dSolid"}));
  EXPECT_EQ(values3d(record, 290), std::vector<std::string>{"0"});
  EXPECT_EQ(values3d(record, 2), std::vector<std::string>{"{00000000-0000-0000-0000-000000000000}"});
  EXPECT_EQ(values3d(record, 350), std::vector<std::string>{"0"});
  // The file's only 320 group is in the ACIS data record, and it names this solid's handle.
  EXPECT_EQ(values3d(groups, 320), values3d(record, 5));

  EXPECT_EQ(readBack3d(drawing, folder.path(), true), std::vector<std::string>{});
  engine::Drawing read;
  ASSERT_EQ(loadDxf(read, folder.path() / "box.dxf"), "");
  ASSERT_EQ(read.entities().size(), 1u);
  const auto* back = dynamic_cast<const engine::Solid3DEntity*>(read.entities().front().get());
  ASSERT_NE(back, nullptr);
  // The binary data survives the write and the read byte for byte.
  EXPECT_EQ(back->sab, solid->sab);
}

TEST(DxfWrite3D, RecordNamesByKindAndIdentifier) {
  engine::Drawing drawing;
  engine::Solid3DEntity solid;
  // Any non-empty binary data lets the record be written here.
  solid.sab = std::vector<std::uint8_t>(8, 0xAB);
  solid.guid = "{12345678-1234-4234-8234-123456789abc}";
  // Each kind names its record. With an identifier set, 290 is 1 and group 2 carries the
  // identifier for every kind, while 350 appears only for 3DSOLID.
  const struct {
    engine::SolidKind kind;
    const char* record;
  } cases[] = {{engine::SolidKind::Solid3D, "3DSOLID"},
               {engine::SolidKind::Body, "BODY"},
               {engine::SolidKind::Region, "REGION"},
               {engine::SolidKind::Surface, "SURFACE"}};
  for (const auto& c : cases) {
    solid.kind = c.kind;
    const Groups3D groups = written3d(drawing, solid);
    ASSERT_FALSE(groups.empty()) << c.record;
    EXPECT_EQ(groups.front().second, c.record);
    EXPECT_EQ(values3d(groups, 290), std::vector<std::string>{"1"}) << c.record;
    EXPECT_EQ(values3d(groups, 2), std::vector<std::string>{solid.guid}) << c.record;
    EXPECT_EQ(values3d(groups, 350).size(), c.kind == engine::SolidKind::Solid3D ? 1u : 0u) << c.record;
  }
}

TEST(DxfWrite3D, SolidHoldingOnlySatTextIsWrittenWithItsBinaryForm) {
  engine::Drawing drawing;
  auto* solid = add3d<engine::Solid3DEntity>(drawing);
  solid->sat = boxSatLines();
  // Only SAT text is set, so the save must produce the binary form itself.
  ASSERT_TRUE(solid->sab.empty());
  Folder3D folder;
  const Groups3D groups = groups3dOf(savedText3d(drawing, folder.path() / "sat.dxf"));
  // Zero means that the text converted and no solid was left out.
  EXPECT_EQ(lastSolidsLeftOutOfThread(), 0u);
  ASSERT_FALSE(record3d(groups, "3DSOLID").empty());
  // OBJECTS records carry 94 groups of their own: look in the ACIS record.
  const std::vector<std::string> sizes = values3d(record3d(groups, "ACDSRECORD"), 94);
  ASSERT_EQ(sizes.size(), 1u);

  engine::Drawing read;
  ASSERT_EQ(loadDxf(read, folder.path() / "sat.dxf"), "");
  ASSERT_EQ(read.entities().size(), 1u);
  const auto* back = dynamic_cast<const engine::Solid3DEntity*>(read.entities().front().get());
  ASSERT_NE(back, nullptr);
  // The byte count written in 94 equals the size of the binary data read back, and that data
  // rebuilds the six-faced box.
  EXPECT_EQ(std::to_string(back->sab.size()), sizes.front());
  const auto& body = back->body();
  ASSERT_FALSE(core::isError(body));
  EXPECT_EQ(core::valueOf(body).faceCount(), 6);
}

TEST(DxfWrite3D, SolidWithoutUsableAcisDataIsLeftOutAndCounted) {
  engine::Drawing drawing;
  auto* solid = add3d<engine::Solid3DEntity>(drawing);
  // Text that is not an ACIS model cannot be converted, so both save paths leave the solid out and
  // count it. Neither writes an ACDSDATA section, and each still produces the six standard
  // sections intact.
  solid->sat = {"not an ACIS model"};
  Folder3D folder;
  for (const bool forDwg : {false, true}) {
    const fs::path path = folder.path() / (forDwg ? "dwg.dxf" : "plain.dxf");
    ASSERT_EQ(forDwg ? saveDxfForDwg(drawing, path) : saveDxf(drawing, path), "");
    EXPECT_EQ(lastSolidsLeftOutOfThread(), 1u);
    const std::string text = testing::dxfReadBackFileText(path);
    const Groups3D groups = groups3dOf(text);
    EXPECT_TRUE(record3d(groups, "3DSOLID").empty());
    EXPECT_EQ(text.find("ACDSDATA"), std::string::npos);
    EXPECT_EQ(testing::dxfStructureProblems(text, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}),
              std::vector<std::string>{});
  }
  // The count is per write: the next write without such a solid clears it.
  engine::Drawing empty;
  ASSERT_EQ(saveDxf(empty, folder.path() / "empty.dxf"), "");
  EXPECT_EQ(lastSolidsLeftOutOfThread(), 0u);
}

TEST(DxfWrite3D, OutsideAWriteOnlyBinaryDataCanBeWritten) {
  engine::Drawing drawing;
  engine::Solid3DEntity solid;
  solid.sat = boxSatLines();
  std::ostringstream out;
  // With no WriterContext installed, a solid holding only SAT text writes nothing at all; once
  // binary data is set, the same call writes a 3DSOLID record.
  writeEntity(out, solid);
  EXPECT_EQ(out.str(), "");
  solid.sab = {1, 2, 3};
  writeEntity(out, solid);
  EXPECT_EQ(groups3dOf(out.str()).front().second, "3DSOLID");
}

TEST(DxfWriteAcisData, SectionHeaderAndDataLines) {
  engine::Drawing drawing;
  auto* solid = add3d<engine::Solid3DEntity>(drawing);
  // 300 bytes whose values count up from 0 and wrap at 256.
  solid->sab.resize(300);
  for (std::size_t i = 0; i < solid->sab.size(); ++i) solid->sab[i] = static_cast<std::uint8_t>(i);
  Folder3D folder;
  const std::string text = savedText3d(drawing, folder.path() / "data.dxf");
  const Groups3D groups = groups3dOf(text);
  std::size_t start = 0;
  while (start < groups.size() && !(groups[start].first == 2 && groups[start].second == "ACDSDATA")) ++start;
  ASSERT_LT(start, groups.size());
  std::size_t header = 0;
  while (!(groups[start + 1 + header].first == 0 && groups[start + 1 + header].second == "ACDSRECORD")) ++header;
  EXPECT_EQ(header, 93u);
  EXPECT_EQ(groups[start + 1], (std::pair<int, std::string>{70, "2"}));
  EXPECT_EQ(groups[start + header], (std::pair<int, std::string>{284, "1"}));

  const Groups3D record(groups.begin() + static_cast<std::ptrdiff_t>(start + 1 + header), groups.end());
  EXPECT_EQ(values3d(record, 320), values3d(record3d(groups, "3DSOLID"), 5));
  EXPECT_EQ(values3d(record, 94), std::vector<std::string>{"300"});
  const std::vector<std::string> lines = values3d(record, 310);
  // 300 bytes at two hex digits each make 600 characters, split into lines of at most 254: 254 +
  // 254 + 92, that is 127, 127 and 46 bytes.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 254u);
  EXPECT_EQ(lines[1].size(), 254u);
  EXPECT_EQ(lines[2].size(), 92u);
  // Hex digits follow byte order, so bytes 0 to 3 give 00010203.
  EXPECT_EQ(lines[0].substr(0, 8), "00010203");
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4), "2A2B");  // bytes 298 and 299, low byte
  EXPECT_EQ(groups.back(), (std::pair<int, std::string>{0, "EOF"}));
  EXPECT_EQ(testing::dxfStructureProblems(text, {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS",
                                                 "ACDSDATA"}),
            std::vector<std::string>{});
}

TEST(DxfWriteAcisData, NoAcisRecordsNoSection) {
  engine::Drawing drawing;
  // A drawing whose only entity is a 3D face has no ACIS records, so no ACDSDATA section is
  // written.
  add3d<engine::Face3DEntity>(drawing, Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0});
  Folder3D folder;
  const std::string text = savedText3d(drawing, folder.path() / "none.dxf");
  EXPECT_EQ(text.find("ACDSDATA"), std::string::npos);
}

// ---- surfaces ----

engine::SurfaceData extrudedSurface(std::size_t curvesInFirstField) {
  // An EXTRUDEDSURFACE data set with every field of its layout present. All fields are empty
  // except the first, which holds `curvesInFirstField` copies of one embedded curve.
  engine::SurfaceData data;
  data.className = "EXTRUDEDSURFACE";
  data.u = 4;
  data.v = 5;
  data.fields.resize(engine::surfaceFieldLayout("EXTRUDEDSURFACE").size());
  engine::EmbeddedEntity curve;
  curve.type = 19;
  curve.bits = 12;
  curve.data = {0xAB, 0xC0};
  data.fields.front().curves.assign(curvesInFirstField, curve);
  return data;
}

TEST(DxfWrite3D, SurfaceClassRecordOnlyWhenItsFieldsFit) {
  engine::Drawing drawing;
  engine::Solid3DEntity surface;
  surface.kind = engine::SolidKind::Surface;
  surface.sab = {1, 2, 3};
  // Two curves in the first field do not fit the class record, so a plain SURFACE record is
  // written, ending with u and v as 71 4 and 72 5.
  surface.setSurfaceData(extrudedSurface(2));
  const Groups3D plain = written3d(drawing, surface);
  EXPECT_EQ(plain.front().second, "SURFACE");
  EXPECT_EQ(values3d(plain, 100), (std::vector<std::string>{"AcDbEntity", "AcDbModelerGeometry", "AcDbSurface"}));
  EXPECT_EQ(values3d(plain, 71), std::vector<std::string>{"4"});
  EXPECT_EQ(values3d(plain, 72), std::vector<std::string>{"5"});
  // Nothing follows the u and v counts, so no class fields were written.
  EXPECT_EQ(plain.back(), (std::pair<int, std::string>{72, "5"}));

  // With one curve the fields fit, and the record is written under the class name with its own
  // subclass marker.
  surface.setSurfaceData(extrudedSurface(1));
  const Groups3D fitted = written3d(drawing, surface);
  EXPECT_EQ(fitted.front().second, "EXTRUDEDSURFACE");
  EXPECT_EQ(values3d(fitted, 100).back(), "AcDbExtrudedSurface");
  const auto& layout = engine::surfaceFieldLayout("EXTRUDEDSURFACE");
  ASSERT_EQ(layout.front().valueType, engine::SurfaceValueType::Curves);
  // The curve: its stored number, its length in bits, its bytes.
  const auto at = std::find(fitted.begin(), fitted.end(), std::pair<int, std::string>{100, "AcDbExtrudedSurface"});
  ASSERT_NE(at, fitted.end());
  // The curve's stored type is written under the layout's first code, then its bit length under 90
  // and its bytes as hex under 310.
  EXPECT_EQ(*(at + 1), (std::pair<int, std::string>{layout.front().code, "19"}));
  EXPECT_EQ(*(at + 2), (std::pair<int, std::string>{90, "12"}));
  EXPECT_EQ(*(at + 3), (std::pair<int, std::string>{310, "ABC0"}));
}

// ---- regions ----

TEST(DxfWriteRegions, RegionBecomesAnAcisRegionAndReadsBackAsANativeRegion) {
  engine::Drawing drawing;
  auto* region = add3d<engine::RegionEntity>(drawing);
  // A clockwise outer loop starting at (2, 0) and a counter-clockwise hole.
  region->addLoop(loop3d({{2, 0}, {0, 0}, {0, 2}, {2, 2}}));
  region->addLoop(loop3d({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}));
  region->layer = "0";

  // regionAsAcis builds a Region solid with one face from the outer loop and its hole.
  const std::unique_ptr<engine::Solid3DEntity> solid = regionAsAcis(*region);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->kind, engine::SolidKind::Region);
  ASSERT_FALSE(core::isError(solid->body()));
  EXPECT_EQ(core::valueOf(solid->body()).faceCount(), 1);

  Folder3D folder;
  const Groups3D groups = groups3dOf(savedText3d(drawing, folder.path() / "region.dxf"));
  const Groups3D record = record3d(groups, "REGION");
  ASSERT_FALSE(record.empty());
  // The ACIS form takes the place of the polyline fallback, so no LWPOLYLINE is written.
  EXPECT_TRUE(record3d(groups, "LWPOLYLINE").empty());
  EXPECT_EQ(values3d(groups, 320), values3d(record, 5));

  engine::Drawing read;
  ASSERT_EQ(loadDxf(read, folder.path() / "region.dxf"), "");
  ASSERT_EQ(read.entities().size(), 1u);
  // The REGION record reads back as a RegionEntity with loops, not as a solid.
  const auto* back = dynamic_cast<const engine::RegionEntity*>(read.entities().front().get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->loops.size(), 2u);
  // Outer loop counter-clockwise from its lowest-left vertex, the hole turned.
  EXPECT_EQ(back->loops[0].vertices, (std::vector<Vector2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  EXPECT_EQ(back->loops[1].vertices, (std::vector<Vector2>{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}}));
}

TEST(DxfWriteRegions, UnchangedRegionReusesItsSolidAChangedOneIsBuiltAgain) {
  engine::RegionEntity region;
  region.addLoop(loop3d({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0, 0, 0}));
  // The source records the loops, normal and elevation that the cached solid was made from; while
  // the region still matches them, regionAsAcis returns that solid's data.
  auto source = std::make_shared<engine::RegionSource>();
  auto cached = std::make_shared<engine::Solid3DEntity>();
  cached->kind = engine::SolidKind::Region;
  cached->sab = {7, 7, 7};  // recognisable, not a model the kernel could make
  source->solid = cached;
  source->loops = region.loops;
  source->normal = region.normal;
  source->elevation = region.elevation;
  region.source = source;
  region.layer = "Walls";

  // Asked twice to show that reuse leaves the cache usable and copies the region's layer onto each
  // result.
  for (int twice = 0; twice < 2; ++twice) {
    const auto reused = regionAsAcis(region);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->sab, cached->sab);
    EXPECT_EQ(reused->layer, "Walls");
  }
  // Changing one bulge makes the region differ from its source, so a new model is built.
  region.loops[0].bulges[1] = 0.25;
  const auto rebuilt = regionAsAcis(region);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt->sab, cached->sab);
  EXPECT_EQ(rebuilt->kind, engine::SolidKind::Region);
  EXPECT_EQ(rebuilt->layer, "Walls");
}

TEST(DxfWriteRegions, LoopsThatMakeNoFaceGiveNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // No loops, single-point loops, a NaN bulge and an infinite coordinate each make no face, so no
  // solid is returned.
  const std::vector<std::vector<engine::RegionLoop>> cases{
      {},
      {loop3d({{0, 0}}), loop3d({{5, 5}})},
      {loop3d({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, nan, 0, 0})},
      {loop3d({{0, 0}, {2, 0}, {std::numeric_limits<double>::infinity(), 2}})},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    engine::RegionEntity region;
    region.loops = cases[i];
    EXPECT_EQ(regionAsAcis(region), nullptr) << i;
  }
}

TEST(DxfWriteRegions, UnconvertibleRegionFallsBackToOnePolylinePerLoop) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  engine::Drawing drawing;
  auto* region = add3d<engine::RegionEntity>(drawing);
  region->addLoop(loop3d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  region->addLoop(loop3d({{1, 1}, {2, 1}, {2, 2}}, {0, 0.5}));
  // The NaN bulge in the third loop keeps the region from converting, so it is written as one
  // closed LWPOLYLINE per loop.
  region->addLoop(loop3d({{5, 5}, {6, 5}, {6, 6}}, {0, nan, 0}));
  region->elevation = 3;
  region->setXdata("SHOP", {engine::XdataValue{1000, std::string("kept")}});

  WriterContext context(drawing);
  const Writer3DScope scope(context);
  planHandles(context);
  // The region's own planned handle, which the fallback gives to its last polyline.
  const std::string regionHandle = handleToHex(context.entityHandles.at(region));
  std::ostringstream out;
  writeEntity(out, *region);
  const Groups3D groups = groups3dOf(out.str());

  std::vector<Groups3D> records;
  for (const auto& [code, value] : groups) {
    if (code == 0) {
      EXPECT_EQ(value, "LWPOLYLINE");
      records.emplace_back();
    } else {
      records.back().emplace_back(code, value);
    }
  }
  ASSERT_EQ(records.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const Groups3D& r = records[i];
    // Each polyline's 1070 values are its loop position, 0 to 2, and the loop count, 3. 38 carries
    // the elevation 3, and 90 the vertex count.
    EXPECT_EQ(values3d(r, 1070), (std::vector<std::string>{std::to_string(i), "3"})) << i;
    EXPECT_EQ(values3d(r, 38), std::vector<std::string>{"3.0"}) << i;
    EXPECT_EQ(values3d(r, 70), std::vector<std::string>{"1"}) << i;
    EXPECT_EQ(values3d(r, 90), std::vector<std::string>{std::to_string(region->loops[i].vertices.size())}) << i;
    const bool last = i == 2;
    // Only the last polyline takes the region's handle and, with a second 1001, the region's own
    // SHOP data. The others get handles of their own, checked distinct below.
    EXPECT_EQ(values3d(r, 5).front() == regionHandle, last) << i;
    EXPECT_EQ(values3d(r, 1001).size(), last ? 2u : 1u) << i;
  }
  EXPECT_NE(values3d(records[0], 5), values3d(records[1], 5));
  // Zero and absent bulges are not written, so loop two has a single 42 holding 0.5.
  EXPECT_EQ(values3d(records[1], 42), std::vector<std::string>{"0.5"});
  // A bulge that is not a number counts as set; it is written as 0.
  EXPECT_EQ(values3d(records[2], 42), std::vector<std::string>{"0.0"});
  EXPECT_EQ(values3d(records[2], 1000), std::vector<std::string>{"kept"});
}

// ---- faces, meshes, lights, sections ----

TEST(DxfWrite3D, FaceCornersAndEdgeFlags) {
  engine::Drawing drawing;
  engine::Face3DEntity face({0, 0, 1}, {4, 0, 1}, {4, 3, 2}, {0, 3, 2});
  // Edge flags of 0 write no 70 group; 5 writes it.
  EXPECT_EQ(values3d(written3d(drawing, face), 70), std::vector<std::string>{});
  face.edgeFlags = 5;
  const Groups3D groups = written3d(drawing, face);
  EXPECT_EQ(groups.front().second, "3DFACE");
  EXPECT_EQ(values3d(groups, 70), std::vector<std::string>{"5"});
  // Corner groups are 10, 20 and 30 plus the corner number for x, y and z. 12 is the third
  // corner's x, 4; 23 is the fourth corner's y, 3; 33 is the fourth corner's z, 2.
  EXPECT_EQ(values3d(groups, 12), std::vector<std::string>{"4.0"});
  EXPECT_EQ(values3d(groups, 23), std::vector<std::string>{"3.0"});
  EXPECT_EQ(values3d(groups, 33), std::vector<std::string>{"2.0"});
}

TEST(DxfWrite3D, PolyfaceFaceIndexesOnlyWhenSet) {
  engine::Drawing drawing;
  engine::PolyfaceEntity mesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 2, -3, 0}});
  const Groups3D groups = written3d(drawing, mesh);
  // Three vertices and one face make four VERTEX records, because the face is written as a VERTEX
  // too.
  EXPECT_EQ(values3d(groups, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX",
                                                            "SEQEND"}));
  // 64 on the header, 192 on each point vertex and 128 on the face record.
  EXPECT_EQ(values3d(groups, 70), (std::vector<std::string>{"64", "192", "192", "192", "128"}));
  // The header's 71 and 72 give 3 vertices and 1 face. The face record's 71, 72 and 73 give its
  // indices 1, 2 and -3 with the sign kept, and its zero fourth index writes no 74.
  EXPECT_EQ(values3d(groups, 71), (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(values3d(groups, 72), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(values3d(groups, 73), std::vector<std::string>{"-3"});
  EXPECT_EQ(values3d(groups, 74), std::vector<std::string>{});
}

TEST(DxfWrite3D, PolygonMeshFlagsAndVertices) {
  engine::Drawing drawing;
  engine::MeshEntity mesh(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, true, true);
  const Groups3D groups = written3d(drawing, mesh);
  // A 2 by 2 mesh closed both ways writes 49 on the header (16 for a mesh, plus 1 and 32 for the
  // two closed directions) and 64 on each of its four vertices.
  EXPECT_EQ(values3d(groups, 70), (std::vector<std::string>{"49", "64", "64", "64", "64"}));
  EXPECT_EQ(values3d(groups, 100).at(1), "AcDbPolygonMesh");
  // The last vertex's z, 1, is the last 30 group.
  EXPECT_EQ(values3d(groups, 30).back(), "1.0");
}

TEST(DxfWrite3D, SubdivisionMeshLists) {
  engine::Drawing drawing;
  engine::SubDMeshData data;
  data.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  data.faces = {{0, 1, 2, 3}, {0, 2, 3}};
  data.edges = {{0, 1}, {1, 2}};
  data.creases = {0.5};
  data.level = 1;
  engine::SubDMeshEntity mesh(data);
  const Groups3D groups = written3d(drawing, mesh);
  EXPECT_EQ(groups.front().second, "MESH");
  // 92 is the vertex count. 93 is the face list's length, 9, which counts each face's size entry:
  // 1 + 4 for the quad and 1 + 3 for the triangle.
  EXPECT_EQ(values3d(groups, 92), std::vector<std::string>{"4"});
  EXPECT_EQ(values3d(groups, 93), std::vector<std::string>{"9"});
  // 90 holds the face list, then the edge vertex pairs 0 1 and 1 2, then a final 0.
  EXPECT_EQ(values3d(groups, 90), (std::vector<std::string>{"4", "0", "1", "2", "3", "3", "0", "2", "3", "0", "1",
                                                             "1", "2", "0"}));
  // Two edges but only one crease given: 95 gives 2, and 140 pads the missing crease with 0.
  EXPECT_EQ(values3d(groups, 95), std::vector<std::string>{"2"});
  EXPECT_EQ(values3d(groups, 140), (std::vector<std::string>{"0.5", "0.0"}));
}

TEST(DxfWrite3D, LightColourAndExactAngles) {
  engine::Drawing drawing;
  engine::LightEntity light;
  light.hotspot = 0.7853981633974483;
  light.lightColor = 0xC2102030;
  light.lightAci = 5;
  Groups3D groups = written3d(drawing, light);
  // The hotspot is written in degrees; multiplying the written 50 by pi/180 must give back exactly
  // the radians set.
  EXPECT_EQ(std::stod(values3d(groups, 50).front()) * 0.017453292519943295, 0.7853981633974483);
  EXPECT_EQ(values3d(groups, 63), std::vector<std::string>{"5"});
  // With an index set, 63 carries it, and 421 carries the packed colour's low 24 bits, 0x102030.
  EXPECT_EQ(values3d(groups, 421), std::vector<std::string>{std::to_string(0x102030)});

  const struct {
    std::uint32_t packed;
    const char* aci;
    bool rgb;
  } cases[] = {{0xC0000000, "256", false}, {0xC1000000, "0", false}, {0xC8000000, "257", false},
               {0xC3000003, "3", false},   {0xC2FF0000, "1", true}};
  // With no index set, each packed value alone decides what 63 reads and whether a 421 group is
  // written, as the cases list.
  light.lightAci = -1;
  for (const auto& c : cases) {
    light.lightColor = c.packed;
    groups = written3d(drawing, light);
    EXPECT_EQ(values3d(groups, 63), std::vector<std::string>{c.aci}) << c.packed;
    EXPECT_EQ(values3d(groups, 421).size(), c.rgb ? 1u : 0u) << c.packed;
  }
}

TEST(DxfWrite3D, SectionRecordsItsSettingsObject) {
  engine::Drawing drawing;
  engine::SectionEntity section;
  section.name = "A";
  section.setVertices({{0, 0, 0}, {10, 0, 0}});
  section.setBackLine({{0, 5, 0}});
  section.settingsType = 3;
  section.indicatorColor = 0xC2010203;
  // No handles are planned here, yet the record still gets a handle, which its settings entry
  // names as its owner.
  WriterContext context(drawing);
  const Writer3DScope scope(context);
  std::ostringstream out;
  writeEntity(out, section);
  const Groups3D groups = groups3dOf(out.str());
  EXPECT_EQ(groups.front().second, "SECTIONOBJECT");
  // 92 counts the 2 vertices, 93 the 1 back-line point, and 420 holds the indicator colour's low
  // 24 bits.
  EXPECT_EQ(values3d(groups, 92), std::vector<std::string>{"2"});
  EXPECT_EQ(values3d(groups, 93), std::vector<std::string>{"1"});
  EXPECT_EQ(values3d(groups, 420), std::vector<std::string>{std::to_string(0x010203)});
  // Writing the section queues one settings object in the context, owned by the section's handle
  // and with a different handle of its own.
  ASSERT_EQ(context.sectionSettings.size(), 1u);
  EXPECT_EQ(context.sectionSettings[0].ownerHandle, values3d(groups, 5).front());
  EXPECT_EQ(context.sectionSettings[0].settingsType, 3);
  EXPECT_NE(context.sectionSettings[0].handle, context.sectionSettings[0].ownerHandle);
}

TEST(DxfWrite3D, FacesMeshesLightsAndSectionsReadBack) {
  engine::Drawing drawing;
  add3d<engine::Face3DEntity>(drawing, Vector3{0, 0, 1}, Vector3{4, 0, 1}, Vector3{4, 3, 2}, Vector3{0, 3, 2})
      ->edgeFlags = 2;
  add3d<engine::MeshEntity>(drawing, 2, 2, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, true,
                            false);
  add3d<engine::PolyfaceEntity>(drawing, std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}},
                                std::vector<engine::PolyfaceFace>{{1, 2, -3, 4}, {1, 3, 4, 0}});
  engine::SubDMeshData data;
  data.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  data.faces = {{0, 1, 2, 3}};
  data.edges = {{0, 1}};
  data.creases = {1.0};
  add3d<engine::SubDMeshEntity>(drawing, data);
  auto* light = add3d<engine::LightEntity>(drawing);
  light->name = "Lamp";
  light->lightType = static_cast<std::int32_t>(engine::LightType::Spot);
  light->position = {1, 2, 3};
  light->hotspot = 0.3;
  // A true colour's index is written beside it and read back as its stored one.
  light->lightAci = 7;
  auto* section = add3d<engine::SectionEntity>(drawing);
  section->name = "Cut";
  section->setVertices({{0, 0, 0}, {10, 0, 0}});
  Folder3D folder;
  // No ACIS entity is present, so ACDSDATA is not among the required sections.
  EXPECT_EQ(readBack3d(drawing, folder.path(), false), std::vector<std::string>{});
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

TEST(DxfWrite3D, BodiesAndSurfacesReadBack) {
  engine::Drawing drawing;
  auto* body = add3d<engine::Solid3DEntity>(drawing);
  body->kind = engine::SolidKind::Body;
  body->sab = {1, 2, 3, 4};
  auto* surface = add3d<engine::Solid3DEntity>(drawing);
  surface->kind = engine::SolidKind::Surface;
  surface->sab = {5, 6, 7};
  surface->guid = "{12345678-1234-4234-8234-123456789abc}";
  surface->setSurfaceData(extrudedSurface(1));
  Folder3D folder;
  // A body and a surface whose class fields fit need the ACDSDATA section, and both must read back
  // with no differences.
  EXPECT_EQ(readBack3d(drawing, folder.path(), true), std::vector<std::string>{});
}

}  // namespace
}  // namespace torv::io::dxf

namespace torv::io::dxf {
namespace {

TEST(DxfWriteRegions, PolylineFallbackReadsBackAsTheSameRegion) {
  engine::Drawing drawing;
  auto* region = add3d<engine::RegionEntity>(drawing);
  // Loops of one point make no face.
  region->addLoop(loop3d({{1, 1}}, {0}));
  region->addLoop(loop3d({{2, 1}}, {0.5}));
  region->addLoop(loop3d({{5, 5}}, {0}));
  region->setXdata("SHOP", {engine::XdataValue{1000, std::string("kept")}});
  // No single-point loop makes a face, so the region takes the polyline fallback; read back, the
  // polylines must compare equal to the original region.
  ASSERT_EQ(regionAsAcis(*region), nullptr);
  Folder3D folder;
  EXPECT_EQ(readBack3d(drawing, folder.path(), false), std::vector<std::string>{});
}

}  // namespace
}  // namespace torv::io::dxf
