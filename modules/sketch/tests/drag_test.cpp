#include <gtest/gtest.h>

#include <cmath>

#include "drag_iterations.hpp"
#include "solve_steps.hpp"
#include "system_fixtures.hpp"
#include "torv/sketch/drag.hpp"
#include "torv/sketch/solve.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;

using fixture::positionOf;

TEST(Drag, AFreePointReachesItsTarget) {
  Sketch s = sketchOf({Point{{1, 1}}});
  const DragReport r = drag(s, at(1), {5, 7}, {});
  EXPECT_TRUE(r.moved);
  EXPECT_TRUE(r.reached);
  EXPECT_EQ(r.missedBy, 0);
  EXPECT_EQ(r.message, "");
  expectNear(positionOf(s, at(1)), {5, 7}, 1e-9);
}

TEST(Drag, ALineEndOnAFixedLengthStopsOnItsCircleOfReach) {
  Sketch s = Draft{Line{{0, 0}, {3, 4}}}
                 .with(K::fix, {at(1, R::start)}, {})
                 .with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 5)
                 .sketch;
  const DragReport r = drag(s, at(1, R::end), {20, 0}, {});
  EXPECT_TRUE(r.moved);
  EXPECT_FALSE(r.reached);
  EXPECT_NEAR(r.missedBy, 15, 1e-6);
  expectNear(positionOf(s, at(1, R::end)), {5, 0}, 1e-6);
  expectNear(positionOf(s, at(1, R::start)), {0, 0}, 0);
}

TEST(Drag, ALineByItsBodyMovesBothEndsByTheOffset) {
  Sketch s = Draft{Line{{0, 0}, {4, 0}}}.with(K::horizontal, {}, {1}).sketch;
  const DragReport r = drag(s, 1, {2, 0}, {3, 5}, {});
  EXPECT_TRUE(r.reached);
  expectNear(positionOf(s, at(1, R::start)), {1, 5}, 1e-9);
  expectNear(positionOf(s, at(1, R::end)), {5, 5}, 1e-9);
}

// The entity pull measures its offset from the geometry as it was handed
// in, not from where the initial solve put it: here the solve stretches the
// line to (5, 0) first, and the grabbed end still heads for (3, 0) + (0, 3).
TEST(Drag, AnEntityPullCountsFromTheGeometryItWasGiven) {
  Sketch s = Draft{Line{{0, 0}, {3, 0}}}
                 .with(K::fix, {at(1, R::start)}, {})
                 .with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 5)
                 .sketch;
  const DragReport r = drag(s, 1, {0, 0}, {0, 3}, {});
  EXPECT_TRUE(r.moved);
  EXPECT_FALSE(r.reached);
  const double reach = 5 / std::sqrt(2.0);
  expectNear(positionOf(s, at(1, R::end)), {reach, reach}, 1e-6);
  EXPECT_NEAR(r.missedBy, std::hypot(3.0, 5 - std::hypot(3.0, 3.0)), 1e-6);
}

TEST(Drag, ACircleByItsRimFollowsWithItsRadius) {
  Sketch s = sketchOf({Circle{{0, 0}, 2}});
  const DragReport r = drag(s, 1, {2, 0}, {3, 4}, {});
  EXPECT_TRUE(r.reached);
  const Circle& c = std::get<Circle>(s.entities[0].geometry);
  expectNear(c.center, {0, 0}, 1e-9);
  EXPECT_NEAR(c.radius, 5, 1e-9);
}

TEST(Drag, AFixedEntityStaysWhereItIs) {
  Sketch s = Draft{Line{{0, 0}, {4, 0}}}.with(K::fix, {}, {1}).sketch;
  const DragReport r = drag(s, 1, {2, 0}, {3, 5}, {});
  EXPECT_FALSE(r.moved);
  EXPECT_FALSE(r.reached);
  EXPECT_NEAR(r.missedBy, std::sqrt(2 * (1 * 1 + 5 * 5)), 1e-12);
  expectNear(positionOf(s, at(1, R::end)), {4, 0}, 0);
}

TEST(Drag, AnUnsolvableSketchIsLeftAsItWas) {
  Sketch s = Draft{Line{{0, 0}, {4, 0}}, Point{{2, 3}}}
                 .with(K::coincident, {at(1, R::start), at(2)}, {})
                 .with(K::coincident, {at(1, R::end), at(2)}, {})
                 .sketch;
  const DragReport r = drag(s, at(2), {9, 9}, {});
  EXPECT_EQ(r.message, "The constraints would leave a line with no length.");
  EXPECT_FALSE(r.moved);
  expectNear(positionOf(s, at(2)), {2, 3}, 0);
}

TEST(Drag, NothingUnknownIsDraggedAndNoIterationsOnlySolves) {
  Sketch s = Draft{Point{{0, 0}}, Point{{10, 0}}}.with(K::distance, {at(1), at(2)}, {}, 12).sketch;
  const Sketch before = s;
  const DragReport unknown = drag(s, 99, {0, 0}, {1, 1}, {});
  EXPECT_FALSE(unknown.moved || unknown.reached);
  EXPECT_EQ(unknown.message, "");
  EXPECT_FALSE(drag(s, PointRef{1, R::end, 0}, {1, 1}, {}).moved);
  expectNear(positionOf(s, at(2)), positionOf(before, at(2)), 0);
  DragOptions still;
  still.iterations = 0;
  const DragReport solvedOnly = drag(s, at(2), {50, 50}, still);
  EXPECT_FALSE(solvedOnly.moved);
  EXPECT_NEAR(math::distance(positionOf(s, at(1)), positionOf(s, at(2))), 12, 1e-9);
}

