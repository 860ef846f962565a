/*
 * Tests dragOccurrence, which moves an occurrence so that a grabbed point follows a drag from one
 * world point to another, as far as joints, limits and contact allow. The report gives why (a
 * refusal text, empty otherwise), moved, reached, missed_by (how far the point ends from the
 * target) and touched. DragScene places components in the root, joins them with zero offsets and a
 * zero angle, and can give an occurrence a 10 mm cube. where reads the current world position of a
 * local point.
 */
#include "torv/assembly/drag.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/assembly/joint_values.hpp"
#include "torv/geom/frame.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::assembly {
namespace {

using math::Matrix4;
using math::Vector3;
using model::JointType;
using model::OccurrenceId;
using testing::ok;
using testing::originOn;

// A half turn about X flips the Z and Y axes, so the moving part's Z points against the base's Z
// when the joint origins meet.
const Matrix4 kDragFaceToFace = Matrix4::rotation({1, 0, 0}, std::numbers::pi);

struct DragScene {
  model::FeatureRegistry registry;
  model::Design design{registry};

  // grounded is set on every call, so an occurrence placed with the default stays free.
  OccurrenceId place(const char* name, const Matrix4& at, bool grounded = false) {
    const OccurrenceId id = ok(design.addComponent(design.root, name, at));
    design.findOccurrence(id)->grounded = grounded;
    return id;
  }
  // Both joint origins sit at the component origins, with every offset and the angle at zero.
  std::uint64_t join(JointType type, OccurrenceId one, OccurrenceId two) {
    return ok(design.addJoint(design.root, type, originOn({one}), originOn({two}), "0 mm", "0 mm", "0 mm", "0 deg",
                              ""));
  }
  Vector3 where(OccurrenceId id, const Vector3& local) { return design.findOccurrence(id)->transform.transformPoint(local); }
  void cube(OccurrenceId id) {
    (void)ok(design.addBody(design.findOccurrence(id)->component, ok(geom::makeBox(geom::Frame{}, 10, 10, 10)), ""));
  }
};

// A grounded occurrence is refused with its label "Comp:1" quoted, and does not move. An id that
// names no occurrence gets its own message.
TEST(DragOccurrence, RefusesWhatCannotMove) {
  DragScene scene;
  const OccurrenceId comp = scene.place("Comp", {}, true);
  const OccurrenceDragReport grounded = dragOccurrence(scene.design, comp, {}, {1, 0, 0}, 8);
  EXPECT_EQ(grounded.why, "\"Comp:1\" is grounded: it does not move");
  EXPECT_FALSE(grounded.moved);
  EXPECT_EQ(dragOccurrence(scene.design, OccurrenceId{987654}, {}, {1, 0, 0}, 8).why, "no such occurrence");
}

// The local origin of Loose is at world (1, 2, 3), so grabbing that point and dropping it in place
// moves nothing yet counts as reached. A free occurrence then carries the grabbed point onto the
// target within 1e-6.
TEST(DragOccurrence, AFreeOccurrenceFollowsAndStayingPutMovesNothing) {
  DragScene scene;
  const OccurrenceId loose = scene.place("Loose", Matrix4::translation({1, 2, 3}));
  const OccurrenceDragReport still = dragOccurrence(scene.design, loose, {1, 2, 3}, {1, 2, 3}, 8);
  EXPECT_TRUE(still.why.empty());
  EXPECT_FALSE(still.moved);
  EXPECT_TRUE(still.reached);

  const OccurrenceDragReport follow = dragOccurrence(scene.design, loose, {1, 2, 3}, {40, -5, 7}, 8);
  EXPECT_TRUE(follow.moved);
  EXPECT_TRUE(follow.reached) << follow.missed_by;
  EXPECT_FALSE(follow.touched);
  EXPECT_LT(math::distance(scene.where(loose, {0, 0, 0}), {40, -5, 7}), 1e-6);
}

// The grabbed point is 100 from the hinge axis, and the target (0, 150, 0) is 150 from it. The
// point stays on its radius-100 circle, so the closest it can get is (0, 100, 0). That leaves it
// short by 50, at a hinge angle of a quarter turn.
TEST(DragOccurrence, ARevoluteTurnsThePointOnItsCircle) {
  DragScene scene;
  const OccurrenceId base = scene.place("Base", {}, true);
  const OccurrenceId arm = scene.place("Arm", kDragFaceToFace);
  const std::uint64_t hinge = scene.join(JointType::revolute, base, arm);
  const OccurrenceDragReport report = dragOccurrence(scene.design, arm, {100, 0, 0}, {0, 150, 0}, 8);
  EXPECT_TRUE(report.why.empty()) << report.why;
  EXPECT_TRUE(report.moved);
  EXPECT_FALSE(report.reached);
  EXPECT_NEAR(report.missed_by, 50, 1e-3);
  const Vector3 end = scene.where(arm, {100, 0, 0});
  EXPECT_NEAR(std::hypot(end.x, end.y), 100, 1e-6);
  EXPECT_NEAR(end.z, 0, 1e-6);
  EXPECT_NEAR(std::abs(ok(jointValues(scene.design, *scene.design.joint(hinge))).angle), std::numbers::pi / 2, 1e-3);
}

// The slide is limited to 0 through 20 mm, and the drag asks for 30. The carriage stops at 20,
// missing the target by 10.
TEST(DragOccurrence, ALimitHoldsASliderAtItsEnd) {
  DragScene scene;
  const OccurrenceId base = scene.place("Base", {}, true);
  const OccurrenceId carriage = scene.place("Carriage", kDragFaceToFace);
  const std::uint64_t slider = scene.join(JointType::slider, base, carriage);
  ASSERT_TRUE(ok(scene.design.setJointLimits(slider, "slide", "0 mm", "20 mm", "")));
  // The slide runs along frame A's Z, which is the base's Z.
  const OccurrenceDragReport report = dragOccurrence(scene.design, carriage, {0, 0, 0}, {0, 0, 30}, 8);
  EXPECT_TRUE(report.why.empty()) << report.why;
  EXPECT_FALSE(report.reached);
  EXPECT_NEAR(ok(jointValues(scene.design, *scene.design.joint(slider))).z, 20, 1e-6);
  EXPECT_NEAR(report.missed_by, 10, 1e-6);
}

// The wall cube spans x 0 to 10, and the block starts at 20. Dragging its origin toward x 5 stops
// it no nearer than touching the wall, and within 5/512 of that contact.
TEST(DragOccurrence, ContactStopsJustBeforeTheMembersOverlap) {
  DragScene scene;
  const OccurrenceId wall = scene.place("Wall", {}, true);
  const OccurrenceId block = scene.place("Block", Matrix4::translation({20, 0, 0}));
  scene.cube(wall);
  scene.cube(block);
  scene.design.setContactSet({wall, block});
  const OccurrenceDragReport report = dragOccurrence(scene.design, block, {20, 0, 0}, {5, 0, 0}, 8);
  EXPECT_TRUE(report.touched);
  EXPECT_TRUE(report.moved);
  const double x = scene.where(block, {0, 0, 0}).x;
  EXPECT_GE(x, 10 - 1e-6);
  EXPECT_LT(x, 10 + 5.0 / 512);

  // Out of the contact set it passes through.
  scene.design.setContactSet({block});
  const OccurrenceDragReport through = dragOccurrence(scene.design, block, scene.where(block, {}), {5, 0, 0}, 8);
  EXPECT_FALSE(through.touched);
  EXPECT_TRUE(through.reached);
}

}  // namespace
}  // namespace torv::kest::assembly
