/*
 * Tests STEP and IGES writing and reading of a step::Model, which holds parts (name, body,
 * optional colour), assemblies of component instances and root instances. Most tests write a model
 * to a scratch folder, read it back and compare structure, names, colours, placements and
 * geometry; others inspect the written text. The tests show that the writer pushes a part's
 * location and a single root placement into geometry, gathers several roots under a root assembly,
 * gives mirrored or scaled instances their own copy of the part, and keeps face colours only where
 * they differ from the part colour. Failed or refused writes leave no new file and keep an
 * existing one.
 */
#include "torv/geom/step.hpp"

#include <algorithm>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <TopoDS_Face.hxx>
#include <gp.hxx>
#include <gp_Pln.hxx>

#include "fixtures.hpp"
#include "scratch_folder.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/mass_properties.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::fileText;
using testing::ScratchFolder;

// An instance refers to a part or to an assembly by index; -1 marks the unused side.
step::Instance instance(std::int32_t part, std::int32_t assembly, std::string name = {},
                        math::Matrix4 placement = {}) {
  step::Instance i;
  i.part = part;
  i.assembly = assembly;
  i.name = std::move(name);
  i.placement = placement;
  return i;
}

// A root instance of a part, with no assembly and no name.
step::Instance rootOfPart(std::int32_t part, math::Matrix4 placement = {}) {
  return instance(part, -1, {}, placement);
}

// One 10 mm cube part in red, placed once at the identity as the only root.
step::Model redCube() {
  step::Model model;
  model.parts.push_back({"Cube", box(10, 10, 10), 0xFF0000});
  model.roots.push_back(rootOfPart(0));
  return model;
}

using testing::volumeOf;

// A write or read failure fails the test through expectValue; the scratch folder goes when this
// returns.
step::Model writtenAndRead(const step::Model& model, const step::WriteOptions& options = {}) {
  ScratchFolder folder;
  const auto file = folder / "model.step";
  expectValue(step::write(file, model, options));
  return expectValue(step::read(file, {}));
}

void expectPlacement(const math::Matrix4& read, const math::Matrix4& written) {
  // Compares all 16 elements, so a transposed matrix shows.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(read.m[i], written.m[i], 1e-9) << "element " << i;
}

// A quarter turn: pi/2 about the z axis.
math::Matrix4 quarterTurn() { return math::Matrix4::rotation({0, 0, 1}, 1.5707963267948966); }

// A part placed twice in one assembly, with a turn so that a transposed
// placement shows.
step::Model pairAssembly(const math::Matrix4& second) {
  // The single root points at the assembly, replacing redCube's root that pointed at the part.
  step::Model model = redCube();
  model.assemblies.push_back({"Pair", {instance(0, -1, "left"), instance(0, -1, "right", second)}});
  model.roots = {instance(-1, 0)};
  return model;
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  // Counts matches that do not overlap, going on after each whole word.
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

// The red cube with one face tagged.
step::Model redCubeWithFaceTag(std::size_t face, SubshapeColor tag) {
  // Six tags, one per cube face, all empty but the one chosen.
  step::Model model = redCube();
  std::vector<SubshapeTag> tags(6);
  tags[face] = tag;
  model.parts[0].body = model.parts[0].body.withFaceTags(tags);
  return model;
}

void expectOneFaceTag(const Body& body, std::uint32_t rgb) {
  const auto& tags = body.faceTags();
  // Exactly one tag equals the colour, and no other tag is set.
  EXPECT_EQ(std::count(tags.begin(), tags.end(), SubshapeTag(SubshapeColor{0, rgb})), 1);
  EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const auto& t) { return t.has_value(); }), 1);
}

TEST(StepExchange, RedCubeRoundTrips) {
  const step::Model read = writtenAndRead(redCube());
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].name, "Cube");
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  // The part colour alone is written, so no face tags come back.
  EXPECT_TRUE(read.parts[0].body.faceTags().empty());
  EXPECT_NEAR(volumeOf(read.parts[0].body), 1000.0, 1e-6);
  EXPECT_TRUE(read.assemblies.empty());
  ASSERT_EQ(read.roots.size(), 1u);
  EXPECT_EQ(read.roots[0].part, 0);
  EXPECT_EQ(read.roots[0].assembly, -1);
  EXPECT_TRUE(read.roots[0].name.empty());
}

