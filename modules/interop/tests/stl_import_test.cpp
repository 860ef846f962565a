/*
 * Tests importing STL meshes into a Design. Each test writes facets as a binary STL with
 * writeStlFile, then calls importStl, which opens the mesh in an empty design, or importStlInto,
 * which adds it as a new component placed in an existing one. It then checks the report, the
 * components and bodies made, the undo history and the exact refusals. The unit cube built from
 * six quads is the shared closed mesh, and dropping or adding facets makes it open or degenerate.
 * Failed imports must leave the design and its undo history as they were.
 */
#include "torv/interop/stl_import.hpp"

#include "fixtures.hpp"
#include "torv/interop/stl_file.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using model::Design;
using testing::expectRefusal;
using testing::ok;
using testing::ScratchFolder;
using testing::text;

// The twelve facets of the unit cube, wound outwards; the last two close the top.
std::vector<StlTriangle> cubeFacets() {
  // The bottom four corners at z = 0, then the top four at z = 1, in the same order.
  const math::Vector3 p[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Each quad runs counter-clockwise seen from outside: {0, 3, 2, 1} is the bottom seen from below
  // and {4, 5, 6, 7} is the top seen from above.
  const int quads[6][4] = {{0, 3, 2, 1}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}};
  std::vector<StlTriangle> facets;
  for (const auto& q : quads) {
    // Each quad is split along its q0–q2 diagonal into two triangles that keep the quad's winding;
    // the normals are left empty.
    facets.push_back({{}, {p[q[0]], p[q[1]], p[q[2]]}});
    facets.push_back({{}, {p[q[0]], p[q[2]], p[q[3]]}});
  }
  return facets;
}

fs::path written(const ScratchFolder& folder, const std::string& name, const std::vector<StlTriangle>& facets) {
  const fs::path path = folder / name;
  // EXPECT rather than ASSERT, so a failed write is reported in the calling test and the path is
  // still returned.
  EXPECT_EQ(writeStlFile(path, facets, true, ""), "");
  return path;
}

TEST(StlImport, ClosedCubeOpensAsASolid) {
  ScratchFolder folder;
  Design d(model::featureRegistry());
  // With default options, the file's stem "bracket" names both the root component and the body.
  const StlImportReport report = ok(importStl(d, written(folder, "bracket.stl", cubeFacets()), {}));
  EXPECT_TRUE(report.solid);
  EXPECT_EQ(report.triangles, 12u);
  EXPECT_EQ(report.skipped, 0u);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.component, d.root);
  EXPECT_EQ(d.findComponent(d.root)->name, "bracket");
  EXPECT_EQ(d.findBody(report.body)->name, "bracket");
  // A volume of 1 shows that the twelve facets were closed into a solid.
  EXPECT_NEAR(testing::volumeOf(d.findBody(report.body)->shape), 1, 1e-9);
  ASSERT_FALSE(d.undoNames().empty());
  // The undo step is named with the full file name, extension included.
  EXPECT_EQ(d.undoNames().front(), "Import bracket.stl");
}

