/*
 * Checks STEP and IGES export of a Design. exportStep and exportIges refuse unknown units and
 * designs without a shaped body before anything is written to disk. They then write one file, or,
 * with per_component, a folder holding one file per component. They report the files, bodies,
 * assemblies and coloured faces they wrote. Several tests read the written file back with
 * geom::step::read or geom::iges::read, so that parts, assemblies, placements and colours are
 * checked in the file itself and not only in the report.
 */
#include "torv/interop/step_export.hpp"

#include <fstream>

#include "fixtures.hpp"
#include "torv/geom/iges.hpp"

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

// The same refusal is expected from STEP, IGES and per-component export alike.
constexpr const char* kNothing = "There is nothing to export: the design has no body.";

BodyId addCube(Design& d, ComponentId component, const std::string& name, double size = 10,
               math::Vector3 corner = {}) {
  return ok(d.addBody(component, cube(size, corner), name));
}

// A body whose shape is empty, put into the records as a reader would.
void addEmptyBody(Design& d) {
  model::DesignBody body;
  // The id comes from the design's allocator, and the body is listed both in the design and in the
  // root's list. Only the shape is left at its default, so it has nothing to export.
  body.id = BodyId(d.allocateId(model::ObjectKind::body));
  body.component = d.root;
  body.name = "Nothing";
  d.bodies.push_back(body);
  d.findComponent(d.root)->bodies.push_back(body.id);
}

TEST(StepExport, UnknownUnitsAreRefusedWithTheCallersText) {
  Design d(model::featureRegistry());
  ScratchFolder folder;
  StepExportOptions step;
  step.unit = "yd";
  expectRefusal(exportStep(d, folder / "a.step", step), core::code::refused,
                "\"yd\" is not a unit a STEP file is written in (mm, cm, m, in, ft).");
  IgesExportOptions iges;
  iges.unit = "feet";
  expectRefusal(exportIges(d, folder / "a.igs", iges), core::code::refused,
                "\"feet\" is not a unit an IGES file is written in (mm, cm, m, in, ft).");
}

// A body without shape counts the same as no body at all. No file is made in any mode, and no
// folder is made in per-component mode.
TEST(StepExport, DesignWithoutBodyWithShapeTouchesNoFile) {
  for (bool withEmptyBody : {false, true}) {
    SCOPED_TRACE(withEmptyBody ? "only an empty body" : "no body");
    Design d(model::featureRegistry());
    if (withEmptyBody) addEmptyBody(d);
    ScratchFolder folder;
    expectRefusal(exportStep(d, folder / "a.step", {}), core::code::refused, kNothing);
    expectRefusal(exportIges(d, folder / "a.igs", {}), core::code::refused, kNothing);
    StepExportOptions perComponent;
    perComponent.per_component = true;
    expectRefusal(exportStep(d, folder / "parts", perComponent), core::code::refused, kNothing);
    EXPECT_FALSE(fs::exists(folder / "a.step"));
    EXPECT_FALSE(fs::exists(folder / "a.igs"));
    EXPECT_FALSE(fs::exists(folder / "parts"));
  }
}

