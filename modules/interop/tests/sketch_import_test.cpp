/*
 * Exercises the sketch side of curve import. A SketchCurveCollector maps incoming lines, arcs,
 * bulge segments and other curves by scale and offset into its curves list, and counts each kept
 * one in the report. importCurvesEdit then builds an edit that adds those curves to a sketch and,
 * when the options allow, ties meeting ends together with coincident constraints. The tests change
 * options after the collector is made and read counts from report, so they rely on the collector
 * seeing those objects live. The last tests pin down helpers used by the import: windowed polyline
 * distance, B-spline basis weights, and ASCII-only text handling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <variant>
#include <vector>

#include "fixtures.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/interop/sketch_import.hpp"
#include "torv/sketch/sketch.hpp"

namespace torv::kest::interop {
namespace {

using math::Vector2;
using testing::ok;

using std::numbers::pi;

// A collector over an empty drawing, with its options and report.
struct Collecting {
  engine::Drawing drawing;
  DxfImportOptions options;
  DxfImportReport report;
  // Members are built in declaration order, so drawing, options and report exist before the
  // collector is handed them; moving this line above them would pass it members that are not yet
  // constructed.
  SketchCurveCollector collector{drawing, options, 1.0, report};
};

// Runs the import edit on the sketch; the count of coincident ends it made.
std::uint64_t importInto(sketch::Sketch& s, const Collecting& c) {
  std::uint64_t coincident = 0;
  // The edit is built, then run on s at once. ok fails the test on an error result, and coincident
  // is filled in by reference while the edit runs.
  ok(importCurvesEdit(c.collector, c.options, coincident)(s));
  return coincident;
}

// Keeps the sketch's own constraint order, which the tests index into as [0] and [1].
std::vector<sketch::Constraint> coincidences(const sketch::Sketch& s) {
  std::vector<sketch::Constraint> found;
  for (const sketch::Constraint& c : s.constraints)
    if (c.kind == sketch::ConstraintKind::coincident) found.push_back(c);
  return found;
}

// The last field stays 0 for every end the tests compare, so only entity and role tell two
// references apart.
sketch::PointRef endOf(std::uint64_t entity, sketch::PointRole role) { return {entity, role, 0}; }

TEST(SketchCurveCollector, TakesLayersByNameWithoutRegardToCase) {
  Collecting c;
  // With no layer names set, every layer name is accepted.
  EXPECT_TRUE(c.collector.acceptsLayer("anything"));
  c.options.layers = {"Walls", "Äx"};
  EXPECT_TRUE(c.collector.acceptsLayer("WALLS"));
  EXPECT_TRUE(c.collector.acceptsLayer("walls"));
  // Matching compares whole names: a longer name or the empty name fails, even though it starts
  // the same.
  EXPECT_FALSE(c.collector.acceptsLayer("Walls2"));
  EXPECT_FALSE(c.collector.acceptsLayer(""));
  // Only ASCII letters change case.
  EXPECT_TRUE(c.collector.acceptsLayer("ÄX"));
  // "Äx" in the filter keeps its Ä, while "äx" keeps its ä, so the two never compare equal.
  EXPECT_FALSE(c.collector.acceptsLayer("äx"));
}

// Traced: the line end (1, 0) becomes 1 × 25.4 + 10 = 35.4 on x. The arc centre (0, 0) becomes
// (10, 0) and its radius 2 × 25.4 = 50.8. Angles pass through unscaled.
TEST(SketchCurveCollector, MapsPointsAndLengthsByScaleThenOffset) {
  Collecting c;
  c.collector.scale = 25.4;
  c.options.offset = {10, 0};
  c.collector.addLine({0, 0}, {1, 0});
  c.collector.addArc({0, 0}, 2, 0.5, 1.5);
  ASSERT_EQ(c.collector.curves.size(), 2u);
  const auto& line = std::get<sketch::Line>(c.collector.curves[0]);
  EXPECT_EQ(line.start, (Vector2{10, 0}));
  EXPECT_EQ(line.end, (Vector2{35.4, 0}));
  const auto& arc = std::get<sketch::Arc>(c.collector.curves[1]);
  EXPECT_EQ(arc.center, (Vector2{10, 0}));
  EXPECT_EQ(arc.radius, 50.8);
  EXPECT_EQ(arc.start, 0.5);
  EXPECT_EQ(arc.end, 1.5);
  EXPECT_EQ(c.report.lines, 1u);
  EXPECT_EQ(c.report.arcs, 1u);
}

TEST(SketchCurveCollector, ALineOfNoLengthAddsNothing) {
  Collecting c;
  c.collector.scale = 1e-300;
  // 1e-30 × 1e-300 is below the smallest double, so the mapped end equals the start. The test
  // shows that a line of zero length after mapping is dropped and not counted.
  c.collector.addLine({0, 0}, {1e-30, 0});
  c.collector.addLine({2, 2}, {2, 2});
  EXPECT_TRUE(c.collector.curves.empty());
  EXPECT_EQ(c.report.lines, 0u);
}

// Traced: (0, 0) gets the end 0 + 2π, and (5, 1) gets 1 + 2π. (-7, 9) already ends above its
// start, so it is kept as given.
TEST(SketchCurveCollector, AnArcWhoseEndIsNotAboveItsStartTurnsOnceMore) {
  Collecting c;
  c.collector.addArc({0, 0}, 1, 0, 0);
  c.collector.addArc({0, 0}, 1, 5, 1);
  c.collector.addArc({0, 0}, 1, -7, 9);
  EXPECT_EQ(std::get<sketch::Arc>(c.collector.curves[0]).end, 2 * pi);
  EXPECT_EQ(std::get<sketch::Arc>(c.collector.curves[1]).end, 1 + 2 * pi);
  // Angles are not reduced into any range.
  EXPECT_EQ(std::get<sketch::Arc>(c.collector.curves[2]).start, -7);
  EXPECT_EQ(std::get<sketch::Arc>(c.collector.curves[2]).end, 9);
  EXPECT_EQ(c.report.arcs, 3u);
}

// The expected values fit a bulge that is the tangent of a quarter of the included angle. A bulge
// of ±1 gives a half circle on the chord from (0, 0) to (2, 0). Bulge 1 runs from π to 2π below
// the chord, and bulge -1 runs from 0 to π above it. tan(π/8) gives a quarter turn with radius 2 /
// (2 sin(π/4)) = √2 about (1, 1).
TEST(SketchCurveCollector, ABulgeSegmentBecomesTheArcOnItsSide) {
  const struct {
    double bulge;
    Vector2 center;
    double radius;
    double start;
    double end;
  } cases[] = {
      {1, {1, 0}, 1, pi, 2 * pi},
      {-1, {1, 0}, 1, 0, pi},
      {std::tan(pi / 8), {1, 1}, std::sqrt(2.0), -0.75 * pi, -0.25 * pi},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bulge);
    Collecting c;
    c.collector.addBulgeSegment({0, 0}, {2, 0}, k.bulge);
    ASSERT_EQ(c.collector.curves.size(), 1u);
    const auto& arc = std::get<sketch::Arc>(c.collector.curves[0]);
    EXPECT_NEAR(arc.center.x, k.center.x, 1e-12);
    EXPECT_NEAR(arc.center.y, k.center.y, 1e-12);
    EXPECT_NEAR(arc.radius, k.radius, 1e-12);
    EXPECT_NEAR(arc.start, k.start, 1e-12);
    EXPECT_NEAR(arc.end, k.end, 1e-12);
    EXPECT_EQ(c.report.arcs, 1u);
  }
}

TEST(SketchCurveCollector, ANearlyStraightBulgeIsALineAndAClosedChordNothing) {
  Collecting c;
  // A bulge this close to zero is taken as straight and counted as a line, not as an arc of huge
  // radius.
  c.collector.addBulgeSegment({0, 0}, {2, 0}, 1e-13);
  ASSERT_EQ(c.collector.curves.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<sketch::Line>(c.collector.curves[0]));
  EXPECT_EQ(c.report.lines, 1u);
  // Start and end coincide, so there is no chord to bend. Nothing is added, and no count changes.
  c.collector.addBulgeSegment({3, 3}, {3, 3}, 0.5);
  EXPECT_EQ(c.collector.curves.size(), 1u);
  EXPECT_EQ(c.report.arcs, 0u);
}

TEST(ImportCurvesEdit, EndsThatMeetAreMadeCoincidentUnlessTheOptionsSayNo) {
  for (const bool constrain : {true, false}) {
    SCOPED_TRACE(constrain);
    Collecting c;
    c.options.constrain = constrain;
    // The gap of 5e-7 between the first line's end and the second's start lies within the
    // tolerance of 1e-6.
    c.options.tolerance = 1e-6;
    c.collector.addLine({0, 0}, {1, 0});
    c.collector.addLine({1, 5e-7}, {1, 1});
    sketch::Sketch s;
    const std::uint64_t made = importInto(s, c);
    ASSERT_EQ(s.entities.size(), 2u);
    EXPECT_EQ(made, constrain ? 1u : 0u);
    EXPECT_EQ(coincidences(s).size(), made);
    if (!constrain) continue;
    const std::uint64_t first = s.entities[0].id;
    const std::uint64_t second = s.entities[1].id;
    // The group's root is its lowest end: the first line's end.
    EXPECT_EQ(coincidences(s)[0].points, (std::vector<sketch::PointRef>{endOf(first, sketch::PointRole::end),
                                                                        endOf(second, sketch::PointRole::start)}));
    // Each coincidence is added with value 0 and as a driving constraint.
    EXPECT_EQ(coincidences(s)[0].value, 0);
    EXPECT_FALSE(coincidences(s)[0].driven);
  }
}

TEST(ImportCurvesEdit, ToleranceZeroJoinsOnlyEndsAtTheSamePlace) {
  Collecting c;
  c.options.tolerance = 0;
  c.collector.addLine({0, 0}, {1, 0});
  c.collector.addLine({1, 0}, {1, 1});
  // This start lies 1e-12 from (1, 0). With tolerance 0 it stays apart, so only the exact meeting
  // at (1, 0) is joined.
  c.collector.addLine({1, 1e-12}, {5, 5});
  sketch::Sketch s;
  EXPECT_EQ(importInto(s, c), 1u);
}

TEST(ImportCurvesEdit, AChainOfNearEndsIsOneGroupTiedToItsLowestEnd) {
  Collecting c;
  c.options.tolerance = 0.1;
  // Ends A (0.0), B (0.08) and C (0.16): A-B and B-C are near, A-C not.
  c.collector.addLine({-1, 0}, {0, 0});
  c.collector.addLine({0.08, 0}, {0.08, 5});
  c.collector.addLine({0.16, 0}, {3, -3});
  sketch::Sketch s;
  EXPECT_EQ(importInto(s, c), 2u);
  const auto joined = coincidences(s);
  ASSERT_EQ(joined.size(), 2u);
  const sketch::PointRef a = endOf(s.entities[0].id, sketch::PointRole::end);
  EXPECT_EQ(joined[0].points, (std::vector<sketch::PointRef>{a, endOf(s.entities[1].id, sketch::PointRole::start)}));
  EXPECT_EQ(joined[1].points, (std::vector<sketch::PointRef>{a, endOf(s.entities[2].id, sketch::PointRole::start)}));
}

TEST(ImportCurvesEdit, AShortCurveFallsIntoTheGroupOfAThirdEnd) {
  Collecting c;
  c.options.tolerance = 0.1;
  c.collector.addLine({0, 0}, {0.05, 0});  // shorter than the tolerance
  // All three pairwise distances lie within 0.1: about 0.022 and 0.032 from this start, and 0.05
  // between the short line's own ends.
  c.collector.addLine({0.02, 0.01}, {4, 4});
  sketch::Sketch s;
  // The group holds both ends of the short line and the start of the other;
  // every end is tied to the short line's start, and the sketch refuses the
  // tie between a line's own ends, which is then not counted.
  EXPECT_EQ(importInto(s, c), 1u);
  const auto joined = coincidences(s);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].points, (std::vector<sketch::PointRef>{endOf(s.entities[0].id, sketch::PointRole::start),
                                                             endOf(s.entities[1].id, sketch::PointRole::start)}));
}

TEST(ImportCurvesEdit, OnlyTheEndsOfNewCurvesAreJoined) {
  Collecting c;
  // Circles, points and ellipses have no ends to join. The circle passes through (2, 0) and the
  // point sits on the ellipse and arc centre, yet neither is tied.
  c.collector.addCurve(sketch::Circle{{1, 0}, 1});
  c.collector.addCurve(sketch::Point{{0, 0}});
  c.collector.addCurve(sketch::Ellipse{{0, 0}, 2, 1, 0});
  c.collector.addLine({2, 0}, {5, 5});
  c.collector.addArc({0, 0}, 2, 0, pi / 2);
  sketch::Sketch s;
  const std::uint64_t older = ok(s.addEntity(sketch::Line{{5, 5}, {9, 9}}, false));
  // The new line's start and the arc's start meet; the older line's start
  // and the new line's end meet too, but the older line is not the import's.
  EXPECT_EQ(importInto(s, c), 1u);
  const auto joined = coincidences(s);
  ASSERT_EQ(joined.size(), 1u);
  for (const sketch::PointRef& p : joined[0].points) EXPECT_NE(p.entity, older);
  // Six entities in all: the older line plus the five imported curves. Index 1 is the first of the
  // imported ones.
  EXPECT_EQ(s.entities.size(), 6u);
  EXPECT_FALSE(s.entities[1].construction);
}

TEST(ImportCurvesEdit, TheFirstRefusalOfTheSketchIsTheEditsResult) {
  Collecting c;
  c.collector.addLine({0, 0}, {1, 0});
  c.collector.addLine({1, 0}, {1, 1});
  // The circle with radius -1 is refused by the sketch. The later NaN point would be refused too,
  // but the first refusal is the one returned.
  c.collector.addCurve(sketch::Circle{{0, 0}, -1});
  c.collector.addLine({1, 1}, {0, 1});
  c.collector.addCurve(sketch::Point{{std::nan(""), 0}});
  sketch::Sketch fresh;
  const core::Result<std::uint64_t> expected = fresh.addEntity(sketch::Circle{{0, 0}, -1}, false);
  ASSERT_TRUE(core::isError(expected));

  sketch::Sketch s;
  std::uint64_t coincident = 0;
  const core::Result<bool> result = importCurvesEdit(c.collector, c.options, coincident)(s);
  ASSERT_TRUE(core::isError(result));
  EXPECT_EQ(core::errorOf(result).code, core::errorOf(expected).code);
  EXPECT_EQ(core::errorOf(result).message, core::errorOf(expected).message);
  // After a refusal no coincidences are made or counted, even though the first two lines meet at
  // (1, 0).
  EXPECT_EQ(coincident, 0u);
  EXPECT_TRUE(s.constraints.empty());
}

TEST(NearestSegmentDistance, LooksOnlyWithinTheWindowAndReportsTheFirstNearestSegment) {
  // As the expected values show, segment i runs from point i-1 to point i, so the corner has
  // segments 1 and 2 and no segment 0.
  const std::vector<Vector2> corner = {{0, 0}, {10, 0}, {10, 10}};
  std::size_t found = 99;
  // (5, 3) lies 3 from segment 1, which runs along the x axis, and 5 from segment 2. found
  // receives 1.
  EXPECT_EQ(nearestSegmentDistance(corner, {5, 3}, 1, 100, &found), 3);
  EXPECT_EQ(found, 1u);
  // Equally near both segments: the lower index wins.
  EXPECT_EQ(nearestSegmentDistance(corner, {12, -2}, 1, 100, &found), std::sqrt(8.0));
  EXPECT_EQ(found, 1u);
  // A window of 0 looks at the centre segment alone, and below segment 1 at none.
  EXPECT_EQ(nearestSegmentDistance(corner, {12, -2}, 2, 0, nullptr), std::sqrt(8.0));
  EXPECT_EQ(nearestSegmentDistance(corner, {12, -2}, 0, 0, nullptr), 1e300);

  // Ten points along x give segments 1 to 9, where segment i runs from (i-1, 0) to (i, 0).
  std::vector<Vector2> row;
  for (int i = 0; i < 10; ++i) row.push_back({static_cast<double>(i), 0});
  // Segments 4 to 6 only, the last of them ending at (6, 0).
  EXPECT_EQ(nearestSegmentDistance(row, {9, 0}, 5, 1, &found), 3);
  EXPECT_EQ(found, 6u);
  // The widest window reaches segment 9, which ends at the query point (9, 0), so the distance is
  // 0.
  EXPECT_EQ(nearestSegmentDistance(row, {9, 0}, 5, SIZE_MAX, &found), 0);

  found = 7;
  // With fewer than two points there is no segment. The result is the sentinel 1e300, and found
  // keeps its earlier value 7.
  EXPECT_EQ(nearestSegmentDistance({{1, 1}}, {0, 0}, 1, 100, &found), 1e300);
  EXPECT_EQ(nearestSegmentDistance({}, {0, 0}, 0, 100, &found), 1e300);
  EXPECT_EQ(found, 7u);
}

// A degree 2 spline with three control points and clamped knots gives the Bernstein weights
// (1-t)², 2t(1-t) and t². At t = 0.5 these are 0.25, 0.5 and 0.25.
TEST(BsplineBasis, GivesTheBernsteinWeightsOnAClampedQuadratic) {
  const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
  const struct {
    double t;
    std::vector<double> weights;
  } cases[] = {{0, {1, 0, 0}}, {0.5, {0.25, 0.5, 0.25}}, {1, {0, 0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const std::vector<double> n = bsplineBasis(knots, 2, 3, c.t);
    ASSERT_EQ(n.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(n[i], c.weights[i], 1e-15);
  }
}

TEST(BsplineBasis, TakesAnyCountOfKnotsAndControlPoints) {
  // With no knots, the result still has one zero per control point. A negative count gives an
  // empty result.
  EXPECT_EQ(bsplineBasis({}, 3, 4, 0.5), (std::vector<double>(4, 0.0)));
  EXPECT_EQ(bsplineBasis({}, 3, -1, 0.5), (std::vector<double>{}));
  // A single knot spans no interval, so even degree 0 yields only zeros.
  EXPECT_EQ(bsplineBasis({0}, 0, 2, 0.0), (std::vector<double>{0, 0}));
  // Beyond the functions the knots hold, the rest are zeros.
  EXPECT_EQ(bsplineBasis({0, 1}, 0, 3, 0.5), (std::vector<double>{1, 0, 0}));
  // A degree far above what the knots carry costs no more than theirs.
  const std::vector<double> high = bsplineBasis({0, 0, 0, 1, 1, 1}, 2147483647, 3, 0.5);
  EXPECT_EQ(high.size(), 3u);
}

TEST(ExchangeText, LowerCasesOnlyAsciiCapitals) {
  EXPECT_EQ(detail::lowercased("Layer-ÄB"), "layer-Äb");
  // @ and [ sit just beside A and Z in ASCII, and ` and { just beside a and z, so the range ends
  // are checked on both sides.
  EXPECT_EQ(detail::lowercased("A-Z@[`{"), "a-z@[`{");
  // A path made from UTF-8 text comes back as the same bytes, keeping case and the non-ASCII
  // letter. An empty path gives empty text.
  EXPECT_EQ(detail::pathText(std::filesystem::path(u8"dir/Zeichnung-ä.DXF")), "dir/Zeichnung-ä.DXF");
  EXPECT_EQ(detail::pathText({}), "");
}

}  // namespace
}  // namespace torv::kest::interop
