#include "torv/geom/step.hpp"

#include <algorithm>

#include "fixtures.hpp"
#include "scratch_folder.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/mass_properties.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::fileText;
using testing::ScratchFolder;

step::Instance instance(std::int32_t part, std::int32_t assembly, std::string name = {},
                        math::Matrix4 placement = {}) {
  step::Instance i;
  i.part = part;
  i.assembly = assembly;
  i.name = std::move(name);
  i.placement = placement;
  return i;
}

step::Instance rootOfPart(std::int32_t part, math::Matrix4 placement = {}) {
  return instance(part, -1, {}, placement);
}

step::Model redCube() {
  step::Model model;
  model.parts.push_back({"Cube", box(10, 10, 10), 0xFF0000});
  model.roots.push_back(rootOfPart(0));
  return model;
}

double volumeOf(const Body& body) { return expectValue(massProperties(body)).volume; }

step::Model writtenAndRead(const step::Model& model, const step::WriteOptions& options = {}) {
  ScratchFolder folder;
  const auto file = folder / "model.step";
  expectValue(step::write(file, model, options));
  return expectValue(step::read(file, {}));
}

TEST(StepExchange, RedCubeRoundTrips) {
  const step::Model read = writtenAndRead(redCube());
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].name, "Cube");
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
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
  EXPECT_TRUE(read.roots[0].placement.isIdentity());
  testing::expectBounds(read.parts[0].body.bounds(), {100, 0, 0}, {110, 10, 10}, 1e-6);
}

TEST(StepExchange, SchemaAndUnitAreDeclared) {
  const struct {
    step::WriteOptions options;
    const char* says;
  } cases[] = {
      {{.schema = 0}, "CONFIG_CONTROL_DESIGN"},
      {{.schema = 7}, "AUTOMOTIVE_DESIGN"},
      {{.schema = 2}, "AP242"},
      {{.schema = 1, .unit = 25.4}, "INCH"},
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
  EXPECT_NEAR(read.assemblies[0].components[1].placement.m[12], 20.0, 1e-9);
  ASSERT_EQ(read.roots.size(), 1u);
  EXPECT_EQ(read.roots[0].assembly, 0);
}

TEST(StepExchange, AssemblyReferringToItselfLosesTheClosingComponent) {
  step::Model model = redCube();
  model.assemblies.push_back({"Loop", {instance(0, -1, "cube"), instance(-1, 0, "again")}});
  model.roots = {instance(-1, 0)};
  const step::Model read = writtenAndRead(model);
  ASSERT_FALSE(read.assemblies.empty());
  const auto loop = std::find_if(read.assemblies.begin(), read.assemblies.end(),
                                 [](const auto& a) { return a.name == "Loop"; });
  ASSERT_NE(loop, read.assemblies.end());
  ASSERT_EQ(loop->components.size(), 1u);
  EXPECT_EQ(loop->components[0].name, "cube");
}

TEST(StepExchange, FaceColoursRoundTrip) {
  step::Model model = redCube();
  std::vector<SubshapeTag> tags(6);
  tags[2] = SubshapeColor{0, 0x00FF00};
  model.parts[0].body = model.parts[0].body.withFaceTags(tags);
  const step::Model read = writtenAndRead(model);
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  const auto& readTags = read.parts[0].body.faceTags();
  EXPECT_EQ(std::count(readTags.begin(), readTags.end(), SubshapeTag(SubshapeColor{0, 0x00FF00})), 1);
  EXPECT_EQ(std::count_if(readTags.begin(), readTags.end(), [](const auto& t) { return t.has_value(); }), 1);
}

TEST(StepExchange, EmptyBodyFailsWithoutAFile) {
  step::Model model;
  model.parts.push_back({"Nothing", Body(), std::nullopt});
  model.roots.push_back(rootOfPart(0));
  ScratchFolder folder;
  const auto file = folder / "empty.step";
  const auto written = step::write(file, model, {});
  ASSERT_TRUE(core::isError(written));
  EXPECT_EQ(core::errorOf(written).code, core::code::kernel);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.step.part"));
}

TEST(StepExchange, UncolouredPartWithOneFaceColourTakesIt) {
  step::Model model = redCube();
  model.parts[0].color.reset();
  model.parts[0].body = model.parts[0].body.withFaceTags(std::vector<SubshapeTag>(6, SubshapeColor{0, 0x0000FF}));
  const step::Model read = writtenAndRead(model);
  EXPECT_EQ(read.parts[0].color, 0x0000FFu);
  EXPECT_TRUE(read.parts[0].body.faceTags().empty());
}

TEST(StepExchange, MissingFileIsRefused) {
  expectError(step::read("nosuch.step", {}), core::code::refused, "Cannot read STEP file nosuch.step.");
  expectError(iges::read("nosuch.igs", {}), core::code::refused, "Cannot read IGES file nosuch.igs.");
}

TEST(StepExchange, InstanceOutsideTheModelIsRefused) {
  step::Model model = redCube();
  model.roots.push_back(rootOfPart(5));
  ScratchFolder folder;
  const auto file = folder / "bad.step";
  expectError(step::write(file, model, {}), core::code::refused,
              "the model for STEP file has an instance of a part or assembly it does not hold");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StepExchange, FailedWriteKeepsTheExistingFile) {
  ScratchFolder folder;
  const auto file = folder / "kept.step";
  { std::ofstream(file) << "earlier"; }
  // A folder where the kernel would write its neighbour file makes it fail.
  std::filesystem::create_directory(folder / "kept.step.part");
  const auto written = step::write(file, redCube(), {});
  ASSERT_TRUE(core::isError(written));
  EXPECT_EQ(core::errorOf(written).message,
            "Cannot write STEP file " + core::platform::pathText(file) + ".");
  EXPECT_EQ(fileText(file), "earlier");
}

TEST(IgesExchange, CubeRoundTripsInInches) {
  ScratchFolder folder;
  const auto file = folder / "cube.igs";
  expectValue(iges::write(file, redCube(), {.brep = true, .unit = 25.4}));
  EXPECT_NE(fileText(file).find("4HINCH"), std::string::npos);
  EXPECT_NE(fileText(file).find("7HSkelmar"), std::string::npos);
  const step::Model read = expectValue(iges::read(file, {.lengthUnit = 25.4}));
  ASSERT_EQ(read.parts.size(), 1u);
  EXPECT_EQ(read.parts[0].color, 0xFF0000u);
  EXPECT_NEAR(volumeOf(read.parts[0].body), 1000.0, 1e-6);
}

TEST(IgesExchange, HealingSewsFacesIntoASolid) {
  ScratchFolder folder;
  const auto file = folder / "faces.igs";
  expectValue(iges::write(file, redCube(), {.brep = false}));
  const step::Model sheets = expectValue(iges::read(file, {.heal = false}));
  ASSERT_FALSE(sheets.parts.empty());
  EXPECT_NE(sheets.parts[0].body.kind(), Body::Kind::solid);
  const step::Model healed = expectValue(iges::read(file, {.heal = true}));
  ASSERT_FALSE(healed.parts.empty());
  EXPECT_EQ(healed.parts[0].body.kind(), Body::Kind::solid);
  EXPECT_TRUE(healed.parts[0].body.faceTags().empty());
  EXPECT_NEAR(volumeOf(healed.parts[0].body), 1000.0, 1e-3);
}

}  // namespace
}  // namespace torv::geom