TEST(StepExport, ComponentFilesAreNamedSafelyAndMadeUnique) {
  Design d(model::featureRegistry());
  const char* names[] = {"Part", "Part", "a:b."};
  for (int i = 0; i < 3; ++i) {
    addCube(d, placedComponent(d, names[i], math::Matrix4::translation({20.0 * i, 0, 0})), "Box");
  }
  ScratchFolder folder;
  StepExportOptions options;
  options.per_component = true;
  const auto report = ok(exportStep(d, folder / "parts", options));
  const std::vector<fs::path> files = {folder / "parts" / "Design.step", folder / "parts" / "Part.step",
                                       folder / "parts" / "Part (2).step", folder / "parts" / "a_b.step"};
  EXPECT_EQ(report.files, files);
  for (const auto& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_EQ(report.bodies, 3);
  // The root's file holds four assemblies; the others hold no occurrence.
  EXPECT_EQ(report.assemblies, 4);
  EXPECT_EQ(ok(geom::step::read(files[0], {})).parts.size(), 3u);
  // The root's file holds all three parts through its assemblies, while a component's own file
  // holds just its one cube.
  EXPECT_EQ(ok(geom::step::read(files[2], {})).parts.size(), 1u);
}

TEST(StepExport, ComponentWithoutPartsTakesItsNameAndOneWithNothingIsSkipped) {
  Design d(model::featureRegistry());
  const ComponentId holder = placedComponent(d, "Holder");
  const ComponentId empty = d.newComponent("Empty");
  (void)ok(d.placeComponent(holder, empty, {}));
  d.newComponent("Unplaced");  // holds nothing: no file, no name taken
  addCube(d, placedComponent(d, "Holder"), "Box");
  // A name of only dots leaves nothing usable, and the expected file name is Component.step.
  addCube(d, placedComponent(d, "..."), "Box");
  addCube(d, d.newComponent("Loose"), "Box");  // placed nowhere, written and counted all the same
  ScratchFolder folder;
  StepExportOptions options;
  options.per_component = true;
  const auto report = ok(exportStep(d, folder / "out", options));
  EXPECT_EQ(report.files, (std::vector<fs::path>{folder / "out" / "Design.step", folder / "out" / "Holder (2).step",
                                                 folder / "out" / "Component.step", folder / "out" / "Loose.step"}));
  EXPECT_FALSE(fs::exists(folder / "out" / "Holder.step"));
  EXPECT_EQ(report.bodies, 3);
}

TEST(StepExport, FolderThatIsAFileCannotBeMade) {
  Design d(model::featureRegistry());
  addCube(d, d.root, "Box");
  ScratchFolder folder;
  const fs::path plain = folder / "plain";
  // A plain file sits where the folder should be made, so per-component export fails with
  // writeFailed.
  std::ofstream(plain) << "not a folder";
  StepExportOptions options;
  options.per_component = true;
  expectRefusal(exportStep(d, plain, options), core::code::writeFailed,
                "The folder " + text(plain) + " cannot be made.");
}

TEST(StepExport, OneComponentWithTwoBodiesWritesTwoRootParts) {
  Design d(model::featureRegistry());
  addCube(d, d.root, "Left");
  addCube(d, d.root, "Right", 5, {20, 0, 0});
  ScratchFolder folder;
  const auto report = ok(exportStep(d, folder / "pair.step", {}));
  EXPECT_EQ(report.bodies, 2);
  // Bodies directly in the root are written as root parts without any assembly around them.
  EXPECT_EQ(report.assemblies, 0);
  EXPECT_EQ(report.files, std::vector<fs::path>{folder / "pair.step"});
  const auto read = ok(geom::step::read(folder / "pair.step", {}));
  ASSERT_EQ(read.parts.size(), 2u);
  EXPECT_EQ(read.parts[0].name, "Left");
  EXPECT_EQ(read.parts[1].name, "Right");
  EXPECT_TRUE(read.assemblies.empty());
}

TEST(StepExport, ComponentPlacedTwiceIsOneAssemblyAndItsBodyOnePart) {
  Design d(model::featureRegistry());
  const ComponentId wheel = placedComponent(d, "Wheel");
  (void)ok(d.placeComponent(d.root, wheel, math::Matrix4::translation({0, 30, 0})));
  addCube(d, wheel, "Rim");
  ScratchFolder folder;
  const auto report = ok(exportStep(d, folder / "cart.step", {}));
  EXPECT_EQ(report.bodies, 1);
  // The one Rim body is one part, shared by both placements. The report's two assemblies are the
  // root's and Wheel's.
  EXPECT_EQ(report.assemblies, 2);
  const auto read = ok(geom::step::read(folder / "cart.step", {}));
  EXPECT_EQ(read.parts.size(), 1u);
  // The file's own wrapper named like it, the root's assembly and Wheel's.
  ASSERT_EQ(read.assemblies.size(), 3u);
  EXPECT_EQ(read.assemblies[1].name, "Design");
  ASSERT_EQ(read.assemblies[1].components.size(), 2u);
  // The second of the root's two components carries the placement translated by 30 along y, which
  // appears at m[13].
  EXPECT_NEAR(read.assemblies[1].components[1].placement.m[13], 30, 1e-9);
}

TEST(StepExport, BodyColourAndOwnFaceColours) {
  Design d(model::featureRegistry());
  const BodyId body = addCube(d, d.root, "Painted");
  model::Appearance red;
  red.rgb = 0xFF0000;
  ASSERT_TRUE(d.setBodyAppearance(body, red));
  model::Appearance blue;
  blue.rgb = 0x0000FF;
  ok(d.setFaceAppearance(ok(d.nameSubshape(body, 0, 2)), blue));
  model::Appearance glass;  // no colour: counts nothing
  glass.opacity = 0.5;
  ok(d.setFaceAppearance(ok(d.nameSubshape(body, 0, 4)), glass));
  ScratchFolder folder;
  const auto report = ok(exportStep(d, folder / "painted.step", {}));
  // Only the blue face counts. The glass face carries opacity but no colour, and the body colour
  // is not a face colour.
  EXPECT_EQ(report.colored_faces, 1);
  const auto read = ok(geom::step::read(folder / "painted.step", {}));
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].color, std::optional<std::uint32_t>(0xFF0000));
  int blueFaces = 0;
  for (const auto& tag : read.parts[0].body.faceTags()) blueFaces += tag && tag->rgb == 0x0000FFu ? 1 : 0;
  EXPECT_EQ(blueFaces, 1);
}

TEST(StepExport, IgesHoldsEveryPlacedBody) {
  Design d(model::featureRegistry());
  const ComponentId wheel = placedComponent(d, "Wheel");
  (void)ok(d.placeComponent(d.root, wheel, math::Matrix4::translation({0, 30, 0})));
  addCube(d, wheel, "Rim");
  ScratchFolder folder;
  IgesExportOptions options;
  options.unit = "cm";
  const auto report = ok(exportIges(d, folder / "cart.igs", options));
  EXPECT_EQ(report.bodies, 1);
  EXPECT_EQ(report.files, std::vector<fs::path>{folder / "cart.igs"});
  const auto read = ok(geom::iges::read(folder / "cart.igs", {}));
  double volume = 0;
  // Roots whose part index is negative hold no part and are skipped.
  for (const auto& root : read.roots) {
    if (root.part >= 0) volume += testing::volumeOf(read.parts[static_cast<std::size_t>(root.part)].body);
  }
  // Both placements of the 10 × 10 × 10 cube add 1000 each. The sum comes back as 2000 even though
  // the file was written in cm.
  EXPECT_NEAR(volume, 2000, 1e-6);
}

}  // namespace
}  // namespace torv::kest::interop