TEST(StepExchange, SingleRootPlacementGoesIntoTheGeometry) {
  step::Model model = redCube();
  model.roots[0].placement = math::Matrix4::translation({100, 0, 0});
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.roots.size(), 1u);
  // With one root, the placement is baked into the body and the read root is the identity.
  EXPECT_TRUE(read.roots[0].placement.isIdentity());
  testing::expectBounds(read.parts[0].body.bounds(), {100, 0, 0}, {110, 10, 10}, 1e-6);
}

// A body placed 100 mm along X through its location, turned a quarter about Z
// by its root: the location comes first, the placement second.
TEST(StepExchange, SingleRootPlacementFollowsThePartsLocation) {
  step::Model model = redCube();
  model.parts[0].body = expectValue(box(10, 10, 10).transformed(math::Matrix4::translation({100, 0, 0})));
  model.roots[0].placement = quarterTurn();
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.roots.size(), 1u);
  EXPECT_TRUE(read.assemblies.empty());
  EXPECT_TRUE(read.roots[0].placement.isIdentity());
  // The turn maps (x, y) to (-y, x), so x from 100 to 110 becomes y from 100 to 110 and x from -10
  // to 0.
  testing::expectBounds(read.parts[0].body.bounds(), {-10, 100, 0}, {0, 110, 10}, 1e-6);
}

TEST(StepExchange, PartsLocationGoesIntoEachOfItsInstances) {
  step::Model model = redCube();
  model.parts[0].body = expectValue(box(10, 10, 10).transformed(math::Matrix4::translation({100, 0, 0})));
  model.roots.push_back(rootOfPart(0, quarterTurn()));
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.parts.size(), 1u);
  // The part comes back at the origin, its location moved into each instance's placement.
  testing::expectBounds(read.parts[0].body.bounds(), {0, 0, 0}, {10, 10, 10}, 1e-6);
  ASSERT_EQ(read.assemblies.size(), 1u);
  const auto& placed = read.assemblies[0].components;
  ASSERT_EQ(placed.size(), 2u);
  expectPlacement(placed[0].placement, math::Matrix4::translation({100, 0, 0}));
  // The location is applied first, then the root's turn.
  expectPlacement(placed[1].placement, quarterTurn() * math::Matrix4::translation({100, 0, 0}));
}

