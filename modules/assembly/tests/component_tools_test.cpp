/*
 * Tests two assembly tools: one adds a joint that keeps every occurrence where it already stands,
 * and one mirrors a placed component's bodies across a plane into a new component. Each test
 * builds a Design over its own FeatureRegistry, places occurrences with addComponent, calls the
 * tool, and then checks the records it created. Where a tool refuses, the test checks the exact
 * message and error code 1 through expectRefused. mirrorComponent needs a "mirror" feature type in
 * the registry before it is called, so MirrorScene registers that type only on request, along with
 * a work plane type. This lets the refusal for a missing type be tested.
 */
#include "torv/assembly/component_tools.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "fixtures.hpp"
#include "torv/assembly/joint_values.hpp"
#include "torv/assembly/solve.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using model::JointType;
using model::OccurrenceId;
using testing::ok;
using testing::originOn;

// Because ASSERT_TRUE inside a helper returns only from the helper, a result that is not an error
// still lets the calling test go on to its next check.
void expectRefused(const auto& result, const std::string& message) {
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).message, message);
  EXPECT_EQ(core::errorOf(result).code, 1);
}

// Plate is grounded at x 5, and Link stands at an arbitrary translation and rotation. The as-built
// joint must read an angle of zero in that pose. A solve with no drives must then report no
// failures and no moves, and leave all 16 elements of Link's transform within 1e-9 of where they
// were.
TEST(AsBuiltJoint, HoldsWhereThingsStandAndTheNextSolveMovesNothing) {
  model::FeatureRegistry registry;
  model::Design design(registry);
  const OccurrenceId plate = ok(design.addComponent(design.root, "Plate", Matrix4::translation({5, 0, 0})));
  // With Plate grounded, Link is the only occurrence the solve could move, so an empty moved list
  // shows the joint already holds.
  design.findOccurrence(plate)->grounded = true;
  const Matrix4 linkAt = Matrix4::translation({30, -4, 7}) * Matrix4::rotation({1, 2, 3}, 0.8);
  const OccurrenceId link = ok(design.addComponent(design.root, "Link", linkAt));
  // An empty name makes the tool pick the default name checked below, "Revolute1".
  const std::uint64_t id =
      ok(addAsBuiltJoint(design, design.root, JointType::revolute, originOn({plate}), {link}, ""));
  const model::Joint* joint = design.joint(id);
  ASSERT_NE(joint, nullptr);
  EXPECT_FALSE(joint->isNew);
  EXPECT_EQ(joint->name, "Revolute1");
  EXPECT_EQ(joint->two.snap, model::JointOriginKind::fixed);
  EXPECT_NEAR(ok(jointValues(design, *joint)).angle, 0, 1e-9);
  // An empty drive set means the solve only has to satisfy the joints as they stand.
  const PlaceReport report = solve(design, {});
  EXPECT_TRUE(report.failed.empty());
  EXPECT_TRUE(report.moved.empty());
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(design.findOccurrence(link)->transform.m[i], linkAt.m[i], 1e-9);
}

// Every refusal message from addAsBuiltJoint carries the prefix "Joint: ", and a refused call adds
// no joint.
TEST(AsBuiltJoint, RefusalsStartWithJoint) {
  model::FeatureRegistry registry;
  model::Design design(registry);
  const OccurrenceId plate = ok(design.addComponent(design.root, "Plate", {}));
  const OccurrenceId group = ok(design.addComponent(design.root, "Group", {}));
  // Inner is placed inside Group's component, not in the root, so the path {inner} taken from the
  // root does not lead to an occurrence.
  const OccurrenceId inner = ok(design.addComponent(design.findOccurrence(group)->component, "Inner", {}));
  // The id is expected to name no component, so the first check refuses it.
  expectRefused(addAsBuiltJoint(design, model::ComponentId{987654}, JointType::revolute, originOn({plate}), {group},
                                ""),
                "Joint: no such component");
  const auto wrongPath = addAsBuiltJoint(design, design.root, JointType::revolute, originOn({plate}), {inner}, "");
  ASSERT_TRUE(core::isError(wrongPath));
  // The message must be "Joint: " followed by whatever checkJointOrigin reports for the same
  // origin. This ties the tool's wording to that check.
  const auto problem = model::checkJointOrigin(design, design.root, originOn({inner}));
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(core::errorOf(wrongPath).message, "Joint: " + *problem);
  // No joint was recorded in the root after either refusal.
  EXPECT_TRUE(design.jointsOf(design.root).empty());
}

// Stand-ins for the feature catalogue: a mirror that takes bodies and a
// plane, and a work plane.
model::FeatureType mirrorStandIn() {
  // The bodies input takes many values, and the plane accepts either an origin plane or a plane
  // feature. compute always returns true, so regenerating never fails on this type.
  model::FeatureType t;
  t.key = "mirror";
  t.label = "Mirror";
  t.inputs = {model::objectInput("bodies", "Bodies", {model::ObjectKind::body}).asMany(),
              model::objectInput("plane", "Plane", {model::ObjectKind::originPlane, model::ObjectKind::planeFeature})};
  t.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  return t;
}

