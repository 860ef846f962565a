/*
 * Tests STL export across several cases: the binary file size and outward normals of a single
 * cube, and option and unit validation ahead of any writing. It also covers refusal when nothing
 * is reachable from the root, a component placed twice, inch output in ASCII with a mirrored
 * placement, one file per body or per component with cleaned-up names, and the message for an
 * unwritable path.
 */
#include "torv/interop/mesh_export.hpp"

#include <cmath>
#include <fstream>

#include "fixtures.hpp"
#include "torv/interop/stl_file.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using model::BodyId;
using model::ComponentId;
using model::Design;
using testing::cube;
using testing::expectRefusal;
using testing::ok;
using testing::placedComponent;
using testing::ScratchFolder;
using testing::text;

constexpr const char* kNoMeshBody = "There is nothing to export: the design has no body.";
constexpr const char* kBadOptions =
    "A mesh's deviation is 0 (automatic) or more, and its angle more than 0 and at most 90 degrees.";

// Adds a cube of side size (10 mm by default) with its lowest corner at corner.
BodyId addMeshCube(Design& d, ComponentId component, const std::string& name, double size = 10,
               math::Vector3 corner = {}) {
  return ok(d.addBody(component, cube(size, corner), name));
}

// readStlFile returns an empty string on success, so any reason it gives fails the check.
StlData readBack(const fs::path& path) {
  StlData data;
  EXPECT_EQ(readStlFile(path, data), "");
  return data;
}

math::Bounds3 boundsOf(const StlData& data) {
  math::Bounds3 bounds;
  for (const auto& t : data.triangles) {
    for (const auto& c : t.corners) bounds.add(c);
  }
  return bounds;
}

TEST(StlExport, OneCubeWholeAsBinary) {
  Design d(model::featureRegistry());
  d.findComponent(d.root)->name = "Design";
  addMeshCube(d, d.root, "Cube");
  ScratchFolder folder;
  const StlExportOptions options;
  const std::uint64_t counted = ok(stlTriangleCount(d, options));
  const MeshExportReport report = ok(exportStl(d, folder / "cube.stl", options));
  EXPECT_EQ(report.triangles, counted);
  EXPECT_EQ(report.triangles, 12u);
  EXPECT_EQ(report.bodies, 1);
  ASSERT_EQ(report.files.size(), 1u);
  EXPECT_EQ(report.files[0], folder / "cube.stl");
  // A binary STL has an 80-byte header and a 4-byte count, then 50 bytes per triangle: 12
  // triangles give 84 + 600 = 684 bytes.
  EXPECT_EQ(fs::file_size(folder / "cube.stl"), 84 + 50 * report.triangles);
  const StlData data = readBack(folder / "cube.stl");
  // The stored name begins with the root component's name followed by "solid".
  EXPECT_EQ(data.name.rfind("Design solid", 0), 0u);
  // Every normal points out of the cube: away from its centre.
  for (const auto& t : data.triangles) {
    const math::Vector3 centre = (t.corners[0] + t.corners[1] + t.corners[2]).divided(3);
    EXPECT_GT(math::dot(t.normal, centre - math::Vector3{5, 5, 5}), 0);
    EXPECT_NEAR(t.normal.length(), 1, 1e-6);
  }
  // A successful write leaves no ".part" file behind.
  EXPECT_FALSE(fs::exists(folder / "cube.stl.part"));
}

TEST(StlExport, OptionsAreCheckedBeforeAnything) {
  Design d(model::featureRegistry());
  addMeshCube(d, d.root, "Cube");
  ScratchFolder folder;
  struct Case {
    double deviation;
    double angle;
    bool ok;
  };
  // Each row is deviation, angle and whether the pair is valid. An angle of 90 is allowed but 90.5
  // and 0 are not, and negative, NaN or infinite deviations and a NaN angle are refused.
  const Case cases[] = {{0, 90, true},       {0.5, 1, true},         {0, 90.5, false},         {0, 0, false},
                        {-0.1, 20, false},   {NAN, 20, false},       {INFINITY, 20, false},    {0, NAN, false}};
  for (const Case& c : cases) {
    StlExportOptions options;
    options.deviation = c.deviation;
    options.angle = c.angle;
    // Valid options are checked through the triangle count; invalid ones go through exportStl,
    // which must refuse with the shared message.
    auto counted = stlTriangleCount(d, options);
    if (c.ok) {
      EXPECT_FALSE(core::isError(counted)) << c.deviation << " " << c.angle;
    } else {
      expectRefusal(exportStl(d, folder / "x.stl", options), core::code::refused, kBadOptions);
    }
  }
  StlExportOptions yards;
  yards.unit = "yd";
  expectRefusal(exportStl(d, folder / "x.stl", yards), core::code::refused,
                "\"yd\" is not a unit a mesh is written in (mm, cm, m, in, ft).");
  // Every refusal came before writing, so the target file never appears.
  EXPECT_FALSE(fs::exists(folder / "x.stl"));
}

TEST(StlExport, NothingToExport) {
  ScratchFolder folder;
  Design empty(model::featureRegistry());
  expectRefusal(exportStl(empty, folder / "x.stl", {}), core::code::refused, kNoMeshBody);
  // Bodies only in a component placed nowhere: the whole design shows none.
  Design loose(model::featureRegistry());
  // newComponent makes a component with no occurrence, so its cube is unreachable from the root.
  addMeshCube(loose, loose.newComponent("Loose"), "Box");
  expectRefusal(exportStl(loose, folder / "x.stl", {}), core::code::refused, kNoMeshBody);
  EXPECT_FALSE(fs::exists(folder / "x.stl"));
}