TEST(StepExchange, SchemaAndUnitAreDeclared) {
  // Each case pairs write options with text the file must contain; a unit of 2 matches no named
  // unit and is written as millimetres.
  const struct {
    step::WriteOptions options;
    const char* says;
  } cases[] = {
      {{.schema = 0}, "CONFIG_CONTROL_DESIGN"},
      {{.schema = 7}, "AUTOMOTIVE_DESIGN"},
      {{.schema = 2}, "AP242"},
      {{.schema = 1, .unit = 25.4}, "INCH"},
      {{.schema = 1, .unit = 2}, "SI_UNIT(.MILLI.,.METRE.)"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const auto file = folder / "cube.step";
    expectValue(step::write(file, redCube(), c.options));
    EXPECT_NE(fileText(file).find(c.says), std::string::npos);
  }
}

TEST(StepExchange, PartUsedByTwoRootsIsWrittenOnceUnderARootAssembly) {
  step::Model model = redCube();
  // A second root of the same part makes two roots, which the writer gathers under one root
  // assembly.
  model.roots.push_back(rootOfPart(0, math::Matrix4::translation({20, 0, 0})));
  ScratchFolder folder;
  const auto file = folder / "pair.step";
  expectValue(step::write(file, model, {}));
  const step::Model read = expectValue(step::read(file, {}));
  ASSERT_EQ(read.parts.size(), 1u);
  ASSERT_EQ(read.assemblies.size(), 1u);
  EXPECT_EQ(read.assemblies[0].name, "pair");
  ASSERT_EQ(read.assemblies[0].components.size(), 2u);
  EXPECT_EQ(read.assemblies[0].components[0].part, 0);
  EXPECT_EQ(read.assemblies[0].components[1].part, 0);
  // m[12] holds the x translation of the second instance.
  EXPECT_NEAR(read.assemblies[0].components[1].placement.m[12], 20.0, 1e-9);
  ASSERT_EQ(read.roots.size(), 1u);
  EXPECT_EQ(read.roots[0].assembly, 0);
}

TEST(StepExchange, AssemblyWithTwoPlacedInstancesRoundTrips) {
  const math::Matrix4 second = math::Matrix4::translation({30, 5, 0}) * quarterTurn();
  ScratchFolder folder;
  const auto file = folder / "pair.step";
  expectValue(step::write(file, pairAssembly(second), {}));
  const step::Model read = expectValue(step::read(file, {}));
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].name, "Cube");
  // A root that refers to an assembly is held by a root assembly even at the identity.
  ASSERT_EQ(read.assemblies.size(), 2u);
  EXPECT_EQ(read.assemblies[0].name, "pair");
  ASSERT_EQ(read.assemblies[0].components.size(), 1u);
  EXPECT_EQ(read.assemblies[0].components[0].assembly, 1);
  EXPECT_EQ(read.assemblies[0].components[0].part, -1);
  const step::Assembly& pair = read.assemblies[1];
  EXPECT_EQ(pair.name, "Pair");
  ASSERT_EQ(pair.components.size(), 2u);
  EXPECT_EQ(pair.components[0].part, 0);
  EXPECT_EQ(pair.components[1].part, 0);
  EXPECT_EQ(pair.components[0].name, "left");
  EXPECT_EQ(pair.components[1].name, "right");
  expectPlacement(pair.components[0].placement, math::Matrix4());
  expectPlacement(pair.components[1].placement, second);
  ASSERT_EQ(read.roots.size(), 1u);
  EXPECT_EQ(read.roots[0].assembly, 0);
}

// A box with a small cube on one corner: no move can turn it into its mirror
// image.
Body chiralPart() {
  // Unites a 10 by 20 by 30 box with a 5 mm cube on its x = 10 side.
  return expectValue(unite({box(10, 20, 30), box(5, 5, 5, testing::at(10, 0, 0))}, {})).body;
}

// Every part instance of a model as a body in place, walking from the roots.
void collectPlaced(const step::Model& model, const step::Instance& instance, const math::Matrix4& outer,
                   std::vector<Body>& placed) {
  // Outer placements are applied before the instance's own; a part index wins over an assembly
  // index.
  const math::Matrix4 place = outer * instance.placement;
  if (instance.part >= 0) {
    placed.push_back(expectValue(model.parts[static_cast<std::size_t>(instance.part)].body.transformed(place)));
  } else if (instance.assembly >= 0) {
    for (const auto& c : model.assemblies[static_cast<std::size_t>(instance.assembly)].components) {
      collectPlaced(model, c, place, placed);
    }
  }
}

std::vector<Body> placedParts(const step::Model& model) {
  std::vector<Body> placed;
  for (const auto& root : model.roots) collectPlaced(model, root, {}, placed);
  return placed;
}

void expectSamePlacedParts(const step::Model& read, const step::Model& written) {
  // Instances are compared in walk order, by volume, centroid and bounds, so a mirror that keeps
  // the volume but moves the small cube still fails.
  const std::vector<Body> got = placedParts(read), wanted = placedParts(written);
  ASSERT_EQ(got.size(), wanted.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const MassProperties a = expectValue(massProperties(got[i])), b = expectValue(massProperties(wanted[i]));
    EXPECT_NEAR(a.volume, b.volume, 1e-6) << "instance " << i;
    testing::expectNear(a.centroid, b.centroid, 1e-6);
    testing::expectBounds(got[i].bounds(), b.bounds.min, b.bounds.max, 1e-6);
  }
}

