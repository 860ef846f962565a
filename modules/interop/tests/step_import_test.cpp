/*
 * Checks STEP and IGES import into a Design. importStep and importIges open a file as a new
 * design, and refuse a design that already holds a body, an occurrence or a feature.
 * importStepInto and importIgesInto add the file as one new component under an existing one. Test
 * models are built as step::Model values of parts, assemblies and root nodes, written with
 * writeModel or geom::iges::write, then read back through the importers. Their report counts
 * components, occurrences, bodies and solids and carries warnings. The tests check that a
 * successful import adds one undo step named after the file and that a refusal adds none.
 */
#include "torv/interop/step_import.hpp"

#include <fstream>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/polyhedral_body.hpp"
#include "torv/interop/step_export.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
namespace step = geom::step;
using model::BodyId;
using model::ComponentId;
using model::Design;
using testing::cube;
using testing::expectRefusal;
using testing::node;
using testing::ok;
using testing::placedComponent;
using testing::ScratchFolder;
using testing::text;
using testing::writeModel;

// Names in the design's component order, the root first.
std::vector<std::string> componentNames(const Design& d) {
  std::vector<std::string> names;
  for (const model::Component& c : d.components) names.push_back(c.name);
  return names;
}

std::vector<std::string> bodyNames(const Design& d, ComponentId component) {
  std::vector<std::string> names;
  // Names in the order of the component's body list, which is the order in which the import added
  // them.
  for (BodyId id : d.findComponent(component)->bodies) names.push_back(d.findBody(id)->name);
  return names;
}

ComponentId componentNamed(const Design& d, const std::string& name) {
  for (const model::Component& c : d.components) {
    if (c.name == name) return c.id;
  }
  // Records a failure but returns a default id, so the calling test runs on.
  ADD_FAILURE() << "no component " << name;
  return {};
}

// One top assembly at the identity holding two parts, each once at the identity.
step::Model twoPartAssembly(const std::string& name) {
  step::Model model;
  model.parts.push_back({"Shaft", cube(4), std::nullopt});
  model.parts.push_back({"Housing", cube(10, {20, 0, 0}), std::nullopt});
  // As the tests use it, node(p, a) refers to part p or to assembly a, with -1 for whichever one
  // is unused.
  model.assemblies.push_back({name, {node(0, -1), node(1, -1)}});
  model.roots = {node(-1, 0)};
  return model;
}

// A square sheet of two triangles on a plane through the origin, so that
// sewing it cannot make a solid of any volume.
geom::Body square(const std::array<math::Vector3, 4>& corners) {
  return ok(geom::polyhedralBody({{corners[0], corners[1], corners[2]}, {corners[0], corners[2], corners[3]}}, {}));
}

TEST(StepImport, NewDesignIsRefusedUnlessEmptyBeforeTheFileIsRead) {
  const struct {
    const char* what;
    void (*spoil)(Design&);
  } cases[] = {
      {"a body", [](Design& d) { (void)d.addBody(d.root, cube(1), "Body"); }},
      {"an occurrence", [](Design& d) { (void)d.addComponent(d.root, "Part", {}); }},
      {"a feature", [](Design& d) { (void)d.addSketch(d.root, d.findComponent(d.root)->origin[0], "Sketch"); }},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Design d(model::featureRegistry());
    c.spoil(d);
    const std::size_t components = d.components.size();
    // The file does not exist, yet the message concerns the design, so the emptiness check runs
    // before any read.
    expectRefusal(importStep(d, folder / "missing.step", {}), core::code::refused,
                  "A STEP file is opened as a new design into an empty one: import it into this design as a "
                  "component instead.");
    expectRefusal(importIges(d, folder / "missing.igs", {}), core::code::refused,
                  "An IGES file is opened as a new design into an empty one: import it into this design as a "
                  "component instead.");
    EXPECT_EQ(d.components.size(), components);
    EXPECT_TRUE(d.undoNames().empty());
  }
}

TEST(StepImport, IntoAMissingComponentIsRefused) {
  Design d(model::featureRegistry());
  ScratchFolder folder;
  // The file is missing too, but the unknown component is reported first.
  expectRefusal(importStepInto(d, ComponentId(9999), folder / "missing.step", {}), core::code::refused,
                "There is no such component to import into.");
  expectRefusal(importIgesInto(d, ComponentId(9999), folder / "missing.igs", {}), core::code::refused,
                "There is no such component to import into.");
}

