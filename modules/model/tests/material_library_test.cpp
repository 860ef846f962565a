/*
 * Tests for material library files, the built-in library, the process-wide catalogue and the
 * appearance presets. Files are written and read in a ScratchFolder through the byte helpers.
 * Refusals are compared with exact text, built from quotedPath so the path appears just as in the
 * messages. Catalogue tests build a catalogue from the built-in library, add small libraries from
 * libraryNamed and namedMaterial, and check which material each lookup finds.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "design_file_fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/appearance_presets.hpp"
#include "torv/model/material_json.hpp"
#include "torv/model/material_library.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::ScratchFolder;

namespace fs = std::filesystem;

// Writes through the byte helpers, so the text lands unchanged with no line-ending translation.
void writeText(const fs::path& path, const std::string& text) {
  testing::writeFile(path, testing::Bytes(text.begin(), text.end()));
}

std::string readText(const fs::path& path) {
  const testing::Bytes bytes = testing::fileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Gives the path in the same quoted form the library messages use, so expected texts match
// exactly.
std::string quotedPath(const fs::path& path) { return core::quoted(core::platform::pathText(path)); }

MaterialLibrary libraryNamed(const char* name, std::vector<Material> materials) {
  MaterialLibrary library;
  library.name = name;
  library.materials = std::move(materials);
  return library;
}

// Only the name and density are set; every other member keeps its default.
Material namedMaterial(const char* name, double density) {
  Material m;
  m.name = name;
  m.density = density;
  return m;
}

// A missing or empty "library" name falls back to the file name without its extension, here
// "shop".
TEST(MaterialLibraryFile, AnEmptyListLoadsAsALibraryNamedAfterTheFile) {
  ScratchFolder folder("material-empty");
  for (const char* text : {R"({"materials": []})", R"({"library": "", "materials": []})"}) {
    SCOPED_TRACE(text);
    writeText(folder.path() / "shop.json", text);
    const MaterialLibrary library = ok(loadMaterialLibrary(folder.path() / "shop.json"));
    EXPECT_EQ(library.name, "shop");
    EXPECT_TRUE(library.materials.empty());
  }
}

// The whole file must be exactly one JSON value: empty text, a second value, and comments before
// or after are all refused.
TEST(MaterialLibraryFile, TextThatIsNotOneJsonValueIsRefused) {
  ScratchFolder folder("material-not-json");
  const fs::path file = folder.path() / "shop.json";
  for (const char* text : {"", R"({"materials": []} // shop)", R"({"materials": []} {"materials": []})",
                           R"(/* shop */ {"materials": []})"}) {
    SCOPED_TRACE(text);
    writeText(file, text);
    expectRefusal(loadMaterialLibrary(file), core::code::refused,
                  "The material library " + quotedPath(file) + " is not JSON");
  }
}

// Both a missing file and a folder fail at opening and give the writeFailed code, even though this
// is a read.
TEST(MaterialLibraryFile, AFileThatCannotBeOpenedHasCodeSix) {
  ScratchFolder folder("material-missing");
  for (const fs::path& file : {folder.path() / "none.json", folder.path()}) {
    expectRefusal(loadMaterialLibrary(file), core::code::writeFailed,
                  "The material library " + quotedPath(file) + " cannot be opened");
  }
}

// Every message starts with the quoted path and ": ". After that comes either the single-material
// check text or a library-level check: yield above ultimate strength, a name used twice, a wrong
// structure or a wrong name type.
TEST(MaterialLibraryFile, AWrongMaterialIsRefusedAfterThePath) {
  ScratchFolder folder("material-wrong");
  const fs::path file = folder.path() / "shop.json";
  const std::string p = quotedPath(file) + ": ";
  const struct {
    const char* text;
    std::string says;
  } cases[] = {
      {R"({"materials": [{"name": "X", "density": 0}]})", p + "Material \"X\": the density must be above zero"},
      {R"({"materials": [{"name": "X", "metalness": null}]})", p + "Material \"X\": the metalness must be a number"},
      {R"({"materials": [{"name": "X", "poissons_ratio": -1}]})",
       p + "Material \"X\": Poisson's ratio must be above -1 and at most 0.5"},
      {R"({"materials": [{"name": "X", "yield_strength": 3, "ultimate_strength": 2}]})",
       p + "Material \"X\": the yield strength is above the ultimate strength"},
      {R"({"materials": [{"name": "X"}, {"name": "X"}]})", p + "Material \"X\" is in the library twice"},
      {R"({"materials": {}})", p + "A material library must be an object with a list of \"materials\""},
      {R"([])", p + "A material library must be an object with a list of \"materials\""},
      {R"({"library": 3, "materials": []})", p + "A material library's name must be text"},
      {R"({"materials": [7]})", p + "A material must be an object with a name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    writeText(file, c.text);
    expectRefusal(loadMaterialLibrary(file), core::code::refused, c.says);
  }
}

// The "units" member is not applied on reading, so 7.85 stays 7.85. The bounds are inclusive where
// the cases reach them: Poisson's ratio 0.5 and 0 are accepted, and yield equal to ultimate is
// allowed.
TEST(MaterialLibraryFile, ValuesAreReadInTheTablesUnitsWhateverUnitsSays) {
  ScratchFolder folder("material-values");
  const fs::path file = folder.path() / "shop.json";
  writeText(file, R"({"library": "Shop", "units": {"density": "g/cm^3"}, "materials": [
      {"name": "A", "density": 7.85, "poissons_ratio": 0.5, "thermal_expansion": -3, "color": "#a1b2c3"},
      {"name": "B", "density": null, "poissons_ratio": 0, "thermal_expansion": 0,
       "yield_strength": 5, "ultimate_strength": 5}]})");
  const MaterialLibrary library = ok(loadMaterialLibrary(file));
  EXPECT_EQ(library.name, "Shop");
  ASSERT_EQ(library.materials.size(), 2u);
  const Material& a = library.materials[0];
  EXPECT_EQ(a.density, 7.85);
  EXPECT_EQ(a.poissonsRatio, 0.5);
  EXPECT_EQ(a.thermalExpansion, -3);
  EXPECT_EQ(a.colour, 0xA1B2C3u);
  EXPECT_EQ(materialToJson(a)["color"], "#A1B2C3");
  EXPECT_FALSE(library.materials[1].density);
  EXPECT_EQ(library.materials[1].thermalExpansion, 0);
}