// A part placed twice, once by a placement the kernel cannot take as a
// location (a mirror, a scale): that instance gets a transformed copy of the
// part's geometry, named and coloured like the part.
TEST(StepExchange, MirroredOrScaledInstanceGetsItsOwnCopyOfThePart) {
  // m[0] = -1 flips x and m[12] = 100 shifts it, giving 100 - x.
  math::Matrix4 mirrorInX50;  // x -> 100 - x
  mirrorInX50.m[0] = -1;
  mirrorInX50.m[12] = 100;
  const math::Matrix4 placements[] = {
      mirrorInX50, math::Matrix4::translation({0, 60, 0}) * math::Matrix4::scaling(2),
      mirrorInX50 * quarterTurn(), math::Matrix4::scaling(-1)};
  for (const math::Matrix4& odd : placements) {
    step::Model twice;
    twice.parts.push_back({"Chiral", chiralPart(), 0x00FF00});
    twice.roots = {rootOfPart(0, math::Matrix4::translation({20, 0, 0})), rootOfPart(0, odd)};
    step::Model paired = twice;
    paired.assemblies.push_back({"Pair", {instance(0, -1, "plain"), instance(0, -1, "odd", odd)}});
    paired.roots = {instance(-1, 0)};
    // Both instances odd alike: one copy, and no unplaced original beside it.
    step::Model bothOdd = twice;
    bothOdd.roots = {rootOfPart(0, odd), rootOfPart(0, math::Matrix4::translation({0, 0, 100}) * odd)};
    // One plain and one odd instance need two parts; two instances odd alike share one copy.
    const std::pair<step::Model, std::size_t> cases[] = {{twice, 2}, {paired, 2}, {bothOdd, 1}};
    for (const auto& [model, parts] : cases) {
      const step::Model read = writtenAndRead(model);
      expectSamePlacedParts(read, model);
      ASSERT_EQ(read.parts.size(), parts);
      for (const auto& part : read.parts) {
        EXPECT_EQ(part.name, "Chiral");
        EXPECT_EQ(part.color, 0x00FF00u);
      }
    }
  }
}

TEST(StepExchange, AssemblyUsedByTwoRootsIsListedOnce) {
  step::Model model = pairAssembly(math::Matrix4::translation({20, 0, 0}));
  // The second root reuses assembly 0, moved 50 along y.
  model.roots.push_back(instance(-1, 0, {}, math::Matrix4::translation({0, 50, 0})));
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.parts.size(), 1u);
  ASSERT_EQ(read.assemblies.size(), 2u);
  const auto& top = read.assemblies[0].components;
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].assembly, 1);
  EXPECT_EQ(top[1].assembly, 1);
  // The Pair assembly is listed once, with both root uses as components of the root assembly.
  expectPlacement(top[1].placement, math::Matrix4::translation({0, 50, 0}));
}

TEST(StepExchange, UnusedPartIsAFreeShapeWithoutItsLocation) {
  step::Model model = redCube();
  const Body moved = expectValue(box(10, 10, 10).transformed(math::Matrix4::translation({0, 0, 100})));
  // No root refers to this part.
  model.parts.push_back({"Spare", moved, std::nullopt});
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.parts.size(), 2u);
  EXPECT_TRUE(read.assemblies.empty());
  ASSERT_EQ(read.roots.size(), 2u);
  const auto spare = std::find_if(read.parts.begin(), read.parts.end(), [](const auto& p) { return p.name == "Spare"; });
  ASSERT_NE(spare, read.parts.end());
  // The unused part keeps no location: it reads back at the origin.
  testing::expectBounds(spare->body.bounds(), {0, 0, 0}, {10, 10, 10}, 1e-6);
}

TEST(StepExchange, AssemblyReferringToItselfLosesTheClosingComponent) {
  step::Model model = redCube();
  // Component "again" points back to assembly 0, the Loop itself.
  model.assemblies.push_back({"Loop", {instance(0, -1, "cube"), instance(-1, 0, "again")}});
  model.roots = {instance(-1, 0)};
  const step::Model read = writtenAndRead(model);
  ASSERT_FALSE(read.assemblies.empty());
  const auto loop = std::find_if(read.assemblies.begin(), read.assemblies.end(),
                                 [](const auto& a) { return a.name == "Loop"; });
  ASSERT_NE(loop, read.assemblies.end());
  // Only the cube component survives.
  ASSERT_EQ(loop->components.size(), 1u);
  EXPECT_EQ(loop->components[0].name, "cube");
}

