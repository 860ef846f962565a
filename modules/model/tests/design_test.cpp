/*
 * Tests for Design. A new design holds only its root component, with the root's origin elements
 * under ids 2 to 8 and the shared id counter at 9. Parameter tables and sketches draw their ids
 * from that counter. kindOf answers some ids without a record in kinds, by searching parameters,
 * sketches and feature types. Copy assignment takes content, counter and identifier but keeps the
 * target's own undo history. The origin helpers, the lookups, setProperties and
 * editableComponent's messages are checked here too.
 */
#include <gtest/gtest.h>

#include <set>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::ok;
using testing::sharedRegistry;

TEST(Design, NewDesignHoldsOnlyTheRootWithItsOrigins) {
  Design d(sharedRegistry());
  ASSERT_EQ(d.components.size(), 1u);
  EXPECT_EQ(d.components[0].name, "Design");
  EXPECT_EQ(d.root, ComponentId(1));
  EXPECT_EQ(d.components[0].id, d.root);
  // Ids 1 to 8 are the root and its seven origin elements: three planes, three axes and one point.
  // Id 0 and the next unallocated id, 9, read as none.
  const struct {
    std::uint64_t id;
    ObjectKind kind;
  } cases[] = {{0, ObjectKind::none},        {1, ObjectKind::component},   {2, ObjectKind::originPlane},
               {3, ObjectKind::originPlane}, {4, ObjectKind::originPlane}, {5, ObjectKind::originAxis},
               {6, ObjectKind::originAxis},  {7, ObjectKind::originAxis},  {8, ObjectKind::originPoint},
               {9, ObjectKind::none}};
  for (const auto& c : cases) EXPECT_EQ(d.kindOf(c.id), c.kind) << "id " << c.id;
  // The counter holds the next id to hand out, so allocateId returns 9 and only then moves on.
  EXPECT_EQ(d.ids.value, 9u);
  EXPECT_EQ(d.allocateId(ObjectKind::body), 9u);
}

TEST(Design, ReserveMovesTheCounterPastTheIdOnly) {
  const struct {
    std::uint64_t reserved, after;
  } cases[] = {{3, 9}, {9, 10}, {100, 101}};
  for (const auto& c : cases) {
    Design d(sharedRegistry());
    d.ids.reservePast(c.reserved);
    EXPECT_EQ(d.ids.value, c.after) << "reserve " << c.reserved;
  }
}

TEST(Design, IdentifiersAre32HexDigitsAndDiffer) {
  Design a(sharedRegistry());
  Design b(sharedRegistry());
  // Each identifier is 32 lowercase hexadecimal characters. Two designs made one after the other
  // must still differ.
  for (const Design* d : {&a, &b}) {
    ASSERT_EQ(d->identifier.size(), 32u);
    EXPECT_EQ(d->identifier.find_first_not_of("0123456789abcdef"), std::string::npos) << d->identifier;
  }
  EXPECT_NE(a.identifier, b.identifier);
}

TEST(Design, ParametersAreLookedUpNotRecorded) {
  Design d(sharedRegistry());
  // The parameter takes id 9 from the design's counter, which then reads 10. kinds gets no entry,
  // so kindOf must find the id by searching the parameters.
  std::uint64_t id = ok(d.parameters.add(0, "width", params::kLength, "10 mm", ""));
  EXPECT_EQ(id, 9u);
  EXPECT_EQ(d.kinds.count(id), 0u);
  EXPECT_EQ(d.kindOf(id), ObjectKind::parameter);
  EXPECT_EQ(d.ids.value, 10u);
}

TEST(Design, SketchEntitiesAndConstraintsAreFoundInTheirSketch) {
  Design d(sharedRegistry());
  FeatureId id = ok(d.addFeature("sketch", d.root, {{"plane", std::vector<std::uint64_t>{2}}}, ""));
  // The stored sketch is shared and const, so it is copied and edited. Pointing the copy's ids at
  // the design's counter makes its new entity and constraint ids design-wide. The pointer is
  // cleared before the copy is stored again, so the stored sketch keeps no pointer into d.
  auto copy = *d.feature(id)->sketch;
  copy.ids = &d.ids;
  std::uint64_t line = ok(copy.addEntity(sketch::Line{{0, 0}, {10, 0}}, false));
  sketch::Constraint horizontal;
  horizontal.kind = sketch::ConstraintKind::horizontal;
  horizontal.entities = {line};
  std::uint64_t constraint = ok(copy.addConstraint(horizontal));
  copy.ids = nullptr;
  d.feature(id)->sketch = std::make_shared<const sketch::Sketch>(std::move(copy));
  EXPECT_EQ(d.kindOf(line), ObjectKind::sketchEntity);
  EXPECT_EQ(d.kindOf(constraint), ObjectKind::sketchConstraint);
  EXPECT_EQ(d.sketchHolding(constraint), id);
}