// Saving indents by two spaces, always writes the fixed units table, and ends with a newline.
// After a successful save no ".part" neighbour is left.
TEST(MaterialLibraryFile, SavingAnEmptyLibraryWritesUnitsForInformation) {
  ScratchFolder folder("material-save");
  const fs::path file = folder.path() / "x.json";
  ASSERT_TRUE(ok(saveMaterialLibrary(libraryNamed("X", {}), file)));
  const std::string expected = R"json({
  "library": "X",
  "units": {
    "density": "kg/m^3",
    "youngs_modulus": "GPa",
    "yield_strength": "MPa",
    "ultimate_strength": "MPa",
    "thermal_expansion": "um/(m K)",
    "thermal_conductivity": "W/(m K)",
    "specific_heat": "J/(kg K)"
  },
  "materials": []
}
)json";
  EXPECT_EQ(readText(file), expected);
  EXPECT_FALSE(fs::exists(core::platform::neighbourOf(file, ".part")));
}

// Non-ASCII text in the name is written as is rather than escaped, and the whole built-in material
// list survives the round trip.
TEST(MaterialLibraryFile, SavedLibrariesLoadBackEqual) {
  ScratchFolder folder("material-round");
  const fs::path file = folder.path() / "Zürich Stock.json";
  MaterialLibrary library = builtInMaterialLibrary();
  library.name = "Lager Zürich";
  ASSERT_TRUE(ok(saveMaterialLibrary(library, file)));
  const MaterialLibrary back = ok(loadMaterialLibrary(file));
  EXPECT_EQ(back.name, library.name);
  EXPECT_EQ(back.materials, library.materials);
  EXPECT_NE(readText(file).find("Lager Zürich"), std::string::npos);  // not escaped
}

// With a folder standing where the ".part" neighbour goes, the save is refused and the existing
// file keeps its old text. A missing parent folder is refused with the same code and message.
TEST(MaterialLibraryFile, AFailedSaveLeavesTheOldFileWhole) {
  ScratchFolder folder("material-failed-save");
  const fs::path file = folder.path() / "shop.json";
  writeText(file, "old");
  fs::create_directory(core::platform::neighbourOf(file, ".part"));  // blocks the neighbour
  expectRefusal(saveMaterialLibrary(libraryNamed("Shop", {}), file), core::code::writeFailed,
                "The material library " + quotedPath(file) + " cannot be written");
  EXPECT_EQ(readText(file), "old");
  const fs::path nowhere = folder.path() / "none" / "shop.json";
  expectRefusal(saveMaterialLibrary(libraryNamed("Shop", {}), nowhere), core::code::writeFailed,
                "The material library " + quotedPath(nowhere) + " cannot be written");
}

// Each built-in material must have a density, pass checkMaterial and have a name no other material
// uses. The first, the last and the one at index 14 are then checked value by value.
TEST(BuiltInMaterials, ThirtyTwoValidMaterialsOfUniqueNames) {
  const MaterialLibrary& library = builtInMaterialLibrary();
  EXPECT_EQ(library.name, "Quorvane Materials");
  ASSERT_EQ(library.materials.size(), 32u);
  std::set<std::string> names;
  for (const Material& m : library.materials) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(m.density);
    EXPECT_FALSE(core::isError(checkMaterial(m)));
    EXPECT_TRUE(names.insert(m.name).second);
  }
  const Material& first = library.materials.front();
  EXPECT_EQ(first.name, "Steel");
  EXPECT_EQ(first.category, "Metal");
  EXPECT_EQ(first.density, 7850);
  EXPECT_FALSE(first.yieldStrength);
  EXPECT_EQ(first.specificHeat, 490);
  EXPECT_EQ(colourText(first.colour), "#8C9198");
  const Material& ti = library.materials[14];
  EXPECT_EQ(ti.name, "Titanium Ti-6Al-4V");
  EXPECT_EQ(ti.youngsModulus, 113.8);
  EXPECT_EQ(ti.thermalConductivity, 6.7);
  const Material& last = library.materials.back();
  EXPECT_EQ(last.name, "MDF");
  EXPECT_EQ(last.category, "Wood");
  EXPECT_FALSE(last.youngsModulus);
  EXPECT_EQ(last.roughness, 0.85);
  EXPECT_EQ(last.metalness, 0);
}