TEST(StepExchange, FaceColoursRoundTrip) {
  const step::Model read = writtenAndRead(redCubeWithFaceTag(2, {0, 0x00FF00}));
  ASSERT_EQ(read.parts.size(), 1u);
  // The part colour stays red beside the green face.
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  expectOneFaceTag(read.parts[0].body, 0x00FF00);
}

TEST(StepExchange, UncolouredPartWithSomeUncolouredFacesKeepsItsFaceTags) {
  // Channels between 0 and 255 show a mix-up of linear and sRGB components.
  step::Model model = redCubeWithFaceTag(4, {0, 0x3366CC});
  model.parts[0].color.reset();
  const step::Model read = writtenAndRead(model);
  EXPECT_FALSE(read.parts[0].color.has_value());
  expectOneFaceTag(read.parts[0].body, 0x3366CC);
}

TEST(StepExchange, FaceTagLikeThePartColourIsWrittenButTagsWithoutRgbAreNot) {
  // Counts STYLED_ITEM entries in the written file for a model.
  const auto styles = [](const step::Model& model) {
    ScratchFolder folder;
    expectValue(step::write(folder / "styles.step", model, {}));
    return occurrences(fileText(folder / "styles.step"), "STYLED_ITEM(");
  };
  const std::size_t plain = styles(redCube());
  // A face tag equal to the part colour still adds one style entry.
  EXPECT_EQ(styles(redCubeWithFaceTag(1, {0, 0xFF0000})), plain + 1);
  // A tag with no RGB adds none.
  EXPECT_EQ(styles(redCubeWithFaceTag(1, {3, std::nullopt})), plain);
}

TEST(StepExchange, FacesColouredLikeTheirPartGetNoTag) {
  const step::Model read = writtenAndRead(redCubeWithFaceTag(1, {0, 0xFF0000}));
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  // On reading, faces that match the part colour get no tag.
  EXPECT_TRUE(read.parts[0].body.faceTags().empty());
}

TEST(StepExchange, SheetStaysASheetWhateverHealSays) {
  step::Model model;
  // A planar face 10 by 10 in the XY plane, a sheet rather than a solid.
  const Body face(BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), 0, 10, 0, 10).Face());
  model.parts.push_back({"Sheet", face, std::nullopt});
  model.roots.push_back(rootOfPart(0));
  ScratchFolder folder;
  const auto file = folder / "sheet.step";
  expectValue(step::write(file, model, {}));
  for (bool heal : {false, true}) {
    SCOPED_TRACE(heal);
    const step::Model read = expectValue(step::read(file, {.heal = heal}));
    ASSERT_EQ(read.parts.size(), 1u);
    // Read with and without healing, the sheet stays a surface.
    EXPECT_EQ(read.parts[0].body.kind(), Body::Kind::surface);
  }
}

TEST(StepExchange, EmptyBodyIsRefusedWithoutAFile) {
  step::Model model;
  model.parts.push_back({"Nothing", Body(), std::nullopt});
  model.roots.push_back(rootOfPart(0));
  ScratchFolder folder;
  const auto file = folder / "empty.step";
  const auto written = step::write(file, model, {});
  ASSERT_TRUE(core::isError(written));
  EXPECT_EQ(core::errorOf(written).code, core::code::refused);
  // The refusal names the part with no shape.
  EXPECT_EQ(core::errorOf(written).message, "the model for STEP file has a part with no shape: \"Nothing\"");
  EXPECT_FALSE(std::filesystem::exists(file));
  // Neither the target nor its .part neighbour file is created.
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.step.part"));
}

TEST(StepExchange, UncolouredPartWithOneFaceColourTakesIt) {
  step::Model model = redCube();
  model.parts[0].color.reset();
  // Every face carries the same blue.
  model.parts[0].body = model.parts[0].body.withFaceTags(std::vector<SubshapeTag>(6, SubshapeColor{0, 0x0000FF}));
  const step::Model read = writtenAndRead(model);
  // One colour shared by all faces becomes the part colour, and the face tags go.
  EXPECT_EQ(read.parts[0].color, 0x0000FFu);
  EXPECT_TRUE(read.parts[0].body.faceTags().empty());
}