// 60 points joined by distances: 120 variables, past the dense limit.
TEST(Drag, ALargeGroupFollowsThroughTheSparseStep) {
  Sketch s;
  for (int i = 0; i < 60; ++i) ASSERT_FALSE(core::isError(s.addEntity(Point{{1.0 * i, 0.0}}, false)));
  for (std::uint64_t i = 1; i < 60; ++i) {
    ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::distance, {at(i), at(i + 1)}, {}, 1))));
  }
  const DragReport r = drag(s, at(60), {59, 3}, {});
  EXPECT_TRUE(r.moved);
  EXPECT_TRUE(r.reached);
  expectNear(positionOf(s, at(60)), {59, 3}, 1e-6);
  for (std::uint64_t i = 1; i < 60; ++i) EXPECT_NEAR(math::distance(positionOf(s, at(i)), positionOf(s, at(i + 1))), 1, 1e-9);
}

// The iterations of a point drag over a solved sketch, as the drag runs them,
// kept for a look at what they decided.
struct PointDrag {
  Sketch sketch;
  System system;
  std::vector<Group> groups;
  Pull pull;
  Dragger dragger;

  PointDrag(const Sketch& solved, PointRef point, math::Vector2 to)
      : sketch(solved), system(sketch, false), groups(groupsOf(system)),
        pull([point, to](const System& s, std::vector<numeric::Dual>& pulls, std::vector<numeric::Dual>& holds) {
          s.pullPoint(point, to, pulls, holds);
        }),
        dragger(system, groups.front(), pull, scaledTolerance(sketch, 1e-11), size(sketch)) {
    dragger.run(80, 100 * scaledTolerance(sketch, 1e-11));
  }
  static double size(const Sketch& s) { return std::max(1.0, (s.bounds()->max - s.bounds()->min).length()); }
  double missedBy() const {
    std::vector<numeric::Dual> pulls, holds;
    pull(system, pulls, holds);
    return std::sqrt(numeric::sumOfSquares(pulls));
  }
};

// Out of reach, the steps along the circle of reach shrink as the end nears
// the closest point; once they are small the last good length is reused
// without another search, until the reused steps stop shrinking.
TEST(DragIterations, SmallStepsReuseTheLastGoodLength) {
  Sketch s = Draft{Line{{0, 0}, {3, 4}}}
                 .with(K::fix, {at(1, R::start)}, {})
                 .with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 5)
                 .sketch;
  const PointDrag d(s, at(1, R::end), {20, 0});
  EXPECT_TRUE(d.dragger.reused());
  EXPECT_GT(d.dragger.goodLength(), 0);
  EXPECT_FALSE(d.dragger.forced());
  EXPECT_NEAR(d.missedBy(), 15, 1e-6);
}

// A two-link arm reaching for a point just past it: a search along a step
// finds nothing better after earlier ones had, so the next step is forced to
// reuse the last good length; the arm still ends stretched towards the point.
TEST(DragIterations, AFruitlessSearchForcesTheNextStepToReuse) {
  Sketch s = Draft{Line{{0, 0}, {0, 3}}, Line{{0, 3}, {-2, 6}}}
                 .with(K::coincident, {at(1, R::end), at(2, R::start)}, {})
                 .with(K::fix, {at(1, R::start)}, {})
                 .with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 4)
                 .with(K::distance, {at(2, R::start), at(2, R::end)}, {}, 3)
                 .sketch;
  ASSERT_TRUE(solve(s, {}).solved);
  const PointDrag d(s, at(2, R::end), {5, 5});
  EXPECT_TRUE(d.dragger.forced());
  EXPECT_TRUE(d.dragger.reused());
  EXPECT_NEAR(d.missedBy(), std::sqrt(50.0) - 7, 1e-5);
}

// Dragged geometry that would be degenerate is not written: the work copy
// keeps its solved state. Good geometry is written, and the driven
// dimensions measure it.
TEST(DragIterations, DegenerateDraggedGeometryIsDropped) {
  const Sketch solved = Draft{Line{{0, 0}, {4, 0}}}.with(K::distance, {at(1, R::start), at(1, R::end)}, {}, 0, true).sketch;
  Sketch work = solved;
  {
    System system(work, false);
    system.values[2] = system.values[0];  // the end onto the start
    system.values[3] = system.values[1];
    EXPECT_FALSE(keepDragged(work, system));
  }
  expectNear(positionOf(work, at(1, R::end)), {4, 0}, 0);
  {
    System system(work, false);
    system.values[2] = 6;
    EXPECT_TRUE(keepDragged(work, system));
  }
  expectNear(positionOf(work, at(1, R::end)), {6, 0}, 0);
  EXPECT_EQ(work.constraints[0].value, 6);
}

}  // namespace
}  // namespace torv::kest::sketch
