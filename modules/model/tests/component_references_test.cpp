/*
 * These tests check how the model finds references that a feature makes to things owned by another
 * component, how it describes them in words, which components a feature reads, and which of those
 * references can be broken. Each test builds a fresh fixture and reads it through
 * componentReferences, componentsRead, describeReferenced, owningComponent and breakReference.
 * Breaking a sketch's face reference clears its inputs but keeps its placement. Breaking a
 * projection drops the projection but keeps its curves. Edge references on other features are
 * refused.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;

// A component "Comp" holding a sketch and a component "Plate" holding a box
// body named Plate, placed apart.
struct ComponentReferencesFixture {
  Design d{sharedRegistry()};
  // addComponent returns an occurrence, so the fixture keeps the component that occurrence places.
  ComponentId comp = d.findOccurrence(ok(d.addComponent(d.root, "Comp", {})))->component;
  ComponentId plate =
      d.findOccurrence(ok(d.addComponent(d.root, "Plate", math::Matrix4::translation({0, 0, 40}))))->component;
  // plateBody is the only body in Plate and is the target of the cross-component references below.
  BodyId plateBody = ok(d.addBody(plate, testing::box(10), "Plate"));
};

TEST(ComponentReferences, SketchOnAFaceOfAnotherComponentIsBrokenInPlace) {
  ComponentReferencesFixture f;
  // The expectations show that kind 0 here is described as a face, and kind 1 later as an edge.
  const SubshapeName face = ok(f.d.nameSubshape(f.plateBody, 0, 0));
  FeatureId sketch = ok(f.d.addSketchOnFace(f.comp, face, ""));
  const auto references = componentReferences(f.d, sketch);
  ASSERT_EQ(references.size(), 1u);
  // The fields are, in order: the feature, the input name, the index within that input, the owning
  // component, the referenced object id and the description.
  EXPECT_EQ(references[0], (ComponentReference{sketch, "face", 0, f.plate, f.plateBody.value, "a face of \"Plate\""}));
  // The free function and the Design member must report the same list.
  EXPECT_EQ(f.d.componentReferences(), references);
  EXPECT_EQ(componentsRead(f.d, *f.d.feature(sketch)), std::vector<ComponentId>{f.plate});

  // The placement is saved so the test can show that breaking leaves the sketch where it was.
  const SketchPlacement before = f.d.feature(sketch)->placement;
  // Health is forced to ok so that the later notComputed proves breaking marks the sketch for
  // recompute.
  f.d.feature(sketch)->health = FeatureHealth::ok;
  EXPECT_TRUE(ok(f.d.breakReference(sketch, "face", 0)));
  const Feature& after = *f.d.feature(sketch);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*after.inputValue("face")));
  // The plane input must still exist after the break, holding monostate rather than being erased.
  ASSERT_NE(after.inputValue("plane"), nullptr);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*after.inputValue("plane")));
  EXPECT_EQ(after.health, FeatureHealth::notComputed);
  EXPECT_EQ(after.placement.origin, before.origin);
  EXPECT_TRUE(componentReferences(f.d, sketch).empty());
  EXPECT_TRUE(componentsRead(f.d, after).empty());
}

TEST(ComponentReferences, OtherInputsCannotBeBroken) {
  ComponentReferencesFixture f;
  const SubshapeName edge = ok(f.d.nameSubshape(f.plateBody, 1, 0));
  const SubshapeName edge2 = ok(f.d.nameSubshape(f.plateBody, 1, 3));
  // Two edges of Plate in one input give two references, with indices 0 and 1.
  FeatureId fillet = ok(f.d.addFeature("part", f.comp, {{"edges", std::vector<SubshapeName>{edge, edge2}}}, "Fillet1"));
  const auto references = componentReferences(f.d, fillet);
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[1].index, 1u);
  // Both edges come from one component, so Plate is listed once.
  EXPECT_EQ(componentsRead(f.d, *f.d.feature(fillet)), std::vector<ComponentId>{f.plate});
  expectRefusal(f.d.breakReference(fillet, "edges", 0), core::code::refused,
                "\"Fillet1\": an edge of \"Plate\" cannot be kept as it is - give the input something of its own "
                "component instead");
  // Index 2 is past the two edges, "bodies" is not an input of this feature, and id 999 is not a
  // feature, so each is refused.
  expectRefusal(f.d.breakReference(fillet, "edges", 2), core::code::refused,
                "\"Fillet1\" has no such reference to another component");
  expectRefusal(f.d.breakReference(fillet, "bodies", 0), core::code::refused,
                "\"Fillet1\" has no such reference to another component");
  expectRefusal(f.d.breakReference(FeatureId(999), "edges", 0), core::code::refused, "no such feature");
  // After the refusals the input still holds the same variant alternative, so nothing was changed.
  EXPECT_EQ(f.d.feature(fillet)->inputValue("edges")->index(), 3u);
}

TEST(ComponentReferences, OwnThingsAreNoReferencesAndOriginsReadByName) {
  ComponentReferencesFixture f;
  BodyId own = ok(f.d.addBody(f.comp, testing::box(2), "Own"));
  // A body owned by Comp itself is not a reference to another component.
  FeatureId mine = ok(f.d.addFeature("part", f.comp, {{"bodies", std::vector<std::uint64_t>{own.value}}}, "Part1"));
  EXPECT_TRUE(componentReferences(f.d, mine).empty());
  EXPECT_TRUE(componentsRead(f.d, *f.d.feature(mine)).empty());

  // New sketches are refused another component's plane; a file may hold one.
  FeatureId onPlane = ok(f.d.addSketch(f.comp, f.d.findComponent(f.comp)->origin[0], "OnPlane"));
  // Writing the input directly skips addSketch's check, so Plate's origin[0] is then reported as
  // "the XY Plane".
  f.d.feature(onPlane)->inputs["plane"] = std::vector<std::uint64_t>{f.d.findComponent(f.plate)->origin[0]};
  const auto references = componentReferences(f.d, onPlane);
  ASSERT_EQ(references.size(), 1u);
  EXPECT_EQ(references[0].input, "plane");
  EXPECT_EQ(references[0].what, "the XY Plane");

  FeatureId two = ok(f.d.addFeature(
      "part", f.comp, {{"bodies", std::vector<std::uint64_t>{f.plateBody.value, ok(f.d.addBody(f.plate, testing::box(1), "Pin")).value}}},
      "Part2"));
  // Two bodies of Plate give two references, but componentsRead lists the component once.
  EXPECT_EQ(componentReferences(f.d, two).size(), 2u);
  EXPECT_EQ(componentsRead(f.d, *f.d.feature(two)), std::vector<ComponentId>{f.plate});
  // An unknown feature gives an empty list rather than a refusal.
  EXPECT_TRUE(componentReferences(f.d, FeatureId(999)).empty());
}

TEST(ComponentReferences, DescribesEachKindOfThing) {
  ComponentReferencesFixture f;
  FeatureId sketch = ok(f.d.addSketch(f.comp, f.d.findComponent(f.comp)->origin[0], "Sketch1"));
  FeatureId plain = ok(f.d.addFeature("part", f.comp, {}, "Part1"));
  // With a part name the description reads "<part> of <owner>"; without one it is just the quoted
  // name.
  EXPECT_EQ(describeReferenced(f.d, f.plateBody.value, "a section"), "a section of \"Plate\"");
  EXPECT_EQ(describeReferenced(f.d, f.plateBody.value), "\"Plate\"");
  EXPECT_EQ(describeReferenced(f.d, sketch.value, "a profile"), "a profile of the sketch \"Sketch1\"");
  EXPECT_EQ(describeReferenced(f.d, plain.value), "\"Part1\"");
  // Origin entry 6 is described as "the Origin" whatever part name is passed.
  EXPECT_EQ(describeReferenced(f.d, f.d.findComponent(f.plate)->origin[6], "a face"), "the Origin");
  EXPECT_EQ(describeReferenced(f.d, 999999), "something that is no longer in the design");
  EXPECT_EQ(owningComponent(f.d, f.plateBody.value), f.plate);
  EXPECT_EQ(owningComponent(f.d, f.d.findComponent(f.plate)->origin[3]), f.plate);
  // Id 0 has no owning component.
  EXPECT_EQ(owningComponent(f.d, 0), std::nullopt);
}

TEST(ComponentReferences, BreakingAProjectionKeepsItsCurves) {
  ComponentReferencesFixture f;
  FeatureId sketch = ok(f.d.addSketch(f.comp, f.d.findComponent(f.comp)->origin[0], "Sketch1"));
  const SubshapeName edge = ok(f.d.nameSubshape(f.plateBody, 1, 0));
  const auto made = ok(f.d.projectIntoSketch(sketch, edge));
  ASSERT_FALSE(made.empty());
  const auto references = componentReferences(f.d, sketch);
  ASSERT_EQ(references.size(), 1u);
  // A projection is stored outside the inputs, so its reference carries an empty input name.
  EXPECT_EQ(references[0], (ComponentReference{sketch, "", 0, f.plate, f.plateBody.value, "an edge of \"Plate\""}));
  const std::size_t entities = f.d.findSketch(sketch)->entities.size();
  f.d.feature(sketch)->health = FeatureHealth::ok;
  expectRefusal(f.d.breakReference(sketch, "", 1), core::code::refused,
                "\"Sketch1\" has no such reference to another component");
  // Unlike the face break, this keeps every curve and leaves health at ok.
  EXPECT_TRUE(ok(f.d.breakReference(sketch, "", 0)));
  EXPECT_TRUE(f.d.feature(sketch)->projections.empty());
  EXPECT_EQ(f.d.findSketch(sketch)->entities.size(), entities);
  EXPECT_EQ(f.d.feature(sketch)->health, FeatureHealth::ok);
}

}  // namespace
}  // namespace torv::kest::model