TEST(StlImport, OpenBoxAndDegenerateFacetsWarn) {
  ScratchFolder folder;
  std::vector<StlTriangle> facets = cubeFacets();
  // Keeping the first ten facets drops the two top triangles, which leaves the top square's four
  // edges open.
  facets.resize(10);
  // Three equal corners make a triangle with no area; it is counted in skipped, not in triangles.
  facets.push_back({{}, {math::Vector3{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}});
  Design d(model::featureRegistry());
  const StlImportReport report = ok(importStl(d, written(folder, "box.stl", facets), {}));
  EXPECT_FALSE(report.solid);
  EXPECT_EQ(report.triangles, 10u);
  EXPECT_EQ(report.skipped, 1u);
  EXPECT_EQ(report.warnings, (std::vector<std::string>{
                                 "the mesh does not close (4 open edges): it is a surface, with no volume",
                                 "1 triangles with no area were left out"}));
}

TEST(StlImport, UnitScalesTheCorners) {
  ScratchFolder folder;
  std::vector<StlTriangle> facets = cubeFacets();
  for (auto& f : facets) {
    // Moves the cube to span (1, 2, 3) to (2, 3, 4) in inches, so the lowest corner is 25.4, 50.8
    // and 76.2 mm.
    for (auto& c : f.corners) c = c + math::Vector3{1, 2, 3};
  }
  Design d(model::featureRegistry());
  StlImportOptions inches;
  inches.unit = "in";
  const StlImportReport report = ok(importStl(d, written(folder, "in.stl", facets), inches));
  const math::Bounds3 bounds = d.findBody(report.body)->shape.bounds();
  EXPECT_NEAR(bounds.min.x, 25.4, 1e-3);
  EXPECT_NEAR(bounds.min.y, 50.8, 1e-3);
  EXPECT_NEAR(bounds.min.z, 76.2, 1e-3);

  Design other(model::featureRegistry());
  StlImportOptions yards;
  yards.unit = "yd";
  // An unknown unit is refused, and the message lists the units that are accepted.
  expectRefusal(importStl(other, folder / "in.stl", yards), core::code::refused,
                "\"yd\" is not a unit an STL file is read in (mm, cm, m, in, ft).");
}

TEST(StlImport, FailuresLeaveTheDesignAsItWas) {
  ScratchFolder folder;
  Design d(model::featureRegistry());
  const fs::path empty = written(folder, "empty.stl", {});
  // The empty file reads without error but has no triangle with an area; the message names the
  // file without its folder.
  expectRefusal(importStl(d, empty, {}), core::code::refused,
                "The STL file empty.stl cannot be made a body: the mesh has no triangle with an area");
  EXPECT_TRUE(d.undoNames().empty());
  // The failed import must not rename the root component after the file.
  EXPECT_NE(d.findComponent(d.root)->name, "empty");

  const fs::path missing = folder / "missing.stl";
  // A file that cannot be read gives writeFailed, with the full path and the reader's own message
  // appended.
  expectRefusal(importStl(d, missing, {}), core::code::writeFailed,
                "The STL file " + text(missing) + " could not be read: Cannot open " + text(missing) + ".");

  (void)ok(importStl(d, written(folder, "cube.stl", cubeFacets()), {}));
  // Once the design holds a body, importStl refuses and points to importing as a component.
  expectRefusal(importStl(d, folder / "cube.stl", {}), core::code::refused,
                "An STL file is opened as a new design into an empty one: import it into this design as a component "
                "instead.");

  const std::size_t components = d.components.size();
  // A refused importStlInto adds neither a component nor an occurrence.
  expectRefusal(importStlInto(d, d.root, empty, {}), core::code::refused,
                "The STL file empty.stl cannot be made a body: the mesh has no triangle with an area");
  EXPECT_EQ(d.components.size(), components);
  EXPECT_TRUE(d.findComponent(d.root)->occurrences.empty());
  // An id that names no component is refused.
  expectRefusal(importStlInto(d, model::ComponentId(987654), empty, {}), core::code::refused,
                "There is no such component to import into.");
}

TEST(StlImport, IntoAComponent) {
  ScratchFolder folder;
  Design d(model::featureRegistry());
  (void)ok(d.addBody(d.root, testing::cube(5), "Base"));
  // The root already holds a body, so the mesh goes into a new component, which report.component
  // names.
  const StlImportReport report = ok(importStlInto(d, d.root, written(folder, "lid.stl", cubeFacets()), {}));
  ASSERT_EQ(d.findComponent(d.root)->occurrences.size(), 1u);
  const model::Occurrence* placed = d.findOccurrence(d.findComponent(d.root)->occurrences[0]);
  EXPECT_EQ(placed->component, report.component);
  // The new component is placed with the identity matrix.
  EXPECT_EQ(placed->transform, math::Matrix4{});
  EXPECT_EQ(d.findComponent(report.component)->name, "lid");
  EXPECT_EQ(d.undoNames().front(), "Import lid.stl");
  // One undo removes the placement, showing that the import was a single step.
  EXPECT_TRUE(d.undo());
  EXPECT_TRUE(d.findComponent(d.root)->occurrences.empty());
}

TEST(StlImport, TooManyFacets) {
  ScratchFolder folder;
  const StlTriangle one{{}, {math::Vector3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  // 200001 copies of one triangle: one more than the default limit that the message names.
  const fs::path big = written(folder, "big.stl", std::vector<StlTriangle>(200001, one));
  Design d(model::featureRegistry());
  expectRefusal(importStl(d, big, {}), core::code::refused,
                "The STL file big.stl cannot be made a body: the mesh has 200001 triangles; at most 200000 are made "
                "a body");
  StlImportOptions few;
  // Lowering maxTriangles to 11 refuses the 12-facet cube with the same message.
  few.maxTriangles = 11;
  expectRefusal(importStl(d, written(folder, "c.stl", cubeFacets()), few), core::code::refused,
                "The STL file c.stl cannot be made a body: the mesh has 12 triangles; at most 11 are made a body");
}

}  // namespace
}  // namespace torv::kest::interop