TEST(StepImport, FileThatCannotBeReadLeavesNoUndoStep) {
  ScratchFolder folder;
  // The file has a STEP header line but no data, so reading it fails just as reading a missing
  // file does.
  std::ofstream(folder / "garbage.step") << "ISO-10303-21;\nthis is no STEP data\n";
  const struct {
    fs::path file;
    bool iges;
    const char* kind;
  } cases[] = {
      {folder / "missing.step", false, "STEP"},
      {folder / "garbage.step", false, "STEP"},
      {folder / "missing.igs", true, "IGES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text(c.file));
    Design d(model::featureRegistry());
    const std::string kind = c.kind;
    const auto imported = c.iges ? importIges(d, c.file, {}) : importStep(d, c.file, {});
    // A read failure is reported with code writeFailed, with the reader's own message inside the
    // import's.
    expectRefusal(imported, core::code::writeFailed,
                  "The " + kind + " file " + text(c.file) + " could not be read: Cannot read " + kind + " file " +
                      text(c.file) + ".");
    EXPECT_TRUE(d.undoNames().empty());
    EXPECT_EQ(componentNames(d), std::vector<std::string>{"Design"});
  }
}

TEST(StepImport, SingleTopAssemblyPoursIntoANewDesign) {
  ScratchFolder folder;
  const fs::path file = folder / "Gearbox.step";
  writeModel(file, twoPartAssembly("Gearbox"));
  Design d(model::featureRegistry());
  const auto report = ok(importStep(d, file, {}));
  // The single top assembly does not become a child; its name goes to the root, and its parts
  // become root bodies, so no component or occurrence is made.
  EXPECT_EQ(componentNames(d), std::vector<std::string>{"Gearbox"});
  EXPECT_EQ(bodyNames(d, d.root), (std::vector<std::string>{"Shaft", "Housing"}));
  EXPECT_EQ(report.component, d.root);
  EXPECT_EQ(report.components, 0);
  EXPECT_EQ(report.occurrences, 0);
  EXPECT_EQ(report.bodies, 2);
  EXPECT_EQ(report.solids, 2);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"Import Gearbox.step"});
}

TEST(StepImport, IntoAnOpenDesignMakesOneComponentAndOneUndoStep) {
  ScratchFolder folder;
  const fs::path file = folder / "Gearbox.step";
  writeModel(file, twoPartAssembly("Gearbox"));
  Design d(model::featureRegistry());
  const BodyId base = ok(d.addBody(d.root, cube(30, {0, 0, -30}), "Base"));
  const auto report = ok(importStepInto(d, d.root, file, {}));
  EXPECT_EQ(report.components, 1);
  EXPECT_EQ(report.occurrences, 1);
  EXPECT_EQ(report.bodies, 2);
  EXPECT_EQ(d.findComponent(report.component)->name, "Gearbox");
  EXPECT_EQ(bodyNames(d, report.component), (std::vector<std::string>{"Shaft", "Housing"}));
  EXPECT_EQ(d.occurrencesOf(report.component).size(), 1u);
  EXPECT_EQ(componentNames(d), (std::vector<std::string>{"Design", "Gearbox"}));
  EXPECT_EQ(d.undoNames(), std::vector<std::string>{"Import Gearbox.step"});

  // One undo removes the whole import: the new component, its bodies and its occurrence. Only Base
  // remains.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(componentNames(d), std::vector<std::string>{"Design"});
  EXPECT_EQ(d.findComponent(d.root)->bodies, std::vector<BodyId>{base});
  EXPECT_EQ(d.bodies.size(), 1u);
  EXPECT_TRUE(d.occurrences.empty());
  EXPECT_TRUE(d.findComponent(d.root)->occurrences.empty());
}

