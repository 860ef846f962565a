/*
 * Tests how a System lays out a sketch and what it derives from it. This covers where each
 * entity's variables start, which of them a fix holds or turns into equations, and the points and
 * end derivatives it builds as duals. It also covers the pulls used when dragging, how groupsOf
 * splits entities and constraints into independent groups, and a numeric::settle run with its line
 * search. Last, measureDimension reads dimensions off the sketch as drawn and refuses ones that do
 * not fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "system_fixtures.hpp"
#include "torv/sketch/measure.hpp"
#include "torv/sketch/numeric_settle.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using K = ConstraintKind;
using R = PointRole;
using fixture::kPi;

// A default sketch has no entities or constraints, so every table the System builds stays empty.
TEST(SystemLayout, AnEmptySketchHasNoVariables) {
  const Sketch s;
  const System system(s, false);
  EXPECT_TRUE(system.values.empty());
  EXPECT_TRUE(system.firstVariable.empty());
  EXPECT_TRUE(system.held.empty());
  EXPECT_TRUE(system.branches.empty());
}

TEST(SystemLayout, VariablesFollowTheEntitiesInOrder) {
  const Sketch s = sketchOf({Point{{1, 2}}, Line{{3, 4}, {5, 6}}, Arc{{7, 8}, 9, 0.5, 1.5},
                             Ellipse{{1, 1}, 3, 2, 0.25}, EllipticalArc{{0, 0}, 3, 2, 0.5, 1, 2},
                             Spline{{{0, 0}, {1, 1}, {2, 0}}, true, {}}});
  const System system(s, false);
  EXPECT_EQ(system.firstVariable.at(1), 0);
  EXPECT_EQ(system.firstVariable.at(2), 2);
  EXPECT_EQ(system.firstVariable.at(3), 6);
  EXPECT_EQ(system.firstVariable.at(4), 11);
  EXPECT_EQ(system.firstVariable.at(5), 16);
  EXPECT_EQ(system.firstVariable.at(6), 23);
  const std::vector<double> head{1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5, 1.5, 1, 1, 3, 2, 0.25, 0, 0, 3, 2, 0.5, 1, 2};
  ASSERT_EQ(system.values.size(), head.size() + 6);
  EXPECT_EQ(std::vector<double>(system.values.begin(), system.values.begin() + 23), head);
  // Right after construction the start values equal the current values.
  EXPECT_EQ(system.startValues, system.values);
  // The spline gets its own basis entry, keyed by its entity id.
  EXPECT_EQ(system.splineBases.count(6), 1u);
}

// The line's end is variables 2 and 3. Built with false, the fix marks them held. Built with true,
// nothing is held and two fix equations target 3 and 4 instead; at those targets both residuals
// are 0.
TEST(SystemLayout, AFixOfALineEndHoldsItsTwoVariables) {
  const Sketch s = Draft{Line{{0, 0}, {3, 4}}}.with(K::fix, {at(1, R::end)}, {}).sketch;
  const System held(s, false);
  EXPECT_EQ(held.held.at(1), (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(held.fixVariables.empty());
  const System equations(s, true);
  EXPECT_TRUE(equations.held.empty());
  ASSERT_EQ(equations.fixVariables.size(), 2u);
  EXPECT_EQ(equations.fixVariables[0].variable, 2);
  EXPECT_EQ(equations.fixVariables[0].target, 3);
  EXPECT_EQ(equations.fixVariables[1].variable, 3);
  EXPECT_EQ(equations.fixVariables[1].target, 4);
  std::vector<numeric::Dual> r;
  equations.residuals(s.constraints[0], r);
  EXPECT_EQ(valuesOf(r), (std::vector<double>{0, 0}));
}

// An arc's start is not one of its variables but follows from centre, radius and angle. So either
// way its fix becomes a fix point at the start, (2, 0), and nothing is held.
TEST(SystemLayout, AFixOfAnArcStartIsAlwaysAFixPoint) {
  const Sketch s = Draft{Arc{{0, 0}, 2, 0, kPi / 2}}.with(K::fix, {at(1, R::start)}, {}).sketch;
  for (bool asEquations : {false, true}) {
    const System system(s, asEquations);
    ASSERT_EQ(system.fixPoints.size(), 1u);
    EXPECT_EQ(system.fixPoints[0].x, 2);
    EXPECT_EQ(system.fixPoints[0].y, 0);
    EXPECT_TRUE(system.held.empty());
  }
}

// Naming the circle itself rather than a point holds all three of its variables, or makes three
// equations when built with true.
TEST(SystemLayout, AFixOfAWholeEntityHoldsEveryVariable) {
  const Sketch s = Draft{Circle{{0, 0}, 2}}.with(K::fix, {}, {1}).sketch;
  EXPECT_EQ(System(s, false).held.at(1), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(System(s, true).fixVariables.size(), 3u);
}

// The reference line is held in all 4 variables even though this System is built with true, so it
// reads as a constant dual with no partial. The construction circle is not held: its radius,
// variable index 2 within the circle, carries one partial.
TEST(SystemLayout, ReferencesAreHeldAndConstructionIsFree) {
  Sketch s = sketchOf({Line{{0, 0}, {1, 0}}, Circle{{0, 0}, 1}});
  s.setReference(1, true);
  s.setConstruction(2, true);
  const System system(s, true);
  EXPECT_EQ(system.held.at(1), std::vector<bool>(4, true));
  EXPECT_EQ(system.held.count(2), 0u);
  EXPECT_EQ(system.variable(1, 0).count, 0);
  EXPECT_EQ(system.variable(2, 2).count, 1);
}

TEST(SystemLayout, SmoothScalesHaveALeastLength) {
  Sketch s = sketchOf({Line{{0, 0}, {0.0005, 0}}, Spline{{{0.0005, 0}, {1, 1}, {2, 0}}, false, {}},
                       Line{{2, 0}, {5, 4}}});
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::smooth, {at(1, R::end), at(2, R::start)}, {}))));
  ASSERT_FALSE(core::isError(s.addConstraint(constraintOf(K::smooth, {at(3, R::start), at(2, R::end)}, {}))));
  const System system(s, false);
  EXPECT_EQ(system.smoothScales.at(s.constraints[0].id), 0.001);
  EXPECT_EQ(system.smoothScales.at(s.constraints[1].id), 5);
}

// The line and arc share the arc's start through the coincidence, so the tangent records that arc
// end and no line end.
TEST(SystemTangents, ASharedEndWinsOverTheSide) {
  const Sketch s = Draft{Line{{2, 0}, {5, -4}}, Arc{{0, 0}, 2, 0, kPi / 2}}
                       .with(K::coincident, {at(1, R::start), at(2, R::start)}, {})
                       .with(K::tangent, {}, {1, 2})
                       .sketch;
  const System system(s, false);
  const auto id = s.constraints[1].id;
  ASSERT_EQ(system.tangentArcEnds.count(id), 1u);
  EXPECT_EQ(system.tangentArcEnds.at(id), at(2, R::start));
  EXPECT_EQ(system.tangentLineEnds.count(id), 0u);
}

TEST(SystemGeometry, PointsOfLinesAreTheirVariables) {
  const Sketch s = Draft{Line{{0, 0}, {3, 4}}, Line{{1, 1}, {2, 2}}}.with(K::fix, {}, {2}).sketch;
  const System system(s, false);
  const auto end = system.point(at(1, R::end));
  EXPECT_EQ(end.x.value, 3);
  ASSERT_EQ(end.x.count, 1);
  EXPECT_EQ(end.x.indexAt(0), 2);
  EXPECT_EQ(end.y.indexAt(0), 3);
  const auto heldEnd = system.point(at(2, R::end));
  EXPECT_EQ(heldEnd.x.count + heldEnd.y.count, 0);
  EXPECT_EQ(heldEnd.y.value, 2);
}

// The arc's variables are centre 0 and 1, radius 2, and angles 3 and 4. At the end angle π/2,
// ∂y/∂r = sin(π/2) = 1 and ∂x/∂angle = −r sin(π/2) = −2, while x moves one for one with the
// centre's x.
TEST(SystemGeometry, AnArcEndCarriesItsRadiusAndAngleDerivatives) {
  const Sketch s = sketchOf({Arc{{0, 0}, 2, 0, kPi / 2}});
  const System system(s, false);
  const auto end = system.point(at(1, R::end));
  EXPECT_NEAR(end.x.value, 0, 1e-15);
  EXPECT_NEAR(end.y.value, 2, 1e-15);
  EXPECT_NEAR(partialOf(end.x, 2), 0, 1e-15);
  EXPECT_NEAR(partialOf(end.y, 2), 1, 1e-15);
  EXPECT_NEAR(partialOf(end.x, 4), -2, 1e-15);
  EXPECT_NEAR(partialOf(end.y, 4), 0, 1e-15);
  EXPECT_EQ(partialOf(end.x, 0), 1);
}

// With no rotation, node 0 is the end of the first axis, (3, 0), and node 1 the end of the second,
// (0, 1).
TEST(SystemGeometry, EllipseNodesAreTheEndsOfItsOwnAxes) {
  const Sketch s = sketchOf({Ellipse{{0, 0}, 3, 1, 0}});
  const System system(s, false);
  const auto node1 = system.point(at(1, R::node, 1));
  EXPECT_NEAR(node1.x.value, 0, 1e-15);
  EXPECT_NEAR(node1.y.value, 1, 1e-15);
  const auto node0 = system.point(at(1, R::node, 0));
  EXPECT_EQ(node0.x.value, 3);
}

// For the line from (0, 0) to (2, 0), the first derivative at the start is (−2, 0) and at the end
// (2, 0); a straight line has no second derivative.
TEST(SystemGeometry, EndDerivativesPointOutOfTheCurve) {
  const Sketch s = sketchOf({Line{{0, 0}, {2, 0}}});
  const System system(s, false);
  const auto start = system.endDerivatives(at(1, R::start));
  EXPECT_EQ(start.d1.x.value, -2);
  EXPECT_EQ(start.d1.y.value, 0);
  const auto end = system.endDerivatives(at(1, R::end));
  EXPECT_EQ(end.d1.x.value, 2);
  EXPECT_EQ(end.d2.x.value, 0);
}

// For the line from (0, 0) to (1, 0), a point above it gives +1 and a point below gives −1.
TEST(SystemGeometry, SignedDistanceIsPositiveOnTheLeft) {
  const Sketch s = sketchOf({Line{{0, 0}, {1, 0}}});
  const System system(s, false);
  EXPECT_EQ(system.signedDistance({1.0, 1.0}, 1).value, 1);
  EXPECT_EQ(system.signedDistance({0.0, -1.0}, 1).value, -1);
}

// The reference spline is held, so its points are constants that still equal evaluateSpline at the
// same parameter.
TEST(SystemGeometry, AHeldSplineGivesConstantPoints) {
  Sketch s = sketchOf({Spline{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, true, {}}});
  s.setReference(1, true);
  const System system(s, false);
  const auto p = system.splinePoint(1, 0.4, 0);
  EXPECT_EQ(p.x.count + p.y.count, 0);
  const auto expected = evaluateSpline(std::get<Spline>(s.entities[0].geometry), 0.4, 0);
  EXPECT_NEAR(p.x.value, expected.x, 1e-12);
  EXPECT_NEAR(p.y.value, expected.y, 1e-12);
}

// Checks the position and the first and second derivatives at parameter 0.3 against
// evaluateSpline.
TEST(SystemGeometry, SplineDerivativesMatchTheCurve) {
  const Spline spline{{{0, 0}, {1, 2}, {3, 1}, {4, 3}}, false, {}};
  const Sketch s = sketchOf({spline});
  const System system(s, false);
  for (int order : {0, 1, 2}) {
    const auto p = system.splinePoint(1, 0.3, order);
    const auto expected = evaluateSpline(spline, 0.3, order);
    EXPECT_NEAR(p.x.value, expected.x, 1e-12);
    EXPECT_NEAR(p.y.value, expected.y, 1e-12);
  }
}

TEST(SystemPulls, DraggingACircleMovesItsRimAndHoldsItsCentre) {
  const Sketch s = sketchOf({Circle{{1, 1}, 2}});
  const System system(s, false);
  // The 7 placed here is gone afterwards, so pullEntity replaces the contents of pulls rather than
  // appending.
  std::vector<numeric::Dual> pulls{numeric::Dual(7.0)};
  std::vector<numeric::Dual> holds;
  // Grabbed at (3, 1) on the rim and dragged to (5, 1): the single pull works on the radius, and
  // the two holds keep the centre where it started.
  system.pullEntity(1, s.entities[0].geometry, {3, 1}, {5, 1}, pulls, holds);
  EXPECT_EQ(valuesOf(pulls), (std::vector<double>{2}));
  EXPECT_EQ(valuesOf(holds), (std::vector<double>{0, 0}));
}

TEST(SystemPulls, DraggingALineOffsetsBothEnds) {
  const Sketch s = sketchOf({Line{{0, 0}, {2, 0}}});
  const System system(s, false);
  std::vector<numeric::Dual> pulls;
  std::vector<numeric::Dual> holds;
  // A drag of (0, 1) gives each end's value less its shifted target: (0, −1) for both ends.
  system.pullEntity(1, s.entities[0].geometry, {1, 0}, {1, 1}, pulls, holds);
  EXPECT_EQ(valuesOf(pulls), (std::vector<double>{0, -1, 0, -1}));
  EXPECT_TRUE(holds.empty());
  // Pulling the end (2, 0) to (5, 5) gives (−3, −5), and again the earlier pulls are replaced.
  system.pullPoint(at(1, R::end), {5, 5}, pulls, holds);
  EXPECT_EQ(valuesOf(pulls), (std::vector<double>{-3, -5}));
}

// With no constraints, each entity forms its own group, holding its own variables in order.
TEST(SystemGroups, WithoutConstraintsEachEntityIsAGroup) {
  const Sketch s = sketchOf({Point{{0, 0}}, Line{{0, 0}, {1, 1}}});
  const System system(s, false);
  const auto groups = groupsOf(system);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].entities, std::vector<std::uint64_t>{1});
  EXPECT_EQ(groups[0].variables, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(groups[1].variables, (std::vector<std::int32_t>{2, 3, 4, 5}));
  EXPECT_TRUE(groups[1].constraints.empty());
}

// A reference circle still forms a group, but with no free variables.
TEST(SystemGroups, AFullyHeldEntityIsAGroupWithoutVariables) {
  Sketch s = sketchOf({Circle{{0, 0}, 1}});
  s.setReference(1, true);
  const auto groups = groupsOf(System(s, false));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].variables.empty());
}

// A driven distance links nothing, so the two points stay in separate groups.
TEST(SystemGroups, ADrivenDimensionJoinsNothing) {
  const Sketch s = Draft{Point{{0, 0}}, Point{{3, 0}}}.with(K::distance, {at(1), at(2)}, {}, 0, true).sketch;
  const auto groups = groupsOf(System(s, false));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_TRUE(groups[0].constraints.empty());
  EXPECT_TRUE(groups[1].constraints.empty());
}

// The coincidence, whose id is 0, ties all 8 line variables into one group.
TEST(SystemGroups, ACoincidenceJoinsTwoLines) {
  const Sketch s = Draft{Line{{0, 0}, {1, 0}}, Line{{1, 0}, {1, 1}}}
                       .with(K::coincident, {at(1, R::end), at(2, R::start)}, {})
                       .sketch;
  const auto groups = groupsOf(System(s, false));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].variables.size(), 8u);
  EXPECT_EQ(groups[0].constraints, std::vector<std::uint64_t>{0});
}

TEST(SystemGroups, GroupsComeInTheOrderOfTheirFirstEntities) {
  // Constraints made last-to-first; a held reference line still joins.
  Sketch s = Draft{Point{{0, 0}}, Point{{1, 0}}, Line{{0, 0}, {0, 1}}, Point{{2, 0}}, Point{{3, 3}}}
                 .with(K::coincident, {at(4), at(5)}, {})
                 .with(K::pointOnCurve, {at(2)}, {3})
                 .with(K::pointOnCurve, {at(1)}, {3})
                 .sketch;
  s.setReference(3, true);
  // Entity 3 is held but still joins points 1 and 2 through the two pointOnCurve constraints, ids
  // 1 and 2. Only the points' variables 0 to 3 are free. The coincidence, id 0, forms the later
  // group of points 4 and 5.
  const auto groups = groupsOf(System(s, false));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].entities, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(groups[0].variables, (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(groups[0].constraints, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(groups[1].entities, (std::vector<std::uint64_t>{4, 5}));
  EXPECT_EQ(groups[1].constraints, std::vector<std::uint64_t>{0});
}

// A point held on two nearly tangent circles, started just above their line
// of centres: the full Gauss-Newton step throws it 25 up, so the line search
// halves it five times before the sum of squares falls enough, and the point
// settles on the crossing on its own side.
TEST(SystemSettle, AnOvershootingStepIsHalvedAndThePointKeepsItsSide) {
  // The two reference circles take variables 0 to 5, so the point's x and y are 6 and 7.
  Sketch s = Draft{Circle{{0, 0}, 5}, Circle{{9.9, 0}, 5}, Point{{4.95, 0.01}}}
                 .with(K::pointOnCurve, {at(3)}, {1})
                 .with(K::pointOnCurve, {at(3)}, {2})
                 .sketch;
  s.setReference(1, true);
  s.setReference(2, true);
  System system(s, false);
  const auto groups = groupsOf(system);
  ASSERT_EQ(groups.size(), 1u);
  const Group& group = groups[0];
  ASSERT_EQ(group.variables, (std::vector<std::int32_t>{6, 7}));
  // Maps each variable to its column in the system; −1 marks variables outside this group.
  std::vector<std::int32_t> columnMap(system.values.size(), -1);
  columnMap[6] = 0;
  columnMap[7] = 1;
  std::vector<double> tried;
  // Records the point's y at every evaluation, so the trial steps of the line search can be read
  // back afterwards.
  const auto equations = [&](std::vector<numeric::Dual>& r) {
    tried.push_back(system.values[7]);
    system.residualsOf(group.constraints, r);
  };
  std::vector<numeric::Dual> residuals;
  std::int32_t steps = 0;
  const auto settled = numeric::settle(system.values, group.variables, columnMap, equations, 1e-11, 200,
                                       residuals, steps);
  EXPECT_EQ(settled, numeric::Settled::settled);
  ASSERT_GE(tried.size(), 8u);
  // tried[0] is the starting evaluation and tried[1] the full step.
  const double full = tried[1] - tried[0];
  EXPECT_GT(full, 24);
  // Tries 2 to 6 are the full step halved once up to five times; the fifth halving is the one
  // taken.
  for (std::size_t k = 2; k <= 6; ++k) EXPECT_NEAR(tried[k] - tried[0], full / std::ldexp(1.0, int(k) - 1), 1e-12);
  EXPECT_EQ(system.values[6], 4.95);  // the step has no part along the line of centres
  // The point settles on the upper crossing of the two circles, since it started just above their
  // line of centres.
  EXPECT_NEAR(system.values[7], std::sqrt(25 - 4.95 * 4.95), 1e-9);
  // Besides the first evaluation, each counted step costs one evaluation and the five rejected
  // trials add five.
  EXPECT_EQ(steps + 5, static_cast<std::int32_t>(tried.size()) - 1);
}

TEST(MeasureDimension, MeasuresTheSketchAsItStands) {
  const Sketch s = sketchOf({Circle{{0, 0}, 2.5}, Point{{5, 0}}, Line{{0, 0}, {1, 0}}, Line{{0, 0}, {0, -3}},
                             Line{{0, 0}, {2, 0}}, Line{{0, 0}, {1, std::sqrt(3.0)}}, Arc{{0, 1}, 1, 1, 1.5}});
  const struct {
    Constraint dimension;
    double want;
  } cases[] = {
      {constraintOf(K::diameter, {}, {1}), 5},
      {constraintOf(K::circleDistance, {at(2)}, {1}, 0, false, 1), 7.5},
      {constraintOf(K::circleDistance, {at(2)}, {1}), 2.5},
      {constraintOf(K::angle, {}, {3, 4}), kPi / 2},
      {constraintOf(K::angle, {}, {3, 4}, 0, false, 1), kPi / 2},
      // Lines 5 and 6 at 0 and 60 degrees: reversing one shows the supplement.
      {constraintOf(K::angle, {}, {5, 6}), kPi / 3},
      {constraintOf(K::angle, {}, {5, 6}, 0, false, 1), 2 * kPi / 3},
      {constraintOf(K::angle, {}, {5, 6}, 0, false, 2), 2 * kPi / 3},
      {constraintOf(K::angle, {}, {5, 6}, 0, false, 3), kPi / 3},
      {constraintOf(K::lineDistance, {at(2)}, {6}), 5 * std::sqrt(3.0) / 2},
      {constraintOf(K::linearDiameter, {at(2)}, {6}), 5 * std::sqrt(3.0)},
      {constraintOf(K::offsetDistance, {}, {1, 7}), 1.5},
      {constraintOf(K::arcLength, {}, {7}), 0.5},
      {constraintOf(K::horizontalDistance, {at(2), at(3, R::start)}, {}), 5},
      {constraintOf(K::coincident, {at(2), at(3, R::end)}, {}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(constraintKey(c.dimension.kind));
    // Measured from the entities as they stand; no System or stored value is involved.
    const auto measured = measureDimension(s, c.dimension);
    ASSERT_FALSE(core::isError(measured));
    EXPECT_NEAR(core::valueOf(measured), c.want, 1e-12);
  }
}

TEST(MeasureDimension, ADimensionThatDoesNotFitIsRefused) {
  const Sketch s = sketchOf({Circle{{0, 0}, 2.5}, Point{{5, 0}}});
  const struct {
    Constraint dimension;
    const char* says;
  } cases[] = {
      {constraintOf(K::radius, {}, {9}), "Radius: the sketch has no such entity"},
      {constraintOf(K::radius, {}, {2}), "Radius takes a circle or an arc, not a point"},
  };
  for (const auto& c : cases) {
    // Entity 9 does not exist and entity 2 is a point, so both are refused with the refused code
    // and the message given in the row.
    const core::Error e = refusalOf(measureDimension(s, c.dimension));
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::sketch
