/*
 * Tests for components that stand for another design's file. They cover adding one with bodies
 * supplied by a callback, and how those bodies are named, styled and given face names. They cover
 * how an update keeps or forgets body ids, which edits are refused without changing anything, and
 * how breaking the link turns the bodies into the design's own. LinkedBracket builds the shared
 * starting point, and later tests rewrite its bodies with setExternalBodies or
 * replaceExternalBodies. A second group checks the setters that record where a link's file was
 * found, for components and for derive features.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design_file.hpp"

// Components that show another design's file: their bodies, their links,
// and where the files of links were found.
namespace torv::kest::model {
namespace {

using namespace testing;

// This identifier differs from the root's identifier set in LinkedBracket; if they were equal, the
// add would be refused as placing a design inside itself.
const char* kOtherDesign = "0123456789abcdef0123456789abcdef";

// Face tags are made from the shape by index with the x9_f2: prefix before the shape is moved into
// the body, so face 1 gets x9_f2:#1. The source defaults to /1.
Design::ExternalBody externalBody(std::string name, geom::Body shape, std::string source = "/1") {
  Design::ExternalBody e;
  e.name = std::move(name);
  e.faceTags = namingByIndex("x9_f2:", shape).faces;
  e.shape = std::move(shape);
  e.source = std::move(source);
  return e;
}

// The root places Bracket, another design's file holding Plate and Pin.
struct LinkedBracket {
  Design d{sharedRegistry()};
  OccurrenceId placed;
  ComponentId bracket;

  LinkedBracket() {
    d.identifier = "ffffffffffffffffffffffffffffffff";
    // The callback ignores the component id it is given and always returns Plate and Pin, with
    // sources /3 and 12/4.
    Design::ExternalBodies bodies = [](ComponentId) {
      return std::vector<Design::ExternalBody>{externalBody("Plate", box(10), "/3"), externalBody("Pin", box(2), "12/4")};
    };
    placed = ok(d.addExternalComponent(d.root, "Bracket", ExternalLink{"parts/bracket.kxdesign", kOtherDesign, "s-1"},
                                       bodies, math::Matrix4::translation({0, 0, 5})));
    // The add returns an occurrence; the component it places is what the link and the bodies
    // belong to.
    bracket = d.findOccurrence(placed)->component;
  }
  // at() throws if the component has fewer than i + 1 bodies.
  const DesignBody& body(std::size_t i) const { return *d.findBody(d.findComponent(bracket)->bodies.at(i)); }
};

// Bodies taken from another file have no creating feature, but they keep their given shape, their
// source and their face names, and their ids are registered as bodies.
TEST(LinkedComponents, AddedWithGivenBodiesAndTheLink) {
  LinkedBracket l;
  const Component& c = *l.d.findComponent(l.bracket);
  EXPECT_EQ(c.name, "Bracket");
  ASSERT_TRUE(c.external);
  EXPECT_EQ(c.external->path, "parts/bracket.kxdesign");
  EXPECT_EQ(c.external->design, kOtherDesign);
  EXPECT_TRUE(l.d.isExternal(l.bracket));
  EXPECT_FALSE(l.d.isExternal(l.d.root));
  EXPECT_EQ(l.d.externalComponents(), std::vector<ComponentId>{l.bracket});
  EXPECT_EQ(l.d.findOccurrence(l.placed)->transform, math::Matrix4::translation({0, 0, 5}));
  ASSERT_EQ(c.bodies.size(), 2u);
  const DesignBody& plate = l.body(0);
  EXPECT_EQ(plate.name, "Plate");
  EXPECT_EQ(plate.component, l.bracket);
  EXPECT_FALSE(plate.createdBy);
  EXPECT_FALSE(plate.givenShape.isEmpty());
  EXPECT_EQ(plate.source, "/3");
  EXPECT_EQ(plate.naming.faces[1], TagList{"x9_f2:#1"});
  EXPECT_EQ(l.d.kindOf(plate.id.value), ObjectKind::body);
  EXPECT_EQ(l.body(1).name, "Pin");
}

// Unnamed bodies are numbered by their place among the bodies kept, and bodies with an empty shape
// are dropped. In the second list the empty one goes, so the last entry lands third and becomes
// Body3.
TEST(LinkedComponents, UnnamedBodiesAreNumberedByTheirPlace) {
  LinkedBracket l;
  l.d.setExternalBodies(l.bracket, {externalBody("", box(1)), externalBody("", box(2)), externalBody("", box(3))});
  EXPECT_EQ(l.body(0).name, "Body1");
  EXPECT_EQ(l.body(1).name, "Body2");
  EXPECT_EQ(l.body(2).name, "Body3");
  l.d.setExternalBodies(l.bracket, {externalBody("A", box(1)), externalBody("", geom::Body()), externalBody("B", box(2)), externalBody("", box(3))});
  ASSERT_EQ(l.d.findComponent(l.bracket)->bodies.size(), 3u);
  EXPECT_EQ(l.body(2).name, "Body3");
}

// Looks, material and face looks come across unchanged, except that each face look's body id (999
// here) is rewritten to the new body's id.
TEST(LinkedComponents, BodiesKeepTheirLooksMaterialsAndFaceLooksOnTheNewId) {
  LinkedBracket l;
  Design::ExternalBody e = externalBody("Lid", box(4));
  e.visible = false;
  e.appearance.rgb = 0xff0000;
  e.material = "Steel";
  Appearance blue;
  blue.rgb = 0x0000ff;
  e.faceAppearances.push_back(FaceLook{SubshapeName{0, BodyId(999), {{"x9_f2:#0"}}, std::nullopt}, blue});
  l.d.setExternalBodies(l.bracket, {e, externalBody("Bare", box(1))});
  const DesignBody& lid = l.body(0);
  EXPECT_FALSE(lid.visible);
  EXPECT_EQ(lid.look.rgb, std::optional<std::uint32_t>(0xff0000));
  EXPECT_EQ(lid.material, std::optional<std::string>("Steel"));
  ASSERT_EQ(lid.faceLooks.size(), 1u);
  EXPECT_EQ(lid.faceLooks[0].face.body, lid.id);
  EXPECT_EQ(l.d.faceAppearances(lid.id).size(), 1u);
  EXPECT_FALSE(l.body(1).material);
}

// The stored names fit only when they count the shape's faces.
TEST(LinkedComponents, NamesThatDoNotFitTheShapeFallBackToIndexNames) {
  LinkedBracket l;
  Design::ExternalBody e = externalBody("Short", box(4));
  // Removing one tag leaves five names for a six-faced box.
  e.faceTags.pop_back();
  l.d.setExternalBodies(l.bracket, {e});
  const DesignBody& b = l.body(0);
  ASSERT_EQ(b.naming.faces.size(), 6u);
  // Because the count no longer matches, every face falls back to b<body id>#<face index>, and
  // namingOf gives the same naming.
  EXPECT_EQ(b.naming.faces[5], TagList{"b" + std::to_string(b.id.value) + "#5"});
  EXPECT_EQ(namingOf(b), b.naming);
}

// A body with replaces set keeps that id, and a face name taken on it before (face 3) still
// resolves. Bodies not replaced, such as Pin, lose their ids entirely. The link takes the new
// stamp and its out-of-date flag is cleared.
TEST(LinkedComponents, AReplacingBodyKeepsTheOldIdAndTheRestAreForgotten) {
  LinkedBracket l;
  const BodyId plate = l.body(0).id, pin = l.body(1).id;
  const SubshapeName side = ok(l.d.nameSubshape(plate, 0, 3));
  Design::ExternalBody again = externalBody("Plate", box(12), "/3");
  again.replaces = plate;
  ok(l.d.replaceExternalBodies(l.bracket, {again, externalBody("Rib", box(1), "/8")}, "s-2"));
  ASSERT_EQ(l.d.findComponent(l.bracket)->bodies.size(), 2u);
  EXPECT_EQ(l.body(0).id, plate);
  EXPECT_NEAR(l.body(0).shape.bounds().max.x, 12, 1e-9);
  EXPECT_NE(l.body(1).id, pin);
  EXPECT_EQ(l.d.findBody(pin), nullptr);
  EXPECT_EQ(l.d.kindOf(pin.value), ObjectKind::none);
  EXPECT_EQ(l.d.kindOf(plate.value), ObjectKind::body);
  EXPECT_EQ(l.d.bodies.size(), 2u);
  const auto found = l.d.findSubshapes(side);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], std::make_pair(plate, 3));
  const ExternalLink& link = *l.d.findComponent(l.bracket)->external;
  EXPECT_EQ(link.stamp, "s-2");
  EXPECT_FALSE(link.outOfDate);
}

// Five refusals are tried, and afterwards the recipe text must be unchanged and the component
// count still two. The recipe text is compared with the next-id counter left out.
TEST(LinkedComponents, RefusalsChangeNothing) {
  LinkedBracket l;
  const std::string before = recipeTextWithoutNextId(l.d);
  ExternalLink noDesign{"x.kxdesign", "", "s"};
  expectRefusal(l.d.addExternalComponent(l.d.root, "X", noDesign, {}, math::Matrix4{}), core::code::refused,
                "a link to another design needs that design's identifier");
  ExternalLink itself{"x.kxdesign", l.d.identifier, "s"};
  expectRefusal(l.d.addExternalComponent(l.d.root, "X", itself, {}, math::Matrix4{}), core::code::refused,
                "a design cannot be placed inside itself");
  ExternalLink other{"x.kxdesign", kOtherDesign, "s"};
  // Nothing may be placed inside a linked component; the message names the component and its
  // stored file path.
  expectRefusal(l.d.addExternalComponent(l.bracket, "X", other, {}, math::Matrix4{}), core::code::refused,
                "\"Bracket\" is another design's file (parts/bracket.kxdesign): it is changed there, not here");
  expectRefusal(l.d.replaceExternalBodies(l.d.root, {externalBody("A", box(1))}, "s"), core::code::refused,
                "only another design's file is updated");
  expectRefusal(breakExternalLink(l.d, l.d.root), core::code::refused,
                "only another design's file has a link to break");
  // An unknown component id gets the same refusal as the root.
  expectRefusal(breakExternalLink(l.d, ComponentId(999)), core::code::refused,
                "only another design's file has a link to break");
  EXPECT_EQ(recipeTextWithoutNextId(l.d), before);
  EXPECT_EQ(l.d.components.size(), 2u);
}

// After the link is broken, the bodies keep their ids, names and given shapes but lose their
// source, and addBody on the component succeeds.
TEST(LinkedComponents, BreakingTheLinkMakesTheBodiesTheDesignsOwn) {
  LinkedBracket l;
  const BodyId plate = l.body(0).id;
  ok(breakExternalLink(l.d, l.bracket));
  EXPECT_FALSE(l.d.isExternal(l.bracket));
  EXPECT_TRUE(l.d.externalComponents().empty());
  EXPECT_EQ(l.body(0).id, plate);
  EXPECT_EQ(l.body(0).name, "Plate");
  EXPECT_FALSE(l.body(0).givenShape.isEmpty());
  EXPECT_TRUE(l.body(0).source.empty());
  EXPECT_FALSE(editableComponent(l.d, l.bracket));
  EXPECT_FALSE(core::isError(l.d.addBody(l.bracket, box(1), "Added")));
}

// An unresolved path never marks the link out of date. A resolved and changed file does, and a
// resolved unchanged one clears the flag again. Each pass overwrites the found path.
TEST(LinkPathSetters, FoundResolvedAndOutOfDate) {
  LinkedBracket l;
  const struct {
    bool resolved, changed, outOfDate;
  } cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
  for (const auto& c : cases) {
    EXPECT_TRUE(setComponentLinkPath(l.d, l.bracket, "/w/bracket.kxdesign", c.resolved, c.changed));
    const ExternalLink& link = *l.d.findComponent(l.bracket)->external;
    EXPECT_EQ(link.found, std::filesystem::path("/w/bracket.kxdesign"));
    EXPECT_EQ(link.resolved, c.resolved);
    EXPECT_EQ(link.outOfDate, c.outOfDate);
  }
  // The root has no link, so the setter returns false and does not create one.
  EXPECT_FALSE(setComponentLinkPath(l.d, l.d.root, "/w/x.kxdesign", true, true));
  EXPECT_FALSE(l.d.findComponent(l.d.root)->external);
}

// setDerivedData resets the feature's health and message so that it is computed again, and refuses
// a null record or an unknown feature.
TEST(LinkPathSetters, ADeriveFeatureGetsANewRecordAndTheOldOneStays) {
  Design d(sharedRegistry());
  const FeatureId take = ok(d.addFeature("part", d.root, {}, "Take"));
  const FeatureId plain = ok(d.addFeature("part", d.root, {}, "Plain"));
  auto first = std::make_shared<const DerivedData>(DerivedData{ExternalLink{"cast.kxdesign", kOtherDesign, "s"}, {}, {}, {}, {}});
  d.feature(take)->health = FeatureHealth::ok;
  d.feature(take)->message = "old";
  EXPECT_TRUE(d.setDerivedData(take, first));
  EXPECT_EQ(d.feature(take)->health, FeatureHealth::notComputed);
  EXPECT_TRUE(d.feature(take)->message.empty());
  EXPECT_EQ(d.deriveFeatures(), std::vector<FeatureId>{take});
  EXPECT_FALSE(d.setDerivedData(take, nullptr));
  EXPECT_FALSE(d.setDerivedData(FeatureId(999), first));

  // setDeriveLinkPath installs a new DerivedData instead of editing the shared one, so the first
  // record, still held through first, keeps its empty found path and unresolved state.
  EXPECT_TRUE(setDeriveLinkPath(d, take, "/w/cast.kxdesign", true, true));
  const DerivedData& now = *d.feature(take)->derived;
  EXPECT_NE(&now, first.get());
  EXPECT_EQ(now.link.found, std::filesystem::path("/w/cast.kxdesign"));
  EXPECT_TRUE(now.link.resolved);
  EXPECT_TRUE(now.link.outOfDate);
  EXPECT_EQ(now.link.path, "cast.kxdesign");
  EXPECT_TRUE(first->link.found.empty());
  EXPECT_FALSE(first->link.resolved);
  // Plain has no derived record, so it has no link path to set.
  EXPECT_FALSE(setDeriveLinkPath(d, plain, "/w/x.kxdesign", true, false));
  EXPECT_FALSE(setDeriveLinkPath(d, FeatureId(999), "/w/x.kxdesign", true, false));
}

TEST(ExternalTagPrefix, IsXAndTheComponentId) { EXPECT_EQ(externalTagPrefix(ComponentId(42)), "x42"); }

}  // namespace
}  // namespace torv::kest::model