TEST(StepImport, NewDesignTakesTheTopAssemblysNameOrTheFilesStem) {
  step::Model loose;
  loose.parts.push_back({"Left", cube(4), std::nullopt});
  loose.parts.push_back({"Right", cube(4, {10, 0, 0}), std::nullopt});
  loose.roots = {node(0, -1), node(1, -1)};
  const struct {
    const char* file;
    step::Model model;
    const char* root;
  } cases[] = {
      // The writer wraps the top assembly in one named like the file: both go.
      {"Gearbox.step", twoPartAssembly("Gearbox"), "Gearbox"},
      {"Gearbox.step", twoPartAssembly("Housing"), "Housing"},
      {"Pair.step", loose, "Pair"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    ScratchFolder folder;
    writeModel(folder / c.file, c.model);
    Design d(model::featureRegistry());
    const auto report = ok(importStep(d, folder / c.file, {}));
    EXPECT_EQ(componentNames(d), std::vector<std::string>{c.root});
    EXPECT_EQ(report.bodies, 2);
    EXPECT_EQ(report.components, 0);
  }
}

TEST(StepImport, MillimetresComeBackFromAFileInInches) {
  Design exported(model::featureRegistry());
  const ComponentId holder = placedComponent(exported, "Cube", math::Matrix4::translation({0, 50.8, 0}));
  (void)ok(exported.addBody(holder, cube(10), "Cube"));
  ScratchFolder folder;
  StepExportOptions inches;
  inches.unit = "in";
  (void)ok(exportStep(exported, folder / "cube.step", inches));

  Design d(model::featureRegistry());
  const auto report = ok(importStep(d, folder / "cube.step", {}));
  ASSERT_EQ(d.occurrences.size(), 1u);
  // 50.8 mm is 2 inches. Exporting in inches and importing again gives back the placement and the
  // 10³ volume in millimetres.
  EXPECT_NEAR(d.occurrences[0].transform.m[13], 50.8, 1e-6);
  ASSERT_EQ(d.bodies.size(), 1u);
  EXPECT_EQ(d.bodies[0].component, d.occurrences[0].component);
  EXPECT_NEAR(testing::volumeOf(d.bodies[0].shape), 1000, 1e-6);
  EXPECT_EQ(report.components, 1);
}

TEST(StepImport, PlacedPartsAndAssembliesAreMadeOnceAndPlacedAgainInFileOrder) {
  step::Model model;
  model.parts.push_back({"Bolt", cube(2), std::nullopt});
  model.parts.push_back({"Plate", cube(5), std::nullopt});
  model.assemblies.push_back({"Frame", {node(-1, 1, math::Matrix4::translation({10, 0, 0})),
                                        node(1, -1, math::Matrix4::translation({0, 20, 0}))}});
  model.assemblies.push_back({"Corner", {node(0, -1)}});
  // The roots place Frame once, Corner twice and Bolt once. Frame itself places Corner and Plate,
  // and Corner places Bolt.
  model.roots = {node(-1, 0, math::Matrix4::translation({0, 0, 5})),
                 node(-1, 1, math::Matrix4::translation({30, 0, 0})),
                 node(-1, 1, math::Matrix4::translation({40, 0, 0})),
                 node(0, -1, math::Matrix4::translation({50, 0, 0}))};
  ScratchFolder folder;
  writeModel(folder / "Rack.step", model);
  Design d(model::featureRegistry());
  const auto report = ok(importStep(d, folder / "Rack.step", {}));
  // Each assembly's content is made before the next node: Corner and the Bolt
  // inside it before Plate.
  EXPECT_EQ(componentNames(d), (std::vector<std::string>{"Rack", "Frame", "Corner", "Bolt", "Plate"}));
  EXPECT_EQ(report.components, 4);
  // Traced: 4 occurrences at the root, 2 in Frame and 1 in Corner give 7. Corner is placed 2 + 1 =
  // 3 times, and Bolt 1 + 1 = 2 times.
  EXPECT_EQ(report.occurrences, 7);
  // Each part's body is made once in its own component, however often that component is placed.
  EXPECT_EQ(report.bodies, 2);
  EXPECT_EQ(d.occurrencesOf(componentNamed(d, "Corner")).size(), 3u);
  EXPECT_EQ(d.occurrencesOf(componentNamed(d, "Bolt")).size(), 2u);
  EXPECT_EQ(bodyNames(d, componentNamed(d, "Bolt")), std::vector<std::string>{"Bolt"});
  EXPECT_TRUE(d.findComponent(componentNamed(d, "Corner"))->bodies.empty());
  const auto plate = d.occurrencesOf(componentNamed(d, "Plate"));
  ASSERT_EQ(plate.size(), 1u);
  // Plate is placed only inside Frame, with a translation of 20 along y.
  EXPECT_NEAR(d.findOccurrence(plate[0])->transform.m[13], 20, 1e-9);
}

TEST(StepImport, PartColourGoesToTheBodyAndOtherFaceColoursToTheirFaces) {
  step::Model model;
  std::vector<geom::SubshapeTag> tags(6);
  tags[1] = geom::SubshapeColor{0, 0x0000FF};
  tags[3] = geom::SubshapeColor{0, 0xFF0000};
  // The part colour equals the red face colour, so only the blue face differs from its body.
  model.parts.push_back({"Painted", cube(10).withFaceTags(tags), 0xFF0000});
  model.roots = {node(0, -1)};
  ScratchFolder folder;
  writeModel(folder / "painted.step", model);
  Design d(model::featureRegistry());
  const auto report = ok(importStep(d, folder / "painted.step", {}));
  ASSERT_EQ(d.bodies.size(), 1u);
  EXPECT_EQ(d.bodies[0].look.rgb, std::optional<std::uint32_t>(0xFF0000));
  // Face colours move from the shape's tags into the design's face appearances, leaving the
  // imported shape without tags.
  EXPECT_TRUE(d.bodies[0].shape.faceTags().empty());
  const auto faces = d.faceAppearances(d.bodies[0].id);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].look.rgb, std::optional<std::uint32_t>(0x0000FF));
  EXPECT_EQ(report.colored_faces, 1);
}