TEST(Design, FeaturesReportTheirTypesKind) {
  Design d(sharedRegistry());
  FeatureId plane = ok(d.addFeature("work_plane", d.root, {}, ""));
  // kinds records every feature as feature. kindOf refines this by the feature's type, so
  // work_plane reads as planeFeature. An unrecognised type falls back to plain feature.
  EXPECT_EQ(d.kinds.at(plane.value), ObjectKind::feature);
  EXPECT_EQ(d.kindOf(plane.value), ObjectKind::planeFeature);
  d.feature(plane)->type = "unknown_type";
  EXPECT_EQ(d.kindOf(plane.value), ObjectKind::feature);
}

TEST(Design, ForgottenIdsAreNeverHandedOutAgain) {
  Design d(sharedRegistry());
  ComponentId c = d.newComponent("Part");
  // Forgetting an id that was never handed out, such as 12345, is accepted. A forgotten id reads
  // as none, and none of the next 20 allocations reuses it.
  d.forgetId(c.value);
  d.forgetId(12345);
  EXPECT_EQ(d.kindOf(c.value), ObjectKind::none);
  std::set<std::uint64_t> later;
  for (int i = 0; i < 20; ++i) later.insert(d.allocateId(ObjectKind::body));
  EXPECT_EQ(later.count(c.value), 0u);
}

TEST(Design, AllocateKeepsAKindAlreadyRecorded) {
  Design d(sharedRegistry());
  // An entry already in kinds at the next id is left alone. allocateId still returns 9, but the
  // recorded kind stays component rather than becoming body.
  d.kinds[9] = ObjectKind::component;
  EXPECT_EQ(d.allocateId(ObjectKind::body), 9u);
  EXPECT_EQ(d.kinds.at(9), ObjectKind::component);
}

TEST(Design, OriginOwnerFindsTheComponentAndIndex) {
  Design d(sharedRegistry());
  ComponentId c = d.newComponent("Part");
  // A new component has its own origin ids. originOwner maps one of them back to that component
  // and to its index within origin. An id that is not an origin element, such as a body, gives an
  // empty result.
  std::uint64_t yz = d.findComponent(c)->origin[2];
  auto owner = d.originOwner(yz);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->component, c);
  EXPECT_EQ(owner->index, 2);
  BodyId body = testing::addBody(d, c, geom::Body());
  EXPECT_FALSE(d.originOwner(body.value));
}

// Origin indexes 0 to 2 are planes, 3 to 5 are axes and 6 is the point. Indexes outside that
// range, such as 9 and -1, read exactly as the point, with the name "Origin" and a default
// FacePlane frame.
TEST(Origin, ElementsByIndexAndOutOfRangeReadsAsThePoint) {
  EXPECT_EQ(originName(0), "XY Plane");
  EXPECT_EQ(originName(4), "Y Axis");
  EXPECT_EQ(originKind(1), ObjectKind::originPlane);
  EXPECT_EQ(originKind(5), ObjectKind::originAxis);
  // Plane index 1 is the XZ plane. Its normal is +Y and its x direction is +X. For an axis, such
  // as index 5, the normal and x are the same vector.
  FacePlane xz = originFrame(1);
  EXPECT_EQ(xz.normal, (math::Vector3{0, 1, 0}));
  EXPECT_EQ(xz.x, (math::Vector3{1, 0, 0}));
  FacePlane z = originFrame(5);
  EXPECT_EQ(z.normal, z.x);
  for (std::int32_t index : {6, 9, -1}) {
    EXPECT_EQ(originName(index), "Origin");
    EXPECT_EQ(originKind(index), ObjectKind::originPoint);
    EXPECT_EQ(originFrame(index), FacePlane{});
  }
}

// findMaterial matches names case-sensitively. componentIds lists the root first and then
// components in the order they were made. OccurrenceId(1) is the root component's id, so no
// occurrence has it and the lookup returns null.
TEST(Design, LookupsFindRecordsByIdAndMaterialsByExactName) {
  Design d(sharedRegistry());
  d.materials.push_back(Material{.name = "Steel"});
  EXPECT_NE(d.findMaterial("Steel"), nullptr);
  EXPECT_EQ(d.findMaterial("steel"), nullptr);
  ComponentId c = d.newComponent("Part");
  EXPECT_EQ(d.componentIds(), (std::vector<ComponentId>{d.root, c}));
  EXPECT_EQ(d.findComponent(ComponentId(99)), nullptr);
  EXPECT_EQ(d.findOccurrence(OccurrenceId(1)), nullptr);
}

