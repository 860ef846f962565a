/*
 * Tests the bodies of a design, their face appearances, the design's materials and its unit
 * settings. The helpers add a part under the root, mark a component as another design's file, add
 * a computed feature that reads a whole component so that staleness can be seen, and name a body's
 * faces. Each test checks both the successful result and that refused calls leave the design as it
 * was: the body list, the id counter, the look or the material list. Messages are compared exactly
 * through expectRefusal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::model {
namespace {

using geom::SubshapeRef;
using testing::box;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// Adds an occurrence to the root with a default placement and returns the component that the
// occurrence places.
ComponentId newPart(Design& d, const char* name) {
  return d.findOccurrence(ok(d.addComponent(d.root, name, {})))->component;
}

// From here on, edits to the component are refused with the kExternal message. A body that should
// exist in it must be added before this call.
void makeExternal(Design& d, ComponentId c) { d.findComponent(c)->external = ExternalLink{"lib/bolt.kxdesign"}; }

// Exact refusal text, which only matches a component named "Bolt" linked to this path.
const char* kExternal = "\"Bolt\" is another design's file (lib/bolt.kxdesign): it is changed there, not here";

// A feature whose result reads every body of the component, marked computed.
FeatureId readerOf(Design& d, ComponentId c) {
  FeatureId id = ok(d.addFeature("part", c, {}, ""));
  d.feature(id)->health = FeatureHealth::ok;
  d.cache[id].computed = true;
  d.cache[id].readsAllIn = {c};
  // The fingerprint is taken last, after readsAllIn is set, so the design starts with nothing to
  // regenerate, as the tests assert before changing any body.
  d.cache[id].fingerprint = inputFingerprint(d, *d.feature(id));
  return id;
}

SubshapeName faceOf(const Design& d, BodyId body, int face) {
  return ok(d.nameSubshape(body, SubshapeRef::face, face));
}

// Only the name is set; every other property keeps its default.
Material material(const char* name) {
  Material m;
  m.name = name;
  return m;
}

// A generated name is "Body" followed by the smallest number not yet used in that component: after
// Body1 is removed the next one is Body1 again, and another component counts on its own.
TEST(Bodies, GeneratedNamesAreTheSmallestFreeInTheComponent) {
  Design d(sharedRegistry());
  ComponentId other = newPart(d, "Other");
  BodyId first = ok(d.addBody(d.root, box(1), ""));
  BodyId second = ok(d.addBody(d.root, box(1), ""));
  EXPECT_EQ(d.findBody(first)->name, "Body1");
  EXPECT_EQ(d.findBody(second)->name, "Body2");
  ASSERT_TRUE(ok(d.removeBody(first)));
  EXPECT_EQ(d.findBody(ok(d.addBody(d.root, box(1), "")))->name, "Body1");
  EXPECT_EQ(d.findBody(ok(d.addBody(other, box(1), "")))->name, "Body1");
  // A given name is taken even when another body of the component already has it.
  EXPECT_EQ(d.findBody(ok(d.addBody(d.root, box(1), "Body2")))->name, "Body2");
}

// The body keeps the given shape itself: the impl pointers are equal. Its naming is by index under
// the key "b" plus its id, so id 7 gives "b7". Adding a body also sends a feature that reads the
// component back to notComputed.
TEST(Bodies, AnAddedBodyIsGivenNamedByIndexAndMarksReadersStale) {
  Design d(sharedRegistry());
  FeatureId reader = readerOf(d, d.root);
  ASSERT_FALSE(d.needsRegen());
  const geom::Body shape = box(1);
  BodyId id = ok(d.addBody(d.root, shape, "Plate"));
  const DesignBody& b = *d.findBody(id);
  EXPECT_EQ(d.kindOf(id.value), ObjectKind::body);
  EXPECT_EQ(b.component, d.root);
  EXPECT_EQ(d.findComponent(d.root)->bodies, std::vector<BodyId>{id});
  EXPECT_FALSE(b.createdBy);
  EXPECT_EQ(b.givenShape.impl(), shape.impl());
  EXPECT_EQ(b.shape.impl(), shape.impl());
  EXPECT_EQ(b.naming, namingByIndex("b" + std::to_string(id.value), shape));
  EXPECT_TRUE(b.givenNaming.faces.empty());
  EXPECT_TRUE(b.visible);
  EXPECT_TRUE(b.look.isDefault());
  EXPECT_FALSE(b.material);
  EXPECT_EQ(d.feature(reader)->health, FeatureHealth::notComputed);
}

// The missing component is reported first. The external component is reported even though its
// shape is empty, so that check comes before the shape check. No refusal uses up an id.
TEST(Bodies, AddingIsRefusedForMissingOrForeignComponentsAndEmptyShapes) {
  Design d(sharedRegistry());
  ComponentId bolt = newPart(d, "Bolt");
  makeExternal(d, bolt);
  const std::uint64_t nextId = d.ids.value;
  expectRefusal(d.addBody(ComponentId(9999), box(1), ""), core::code::refused, "no such component");
  expectRefusal(d.addBody(bolt, geom::Body{}, ""), core::code::refused, kExternal);
  expectRefusal(d.addBody(d.root, geom::Body{}, ""), core::code::refused, "a body needs a shape");
  EXPECT_TRUE(d.bodies.empty());
  EXPECT_EQ(d.ids.value, nextId);
}

// The message names the feature that made the body while that feature exists; after
// features.clear() the body's creator no longer resolves and the message becomes generic.
TEST(Bodies, RemovingRefusesBodiesMadeByFeatures) {
  Design d(sharedRegistry());
  FeatureId maker = ok(d.addFeature("part", d.root, {}, "Extrude1"));
  BodyId made = testing::addBody(d, d.root, box(1), maker);
  const std::string name = core::quoted(d.findBody(made)->name);
  expectRefusal(d.removeBody(made), core::code::refused,
                name + " is made by \"Extrude1\"; delete the feature to remove it");
  // Leaves made.createdBy set, but pointing at no feature.
  d.features.clear();
  expectRefusal(d.removeBody(made), core::code::refused,
                name + " is made by a feature; delete the feature to remove it");
  expectRefusal(d.removeBody(BodyId(9999)), core::code::refused, "no such body");
  ComponentId bolt = newPart(d, "Bolt");
  BodyId foreign = ok(d.addBody(bolt, box(1), ""));
  makeExternal(d, bolt);
  expectRefusal(d.removeBody(foreign), core::code::refused, kExternal);
  EXPECT_EQ(d.bodies.size(), 2u);
}

// The other bodies keep their order both in the component's list and in the design's list, and the
// removed id no longer has a kind.
TEST(Bodies, RemovingForgetsTheBodyAndMarksReadersStale) {
  Design d(sharedRegistry());
  BodyId a = ok(d.addBody(d.root, box(1), ""));
  BodyId b = ok(d.addBody(d.root, box(1), ""));
  BodyId c = ok(d.addBody(d.root, box(1), ""));
  FeatureId reader = readerOf(d, d.root);
  ASSERT_TRUE(ok(d.removeBody(b)));
  EXPECT_EQ(d.findComponent(d.root)->bodies, (std::vector<BodyId>{a, c}));
  EXPECT_EQ(d.bodies.size(), 2u);
  EXPECT_EQ(d.bodies[1].id, c);
  EXPECT_EQ(d.kindOf(b.value), ObjectKind::none);
  EXPECT_EQ(d.feature(reader)->health, FeatureHealth::notComputed);
}

// Names are stored as given, spaces included, and duplicates are allowed. Only an empty or
// all-whitespace name is refused, and a refused rename leaves the last name in place.
TEST(Bodies, RenamingTakesTheNameAsGiven) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  ok(d.addBody(d.root, box(1), "Twin"));
  ASSERT_TRUE(ok(d.renameBody(id, " Twin ")));
  EXPECT_EQ(d.findBody(id)->name, " Twin ");
  ASSERT_TRUE(ok(d.renameBody(id, "Twin")));
  expectRefusal(d.renameBody(id, " \t "), core::code::refused, "a body needs a name");
  expectRefusal(d.renameBody(id, ""), core::code::refused, "a body needs a name");
  expectRefusal(d.renameBody(BodyId(9999), "x"), core::code::refused, "no such body");
  EXPECT_EQ(d.findBody(id)->name, "Twin");
}

// These setters report by a bool instead of a Result. A negative roughness or a NaN opacity is
// refused and leaves the previous look; a default Appearance is accepted and restores the default
// look.
TEST(Bodies, SingleFieldSettersReportMissingBodiesAndBadLooks) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  EXPECT_TRUE(d.setBodyVisible(id, false));
  EXPECT_FALSE(d.findBody(id)->visible);
  Appearance red;
  red.rgb = 0xFF0000;
  EXPECT_TRUE(d.setBodyAppearance(id, red));
  Appearance rough = red, dim = red;
  rough.roughness = -0.1;
  dim.opacity = NAN;
  EXPECT_FALSE(d.setBodyAppearance(id, rough));
  EXPECT_FALSE(d.setBodyAppearance(id, dim));
  EXPECT_EQ(d.findBody(id)->look, red);
  EXPECT_TRUE(d.setBodyAppearance(id, Appearance{}));
  EXPECT_TRUE(d.findBody(id)->look.isDefault());
  // Accepted although the design holds no material of that name.
  EXPECT_TRUE(d.setBodyMaterial(id, "Unobtainium"));
  EXPECT_EQ(d.findBody(id)->material, "Unobtainium");
  EXPECT_FALSE(d.setBodyVisible(BodyId(9999), true));
  EXPECT_FALSE(d.setBodyAppearance(BodyId(9999), red));
  EXPECT_FALSE(d.setBodyMaterial(BodyId(9999), std::nullopt));
}

// A body's own material wins over its component's; clearing it falls back to the component's, and
// an unknown body gives "".
TEST(Bodies, MaterialOfABodyIsItsOwnElseItsComponents) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  EXPECT_EQ(d.materialOfBody(id), "");
  d.setComponentMaterial(d.root, "Steel");
  EXPECT_EQ(d.materialOfBody(id), "Steel");
  d.setBodyMaterial(id, "Brass");
  EXPECT_EQ(d.materialOfBody(id), "Brass");
  d.setBodyMaterial(id, std::nullopt);
  EXPECT_EQ(d.materialOfBody(id), "Steel");
  EXPECT_EQ(d.materialOfBody(BodyId(9999)), "");
}

// The name is checked before the look: an edge, a face whose first tag is empty and a default
// SubshapeName are all refused as not faces, even with a nullopt look. Metalness 2 is outside 0 to
// 1. No face look is kept.
TEST(FaceLooks, SettingIsRefusedForNamesThatAreNoFaceOfTheDesign) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  SubshapeName edge = ok(d.nameSubshape(id, SubshapeRef::edge, 0));
  SubshapeName empty = faceOf(d, id, 0);
  empty.tags[0].clear();
  SubshapeName elsewhere = faceOf(d, id, 0);
  elsewhere.body = BodyId(9999);
  Appearance bad;
  bad.metalness = 2;
  const struct {
    SubshapeName name;
    std::optional<Appearance> look;
    const char* says;
  } cases[] = {
      {edge, Appearance{}, "An appearance is given to a face: this names an edge or a corner."},
      {empty, Appearance{}, "An appearance is given to a face: this names an edge or a corner."},
      {SubshapeName{}, std::nullopt, "An appearance is given to a face: this names an edge or a corner."},
      {elsewhere, Appearance{}, "The face is of no body of this design."},
      {faceOf(d, id, 0), bad, "An appearance's opacity, metalness and roughness are from 0 to 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectRefusal(d.setFaceAppearance(c.name, c.look), core::code::refused, c.says);
  }
  EXPECT_TRUE(d.findBody(id)->faceLooks.empty());
}

// The look stored under the name top is replaced by the one set through moved, which differs only
// in near, and the replaced entry moves to the end: top was set first and ends at index 1. Both
// nullopt and a default Appearance remove the entry.
TEST(FaceLooks, OneEntryPerNameAndClearingRemovesIt) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  Appearance red, blue;
  red.rgb = 0xFF0000;
  blue.rgb = 0x0000FF;
  SubshapeName top = faceOf(d, id, 0);
  SubshapeName moved = top;
  moved.near = math::Vector3{100, 100, 100};
  ASSERT_TRUE(ok(d.setFaceAppearance(top, red)));
  ASSERT_TRUE(ok(d.setFaceAppearance(faceOf(d, id, 1), red)));
  ASSERT_TRUE(ok(d.setFaceAppearance(moved, blue)));
  const std::vector<FaceLook>& looks = d.findBody(id)->faceLooks;
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_EQ(looks[1].face, top);
  EXPECT_EQ(looks[1].look, blue);
  ASSERT_TRUE(ok(d.setFaceAppearance(top, std::nullopt)));
  EXPECT_EQ(d.findBody(id)->faceLooks.size(), 1u);
  ASSERT_TRUE(ok(d.setFaceAppearance(faceOf(d, id, 1), Appearance{})));
  EXPECT_TRUE(d.findBody(id)->faceLooks.empty());
}

// Faces 2 and 4 share the tag "shared", so one name finds both. Tracing: red finds 2 and 4, green
// finds 0, gone finds nothing, blue finds 2 and 4. The result is [2 blue, 4 blue, 0 green]: each
// face once, with the later look, in the order the faces were first found. The name that finds
// nothing is still stored, giving four entries.
TEST(FaceLooks, EachFaceOnceWithTheLaterLookThatFindsIt) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, box(1), ""));
  DesignBody& b = *d.findBody(id);
  b.naming.faces[4] = {"shared"};
  b.naming.faces[2] = {"shared"};
  Appearance red, green, blue;
  red.rgb = 0xFF0000;
  green.rgb = 0x00FF00;
  blue.rgb = 0x0000FF;
  ASSERT_TRUE(ok(d.setFaceAppearance(faceOf(d, id, 2), red)));  // finds 2 and 4
  ASSERT_TRUE(ok(d.setFaceAppearance(faceOf(d, id, 0), green)));
  SubshapeName gone = faceOf(d, id, 1);
  gone.tags = {{"nowhere"}};
  ASSERT_TRUE(ok(d.setFaceAppearance(gone, green)));
  SubshapeName four{SubshapeRef::face, id, {{"shared", "x"}}, {}};
  ASSERT_TRUE(ok(d.setFaceAppearance(four, blue)));  // finds 2 and 4 again
  std::vector<FaceAppearance> found = d.faceAppearances(id);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].face, 2);
  EXPECT_EQ(found[0].look, blue);
  EXPECT_EQ(found[1].face, 4);
  EXPECT_EQ(found[1].look, blue);
  EXPECT_EQ(found[2].face, 0);
  EXPECT_EQ(found[2].look, green);
  EXPECT_EQ(d.findBody(id)->faceLooks.size(), 4u);
  // Without a shape, and for an unknown body, there are no face appearances.
  d.findBody(id)->shape = geom::Body{};
  EXPECT_TRUE(d.faceAppearances(id).empty());
  EXPECT_TRUE(d.faceAppearances(BodyId(9999)).empty());
}

// A material with a name already present replaces the old one in its place (Steel stays at index
// 0, with density 7850); a new name is appended. A density of zero or less, or an empty name, is
// refused and the list is unchanged.
TEST(Materials, PutChecksAndReplacesByName) {
  Design d(sharedRegistry());
  ASSERT_TRUE(ok(d.putMaterial(material("Steel"))));
  ASSERT_TRUE(ok(d.putMaterial(material("Oak"))));
  Material heavy = material("Steel");
  heavy.density = 7850;
  ASSERT_TRUE(ok(d.putMaterial(heavy)));
  ASSERT_EQ(d.materials.size(), 2u);
  EXPECT_EQ(d.materials[0], heavy);
  Material bad = material("Lead");
  bad.density = -1;
  expectRefusal(d.putMaterial(bad), core::code::refused, "Material \"Lead\": the density must be above zero");
  expectRefusal(d.putMaterial(Material{}), core::code::refused, "A material needs a name");
  EXPECT_EQ(d.materials.size(), 2u);
}

// An unknown name is notFound, while a material in use is refused. Steel is used by the component
// Bracket and by the body Plate, and the message names Bracket. Removing Brass keeps the order of
// the others.
TEST(Materials, RemovingRefusesUnknownAndUsedMaterials) {
  Design d(sharedRegistry());
  ComponentId bracket = newPart(d, "Bracket");
  BodyId body = ok(d.addBody(d.root, box(1), "Plate"));
  for (const char* name : {"Steel", "Oak", "Brass"}) ASSERT_TRUE(ok(d.putMaterial(material(name))));
  d.setComponentMaterial(bracket, "Steel");
  d.setBodyMaterial(body, "Steel");
  d.setBodyMaterial(ok(d.addBody(d.root, box(1), "Board")), "Oak");
  expectRefusal(d.removeMaterial("X"), core::code::notFound, "The design has no material \"X\"");
  expectRefusal(d.removeMaterial("Steel"), core::code::refused, "\"Steel\" is the material of \"Bracket\"");
  expectRefusal(d.removeMaterial("Oak"), core::code::refused, "\"Oak\" is the material of \"Board\"");
  ASSERT_TRUE(ok(d.removeMaterial("Brass")));
  ASSERT_EQ(d.materials.size(), 2u);
  EXPECT_EQ(d.materials[1].name, "Oak");
}

// With two libraries holding Steel, the later one ("Mine") is copied. An empty name, or a name the
// design already has, gives false without error and without asking the catalogue. Names are
// matched case-sensitively. findMaterial with a library name searches only that library.
TEST(Materials, UseCopiesFromTheLatestLibraryThatHasIt) {
  Design d(sharedRegistry());
  MaterialCatalog catalog;
  Material builtIn = material("Steel"), own = material("Steel");
  own.density = 8000;
  catalog.libraries = {{"Built-in", {builtIn, material("Oak")}}, {"Mine", {own}}};
  EXPECT_FALSE(ok(useMaterial(d, "", catalog)));
  ASSERT_TRUE(ok(useMaterial(d, "Steel", catalog)));
  EXPECT_EQ(d.materials, std::vector<Material>{own});
  // Already in the design: the catalogue is not asked.
  EXPECT_FALSE(ok(useMaterial(d, "Steel", MaterialCatalog{})));
  expectRefusal(useMaterial(d, "steel", catalog), core::code::notFound,
                "There is no material \"steel\" in the design or in the material libraries");
  EXPECT_EQ(findMaterial(catalog, "Steel", "Built-in"), &catalog.libraries[0].materials[0]);
  EXPECT_EQ(findMaterial(catalog, "Oak", "Mine"), nullptr);
  EXPECT_EQ(findMaterial(catalog, "Oak", "Nowhere"), nullptr);
}

// Both checks run before anything is stored: a unit that is not a length, or a precision above 12,
// leaves the settings as they were. On success every field is taken, including material library
// and drawing standard, and the units are passed on to the parameter table.
TEST(Settings, UnitsAreCheckedThenGivenToTheParameterTable) {
  Design d(sharedRegistry());
  const DesignSettings before = d.settings;
  DesignSettings angleForLength = before, fine = before;
  angleForLength.units.length = params::degree();
  fine.units.precision = 13;
  expectRefusal(d.setUnits(angleForLength), core::code::refused, "deg is not a unit of length");
  expectRefusal(d.setUnits(fine), core::code::refused, "the display precision must be from 0 to 12 decimals");
  EXPECT_EQ(d.settings.units.length, before.units.length);
  EXPECT_EQ(d.settings.units.precision, before.units.precision);

  DesignSettings inches = before;
  inches.units.length = params::inch();
  inches.materialLibrary = "Mine";
  inches.drawingStandard = DrawingStandard::asme;
  ASSERT_TRUE(ok(d.setUnits(inches)));
  EXPECT_EQ(d.settings.units.length, params::inch());
  EXPECT_EQ(d.settings.materialLibrary, "Mine");
  EXPECT_EQ(d.settings.drawingStandard, DrawingStandard::asme);
  EXPECT_EQ(d.parameters.units().length, params::inch());
}

}  // namespace
}  // namespace torv::kest::model