TEST(StepImport, IgesSheetsThatDoNotCloseStaySurfacesWithASummary) {
  step::Model model;
  model.parts.push_back({"Floor", square({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}}), std::nullopt});
  model.parts.push_back({"Wall", square({{{0, 0, 20}, {10, 0, 20}, {10, 0, 30}, {0, 0, 30}}}), std::nullopt});
  model.parts.push_back({"Block", cube(10, {50, 50, 50}), std::nullopt});
  model.roots = {node(0, -1), node(1, -1), node(2, -1)};
  ScratchFolder folder;
  ok(geom::iges::write(folder / "mixed.igs", model, {}));
  Design d(model::featureRegistry());
  const auto report = ok(importIges(d, folder / "mixed.igs", {}));
  EXPECT_EQ(report.bodies, 3);
  // The two sheets lie in separate planes, each through its own corners. Neither can close, so
  // only the block is a solid.
  EXPECT_EQ(report.solids, 1);
  ASSERT_FALSE(report.warnings.empty());
  EXPECT_EQ(report.warnings.back(),
            "2 of the file's shapes stayed surfaces: their faces do not close into solids (faces of bodies that "
            "overlap or touch are sewn together). Ask the sender for B-rep solids (IGES type 186) or STEP.");
}

TEST(StepImport, IgesPartOfSeveralSolidsIsSplitIntoNumberedBodies) {
  // The three cubes lie apart, so uniting them gives one body holding three solids.
  const auto joined = ok(geom::unite({cube(2), cube(2, {5, 0, 0}), cube(2, {10, 0, 0})}, {}));
  ASSERT_EQ(joined.body.solidCount(), 3);
  step::Model model;
  model.parts.push_back({"Bracket", joined.body, 0x00FF00});
  model.roots = {node(0, -1)};
  ScratchFolder folder;
  ok(geom::iges::write(folder / "bracket.igs", model, {}));
  Design d(model::featureRegistry());
  const auto report = ok(importIges(d, folder / "bracket.igs", {}));
  // The IGES part's solids become one body each, numbered after the part and each given the part's
  // colour.
  EXPECT_EQ(bodyNames(d, d.root), (std::vector<std::string>{"Bracket 1", "Bracket 2", "Bracket 3"}));
  for (const auto& body : d.bodies) EXPECT_EQ(body.look.rgb, std::optional<std::uint32_t>(0x00FF00));
  EXPECT_EQ(report.solids, 3);
  EXPECT_TRUE(report.warnings.empty());
}

TEST(StepImport, RefusalInsideTheImportIsReturnedAndLeavesNoUndoStep) {
  ScratchFolder folder;
  const fs::path file = folder / "Gearbox.step";
  writeModel(file, twoPartAssembly("Gearbox"));
  Design d(model::featureRegistry());
  const ComponentId bought = placedComponent(d, "Bought");
  model::ExternalLink link;
  link.path = "bought.kxdesign";
  d.findComponent(bought)->external = link;
  expectRefusal(importStepInto(d, bought, file, {}), core::code::refused,
                "\"Bought\" is another design's file (bought.kxdesign): it is changed there, not here");
  EXPECT_TRUE(d.undoNames().empty());
  EXPECT_EQ(componentNames(d), (std::vector<std::string>{"Design", "Bought"}));
  EXPECT_TRUE(d.bodies.empty());
}

}  // namespace
}  // namespace torv::kest::interop