// Comparing addresses shows that every call returns the same catalogue object.
TEST(MaterialCatalog, TheProcessWideCatalogueStartsWithTheBuiltInLibrary) {
  const MaterialCatalog& catalog = materialLibraries();
  ASSERT_FALSE(catalog.libraries.empty());
  EXPECT_EQ(catalog.libraries.front().name, "Quorvane Materials");
  EXPECT_EQ(catalog.libraries.front().materials, builtInMaterialLibrary().materials);
  EXPECT_EQ(&materialLibraries(), &catalog);
}

// With an empty library name, lookup searches every library and the one added later wins. Naming a
// library limits the search to it. Material and library names are matched with case, and an
// unknown library finds nothing.
TEST(MaterialCatalog, ALaterLibraryWinsUnlessALibraryIsNamed) {
  MaterialCatalog catalog{{builtInMaterialLibrary()}};
  addMaterialLibrary(catalog, libraryNamed("Shop", {namedMaterial("Steel", 7800)}));
  ASSERT_EQ(catalog.libraries.size(), 2u);
  const Material* shops = findMaterial(catalog, "Steel", "");
  ASSERT_TRUE(shops);
  EXPECT_EQ(shops->density, 7800);
  const Material* builtIn = findMaterial(catalog, "Steel", "Quorvane Materials");
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(builtIn->density, 7850);
  EXPECT_FALSE(findMaterial(catalog, "steel", ""));
  EXPECT_FALSE(findMaterial(catalog, "Oak", "Shop"));
  EXPECT_FALSE(findMaterial(catalog, "Steel", "Nowhere"));
  EXPECT_EQ(findMaterialLibrary(catalog, "Shop"), &catalog.libraries[1]);
  EXPECT_FALSE(findMaterialLibrary(catalog, "shop"));
}

// A library whose name is already present has its materials replaced where it stands, at index 0,
// so the count stays 2 and Shop still wins the unnamed lookup. The replacement has no Oak, so Oak
// is no longer found.
TEST(MaterialCatalog, ALibraryOfAKnownNameReplacesItsMaterialsInPlace) {
  MaterialCatalog catalog{{builtInMaterialLibrary()}};
  addMaterialLibrary(catalog, libraryNamed("Shop", {namedMaterial("Steel", 7800)}));
  addMaterialLibrary(catalog, libraryNamed("Quorvane Materials", {namedMaterial("Steel", 7000)}));
  ASSERT_EQ(catalog.libraries.size(), 2u);
  EXPECT_EQ(catalog.libraries[0].name, "Quorvane Materials");
  ASSERT_EQ(catalog.libraries[0].materials.size(), 1u);
  EXPECT_EQ(findMaterial(catalog, "Steel", "")->density, 7800);  // Shop still comes later
  EXPECT_EQ(findMaterial(catalog, "Steel", "Quorvane Materials")->density, 7000);
  EXPECT_FALSE(findMaterial(catalog, "Oak", ""));
}

// Presets are looked up ignoring case but not surrounding spaces, and an empty name finds nothing.
// Each preset must be valid and set colour, metalness and roughness.
TEST(AppearancePresets, TwentyThreeNamedLooksFoundIgnoringCase) {
  const std::vector<Appearance>& presets = appearancePresets();
  ASSERT_EQ(presets.size(), 23u);
  EXPECT_EQ(presets.front().appearance, "Paint - White");
  EXPECT_EQ(presets.back().appearance, "Rubber - Black");
  for (const Appearance& p : presets) {
    SCOPED_TRACE(p.appearance);
    EXPECT_TRUE(p.isValid());
    EXPECT_TRUE(p.rgb && p.metalness && p.roughness);
  }
  const std::optional<Appearance> glass = findAppearancePreset("glass - CLEAR");
  ASSERT_TRUE(glass);
  EXPECT_EQ(glass->appearance, "Glass - Clear");
  EXPECT_EQ(glass->opacity, 0.3);
  EXPECT_EQ(glass->rgb, 0xDCEBF0u);
  EXPECT_EQ(glass->metalness, 0);
  EXPECT_EQ(glass->roughness, 0.05);
  EXPECT_EQ(findAppearancePreset("COPPER - polished")->rgb, 0xB87333u);
  EXPECT_FALSE(findAppearancePreset("Glass - Clear "));
  EXPECT_FALSE(findAppearancePreset(""));
}

}  // namespace
}  // namespace torv::kest::model
