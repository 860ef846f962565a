/*
 * Tests the readers that turn script values into appearances and materials, and back into dicts.
 * It also tests the dict that mass properties become in the design's units. appearanceFrom accepts
 * a preset name, a dict (or a dict subclass) or None, and checks ranges itself. materialFrom lays
 * a dict's keys over a base material and leaves range checks to model::checkMaterial.
 * massPropertiesDict scales millimetre and kilogram values into the units the ReadersTwoUnits
 * fixture sets on a design.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "material_readers.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::startedHost;

// Compares whole dicts through their Python repr, which also fixes the key order.
std::string ReadersTwoLookRepr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

TEST(ReadersTwoAppearance, APresetIsFoundWhateverTheLetterCase) {
  startedHost();
  // A lower-case name finds the preset, and the result carries the preset's own spelling and
  // values.
  auto look = appearanceFrom(eval("'steel - polished'"));
  EXPECT_EQ(look.appearance, "Steel - Polished");
  EXPECT_EQ(look.rgb, 0xB9BEC4u);
  EXPECT_EQ(look.metalness, 1.0);
  EXPECT_EQ(look.roughness, 0.12);
  EXPECT_EQ(look.opacity, 1.0);
}

TEST(ReadersTwoAppearance, DictsAreReadKeyByKey) {
  startedHost();
  EXPECT_EQ(appearanceFrom(eval("{'color': 0x1FF0000}")).rgb, 0xFF0000u);  // the low 24 bits are kept
  // A full 32-bit value is cut to its low 24 bits in the same way.
  EXPECT_EQ(appearanceFrom(eval("{'color': 0xFFFFFFFF}")).rgb, 0xFFFFFFu);
  // In a Python dict literal the last value of a repeated key wins, so the colour ends up None.
  EXPECT_EQ(appearanceFrom(eval("{'color': 5, 'color': None}")).rgb, std::nullopt);
  EXPECT_EQ(appearanceFrom(eval("{'roughness': None}")).roughness, std::nullopt);
  // An opacity of 0 is accepted, so the range includes its lower end. The name key becomes the
  // appearance name.
  auto look = appearanceFrom(eval("{'opacity': 0, 'metalness': 1, 'roughness': 0.25, 'name': 'Mine'}"));
  EXPECT_EQ(look.opacity, 0);
  EXPECT_EQ(look.metalness, 1.0);
  EXPECT_EQ(look.roughness, 0.25);
  EXPECT_EQ(look.appearance, "Mine");
  // A name of None gives an empty appearance name.
  EXPECT_EQ(appearanceFrom(eval("{'name': None}")).appearance, "");
  py::exec("class ReadersTwoLook(dict): pass", py::module_::import("__main__").attr("__dict__"));
  // A dict subclass is read like a dict.
  EXPECT_EQ(appearanceFrom(eval("ReadersTwoLook(color=0x102030)")).rgb, 0x102030u);
  // None gives a default Appearance.
  EXPECT_EQ(appearanceFrom(eval("None")), model::Appearance{});
}

TEST(ReadersTwoAppearance, Refusals) {
  startedHost();
  // NaN is refused along with values outside 0 to 1. Opacity None gives a RuntimeError, although
  // colour and roughness accept None. A float colour, a negative one, or 2**32, which does not fit
  // 32 bits, also give RuntimeError rather than the module's message.
  const std::string range = "Error: An appearance's opacity, metalness and roughness are from 0 to 1.";
  const struct {
    const char* value;
    std::string says;
  } cases[] = {
      {"'Chrome'", "Error: There is no appearance \"Chrome\" (quorvane.appearances() lists them)."},
      {"{'opacity': 1.5}", range},
      {"{'metalness': -0.1}", range},
      {"{'roughness': float('nan')}", range},
      {"{'opacity': None}", "RuntimeError"},
      {"{'color': 1.0}", "RuntimeError"},
      {"{'color': -1}", "RuntimeError"},
      {"{'color': 2**32}", "RuntimeError"},
      {"{'colour': 1}", "Error: An appearance has no \"colour\" (it has: color, opacity, metalness, roughness, name)."},
      {"0.5", "Error: An appearance is a name, a dict of color, opacity, metalness and roughness, or None - not 0.5."},
      {"['Chrome']",
       "Error: An appearance is a name, a dict of color, opacity, metalness and roughness, or None - not ['Chrome']."},
  };
  for (const auto& c : cases) {
    // Labels each failing case with the value it read.
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return appearanceFrom(eval(c.value)); }), c.says);
  }
}

TEST(ReadersTwoAppearance, TheEmptyLookAndAFullOneAsDicts) {
  startedHost();
  // An empty appearance reads opacity 1.0 and None for the rest.
  EXPECT_EQ(ReadersTwoLookRepr(appearanceDict(model::Appearance{})),
            "{'color': None, 'opacity': 1.0, 'metalness': None, 'roughness': None, 'name': None}");
  // The aggregate order is colour, opacity, metalness, roughness, name; the colour comes back as a
  // decimal int.
  model::Appearance look{0x00FF80, 0.5, 0.25, 0.75, "Mine"};
  EXPECT_EQ(ReadersTwoLookRepr(appearanceDict(look)),
            "{'color': 65408, 'opacity': 0.5, 'metalness': 0.25, 'roughness': 0.75, 'name': 'Mine'}");
}

TEST(ReadersTwoMaterial, TheDictListsEveryKeyInOrder) {
  startedHost();
  model::Material steel;
  steel.name = "Steel";
  steel.category = "Metal";
  steel.density = 7850;
  steel.poissonsRatio = 0.3;
  // Every key appears in a fixed order, and unset optional properties are None. Colour, metalness
  // and roughness have defaults, so they print even though they were never set here.
  EXPECT_EQ(ReadersTwoLookRepr(materialDict(steel)),
            "{'name': 'Steel', 'category': 'Metal', 'density': 7850.0, 'youngs_modulus': None, 'poissons_ratio': 0.3, "
            "'yield_strength': None, 'ultimate_strength': None, 'thermal_expansion': None, "
            "'thermal_conductivity': None, 'specific_heat': None, 'color': 11843774, 'metalness': 0.0, "
            "'roughness': 0.5}");
}

TEST(ReadersTwoMaterial, KeysApplyToTheBaseWithoutRangeChecks) {
  startedHost();
  model::Material base;
  base.name = "Kept";
  base.density = 1000;
  base.specificHeat = 4;
  // The name and specificHeat come from the base. density None clears the base's 1000. The int
  // category 7 is stored as the text "7". Out-of-range metalness and roughness are kept as given.
  auto made = materialFrom(eval("{'density': None, 'youngs_modulus': 2, 'category': 7, 'color': 0xFFFFFFFF, "
                                "'metalness': -3, 'roughness': 9}"),
                           base);
  EXPECT_EQ(made.name, "Kept");
  EXPECT_EQ(made.density, std::nullopt);
  EXPECT_EQ(made.youngsModulus, 2.0);
  EXPECT_EQ(made.specificHeat, 4.0);
  EXPECT_EQ(made.category, "7");
  // Unlike appearanceFrom, the colour keeps all 32 bits here.
  EXPECT_EQ(made.colour, 0xFFFFFFFFu);  // stored as given: the design refuses it when storing
  EXPECT_EQ(made.metalness, -3);
  EXPECT_EQ(made.roughness, 9);
  // The range is the design's to check, when the material is stored.
  auto tooBright = materialFrom(eval("{'color': 0x1000000}"), base);
  EXPECT_EQ(tooBright.colour, 0x1000000u);
  // The out-of-range colour is stored, and it is checkMaterial that refuses it.
  EXPECT_TRUE(core::isError(model::checkMaterial(tooBright)));
}

TEST(ReadersTwoMaterial, Refusals) {
  startedHost();
  const std::string has =
      "\" (it has: category, density, youngs_modulus, poissons_ratio, yield_strength, ultimate_strength, "
      "thermal_expansion, thermal_conductivity, specific_heat, color, metalness, roughness).";
  const struct {
    const char* value;
    std::string says;
  } cases[] = {
      {"{'name': 'x'}", "Error: A material has no \"name" + has},
      {"{'Density': 1}", "Error: A material has no \"Density" + has},
      {"{'density': 'heavy'}", "RuntimeError"},
      {"{'color': 1.5}", "RuntimeError"},
      {"{'color': -1}", "RuntimeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return materialFrom(eval(c.value), model::Material{}); }), c.says);
  }
}

struct ReadersTwoUnits {
  model::Design design{*scriptRegistry()};
  ReadersTwoUnits(const char* length, const char* mass) {
    startedHost();
    // The settings are copied, their length and mass units changed, and set back as a whole.
    auto settings = design.settings;
    settings.units.length = params::unitBySymbol(length);
    settings.units.mass = params::unitBySymbol(mass);
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
  }
};

TEST(ReadersTwoMassProperties, WithoutMassTheMassKeysAreNone) {
  ReadersTwoUnits mm("mm", "kg");
  auto body = core::valueOf(mm.design.addBody(mm.design.root,
                                              core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Cube"));
  model::PhysicalProperties p;
  p.bodies = 1;
  p.volume = 1000;
  p.area = 600;
  p.withoutMaterial = {body};
  // With no mass data every mass key is None. Bounds never added read None, the centroid defaults
  // to zero, and the body without material is listed by its name.
  auto d = massPropertiesDict(mm.design, p);
  EXPECT_EQ(ReadersTwoLookRepr(d),
            "{'bodies': 1, 'volume': 1000.0, 'area': 600.0, 'centroid': (0.0, 0.0, 0.0), 'bounds': None, "
            "'without_material': ['Cube'], 'mass': None, 'centre_of_mass': None, 'inertia': None, "
            "'inertia_at_origin': None, 'principal_moments': None, 'principal_axes': None}");
}

TEST(ReadersTwoMassProperties, CentimetresAndGramsScaleEveryValue) {
  ReadersTwoUnits cmg("cm", "g");
  model::PhysicalProperties p;
  p.bodies = 1;
  p.volume = 1000;  // a 10 mm cube
  p.area = 600;
  p.centroid = {5, 5, 5};
  p.bounds.add(math::Vector3{0, 0, 0});
  p.bounds.add(math::Vector3{10, 10, 10});
  model::MassData m;
  m.mass = 0.001;  // 1000 kg/m^3
  m.centreOfMass = {5, 5, 5};
  m.inertia = {1e-2, 0, 0, 0, 2e-2, 0, 0, 0, 3e-2};
  m.inertiaAtOrigin = {4e-2, 0, 0, 0, 5e-2, 0, 0, 0, 6e-2};
  m.principalMoments = {1e-2, 2e-2, 3e-2};
  p.massData = m;
  auto d = massPropertiesDict(cmg.design, p);
  // 1000 mm^3 is 1 cm^3, 600 mm^2 is 6 cm^2, and 0.001 kg is 1 g.
  EXPECT_EQ(d["volume"].cast<double>(), 1.0);
  EXPECT_EQ(d["area"].cast<double>(), 6.0);
  EXPECT_EQ(d["mass"].cast<double>(), 1.0);
  // Lengths divide by 10: 10 mm bounds become 1 cm, and the 5 mm centre becomes 0.5.
  EXPECT_EQ(ReadersTwoLookRepr(d["bounds"]), "((0.0, 0.0, 0.0), (1.0, 1.0, 1.0))");
  EXPECT_EQ(ReadersTwoLookRepr(d["centre_of_mass"]), "(0.5, 0.5, 0.5)");
  // kg mm^2 into g cm^2: times 1000 / 100.
  EXPECT_EQ(ReadersTwoLookRepr(d["inertia"]), "((0.1, 0.0, 0.0), (0.0, 0.2, 0.0), (0.0, 0.0, 0.3))");
  EXPECT_EQ(ReadersTwoLookRepr(d["inertia_at_origin"]), "((0.4, 0.0, 0.0), (0.0, 0.5, 0.0), (0.0, 0.0, 0.6))");
  EXPECT_EQ(ReadersTwoLookRepr(d["principal_moments"]), "(0.1, 0.2, 0.3)");
  // Principal axes were never set; they read back as the unit axes, unscaled.
  EXPECT_EQ(ReadersTwoLookRepr(d["principal_axes"]), "((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))");
}

}  // namespace
}  // namespace torv::kest::script