TEST(StlExport, ComponentPlacedTwiceIsMeshedOnce) {
  Design d(model::featureRegistry());
  const ComponentId part = placedComponent(d, "Part");
  addMeshCube(d, part, "Box");
  (void)ok(d.placeComponent(d.root, part, math::Matrix4::translation({100, 0, 0})));
  ScratchFolder folder;
  const MeshExportReport report = ok(exportStl(d, folder / "two.stl", {}));
  EXPECT_EQ(report.bodies, 1);
  // There is one body, but each of its two placements contributes 12 triangles. The second
  // placement is shifted 100 mm, stretching the bounds from 0 to 110.
  EXPECT_EQ(report.triangles, 24u);
  const math::Bounds3 bounds = boundsOf(readBack(folder / "two.stl"));
  EXPECT_NEAR(bounds.min.x, 0, 1e-6);
  EXPECT_NEAR(bounds.max.x, 110, 1e-6);
}

TEST(StlExport, UnitAndMirrorAndAscii) {
  Design d(model::featureRegistry());
  const model::OccurrenceId placed = ok(d.addComponent(d.root, "Part", {}));
  // A 25.4 mm cube is exactly 1 inch, so its side is 1 when written in inches.
  addMeshCube(d, d.findOccurrence(placed)->component, "Box", 25.4);
  // Put into the records directly: editing keeps placements rigid, a mirror
  // comes only from files.
  d.findOccurrence(placed)->transform = math::Matrix4::scaling({-1, 1, 1});
  ScratchFolder folder;
  StlExportOptions options;
  options.unit = "in";
  options.binary = false;
  (void)ok(exportStl(d, folder / "m.stl", options));
  const StlData data = readBack(folder / "m.stl");
  EXPECT_FALSE(data.binary);
  const math::Bounds3 bounds = boundsOf(data);
  // The mirror in x moves the cube to x from -1 to 0, so its centre is (-0.5, 0.5, 0.5).
  EXPECT_NEAR(bounds.min.x, -1, 1e-6);
  EXPECT_NEAR(bounds.max.z, 1, 1e-6);
  // A mirror reverses triangle orientation, yet the normals must still point away from the centre.
  for (const auto& t : data.triangles) {
    const math::Vector3 centre = (t.corners[0] + t.corners[1] + t.corners[2]).divided(3);
    EXPECT_GT(math::dot(t.normal, centre - math::Vector3{-0.5, 0.5, 0.5}), 0);
  }
}

TEST(StlExport, PerBodyAndPerComponentFiles) {
  Design d(model::featureRegistry());
  d.findComponent(d.root)->name = "Top";
  const ComponentId a = placedComponent(d, "A");
  const ComponentId b = placedComponent(d, "a/b:c.");
  addMeshCube(d, a, "Body1");
  addMeshCube(d, b, "Body1", 5);
  addMeshCube(d, b, ". .");
  (void)d.newComponent("Unplaced");
  ScratchFolder folder;
  StlExportOptions perBody;
  perBody.scope = StlScope::body;
  // With body scope, one file is written per body inside the given folder.
  const MeshExportReport bodies = ok(exportStl(d, folder / "bodies", perBody));
  EXPECT_EQ(bodies.bodies, 3);
  ASSERT_EQ(bodies.files.size(), 3u);
  // A duplicate name gets " (2)", and a name made only of dots and spaces falls back to "Body".
  EXPECT_EQ(bodies.files[0].filename(), "Body1.stl");
  EXPECT_EQ(bodies.files[1].filename(), "Body1 (2).stl");
  EXPECT_EQ(bodies.files[2].filename(), "Body.stl");

  StlExportOptions perComponent;
  perComponent.scope = StlScope::component;
  const MeshExportReport components = ok(exportStl(d, folder / "components", perComponent));
  ASSERT_EQ(components.files.size(), 3u);
  // The empty Unplaced component gives no file, and "a/b:c." loses its separators and trailing
  // dot.
  EXPECT_EQ(components.files[0].filename(), "Top.stl");
  EXPECT_EQ(components.files[1].filename(), "A.stl");
  EXPECT_EQ(components.files[2].filename(), "a_b_c.stl");
  // The root's file holds everything placed under it: A's 10 mm cube (12 triangles) and b's two
  // cubes (24), 36 in all. Adding A's 12 and b's 24 gives the total of 72.
  EXPECT_EQ(readBack(components.files[0]).triangles.size(), 36u);
  EXPECT_EQ(components.triangles, 72u);
  EXPECT_EQ(components.bodies, 3);

  // A plain file already sits where the per-body export wants to make its folder.
  const fs::path occupied = folder / "file";
  { std::ofstream(occupied) << "x"; }
  expectRefusal(exportStl(d, occupied, perBody), core::code::writeFailed,
                "The folder " + text(occupied) + " cannot be made.");
}

TEST(StlExport, UnwritableFileIsReported) {
  Design d(model::featureRegistry());
  addMeshCube(d, d.root, "Cube");
  ScratchFolder folder;
  // The parent folder does not exist, so the file cannot be opened.
  const fs::path target = folder / "missing" / "x.stl";
  expectRefusal(exportStl(d, target, {}), core::code::writeFailed,
                "The STL file " + text(target) + " could not be written: Cannot open " + text(target) +
                    " for writing.");
}

}  // namespace
}  // namespace torv::kest::interop
