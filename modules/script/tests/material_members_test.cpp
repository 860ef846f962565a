/*
 * Tests the material members scripts reach through q and d: listing and loading libraries,
 * defining design materials, mass properties, and measuring. Each test runs one script with
 * designCoreRunOk and compares everything it printed. attempt lines print the message of what was
 * raised, or a bare exception type name such as TypeError, as the expected text shows. Loading
 * libraries changes the program-wide catalogue, so the tests that load or define materials hold a
 * DesignCoreLibraries that puts the catalogue back when they end.
 */
#include <pybind11/embed.h>

#include "design_core_fixtures.hpp"
#include "torv/model/material_library.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::designCoreRunOk;

// The program's library list, put back as it was when the test ends.
struct DesignCoreLibraries {
  // A copy of the catalogue is taken when the guard is made. The destructor writes it back, so
  // libraries loaded in one test do not reach later tests.
  model::MaterialCatalog saved = model::materialLibraries();
  ~DesignCoreLibraries() { model::materialLibraries() = saved; }
};

TEST(DesignCoreMaterials, LibrariesListedAndLoadedInPlace) {
  DesignCoreLibraries keep;
  ClassesOneDesign d;
  testing::TempFolder folder("design-core-library");
  const auto builtIn = model::builtInMaterialLibrary();
  // This file reuses the built-in library's name, so loading it replaces that library rather than
  // adding a new one.
  const auto replacing = folder.write("same.json",
                                      "{\"library\": \"" + builtIn.name +
                                          "\", \"materials\": [{\"name\": \"Only\", \"density\": 1000}]}");
  // A library named "Shop" with one material, "Steel" at density 7000.
  const auto adding = folder.write("mine.json",
                                   "{\"library\": \"Shop\", \"materials\": [{\"name\": \"Steel\", \"density\": 7000}]}");
  const auto first = builtIn.materials.front().name;
  // The script prints, in order: the first material and the built-in count; the refusal of an
  // unknown library; "Shop" as the loaded name; Steel now defined from Shop at 7000.0; the
  // built-in name again after it is replaced; "Only" ahead of "Steel", because the replaced
  // library keeps its place before Shop; and the error for a file that cannot be opened.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "print(q.materials()[0]['name'], len(q.materials('" + builtIn.name + "')))\n"
                            "attempt(lambda: q.materials('nope'))\n"
                            "print(q.load_material_library(r'" + core::platform::pathText(adding) + "'))\n"
                            "print(d.define_material('Steel')['density'])\n"
                            "print(q.load_material_library(r'" + core::platform::pathText(replacing) + "'))\n"
                            "print([m['name'] for m in q.materials()])\n"
                            "print(q.material_libraries())\n"
                            "attempt(lambda: q.load_material_library(r'" +
                                core::platform::pathText(folder.path() / "missing.json") + "'))\n"),
            first + " " + std::to_string(builtIn.materials.size()) + "\n"
            "There is no material library \"nope\".\n"
            "Shop\n"
            "7000.0\n" +
                builtIn.name + "\n['Only', 'Steel']\n['" + builtIn.name + "', 'Shop']\n" +
                "The material library \"" + core::platform::pathText(folder.path() / "missing.json") +
                "\" cannot be opened\n");
}

TEST(DesignCoreMaterials, DefineStartsFromWhatIsThere) {
  DesignCoreLibraries keep;
  ClassesOneDesign d;
  // A bare name gives every property None plus the default colour, metalness and roughness. Later
  // calls start from the stored material: density=None clears the density but keeps category
  // "Own". An unknown key is refused with the list of valid ones, and a negative density fails the
  // check.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "print(d.define_material('Mine'))\n"
                            "print(d.undo_names[0])\n"
                            "print(d.define_material('Mine', density=2.5, category='Own')['density'])\n"
                            "print(d.define_material('Mine', density=None)['density'], d.material('Mine')['category'])\n"
                            "attempt(lambda: d.define_material('Mine', hardness=3))\n"
                            "attempt(lambda: d.define_material('Mine', density=-1))\n"
                            "print(d.define_material('Steel')['density'])\n"),
            "{'name': 'Mine', 'category': '', 'density': None, 'youngs_modulus': None, 'poissons_ratio': None, "
            "'yield_strength': None, 'ultimate_strength': None, 'thermal_expansion': None, "
            "'thermal_conductivity': None, 'specific_heat': None, 'color': 11843774, 'metalness': 0.0, "
            "'roughness': 0.5}\n"
            "Define material\n"
            "2.5\n"
            "None Own\n"
            "A material has no \"hardness\" (it has: category, density, youngs_modulus, poissons_ratio, "
            "yield_strength, ultimate_strength, thermal_expansion, thermal_conductivity, specific_heat, color, "
            "metalness, roughness).\n"
            "Material \"Mine\": the density must be above zero\n"
            "7850.0\n");
  // The last define of Mine set density to None, and that is what was stored.
  ASSERT_NE(d.design.findMaterial("Mine"), nullptr);
  EXPECT_FALSE(d.design.findMaterial("Mine")->density.has_value());
  // Four undo steps: the four defines that succeeded. The two refused calls add none.
  EXPECT_EQ(d.design.undoNames().size(), 4u);
}

TEST(DesignCoreMaterials, MassPropertiesOfTheDesignOrOfBodies) {
  ClassesOneDesign d;
  // The whole design, its own body list and an empty list are all accepted; the empty list gives
  // volume 0. The design itself as an element is refused with the module's message, while a plain
  // number raises a TypeError.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "whole = d.mass_properties()\n"
                            "print(whole['volume'], d.mass_properties(d.bodies)['volume'], "
                            "d.mass_properties([])['volume'])\n"
                            "print(list(whole)[:3])\n"
                            "attempt(lambda: d.mass_properties([d]))\n"
                            "attempt(lambda: d.mass_properties(5))\n"),
            "8000.0 8000.0 0.0\n['bodies', 'volume', 'area']\nmass_properties takes bodies.\nTypeError\n");
}

TEST(DesignCoreMeasure, OneThingOrTwoAndTheSecondReadFirst) {
  ClassesOneDesign d;
  // One face gives only the key 'a'; two give distance, points, delta and angle. Passing 'x' and
  // 'y' reports 'y', so the second argument is read first. A number passed as a_in is refused as
  // an instance.
  EXPECT_EQ(designCoreRunOk(d.design,
                            "b = d.bodies[0]\n"
                            "top, bottom = b.faces(normal=(0, 0, 1))[0], b.faces(normal=(0, 0, -1))[0]\n"
                            "print(list(d.measure(top)), d.measure(top)['a']['area'])\n"
                            "two = d.measure(top, bottom)\n"
                            "print(list(two), two['distance'])\n"
                            "attempt(lambda: d.measure('x', 'y'))\n"
                            "attempt(lambda: d.measure(top, a_in=5))\n"),
            "['a'] 800.0\n['a', 'b', 'distance', 'point_a', 'point_b', 'delta', 'angle'] 10.0\n"
            "'y' is not an object of the design.\n"
            "An instance is given by its occurrences, from the design down.\n");
}

}  // namespace
}  // namespace torv::kest::script
