/*
 * Tests that buildProfiles turns a sketch's curves into regions (an outer loop, holes, a signed
 * area and an inside point), chains of joined curves and open ends, and that findRegion recovers a
 * region from the key it gives, with windingNumber checked on its own. Sketches are built with
 * addPolygon, addSquare and the fixtures' sketchOf. The expected entity ids assume ids count up
 * from 1 in the order entities are added, so adding a curve earlier or later changes which ids the
 * assertions name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/sketch/profile.hpp"

namespace torv::kest::sketch {
namespace {

using fixture::sketchOf;
using math::Vector2;
using fixture::kPi;
// Passed as the tolerance to every buildProfiles call in this file; every figure here is far
// larger than it.
constexpr double kTol = 1e-6;

// Lines around the corners in order, closing back to the first.
void addPolygon(Sketch& s, std::initializer_list<Vector2> corners) {
  // Copied into a vector so corners can be indexed; the modulo closes the loop, so n corners give
  // n lines, e.g. four corners give 0→1, 1→2, 2→3 and 3→0.
  std::vector<Vector2> c(corners);
  for (std::size_t i = 0; i < c.size(); ++i) {
    // Every line is added as non-construction, and EXPECT rather than ASSERT lets the helper go on
    // adding the remaining sides after a refusal.
    EXPECT_FALSE(core::isError(s.addEntity(Line{c[i], c[(i + 1) % c.size()]}, false)));
  }
}

void addSquare(Sketch& s, Vector2 low, double side) {
  // Corners run counter-clockwise from low, so the sides are bottom, right, top, left; for low (0,
  // 0) and side 2 in an empty sketch they are ids 1 to 4, with 2 running up x = 2.
  addPolygon(s, {low, low + Vector2{side, 0}, low + Vector2{side, side}, low + Vector2{0, side}});
}

// A square of side 2 (lines 1 to 4) cut by its diagonal from (0, 0) (line 5).
Sketch squareWithDiagonal() {
  Sketch s;
  addSquare(s, {0, 0}, 2);
  // Added after the four sides, so the diagonal is id 5, which the FindRegion tests look for.
  EXPECT_FALSE(core::isError(s.addEntity(Line{{0, 0}, {2, 2}}, false)));
  return s;
}

TEST(Profiles, LoneCircleIsOneRegionAndOneClosedChain) {
  auto p = buildProfiles(sketchOf({Circle{{1, 2}, 3}}), kTol);
  ASSERT_EQ(p.regions.size(), 1u);
  const auto& r = p.regions[0];
  // A radius of 3 gives an area of 9π; the inside point need only lie within the circle, not at
  // its centre.
  EXPECT_NEAR(r.area, 9 * kPi, 1e-9);
  ASSERT_EQ(r.outer.pieces.size(), 1u);
  // A full circle is one piece spanning its whole parameter range, 0 to 2π, rather than being cut
  // anywhere.
  EXPECT_EQ(r.outer.pieces[0].from, 0.0);
  EXPECT_EQ(r.outer.pieces[0].to, 2 * kPi);
  EXPECT_TRUE(r.holes.empty());
  EXPECT_LT(math::distance(r.inside, {1, 2}), 3);
  ASSERT_EQ(p.chains.size(), 1u);
  EXPECT_EQ(p.chains[0].entities, std::vector<std::uint64_t>{1});
  EXPECT_EQ(p.chains[0].reversed, std::vector<bool>{false});
  EXPECT_TRUE(p.chains[0].closed);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, SquareOfLinesRunsCounterClockwise) {
  Sketch s;
  addSquare(s, {0, 0}, 4);
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 1u);
  const auto& loop = p.regions[0].outer;
  EXPECT_NEAR(p.regions[0].area, 16, 1e-12);
  ASSERT_EQ(loop.pieces.size(), 4u);
  // Each piece must end where the next starts, and a positive cross product of consecutive
  // directions means every corner turns left, which holds only for a counter-clockwise walk.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& a = loop.pieces[i];
    const auto& b = loop.pieces[(i + 1) % 4];
    EXPECT_EQ(a.end, b.start);
    EXPECT_GT(math::cross(a.end - a.start, b.end - b.start), 0);
  }
  ASSERT_EQ(p.chains.size(), 1u);
  EXPECT_EQ(p.chains[0].entities.size(), 4u);
  EXPECT_TRUE(p.chains[0].closed);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, LShapeGivesAnOpenChainAndTwoOpenEnds) {
  auto p = buildProfiles(sketchOf({Line{{0, 0}, {1, 0}}, Line{{1, 0}, {1, 1}}}), kTol);
  EXPECT_TRUE(p.regions.empty());
  ASSERT_EQ(p.chains.size(), 1u);
  EXPECT_EQ(p.chains[0].entities, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(p.chains[0].reversed, (std::vector<bool>{false, false}));
  EXPECT_FALSE(p.chains[0].closed);
  ASSERT_EQ(p.openEnds.size(), 2u);
  // The free ends are entity 1's start at (0, 0) and entity 2's end at (1, 1), so here role 1
  // pairs with a start and role 2 with an end.
  EXPECT_EQ(p.openEnds[0].entity, 1u);
  EXPECT_EQ(p.openEnds[0].role, 1);
  EXPECT_EQ(p.openEnds[1].entity, 2u);
  EXPECT_EQ(p.openEnds[1].role, 2);
  // √2 is the distance between those two free ends.
  for (const auto& e : p.openEnds) EXPECT_NEAR(e.gap, std::sqrt(2.0), 1e-15);
}

TEST(Profiles, ChainWalksBackToItsFreeEndAndReversesCurves) {
  // Drawn out of order and against the walk: 2 runs backwards into 1's start.
  auto p = buildProfiles(sketchOf({Line{{1, 0}, {2, 0}}, Line{{1, 0}, {0, 0}}, Line{{2, 0}, {2, 1}}}), kTol);
  ASSERT_EQ(p.chains.size(), 1u);
  // The chain starts at the one free end (0, 0), which is entity 2's end, so 2 is walked reversed
  // to (1, 0), then 1 forwards to (2, 0), then 3 forwards up to (2, 1).
  EXPECT_EQ(p.chains[0].entities, (std::vector<std::uint64_t>{2, 1, 3}));
  EXPECT_EQ(p.chains[0].reversed, (std::vector<bool>{true, false, false}));
}

TEST(Profiles, CircleInsideSquareIsAHoleAndARegion) {
  Sketch s;
  addSquare(s, {0, 0}, 10);
  ASSERT_FALSE(core::isError(s.addEntity(Circle{{5, 5}, 2}, false)));
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  EXPECT_EQ(p.regions[0].outer.pieces.size(), 4u);
  ASSERT_EQ(p.regions[0].holes.size(), 1u);
  // The hole's area is negative, so it runs clockwise, and the region's area is the square's 100
  // less the disc's 4π.
  EXPECT_LT(p.regions[0].holes[0].area, 0);
  EXPECT_NEAR(p.regions[0].area, 100 - 4 * kPi, 1e-9);
  EXPECT_TRUE(p.regions[0].contains(p.regions[0].inside));
  // The circle's centre lies in the hole, so the ring does not contain it; that point belongs to
  // the second region, the disc.
  EXPECT_FALSE(p.regions[0].contains({5, 5}));
  EXPECT_NEAR(p.regions[1].area, 4 * kPi, 1e-9);
}

TEST(Profiles, LineThroughCircleGivesTwoHalfDiscs) {
  auto p = buildProfiles(sketchOf({Circle{{0, 0}, 2}, Line{{-5, 0}, {5, 0}}}), kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  // Each half of a radius-2 disc has area 2π and is bounded by two pieces, a half circle and the
  // diameter cut from the line.
  for (const auto& r : p.regions) EXPECT_NEAR(r.area, 2 * kPi, 1e-9);
  for (const auto& r : p.regions) {
    ASSERT_EQ(r.outer.pieces.size(), 2u);
    for (const auto& piece : r.outer.pieces) {
      EXPECT_LE(piece.start.length(), 2 + 1e-9);
      EXPECT_LE(piece.end.length(), 2 + 1e-9);
    }
  }
  ASSERT_EQ(p.openEnds.size(), 2u);
  // The line's ends at (-5, 0) and (5, 0) stay free; 10 is the distance between them.
  for (const auto& e : p.openEnds) EXPECT_NEAR(e.gap, 10, 1e-12);
}

TEST(Profiles, BridgeToAnInnerSquareIsRemoved) {
  Sketch s;
  addSquare(s, {0, 0}, 10);
  addSquare(s, {4, 4}, 2);
  ASSERT_FALSE(core::isError(s.addEntity(Line{{0, 0}, {4, 4}}, false)));
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  ASSERT_EQ(p.regions[0].holes.size(), 1u);
  EXPECT_NEAR(p.regions[0].area, 96, 1e-12);
  EXPECT_NEAR(p.regions[1].area, 4, 1e-12);
  for (const auto& r : p.regions) {
    for (const auto& piece : r.outer.pieces) EXPECT_NE(piece.entity, 9u);
  }
}

TEST(Profiles, CoincidentCurvesLeaveOneEdge) {
  Sketch lines;
  addSquare(lines, {0, 0}, 2);
  // A fifth line retraces the bottom side backwards; the pair still bounds one square of area 4
  // rather than adding a second region.
  ASSERT_FALSE(core::isError(lines.addEntity(Line{{2, 0}, {0, 0}}, false)));
  auto p = buildProfiles(lines, kTol);
  ASSERT_EQ(p.regions.size(), 1u);
  EXPECT_NEAR(p.regions[0].area, 4, 1e-12);
  // Two equal circles likewise give one disc of area π.
  auto circles = buildProfiles(sketchOf({Circle{{0, 0}, 1}, Circle{{0, 0}, 1}}), kTol);
  ASSERT_EQ(circles.regions.size(), 1u);
  EXPECT_NEAR(circles.regions[0].area, kPi, 1e-9);
}

TEST(Profiles, ConstructionAndPointsGiveNothing) {
  Sketch s;
  // A construction circle and a point add no region, chain or open end.
  ASSERT_FALSE(core::isError(s.addEntity(Circle{{0, 0}, 1}, true)));
  ASSERT_FALSE(core::isError(s.addEntity(Point{{0, 0}}, false)));
  auto p = buildProfiles(s, kTol);
  EXPECT_TRUE(p.regions.empty());
  EXPECT_TRUE(p.chains.empty());
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, RegionsKeepTheirOrderUnderTranslation) {
  Sketch s;
  addSquare(s, {0, 0}, 3);
  ASSERT_FALSE(core::isError(s.addEntity(Line{{0, 0}, {3, 3}}, false)));
  ASSERT_FALSE(core::isError(s.addEntity(Circle{{10, 0}, 1}, false)));
  auto a = buildProfiles(s, kTol);
  ASSERT_EQ(a.regions.size(), 3u);
  // By smallest outline entity index: below the diagonal (1, 2, 5), above it
  // (3, 4, 5), then the circle.
  EXPECT_EQ(a.regions[0].key().sides.front().entity, 1u);
  EXPECT_EQ(a.regions[1].key().sides.front().entity, 3u);
  EXPECT_EQ(a.regions[2].key().sides.front().entity, 6u);
  for (auto& e : s.entities) {
    // The comma operator moves both ends of each line; circles move by their centre, and
    // everything shifts by (100, 50).
    if (auto* l = std::get_if<Line>(&e.geometry)) l->start = l->start + Vector2{100, 50}, l->end = l->end + Vector2{100, 50};
    if (auto* c = std::get_if<Circle>(&e.geometry)) c->center = c->center + Vector2{100, 50};
  }
  auto b = buildProfiles(s, kTol);
  ASSERT_EQ(b.regions.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Keys name entities and directions, not places, so a pure translation leaves each region's
    // key and area as before.
    EXPECT_EQ(a.regions[i].key().sides, b.regions[i].key().sides);
    EXPECT_NEAR(a.regions[i].area, b.regions[i].area, 1e-9);
  }
}

TEST(Profiles, SquaresSharingAWholeSideKeepOneCopyOfIt) {
  Sketch s;
  addSquare(s, {0, 0}, 2);                                // 2 runs up x = 2
  addPolygon(s, {{2, 0}, {4, 0}, {4, 2}, {2, 2}});        // 8 runs down x = 2
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  for (const auto& r : p.regions) {
    EXPECT_NEAR(r.area, 4, 1e-12);
    EXPECT_TRUE(r.holes.empty());
  }
  // The later copy of the shared side dies; the right square walks the
  // earlier one downwards.
  using Sides = std::vector<ProfileKey::Side>;
  // Each side pairs an entity id with whether the region walks that entity reversed.
  EXPECT_EQ(p.regions[0].key().sides, (Sides{{1, false}, {2, false}, {3, false}, {4, false}}));
  EXPECT_EQ(p.regions[1].key().sides, (Sides{{2, true}, {5, false}, {6, false}, {7, false}}));
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, SquareRestingOnPartOfAnotherSideSplitsIt) {
  Sketch s;
  addSquare(s, {0, 0}, 2);
  addPolygon(s, {{2, 0.5}, {3, 0.5}, {3, 1.5}, {2, 1.5}});
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  EXPECT_NEAR(p.regions[0].area, 4, 1e-12);
  EXPECT_EQ(p.regions[0].outer.pieces.size(), 6u);
  EXPECT_NEAR(p.regions[1].area, 1, 1e-12);
  using Sides = std::vector<ProfileKey::Side>;
  EXPECT_EQ(p.regions[1].key().sides, (Sides{{2, true}, {5, false}, {6, false}, {7, false}}));
  ASSERT_EQ(p.chains.size(), 2u);
  EXPECT_TRUE(p.chains[0].closed);
  EXPECT_TRUE(p.chains[1].closed);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, FigureEightOfCrossingLinesGivesTwoTriangles) {
  Sketch s;
  addPolygon(s, {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  for (const auto& r : p.regions) {
    EXPECT_NEAR(r.area, 1, 1e-12);
    EXPECT_EQ(r.outer.pieces.size(), 3u);
    EXPECT_TRUE(r.holes.empty());
  }
  // Both triangles hold a piece of line 1: the left one comes first.
  EXPECT_TRUE(p.regions[0].contains({0.5, 1}));
  EXPECT_TRUE(p.regions[1].contains({1.5, 1}));
  ASSERT_EQ(p.chains.size(), 1u);
  EXPECT_EQ(p.chains[0].entities, (std::vector<std::uint64_t>{1, 2, 3, 4}));
  // The four lines still join end to end, so they form one closed chain despite the crossing.
  EXPECT_TRUE(p.chains[0].closed);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, FigureEightOfTouchingCirclesGivesTwoDiscs) {
  // The circles touch only at (1, 0); each disc stays whole at area π and each circle closes on
  // itself as its own chain.
  auto p = buildProfiles(sketchOf({Circle{{0, 0}, 1}, Circle{{2, 0}, 1}}), kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  for (const auto& r : p.regions) {
    EXPECT_NEAR(r.area, kPi, 1e-9);
    EXPECT_TRUE(r.holes.empty());
  }
  EXPECT_TRUE(p.regions[0].contains({0, 0}));
  EXPECT_TRUE(p.regions[1].contains({2, 0}));
  EXPECT_EQ(p.chains.size(), 2u);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, ArcClosedByAChord) {
  // The arc runs counter-clockwise from angle 0 at (2, 0) to 1.5π at (0, -2), where the chord
  // starts; the chord ends back at (2, 0).
  auto p = buildProfiles(sketchOf({Arc{{0, 0}, 2, 0, 1.5 * kPi}, Line{{0, -2}, {2, 0}}}), kTol);
  ASSERT_EQ(p.regions.size(), 1u);
  // Three quarters of the disc and the triangle between the chord and the centre.
  EXPECT_NEAR(p.regions[0].area, 3 * kPi + 2, 1e-9);
  using Sides = std::vector<ProfileKey::Side>;
  EXPECT_EQ(p.regions[0].key().sides, (Sides{{1, false}, {2, false}}));
  EXPECT_TRUE(p.regions[0].contains(p.regions[0].inside));
  ASSERT_EQ(p.chains.size(), 1u);
  EXPECT_EQ(p.chains[0].entities, (std::vector<std::uint64_t>{1, 2}));
  // The arc's end meets the chord's start, so neither is walked reversed.
  EXPECT_EQ(p.chains[0].reversed, (std::vector<bool>{false, false}));
  EXPECT_TRUE(p.chains[0].closed);
  EXPECT_TRUE(p.openEnds.empty());
}

TEST(Profiles, NestedSquaresEachTakeTheNextAsAHole) {
  Sketch s;
  addSquare(s, {0, 0}, 10);
  addSquare(s, {2, 2}, 6);
  addSquare(s, {4, 4}, 2);
  auto p = buildProfiles(s, kTol);
  ASSERT_EQ(p.regions.size(), 3u);
  // The innermost outline lies in both larger ones: the smaller takes it.
  const double areas[] = {100 - 36, 36 - 4, 4};
  const double holeAreas[] = {-36, -4};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(p.regions[i].area, areas[i], 1e-12);
    ASSERT_EQ(p.regions[i].holes.size(), i < 2 ? 1u : 0u);
    if (i < 2) EXPECT_NEAR(p.regions[i].holes[0].area, holeAreas[i], 1e-12);
    EXPECT_TRUE(p.regions[i].contains(p.regions[i].inside));
  }
  EXPECT_TRUE(p.regions[0].contains({1, 1}));
  EXPECT_FALSE(p.regions[0].contains({3, 3}));
  EXPECT_TRUE(p.regions[1].contains({3, 3}));
  EXPECT_FALSE(p.regions[1].contains({5, 5}));
}

TEST(Profiles, RegionOrderFollowsEntityIndexThenInsidePoint) {
  // Listed first, the circle's region comes first.
  Sketch circleFirst;
  ASSERT_FALSE(core::isError(circleFirst.addEntity(Circle{{5, 5}, 2}, false)));
  addSquare(circleFirst, {0, 0}, 10);
  auto p = buildProfiles(circleFirst, kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  EXPECT_NEAR(p.regions[0].area, 4 * kPi, 1e-9);
  // The square's region keeps the circle as a hole.
  EXPECT_EQ(p.regions[1].holes.size(), 1u);
  // A square halved by an upright line, drawn in two orders: each time the
  // first entity bounds both halves, and the left half comes first.
  Sketch squareFirst;
  addSquare(squareFirst, {0, 0}, 2);
  ASSERT_FALSE(core::isError(squareFirst.addEntity(Line{{1, 0}, {1, 2}}, false)));
  Sketch lineFirst;
  ASSERT_FALSE(core::isError(lineFirst.addEntity(Line{{1, 2}, {1, 0}}, false)));
  addPolygon(lineFirst, {{0, 0}, {0, 2}, {2, 2}, {2, 0}});
  for (const Sketch* s : {&squareFirst, &lineFirst}) {
    auto halves = buildProfiles(*s, kTol);
    ASSERT_EQ(halves.regions.size(), 2u);
    EXPECT_TRUE(halves.regions[0].contains({0.5, 1}));
    EXPECT_TRUE(halves.regions[1].contains({1.5, 1}));
  }
}

// A fit spline through a point at 1e308 overflows wherever it is evaluated
// far out; beside a circle, the circle's disc is still found whole.
TEST(Profiles, SplineThroughAPointAtTheEndOfTheNumbersLeavesTheDisc) {
  auto s = sketchOf({Circle{{0, 0}, 10}, Spline{{{33.5, 33.5}, {33.5, 1e308}, {10, -11}}, true, {}}});
  ASSERT_EQ(s.entities.size(), 2u);
  const auto profiles = buildProfiles(s, kTol);
  ASSERT_EQ(profiles.regions.size(), 1u);
  EXPECT_NEAR(profiles.regions[0].area, 100 * kPi, 1e-9);
  // The region's first piece is the circle, entity 1, so nothing from the spline joins its
  // outline.
  EXPECT_EQ(profiles.regions[0].outer.pieces[0].entity, 1u);
}

TEST(FindRegion, DiagonalTrianglesEachFindTheirOwn) {
  auto p = buildProfiles(squareWithDiagonal(), kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  auto k0 = p.regions[0].key(), k1 = p.regions[1].key();
  ASSERT_EQ(k0.sides.size(), 3u);
  bool diagonal0 = false, diagonal1 = false;
  for (const auto& side : k0.sides) {
    // Records how each triangle walks the diagonal, id 5.
    if (side.entity == 5) diagonal0 = side.reversed;
  }
  for (const auto& side : k1.sides) {
    if (side.entity == 5) diagonal1 = side.reversed;
  }
  // Both triangles run counter-clockwise, so they walk the shared diagonal in opposite directions.
  EXPECT_NE(diagonal0, diagonal1);
  auto f0 = findRegion(p, k0);
  auto f1 = findRegion(p, k1);
  ASSERT_FALSE(core::isError(f0));
  ASSERT_FALSE(core::isError(f1));
  // Each key finds the index of the region it came from.
  EXPECT_EQ(core::valueOf(f0), 0u);
  EXPECT_EQ(core::valueOf(f1), 1u);
}

TEST(FindRegion, GoneRegionIsNotFound) {
  Sketch s;
  addSquare(s, {0, 0}, 2);
  auto key = buildProfiles(s, kTol).regions.at(0).key();
  // Removing the right side, id 2, breaks the loop, so no region matches the old key.
  ASSERT_FALSE(core::isError(s.removeEntity(2)));
  auto r = findRegion(buildProfiles(s, kTol), key);
  auto e = fixture::refusalOf(r);
  EXPECT_EQ(e.code, core::code::notFound);
  EXPECT_EQ(e.message, "the profile is no longer there: no region is bounded by those curves in that way");
}

TEST(FindRegion, KeyWalkingASideTheOtherWayIsNotFound) {
  auto p = buildProfiles(squareWithDiagonal(), kTol);
  ASSERT_EQ(p.regions.size(), 2u);
  auto key = p.regions[0].key();
  for (auto& side : key.sides) {
    // Flipping only the diagonal's direction gives a key no region has: the direction is part of
    // what must match.
    if (side.entity == 5) side.reversed = !side.reversed;
  }
  auto e = fixture::refusalOf(findRegion(p, key));
  EXPECT_EQ(e.code, core::code::notFound);
  EXPECT_EQ(e.message, "the profile is no longer there: no region is bounded by those curves in that way");
}

TEST(FindRegion, TipsWithTheSameSidesAreToldApartByTheInsidePoint) {
  // An ellipse across a circle: its two tips outside the circle are both
  // bounded by the ellipse forwards and the circle backwards.
  auto p = buildProfiles(sketchOf({Circle{{0, 0}, 2}, Ellipse{{0, 0}, 3, 1, 0}}), kTol);
  // The five regions are the middle part inside both curves, the two tips of the ellipse outside
  // the circle and the two caps of the circle outside the ellipse.
  ASSERT_EQ(p.regions.size(), 5u);
  std::size_t sameSides = 0;
  for (std::size_t i = 0; i < p.regions.size(); ++i) {
    SCOPED_TRACE(i);
    auto key = p.regions[i].key();
    // Counts ordered pairs with equal sides; the tips share sides and so do the caps, so two pairs
    // counted both ways give 4.
    for (std::size_t j = 0; j < p.regions.size(); ++j) sameSides += j != i && p.regions[j].key().sides == key.sides;
    auto found = findRegion(p, key);
    ASSERT_FALSE(core::isError(found));
    // Even with another region of the same sides, each key finds its own index, told apart by its
    // inside point.
    EXPECT_EQ(core::valueOf(found), i);
  }
  EXPECT_EQ(sameSides, 4u);
  auto tip = p.regions[0].key();
  // (2.9, 0) lies in the right tip: inside the ellipse, which reaches x = 3, but outside the
  // circle of radius 2.
  tip.inside = {2.9, 0};
  auto right = findRegion(p, tip);
  ASSERT_FALSE(core::isError(right));
  EXPECT_TRUE(p.regions[core::valueOf(right)].contains({2.9, 0}));
}

TEST(FindRegion, SeveralMatchesPickTheOneHoldingTheInsidePoint) {
  Profiles p;
  for (double x : {0.0, 10.0}) {
    Region r;
    // Both regions carry the same single piece of entity 7, so their sides match; only the
    // polygons, unit squares at x = 0 and x = 10, and the inside points differ.
    r.outer.pieces.push_back({7, 0, 1, {}, {}});
    r.outer.polygon = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
    r.inside = {x + 0.5, 0.5};
    p.regions.push_back(r);
  }
  ProfileKey key{{{7, false}}, {10.2, 0.2}};
  // (10.2, 0.2) lies in the second square, so index 1 is chosen.
  EXPECT_EQ(core::valueOf(findRegion(p, key)), 1u);
  key.inside = {4, 0.5};  // in neither: the nearest inside point
  // (4, 0.5) is 3.5 from (0.5, 0.5) and 6.5 from (10.5, 0.5), so the first region wins.
  EXPECT_EQ(core::valueOf(findRegion(p, key)), 0u);
}

TEST(WindingNumber, CountsTurnsWithSign) {
  std::vector<Vector2> ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<Vector2> cw(ccw.rbegin(), ccw.rend());
  // Around (0.5, 0.5) the counter-clockwise square counts +1 and its reverse −1; a point outside,
  // or an empty polygon, gives 0.
  EXPECT_EQ(windingNumber(ccw, {0.5, 0.5}), 1);
  EXPECT_EQ(windingNumber(cw, {0.5, 0.5}), -1);
  EXPECT_EQ(windingNumber(ccw, {1.5, 0.5}), 0);
  EXPECT_EQ(windingNumber({}, {0, 0}), 0);
}

}  // namespace
}  // namespace torv::kest::sketch