TEST(StepExchange, MissingFileIsRefused) {
  // A missing input file is refused in the same wording for STEP and IGES.
  expectError(step::read("nosuch.step", {}), core::code::refused, "Cannot read STEP file nosuch.step.");
  expectError(iges::read("nosuch.igs", {}), core::code::refused, "Cannot read IGES file nosuch.igs.");
}

TEST(StepExchange, InstanceOutsideTheModelIsRefused) {
  step::Model model = redCube();
  // Part 5 is beyond the model's single part.
  model.roots.push_back(rootOfPart(5));
  ScratchFolder folder;
  const auto file = folder / "bad.step";
  expectError(step::write(file, model, {}), core::code::refused,
              "the model for STEP file has an instance of a part or assembly it does not hold");
  // The refusal comes before any file is written.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StepExchange, FailedWriteKeepsTheExistingFile) {
  ScratchFolder folder;
  const auto file = folder / "kept.step";
  { std::ofstream(file) << "earlier"; }
  // A folder where the kernel would write its neighbour file makes it fail.
  std::filesystem::create_directory(folder / "kept.step.part");
  // The write fails because the .part path is a folder.
  const auto written = step::write(file, redCube(), {});
  ASSERT_TRUE(core::isError(written));
  EXPECT_EQ(core::errorOf(written).message,
            "Cannot write STEP file " + core::platform::pathText(file) + ".");
  // The earlier contents are untouched.
  EXPECT_EQ(fileText(file), "earlier");
}

TEST(IgesExchange, CubeRoundTripsInInches) {
  ScratchFolder folder;
  const auto file = folder / "cube.igs";
  // Unit 25.4 writes the file in inches.
  expectValue(iges::write(file, redCube(), {.brep = true, .unit = 25.4}));
  EXPECT_NE(fileText(file).find("4HINCH"), std::string::npos);
  EXPECT_NE(fileText(file).find("7HSkelmar"), std::string::npos);
  // The read is given the same length unit, so the cube comes back at 1000.
  const step::Model read = expectValue(iges::read(file, {.lengthUnit = 25.4}));
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  EXPECT_NEAR(volumeOf(read.parts[0].body), 1000.0, 1e-6);
}

TEST(IgesExchange, UnitMatchingNoRowIsTheMillimetre) {
  ScratchFolder folder;
  const auto file = folder / "cube.igs";
  // An inch first, so that a unit kept from the earlier call would show.
  expectValue(iges::write(file, redCube(), {.brep = true, .unit = 25.4}));
  // Unit 2 matches no named unit and is written as millimetres.
  expectValue(iges::write(file, redCube(), {.brep = true, .unit = 2}));
  EXPECT_NE(fileText(file).find("2HMM"), std::string::npos);
  // No inch unit is left over from the earlier call.
  EXPECT_EQ(fileText(file).find("4HINCH"), std::string::npos);
}

TEST(IgesExchange, HealingSewsFacesIntoASolid) {
  ScratchFolder folder;
  const auto file = folder / "faces.igs";
  expectValue(iges::write(file, redCube(), {.brep = false}));
  // Without B-rep the cube is written as separate faces; read without healing, they are not a
  // solid.
  const step::Model sheets = expectValue(iges::read(file, {.heal = false}));
  ASSERT_FALSE(sheets.parts.empty());
  EXPECT_NE(sheets.parts[0].body.kind(), Body::Kind::solid);
  const step::Model healed = expectValue(iges::read(file, {.heal = true}));
  ASSERT_FALSE(healed.parts.empty());
  EXPECT_EQ(healed.parts[0].body.kind(), Body::Kind::solid);
  EXPECT_TRUE(healed.parts[0].body.faceTags().empty());
  // The looser tolerance allows for sewing the faces.
  EXPECT_NEAR(volumeOf(healed.parts[0].body), 1000.0, 1e-3);
}

}  // namespace
}  // namespace torv::geom