// objectKind planeFeature is what lets features of this type be picked as the mirror's plane.
model::FeatureType workPlaneStandIn() {
  model::FeatureType t;
  t.key = "work_plane";
  t.label = "Work plane";
  t.objectKind = model::ObjectKind::planeFeature;
  t.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  return t;
}

// registry is declared before design because members are built in declaration order, and design is
// constructed from registry.
struct MirrorScene {
  model::FeatureRegistry registry;
  model::Design design{registry};
  OccurrenceId arm;
  OccurrenceId group;

  // Arm stands at x 20 and holds a 1 by 2 by 3 box. Group has no bodies, which the refusal tests
  // rely on.
  explicit MirrorScene(bool withMirror) {
    if (withMirror) (void)ok(registry.add(mirrorStandIn()));
    (void)ok(registry.add(workPlaneStandIn()));
    arm = ok(design.addComponent(design.root, "Arm", Matrix4::translation({20, 0, 0})));
    (void)ok(design.addBody(design.findOccurrence(arm)->component, ok(geom::makeBox(geom::Frame{}, 1, 2, 3)), ""));
    group = ok(design.addComponent(design.root, "Group", {}));
  }
  // The first origin entry of the root component serves as the mirror plane in these tests.
  std::uint64_t rootPlane() { return design.findComponent(design.root)->origin[0]; }
  std::string rootName() { return design.findComponent(design.root)->name; }
};

// With no name given, the new component is named after the source plus " Mirror". The last feature
// in the design is a mirror named "Mirror of Arm", owned by the new component. A given name
// replaces the default component name.
TEST(MirrorComponent, MakesAComponentHoldingAMirrorOfTheSource) {
  MirrorScene scene(true);
  const OccurrenceId made = ok(mirrorComponent(scene.design, scene.design.root, scene.arm, scene.rootPlane(), ""));
  const model::Occurrence* occurrence = scene.design.findOccurrence(made);
  ASSERT_NE(occurrence, nullptr);
  EXPECT_EQ(occurrence->parent, scene.design.root);
  EXPECT_EQ(scene.design.findComponent(occurrence->component)->name, "Arm Mirror");
  const auto& features = scene.design.features;
  ASSERT_FALSE(features.empty());
  const model::Feature& mirror = features.back();
  EXPECT_EQ(mirror.type, "mirror");
  EXPECT_EQ(mirror.name, "Mirror of Arm");
  EXPECT_EQ(mirror.component, occurrence->component);

  // Mirroring the same source a second time is allowed and produces a second component.
  const OccurrenceId named = ok(mirrorComponent(scene.design, scene.design.root, scene.arm, scene.rootPlane(), "Left"));
  EXPECT_EQ(scene.design.findComponent(scene.design.findOccurrence(named)->component)->name, "Left");
}

// The checks run in this order: unknown component, source not placed directly in the component,
// source with no bodies, and plane not belonging to the component. Each call passes every earlier
// check so that it reaches the one under test.
TEST(MirrorComponent, RefusalsInTheOrderOfTheirChecks) {
  MirrorScene scene(true);
  auto& d = scene.design;
  const std::string root = scene.rootName();
  expectRefused(mirrorComponent(d, model::ComponentId{987654}, scene.arm, scene.rootPlane(), ""),
                "Mirror component: no such component");
  const model::ComponentId groupComponent = d.findOccurrence(scene.group)->component;
  // Deep sits inside Group's component, so it is not placed directly in the root.
  const OccurrenceId deep = ok(d.addComponent(groupComponent, "Deep", {}));
  expectRefused(mirrorComponent(d, d.root, deep, scene.rootPlane(), ""),
                "Mirror component: what it mirrors must be placed in \"" + root + "\"");
  expectRefused(mirrorComponent(d, d.root, scene.group, scene.rootPlane(), ""),
                "Mirror component: \"Group\" has no bodies to mirror");
  // A work plane that Group's component owns is refused for the root, just as Group's origin plane
  // is refused below.
  const model::FeatureId otherPlane = ok(d.addFeature("work_plane", groupComponent, {}, ""));
  expectRefused(mirrorComponent(d, d.root, scene.arm, otherPlane.value, ""),
                "Mirror component: the plane must be an origin plane or a work plane of \"" + root + "\"");
  const std::uint64_t groupOrigin = d.findComponent(groupComponent)->origin[0];
  expectRefused(mirrorComponent(d, d.root, scene.arm, groupOrigin, ""),
                "Mirror component: the plane must be an origin plane or a work plane of \"" + root + "\"");
  // A work plane of the component itself is accepted.
  const model::FeatureId ownPlane = ok(d.addFeature("work_plane", d.root, {}, ""));
  EXPECT_FALSE(core::isError(mirrorComponent(d, d.root, scene.arm, ownPlane.value, "")));
}

// Without the mirror type the tool refuses. The number of placed occurrences stays the same, so no
// component was left behind.
TEST(MirrorComponent, RefusedWithoutAMirrorFeatureType) {
  MirrorScene scene(false);
  const std::size_t occurrences = scene.design.placedOccurrences().size();
  expectRefused(mirrorComponent(scene.design, scene.design.root, scene.arm, scene.rootPlane(), ""),
                "Mirror component: this program has no Mirror feature");
  EXPECT_EQ(scene.design.placedOccurrences().size(), occurrences);
}

}  // namespace
}  // namespace torv::kest::assembly
