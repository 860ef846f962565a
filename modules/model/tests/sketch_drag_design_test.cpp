/*
 * Tests for dragging sketch geometry through the design: dragSketchPoint moves one point reference
 * toward a target, and dragSketchEntity carries a whole entity by the offset between a grab point
 * and a release point. Each call returns a DragReport. Its moved, reached and missedBy fields say
 * whether the geometry changed and how close the dragged point came. Refusals for unknown points,
 * entities or features, non-sketch features, or a stored sketch that does not solve must leave the
 * sketchState snapshot unchanged. DragBench holds a free line and a fixed point, to give both the
 * free and the held case.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fixtures.hpp"

namespace torv::kest::model {
namespace {

using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using testing::sketchState;
using K = sketch::ConstraintKind;
using Role = sketch::PointRole;

// A design whose sketch holds a free line from (0, 0) to (4, 0) and a point
// at (1, 1) fixed where it is.
struct DragBench {
  // d is declared first because sketch's initialiser calls into it.
  Design d{sharedRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  std::uint64_t line = 0, point = 0;

  DragBench() {
    (void)ok(d.editSketch(sketch, [this](sketch::Sketch& s) -> core::Result<bool> {
      line = ok(s.addEntity(sketch::Line{{0, 0}, {4, 0}}, false));
      point = ok(s.addEntity(sketch::Point{{1, 1}}, false));
      (void)ok(s.addConstraint(sketch::Constraint{0, K::fix, {{point, Role::point, 0}}, {}}));
      return true;
    }));
  }
  // Looks the line up afresh on each call instead of keeping a reference across drags.
  const sketch::Line& storedLine() { return std::get<sketch::Line>(d.findSketch(sketch)->findEntity(line)->geometry); }
};

// Only the end is dragged. It lands on (3, 5) exactly, so missedBy is 0 and the message is empty.
// The start stays at (0, 0), and the feature's health drops to notComputed.
TEST(DragSketchPoint, AFreeEndGoesToItsTarget) {
  DragBench b;
  const sketch::DragReport report = ok(b.d.dragSketchPoint(b.sketch, {b.line, Role::end, 0}, {3, 5}));
  EXPECT_TRUE(report.moved);
  EXPECT_TRUE(report.reached);
  EXPECT_EQ(report.missedBy, 0);
  EXPECT_TRUE(report.message.empty());
  expectNear(b.storedLine().end, {3, 5}, "end", 1e-9);
  expectNear(b.storedLine().start, {0, 0}, "start", 1e-9);
  EXPECT_EQ(b.d.feature(b.sketch)->health, FeatureHealth::notComputed);
}

// The fixed point cannot move toward (7, 7). The report says it neither moved nor reached the
// target, with a positive missedBy, and the sketch is left as it was.
TEST(DragSketchPoint, AFixedPointStaysAndTheSketchIsUntouched) {
  DragBench b;
  const testing::SketchState before = sketchState(b.d, b.sketch);
  const sketch::DragReport report = ok(b.d.dragSketchPoint(b.sketch, {b.point, Role::point, 0}, {7, 7}));
  EXPECT_FALSE(report.moved);
  EXPECT_FALSE(report.reached);
  EXPECT_GT(report.missedBy, 0);
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// Grabbing at (2, 0) and releasing at (3, 2) is an offset of (1, 2). Both ends move by it: (0, 0)
// goes to (1, 2), and (4, 0) goes to (5, 2).
TEST(DragSketchEntity, CarriesTheEntityByTheOffset) {
  DragBench b;
  const sketch::DragReport report = ok(b.d.dragSketchEntity(b.sketch, b.line, {2, 0}, {3, 2}));
  EXPECT_TRUE(report.moved);
  EXPECT_TRUE(report.reached);
  expectNear(b.storedLine().start, {1, 2}, "start", 1e-9);
  expectNear(b.storedLine().end, {5, 2}, "end", 1e-9);
}

// A line has no centre point, so that reference is refused like an unknown id. A plain feature is
// refused as not a sketch for both kinds of drag.
TEST(DragSketchGeometry, RefusalsChangeNothing) {
  DragBench b;
  const FeatureId part = ok(b.d.addFeature("part", b.d.root, {}, ""));
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.dragSketchPoint(b.sketch, {4242, Role::point, 0}, {0, 0}), core::code::refused,
                "\"Sketch1\": no such point");
  expectRefusal(b.d.dragSketchPoint(b.sketch, {b.line, Role::center, 0}, {0, 0}), core::code::refused,
                "\"Sketch1\": no such point");
  expectRefusal(b.d.dragSketchEntity(b.sketch, 4242, {0, 0}, {1, 1}), core::code::refused,
                "\"Sketch1\": no such entity");
  expectRefusal(b.d.dragSketchEntity(part, 4242, {0, 0}, {1, 1}), core::code::refused, "\"Part1\" is not a sketch");
  expectRefusal(b.d.dragSketchPoint(part, {4242, Role::point, 0}, {0, 0}), core::code::refused,
                "\"Part1\" is not a sketch");
  expectRefusal(b.d.dragSketchPoint(FeatureId(999), {b.line, Role::end, 0}, {0, 0}), core::code::refused,
                "no such feature");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// The constraints are put in place through the feature's stored pointer, which skips the checks
// editSketch makes. Level and upright together force zero length, while the distance asks for 10.
TEST(DragSketchGeometry, ADragWhoseSketchDoesNotSolveIsRefused) {
  DragBench b;
  // Stored as a reader might find it: both ends held at once level and
  // upright, yet 10 apart.
  sketch::Sketch broken = *b.d.findSketch(b.sketch);
  (void)ok(broken.addConstraint(sketch::Constraint{0, K::horizontal, {}, {b.line}}));
  (void)ok(broken.addConstraint(sketch::Constraint{0, K::vertical, {}, {b.line}}));
  (void)ok(broken.addConstraint(sketch::Constraint{0, K::distance, {{b.line, Role::start, 0}, {b.line, Role::end, 0}}, {}, 10}));
  b.d.feature(b.sketch)->sketch = std::make_shared<const sketch::Sketch>(broken);
  const testing::SketchState before = sketchState(b.d, b.sketch);
  auto refused = b.d.dragSketchPoint(b.sketch, {b.line, Role::end, 0}, {3, 5});
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).code, core::code::refused);
  // Only the sketch-name prefix is checked. The rest of the message must just be non-empty.
  EXPECT_EQ(core::errorOf(refused).message.rfind("\"Sketch1\": ", 0), 0u) << core::errorOf(refused).message;
  EXPECT_GT(core::errorOf(refused).message.size(), std::string("\"Sketch1\": ").size());
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

}  // namespace
}  // namespace torv::kest::model
