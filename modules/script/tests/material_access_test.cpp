/*
 * Tests the script side of a design's own materials, the program's material libraries and the
 * built-in appearances. ScriptFeaturesScope runs script lines against a design: holds evaluates a
 * condition, raised captures the message of an error, and undoNames lists the undo steps made so
 * far. The tests check that defining and removing a material each leave exactly one named undo
 * step. They also check that a refused change leaves neither the material nor the history altered.
 */
#include "script_features_fixture.hpp"

#include "material_access.hpp"
#include "torv/model/appearance_presets.hpp"
#include "torv/model/material_library.hpp"

// A design's own materials, the libraries the program knows and the
// built-in appearances.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

std::string scriptFeaturesFirstLibraryMaterial() {
  // Assumes the catalogue has at least one library holding at least one material.
  return model::materialLibraries().libraries.front().materials.front().name;
}

TEST(ScriptFeaturesMaterials, ANewDesignHasNoneOfItsOwn) {
  ScriptFeaturesScope t;
  // A library material is not one of the design's own, so looking up its name on the design gives
  // None.
  t.scope["steel"] = scriptFeaturesFirstLibraryMaterial();
  EXPECT_TRUE(t.holds("d.materials == []"));
  EXPECT_TRUE(t.holds("d.material(steel) is None"));
}

TEST(ScriptFeaturesMaterials, DefinedReadAndRemovedUnlessInUse) {
  ScriptFeaturesScope t;
  auto material = model::materialLibraries().libraries.front().materials.front();
  // The material is renamed so it cannot match the library entry it was copied from.
  material.name = "Test alloy";
  EXPECT_TRUE(defineDesignMaterial(PyDesign{t.ref}, material));
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Define material"});
  EXPECT_TRUE(t.holds("[m['name'] for m in d.materials] == ['Test alloy']"));
  EXPECT_TRUE(t.holds("d.material('Test alloy')['name'] == 'Test alloy'"));
  // Lookup by name is case sensitive.
  EXPECT_TRUE(t.holds("d.material('test alloy') is None"));

  t.run("b = c.add_body(q.Shape.box(10, 10, 10))");
  // The material is assigned on the design directly, and the history is then cleared, so only
  // steps the script makes are counted.
  ASSERT_TRUE(t.design.setBodyMaterial(t.design.bodies.back().id, std::string("Test alloy")));
  t.design.clearHistory();
  // Removing a material that is in use is refused. The message names it, the material stays, and
  // no undo step is made.
  const auto refused = t.raised("d.remove_material('Test alloy')");
  EXPECT_NE(refused.find("\"Test alloy\""), std::string::npos) << refused;
  EXPECT_NE(t.design.findMaterial("Test alloy"), nullptr);
  EXPECT_TRUE(t.undoNames().empty());

  // Once the body no longer uses it, the same removal goes through as one "Remove material" step.
  ASSERT_TRUE(t.design.setBodyMaterial(t.design.bodies.back().id, std::nullopt));
  t.run("d.remove_material('Test alloy')");
  EXPECT_EQ(t.design.findMaterial("Test alloy"), nullptr);
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Remove material"});
}

TEST(ScriptFeaturesMaterials, ACheckedMaterialIsRefusedWhole) {
  ScriptFeaturesScope t;
  auto material = model::materialLibraries().libraries.front().materials.front();
  // An empty name fails the material check. Nothing is stored and no undo step is left.
  material.name = "";
  EXPECT_NE(testing::failure([&] { return defineDesignMaterial(PyDesign{t.ref}, material); }), "");
  EXPECT_TRUE(t.design.materials.empty());
  EXPECT_TRUE(t.undoNames().empty());
}

TEST(ScriptFeaturesMaterials, LibrariesAndAppearancesByName) {
  ScriptFeaturesScope t;
  // The first library listed is the built-in one.
  EXPECT_EQ(t.text("q.material_libraries()[0]"), model::builtInMaterialLibrary().name);
  const auto& presets = model::appearancePresets();
  EXPECT_EQ(t.eval("len(q.appearances())").cast<std::size_t>(), presets.size());
  EXPECT_EQ(t.text("q.appearances()[0]"), presets.front().appearance);
}

TEST(ScriptFeaturesMaterials, SavingALibraryByItsExactName) {
  ScriptFeaturesScope t;
  testing::TempFolder folder("script-features-library");
  const auto target = (folder.path() / "saved.json").string();
  t.scope["target"] = target;
  t.scope["library"] = model::builtInMaterialLibrary().name;
  t.scope["shouted"] = std::string("QUORVANE MATERIALS");
  // The library name must match exactly: the upper-case form is refused and no file is written.
  EXPECT_EQ(t.raised("q.save_material_library(shouted, target)"),
            "Error: There is no material library \"QUORVANE MATERIALS\".");
  EXPECT_FALSE(std::filesystem::exists(target));
  t.run("q.save_material_library(library, target)");
  auto loaded = model::loadMaterialLibrary(target);
  ASSERT_FALSE(core::isError(loaded)) << core::errorOf(loaded).message;
  // The saved file loads back with as many materials as the built-in library.
  EXPECT_EQ(std::get<0>(loaded).materials.size(), model::builtInMaterialLibrary().materials.size());
}

}  // namespace
}  // namespace torv::kest::script