TEST(Design, SetPropertiesReplacesAllButTheAuthor) {
  Design d(sharedRegistry());
  d.author = "Ann";
  d.properties.custom["old"] = "x";
  // Every field of Properties is replaced, and custom is replaced whole, so the "old" key is gone.
  // author is not part of Properties and keeps its value.
  d.setProperties(Properties{"P-1", "Bracket", {{"finish", "anodised"}}});
  EXPECT_EQ(d.properties.partNumber, "P-1");
  EXPECT_EQ(d.properties.custom, (std::map<std::string, std::string>{{"finish", "anodised"}}));
  EXPECT_EQ(d.author, "Ann");
}

// The source has one committed step. The target has two, with the second undone, so it ends with
// undo ["T1"] and redo ["T2"].
TEST(DesignCopy, TakesContentCounterAndIdentifierButNotHistory) {
  Design source(sharedRegistry());
  (void)source.addComponent(source.root, "", {});
  { source.beginTransaction("S").commit(); }
  Design target(sharedRegistry());
  { target.beginTransaction("T1").commit(); }
  { target.beginTransaction("T2").commit(); }
  ASSERT_TRUE(target.undo());

  target = source;
  EXPECT_EQ(target.identifier, source.identifier);
  EXPECT_EQ(target.ids.value, source.ids.value);
  EXPECT_EQ(target.components.size(), 2u);
  EXPECT_EQ(target.undoNames(), std::vector<std::string>{"T1"});
  EXPECT_EQ(target.redoNames(), std::vector<std::string>{"T2"});

  // After the copy, the target's parameter table draws from the target's own counter. It takes the
  // source's next id and advances only the target.
  std::uint64_t sourceNext = source.ids.value;
  std::uint64_t id = ok(target.parameters.add(0, "width", params::kLength, "5 mm", ""));
  EXPECT_EQ(id, sourceNext);
  EXPECT_EQ(target.ids.value, sourceNext + 1);
  EXPECT_EQ(source.ids.value, sourceNext);
}

// The target's table must not keep drawing from a counter that dies with
// its source.
TEST(DesignCopy, TargetOutlivesItsSource) {
  Design target(sharedRegistry());
  {
    Design source(sharedRegistry());
    (void)source.parameters.add(0, "a", params::kLength, "1 mm", "");
    target = source;
  }
  // The parameter added after the source is destroyed takes the target's next id and advances the
  // target's counter. This shows the table is tied to the target.
  std::uint64_t before = target.ids.value;
  EXPECT_EQ(ok(target.parameters.add(0, "b", params::kLength, "2 mm", "")), before);
  EXPECT_EQ(target.ids.value, before + 1);
}

TEST(DesignCopy, SelfAssignmentKeepsEverything) {
  Design d(sharedRegistry());
  (void)d.addComponent(d.root, "", {});
  std::string identifier = d.identifier;
  // Assigning through a reference to itself must leave the identifier, the components and the
  // parameter table's tie to d's counter as they were.
  auto& self = d;
  d = self;
  EXPECT_EQ(d.identifier, identifier);
  EXPECT_EQ(d.components.size(), 2u);
  std::uint64_t next = d.ids.value;
  EXPECT_EQ(ok(d.parameters.add(0, "a", params::kLength, "1 mm", "")), next);
}

// editableComponent returns nothing for a component that can be edited, and also for an unknown
// id. For a linked component it returns a refusal naming the file. That is the stored path until
// found is set, and after that only found's file name.
TEST(EditableComponent, LinkedComponentsNameTheirFile) {
  Design d(sharedRegistry());
  ComponentId c = d.newComponent("Bracket");
  EXPECT_FALSE(editableComponent(d, c));
  EXPECT_FALSE(editableComponent(d, ComponentId(999)));
  d.findComponent(c)->external = ExternalLink{.path = "parts/bracket.kxdesign", .design = "ab"};
  EXPECT_EQ(editableComponent(d, c).value_or(""),
            "\"Bracket\" is another design's file (parts/bracket.kxdesign): it is changed there, not here");
  d.findComponent(c)->external->found = "/home/ann/parts/bracket2.kxdesign";
  EXPECT_EQ(editableComponent(d, c).value_or(""),
            "\"Bracket\" is another design's file (bracket2.kxdesign): it is changed there, not here");
}

}  // namespace
}  // namespace torv::kest::model
