/*
 * Tests the sketch edits trim, extend and split on small sketches whose crossings can be worked
 * out by hand. Trim removes the piece of a line, arc or circle between the crossings nearest the
 * pick, extend moves a line or arc end on to the next curve it meets, and split cuts one entity in
 * two at the pick. Each edit's result lists the entities and constraints it made. The tests check
 * the new geometry, the kinds and targets of those constraints, and that the sketch's constraints
 * are still met. They also check that refusals leave the sketch's text as it was.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "edit_fixtures.hpp"
#include "torv/sketch/trim_edits.hpp"

namespace torv::kest::sketch {
namespace {

using edit_fixture::storedConstraint;
using edit_fixture::expectConstraintsMet;
using edit_fixture::expectEditRefused;
using edit_fixture::expectPointNear;
using edit_fixture::geometryOf;
using edit_fixture::kindsOf;
using edit_fixture::okValue;
using edit_fixture::sketchText;
using K = ConstraintKind;
using R = PointRole;

constexpr double kTrimTestPi = std::numbers::pi;

// The line (0, 0)–(10, 0) (id 1), crossed by upright lines at x = 3 (id 2)
// and x = 7 (id 3), with a point (id 4) joined to the line's start.
Sketch crossedLine() {
  Sketch s;
  (void)s.addEntity(Line{{0, 0}, {10, 0}}, false);
  (void)s.addEntity(Line{{3, -5}, {3, 5}}, false);
  (void)s.addEntity(Line{{7, -5}, {7, 5}}, true);
  (void)s.addEntity(Point{{0, 0}}, false);
  (void)s.addConstraint(makeConstraint(K::coincident, {{1, R::start}, {4, R::point}}, {}));
  return s;
}

TEST(Trim, AMiddlePieceLeavesTwoPiecesOnTheCrossingCurves) {
  Sketch s = crossedLine();
  Made made = okValue(trim(s, 1, {5, 1}));
  ASSERT_EQ(made.entities.size(), 1u);
  const std::uint64_t far = made.entities[0];
  expectPointNear(geometryOf<Line>(s, 1).start, {0, 0}, "kept start");
  expectPointNear(geometryOf<Line>(s, 1).end, {3, 0}, "cut end");
  expectPointNear(geometryOf<Line>(s, far).start, {7, 0}, "far piece start");
  expectPointNear(geometryOf<Line>(s, far).end, {10, 0}, "far piece end");
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::pointOnCurve, K::pointOnCurve, K::collinear}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).points, (std::vector<PointRef>{{1, R::end, 0}}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).entities, std::vector<std::uint64_t>{2});
  EXPECT_EQ(storedConstraint(s, made.constraints[1]).points, (std::vector<PointRef>{{far, R::start, 0}}));
  EXPECT_EQ(storedConstraint(s, made.constraints[1]).entities, std::vector<std::uint64_t>{3});
  EXPECT_EQ(s.constraints.size(), 4u) << "the joint at the start stays";
  expectConstraintsMet(s);
}

// The pick at x = 1 lies before the first crossing, so the start piece goes, and the coincident
// with the point goes with the old start. The second trim, at x = 9, removes the piece past the
// crossing at 7.
TEST(Trim, AnEndPieceGoesWithTheConstraintsOnThatEnd) {
  Sketch s = crossedLine();
  Made made = okValue(trim(s, 1, {1, 0}));
  EXPECT_TRUE(made.entities.empty());
  expectPointNear(geometryOf<Line>(s, 1).start, {3, 0}, "new start");
  expectPointNear(geometryOf<Line>(s, 1).end, {10, 0}, "end");
  ASSERT_EQ(s.constraints.size(), 1u);
  EXPECT_EQ(s.constraints[0].kind, K::pointOnCurve);
  EXPECT_EQ(s.constraints[0].entities, std::vector<std::uint64_t>{2});
  okValue(trim(s, 1, {9, -1}));
  expectPointNear(geometryOf<Line>(s, 1).end, {7, 0}, "cut at the far crossing");
}

// With nothing crossing it, the whole entity goes with its horizontal constraint and nothing is
// made; the circle, also crossed by nothing, is removed the same way.
TEST(Trim, ACurveThatCrossesNothingIsRemovedWithItsConstraints) {
  Sketch s;
  const std::uint64_t line = okValue(s.addEntity(Line{{0, 0}, {10, 0}}, false));
  const std::uint64_t circle = okValue(s.addEntity(Circle{{0, 20}, 2}, false));
  (void)s.addConstraint(makeConstraint(K::horizontal, {}, {line}));
  Made made = okValue(trim(s, line, {5, 0}));
  EXPECT_TRUE(made.entities.empty());
  EXPECT_TRUE(made.constraints.empty());
  EXPECT_EQ(s.findEntity(line), nullptr);
  EXPECT_TRUE(s.constraints.empty());
  okValue(trim(s, circle, {0, 22}));
  EXPECT_TRUE(s.entities.empty());
}

// The upright line at x = 0 only meets the start, so the piece cut away runs from the start to the
// crossing at 6.
TEST(Trim, ACurveTouchingAnEndDoesNotCutThere) {
  Sketch s;
  const std::uint64_t line = okValue(s.addEntity(Line{{0, 0}, {10, 0}}, false));
  (void)s.addEntity(Line{{0, 0}, {0, 5}}, false);
  (void)s.addEntity(Line{{6, -1}, {6, 1}}, false);
  okValue(trim(s, line, {2, 0}));
  expectPointNear(geometryOf<Line>(s, line).start, {6, 0}, "trimmed to the real crossing");
  expectPointNear(geometryOf<Line>(s, line).end, {10, 0}, "end");
}

// The upper half circle of radius 5 about the origin, crossed by the Y axis.
Sketch halfCircleOnAxis() {
  Sketch s;
  (void)s.addEntity(Arc{{0, 0}, 5, 0, kTrimTestPi}, false);
  (void)s.addEntity(Line{{0, -10}, {0, 10}}, false);
  return s;
}

// Picks at radius 6: 0.25π lies in the first quarter and removes it; 1.2π is 0.2π past the end at
// π but 0.8π before the start, so the end piece goes; 1.8π is 0.2π before the start, so the first
// quarter goes.
TEST(Trim, APickPastAnArcTakesThePieceAtTheNearerEnd) {
  const struct {
    double pickAngle;
    double start, end;  // of what is left
  } cases[] = {
      {0.25 * kTrimTestPi, kTrimTestPi / 2, kTrimTestPi},
      {1.2 * kTrimTestPi, 0, kTrimTestPi / 2},
      {1.8 * kTrimTestPi, kTrimTestPi / 2, kTrimTestPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pickAngle);
    Sketch s = halfCircleOnAxis();
    okValue(trim(s, 1, Circle{{0, 0}, 6}.pointAt(c.pickAngle)));
    EXPECT_NEAR(geometryOf<Arc>(s, 1).start, c.start, 1e-9);
    EXPECT_NEAR(geometryOf<Arc>(s, 1).end, c.end, 1e-9);
  }
}

// Lines at x = ±2 meet radius 5 where cos = 2 / 5 = 0.4, so the cuts are at acos 0.4 and π - acos
// 0.4; the pick at the top removes the piece between, leaving two arcs held concentric.
TEST(Trim, AMiddlePieceOfAnArcLeavesAConcentricPiece) {
  Sketch s;
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 5, 0, kTrimTestPi}, false));
  (void)s.addEntity(Line{{2, -10}, {2, 10}}, false);
  (void)s.addEntity(Line{{-2, -10}, {-2, 10}}, false);
  Made made = okValue(trim(s, arc, {0, 5}));
  ASSERT_EQ(made.entities.size(), 1u);
  const double cut = std::acos(0.4);
  EXPECT_NEAR(geometryOf<Arc>(s, arc).end, cut, 1e-9);
  EXPECT_NEAR(geometryOf<Arc>(s, made.entities[0]).start, kTrimTestPi - cut, 1e-9);
  EXPECT_NEAR(geometryOf<Arc>(s, made.entities[0]).end, kTrimTestPi, 1e-9);
  EXPECT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::pointOnCurve, K::pointOnCurve, K::concentric}));
  expectConstraintsMet(s);
}

// The line meets the circle at angles 0 and π; the pick near the top removes the upper half, so
// the circle keeps its id as the arc from π to 2π, both ends held on the line.
TEST(Trim, ACircleCrossedTwiceKeepsTheArcAwayFromThePick) {
  Sketch s;
  const std::uint64_t circle = okValue(s.addEntity(Circle{{0, 0}, 5}, false));
  const std::uint64_t across = okValue(s.addEntity(Line{{-10, 0}, {10, 0}}, false));
  (void)s.addConstraint(makeConstraint(K::radius, {}, {circle}, 5));
  Made made = okValue(trim(s, circle, {1, 5}));
  EXPECT_TRUE(made.entities.empty());
  const Arc& left = geometryOf<Arc>(s, circle);
  EXPECT_NEAR(left.start, kTrimTestPi, 1e-9);
  EXPECT_NEAR(left.end, 2 * kTrimTestPi, 1e-9);
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::pointOnCurve, K::pointOnCurve}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).entities, std::vector<std::uint64_t>{across});
  EXPECT_EQ(s.constraints.size(), 3u) << "the radius fits the arc too";
  expectConstraintsMet(s);
}

// The line from the centre meets the circle only at (5, 0); with one crossing the whole circle is
// removed.
TEST(Trim, ACircleCrossedOnceIsRemoved) {
  Sketch s;
  const std::uint64_t circle = okValue(s.addEntity(Circle{{0, 0}, 5}, false));
  (void)s.addEntity(Line{{0, 0}, {10, 0}}, false);
  okValue(trim(s, circle, {0, 5}));
  EXPECT_EQ(s.findEntity(circle), nullptr);
}

TEST(Trim, OtherKindsMissingAndReferenceEntitiesAreRefused) {
  Sketch s = crossedLine();
  const std::uint64_t ellipse = okValue(s.addEntity(Ellipse{{0, 0}, 4, 2, 0}, false));
  s.setReference(2, true);
  const std::string before = sketchText(s);
  expectEditRefused(trim(s, ellipse, {4, 0}), "an ellipse cannot be trimmed yet (lines, arcs and circles can)");
  expectEditRefused(trim(s, 99, {0, 0}), "the sketch has no such entity");
  expectEditRefused(trim(s, 2, {3, 4}),
                    "Trim: reference geometry is given from outside the sketch and cannot be changed in it");
  EXPECT_EQ(sketchText(s), before);
}

// The line (0, 0)–(5, 0) (id 1) and upright lines at x = 8, 12 and -3.
Sketch lineAndWalls() {
  Sketch s;
  (void)s.addEntity(Line{{0, 0}, {5, 0}}, false);
  (void)s.addEntity(Line{{8, -1}, {8, 1}}, false);
  (void)s.addEntity(Line{{12, -1}, {12, 1}}, false);
  (void)s.addEntity(Line{{-3, -1}, {-3, 1}}, false);
  return s;
}

// From the end at x = 5 the nearest wall ahead is at 8, then 12; the start goes back to -3. The
// first extension holds the end on wall 2, the second leaves two constraints, and past 12 there is
// nothing.
TEST(Extend, ALineEndGoesOnToTheNextCurvePastWhereItIs) {
  Sketch s = lineAndWalls();
  EXPECT_TRUE(okValue(extend(s, {1, R::end, 0})));
  expectPointNear(geometryOf<Line>(s, 1).end, {8, 0}, "first wall");
  ASSERT_EQ(s.constraints.size(), 1u);
  EXPECT_EQ(s.constraints[0].kind, K::pointOnCurve);
  EXPECT_EQ(s.constraints[0].points, (std::vector<PointRef>{{1, R::end, 0}}));
  EXPECT_EQ(s.constraints[0].entities, std::vector<std::uint64_t>{2});
  okValue(extend(s, {1, R::end, 0}));
  expectPointNear(geometryOf<Line>(s, 1).end, {12, 0}, "the next wall");
  EXPECT_EQ(s.constraints.size(), 2u) << "the constraint already on the end stays";
  okValue(extend(s, {1, R::start, 0}));
  expectPointNear(geometryOf<Line>(s, 1).start, {-3, 0}, "the wall behind the start");
  expectEditRefused(extend(s, {1, R::end, 0}), "there is nothing for the line to be extended to");
}

// Extending the end turns it counter-clockwise from π/2 to the line at π. The start at 0 is
// already on the line, so it goes clockwise to the other crossing, π; π to 2.5π spans the same as
// -π to π/2. Either way one constraint holds the moved end on the line.
TEST(Extend, AnArcGoesRoundToTheFirstCurveBeyondEitherEnd) {
  const struct {
    PointRole end;
    double start, stop;  // of the arc afterwards
  } cases[] = {
      {R::end, 0, kTrimTestPi},
      // Its start is on the line already: it goes on round to the far side.
      {R::start, kTrimTestPi, 2.5 * kTrimTestPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    Sketch s;
    const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 5, 0, kTrimTestPi / 2}, false));
    const std::uint64_t across = okValue(s.addEntity(Line{{-10, 0}, {10, 0}}, false));
    okValue(extend(s, {arc, c.end, 0}));
    EXPECT_NEAR(geometryOf<Arc>(s, arc).start, c.start, 1e-9);
    EXPECT_NEAR(geometryOf<Arc>(s, arc).end, c.stop, 1e-9);
    ASSERT_EQ(s.constraints.size(), 1u);
    EXPECT_EQ(s.constraints[0].points, (std::vector<PointRef>{{arc, c.end, 0}}));
    EXPECT_EQ(s.constraints[0].entities, std::vector<std::uint64_t>{across});
  }
}

// The only crossing is at angle -0.01, just behind the start, so the end goes round to 2π - 0.01;
// a second extension would pass the arc's own start and is refused.
TEST(Extend, AnArcStopsShortOfAWholeTurn) {
  Sketch s;
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 5, 0, kTrimTestPi / 2}, false));
  // A line through the circle just clockwise of the arc's start.
  const math::Vector2 near = Circle{{0, 0}, 5}.pointAt(-0.01);
  (void)s.addEntity(Line{near * 0.5, near * 1.5}, false);
  okValue(extend(s, {arc, R::end, 0}));
  EXPECT_NEAR(geometryOf<Arc>(s, arc).end, 2 * kTrimTestPi - 0.01, 1e-9);
  expectEditRefused(extend(s, {arc, R::end, 0}), "there is nothing for the arc to be extended to");
}

TEST(Extend, TakesOnlyTheEndsOfLinesAndArcsThatTheSketchOwns) {
  Sketch s = lineAndWalls();
  const std::uint64_t circle = okValue(s.addEntity(Circle{{0, 0}, 1}, false));
  const std::uint64_t part = okValue(s.addEntity(EllipticalArc{{0, 0}, 4, 2, 0, 0, 1}, false));
  s.setReference(2, true);
  const std::string before = sketchText(s);
  expectEditRefused(extend(s, {99, R::end, 0}), "the sketch has no such entity");
  expectEditRefused(extend(s, {circle, R::center, 0}), "Extend takes an end of a line or of an arc");
  expectEditRefused(extend(s, {part, R::end, 0}),
                    "Extend takes an end of a line or of an arc, not of an elliptical arc");
  expectEditRefused(extend(s, {2, R::end, 0}),
                    "Extend: reference geometry is given from outside the sketch and cannot be changed in it");
  EXPECT_EQ(sketchText(s), before);
}

TEST(Split, ALineBecomesTwoJoinedCollinearPieces) {
  Sketch s = lineAndWalls();
  (void)s.addConstraint(makeConstraint(K::pointOnCurve, {{1, R::end, 0}}, {2}));
  Made made = okValue(split(s, 1, {2, 3}));
  ASSERT_EQ(made.entities.size(), 1u);
  const std::uint64_t piece = made.entities[0];
  expectPointNear(geometryOf<Line>(s, 1).end, {2, 0}, "cut");
  expectPointNear(geometryOf<Line>(s, piece).start, {2, 0}, "piece start");
  expectPointNear(geometryOf<Line>(s, piece).end, {5, 0}, "piece end");
  ASSERT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::collinear}));
  EXPECT_EQ(storedConstraint(s, made.constraints[0]).points,
            (std::vector<PointRef>{{1, R::end, 0}, {piece, R::start, 0}}));
  EXPECT_EQ(s.constraints[0].points, (std::vector<PointRef>{{piece, R::end, 0}})) << "moved to the far piece";
}

// The pick (-1, 1) is at angle 0.75π, where the half circle is cut; the pieces are joined by a
// coincident and held concentric.
TEST(Split, AnArcBecomesTwoJoinedConcentricPieces) {
  Sketch s = halfCircleOnAxis();
  Made made = okValue(split(s, 1, {-1, 1}));
  ASSERT_EQ(made.entities.size(), 1u);
  EXPECT_NEAR(geometryOf<Arc>(s, 1).end, 0.75 * kTrimTestPi, 1e-12);
  EXPECT_NEAR(geometryOf<Arc>(s, made.entities[0]).start, 0.75 * kTrimTestPi, 1e-12);
  EXPECT_NEAR(geometryOf<Arc>(s, made.entities[0]).end, kTrimTestPi, 1e-12);
  EXPECT_EQ(kindsOf(s, made.constraints), (std::vector<K>{K::coincident, K::concentric}));
}

// The pick (1, 5) is straight above the centre (1, 1), angle π/2, so the circle becomes, under the
// same id, a whole-turn arc starting there, and nothing is made.
TEST(Split, ACircleOpensIntoAWholeTurnAtThePick) {
  Sketch s;
  const std::uint64_t circle = okValue(s.addEntity(Circle{{1, 1}, 2}, false));
  Made made = okValue(split(s, circle, {1, 5}));
  EXPECT_TRUE(made.entities.empty());
  EXPECT_TRUE(made.constraints.empty());
  ASSERT_EQ(s.entities.size(), 1u);
  const Arc& open = geometryOf<Arc>(s, circle);
  EXPECT_NEAR(open.start, kTrimTestPi / 2, 1e-12);
  EXPECT_NEAR(open.end - open.start, 2 * kTrimTestPi, 1e-12);
  EXPECT_EQ(open.radius, 2);
}

// Picks at the line's end, above its start at (0, 2) and past its end at (7, 1) all count as an
// end; (5, -1) and (-5, 0) lie outside or at the arc's ends; a circle cannot be opened at its
// centre.
TEST(Split, NeedsAPlaceBetweenTheEnds) {
  Sketch s = lineAndWalls();
  const std::uint64_t arc = okValue(s.addEntity(Arc{{0, 0}, 5, 0, kTrimTestPi}, false));
  const std::uint64_t circle = okValue(s.addEntity(Circle{{20, 0}, 1}, false));
  const std::uint64_t ellipse = okValue(s.addEntity(Ellipse{{0, 0}, 4, 2, 0}, false));
  const std::string before = sketchText(s);
  const struct {
    std::uint64_t id;
    math::Vector2 pick;
    const char* says;
  } cases[] = {
      {1, {5, 0}, "there is nothing to split there: it is the line's end"},
      {1, {0, 2}, "there is nothing to split there: it is the line's end"},
      {1, {7, 1}, "there is nothing to split there: it is the line's end"},
      {arc, {5, -1}, "there is nothing to split there: it is not between the arc's ends"},
      {arc, {-5, 0}, "there is nothing to split there: it is not between the arc's ends"},
      {circle, {20, 0}, "where to open a circle must be away from its centre"},
      {ellipse, {4, 0}, "an ellipse cannot be split yet (lines, arcs and circles can)"},
      {99, {0, 0}, "the sketch has no such entity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectEditRefused(split(s, c.id, c.pick), c.says);
  }
  // Reference is set only for this refusal and cleared again, so the text can be compared with the
  // copy taken before all the refusals.
  s.setReference(1, true);
  expectEditRefused(split(s, 1, {2, 0}),
                    "Split: reference geometry is given from outside the sketch and cannot be changed in it");
  s.setReference(1, false);
  EXPECT_EQ(sketchText(s), before);
}

}  // namespace
}  // namespace torv::kest::sketch
