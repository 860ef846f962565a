/*
 * Tests the helpers that turn chosen sketch curves and model edges into a path of pieces and
 * measure along it. Lines, three-point arcs and splines are checked for position, tangent, length,
 * reversal and smoothness. `pathPieces` and `chainPieces` need a regeneration context, so
 * `PathBench` and `chained` run them inside a probe feature's compute and keep the result for the
 * test to read afterwards. With `PathBench`, inputs are stored before `run`, and `pieces` is read
 * only after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures.hpp"
#include "path_common.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::features {
namespace {

using detail::Piece;
using math::Vector3;
using model::BodyId;
using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::draw;
using testing::expectNear;
using testing::Ids;
using testing::Names;
using testing::ok;

using Pieces = std::vector<Piece>;

// The label defaults to empty; tests that check ordering or messages pass one.
Piece line(Vector3 a, Vector3 b, std::string label = "") { return detail::linePiece(a, b, std::move(label)); }

// Built as a line so that start, end and label are already set, then turned into a spline by
// overriding kind, knots and control points.
Piece spline(Vector3 a, Vector3 b) {
  Piece p = line(a, b, "s");
  p.kind = detail::PieceKind::spline;
  // Nine knots for five control points fit a cubic B-spline with clamped ends. The single interior
  // knot at 0.25 is what the reversal test expects to become 0.75.
  p.knots = {0, 0, 0, 0, 0.25, 1, 1, 1, 1};
  // Only the first and last control points follow `a` and `b`; the three inner ones are fixed, so
  // the curve bulges into y > 0.
  p.controlPoints = {a, {1, 1, 0}, {2, 3, 0}, {4, 3, 0}, b};
  return p;
}

// ASSERT_FALSE returns from this helper on an error and prints the refusal's message, so the point
// and tangent are only read from a success.
void expectAlong(const core::Result<detail::Along>& got, Vector3 point, Vector3 tangent, double tolerance = 1e-12) {
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  expectNear(core::valueOf(got).point, point, "point", tolerance);
  expectNear(core::valueOf(got).tangent, tangent, "tangent", tolerance);
}

// Ten along +x, then five along +y: 15 in all, with a right angle at (10, 0, 0).
const Pieces kCorner{line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 5, 0})};

// A distance of exactly 10 gives the first piece's end and its +x tangent. A distance of 12 is 2
// into the second piece, at (10, 2, 0) heading +y. Overshooting by 1e-9 still lands on the end,
// while 1e-6 is refused, so the allowance lies between the two. An empty path is refused even at
// distance 0.
TEST(AlongPath, FindsPlacesUpToTheEndAndNoFurther) {
  expectAlong(detail::alongPath(kCorner, 0), {0, 0, 0}, {1, 0, 0});
  expectAlong(detail::alongPath(kCorner, 10), {10, 0, 0}, {1, 0, 0});
  expectAlong(detail::alongPath(kCorner, 12), {10, 2, 0}, {0, 1, 0});
  expectAlong(detail::alongPath(kCorner, 15), {10, 5, 0}, {0, 1, 0});
  expectAlong(detail::alongPath(kCorner, 15 + 1e-9), {10, 5, 0}, {0, 1, 0});
  testing::expectRefusal(detail::alongPath(kCorner, 15 + 1e-6), core::code::beyondPathEnd,
                         "beyond the end of the path");
  testing::expectRefusal(detail::alongPath({}, 0), core::code::beyondPathEnd, "beyond the end of the path");
}

// The first piece is a line of length 10, so 4 along it lands at (-6, 0, 0). A distance of 12 must
// enter the spline and is refused there, and `lengthOf` on the spline alone is refused the same
// way.
TEST(AlongPath, StopsAtASplineOnlyWhenItGetsThere) {
  const Pieces path{line({-10, 0, 0}, {0, 0, 0}), spline({0, 0, 0}, {5, 0, 0})};
  expectAlong(detail::alongPath(path, 4), {-6, 0, 0}, {1, 0, 0});
  testing::expectRefusal(detail::alongPath(path, 12), core::code::refused, "a spline's length along is not known here");
  testing::expectRefusal(detail::lengthOf(path[1]), core::code::refused, "a spline's length along is not known here");
}

// The three points turn counter-clockwise, so the normal is +z and the sweep is 3π/2, giving a
// length of 7.5π. A quarter turn along (5π/2) reaches (0, 5) heading -x. The end (0, -5) heads +x.
TEST(AlongPath, FollowsAnArcRoundItsCircle) {
  // Three quarters of a turn of radius 5 about +z, from (5, 0) through (-5, 0) to (0, -5).
  const double r = 5;
  const Piece arc = detail::arcPiece({r, 0, 0}, {-r, 0, 0}, {0, -r, 0}, "a");
  const std::optional<detail::PieceCircle> circle = detail::circleOf(arc);
  ASSERT_TRUE(circle);
  expectNear(circle->center, {0, 0, 0}, "centre");
  expectNear(circle->normal, {0, 0, 1}, "normal");
  EXPECT_NEAR(circle->radius, r, 1e-12);
  EXPECT_NEAR(circle->sweep, 3 * M_PI / 2, 1e-12);
  EXPECT_NEAR(ok(detail::lengthOf(arc)), r * 3 * M_PI / 2, 1e-12);
  expectAlong(detail::alongPath({arc}, r * M_PI / 2), {0, r, 0}, {-1, 0, 0}, 1e-12);
  expectAlong(detail::alongPath({arc}, r * 3 * M_PI / 2), {0, -r, 0}, {1, 0, 0}, 1e-12);
  expectNear(detail::tangentAt(arc, false), {0, 1, 0}, "start tangent");
  expectNear(detail::tangentAt(arc, true), {1, 0, 0}, "end tangent");
}

// Collinear points have no circle. The piece then measures 4 from its first point to its last,
// with its middle point (1, 0, 0) lying between them, and it behaves as a line.
TEST(AlongPath, AnArcOnALineIsThatLine) {
  const Piece flat = detail::arcPiece({0, 0, 0}, {1, 0, 0}, {4, 0, 0}, "a");
  EXPECT_FALSE(detail::circleOf(flat));
  EXPECT_NEAR(ok(detail::lengthOf(flat)), 4, 1e-15);
  expectAlong(detail::alongPath({flat}, 3), {3, 0, 0}, {1, 0, 0});
  expectNear(detail::tangentAt(flat, true), {1, 0, 0}, "tangent");
}

// Reversal swaps start with end and first with last, keeps the middle, and negates the tangent:
// the reversed start tangent is minus the original end tangent.
TEST(Reversed, RunsThePieceTheOtherWay) {
  const Piece arc = detail::arcPiece({5, 0, 0}, {0, 5, 0}, {-5, 0, 0}, "a");
  const Piece back = detail::reversed(arc);
  EXPECT_EQ(back.start, arc.end);
  EXPECT_EQ(back.end, arc.start);
  EXPECT_EQ(back.first, arc.last);
  EXPECT_EQ(back.middle, arc.middle);
  expectNear(detail::tangentAt(back, false), -detail::tangentAt(arc, true), "tangent");
  // For a spline, the control points come back in reverse order and each knot k becomes 1 - k in
  // reverse order, so 0.25 becomes 0.75. Reversing twice gives back the original knots.
  const Piece s = spline({0, 0, 0}, {6, 0, 0});
  const Piece t = detail::reversed(s);
  EXPECT_EQ(t.knots, (std::vector<double>{0, 0, 0, 0, 0.75, 1, 1, 1, 1}));
  EXPECT_EQ(t.controlPoints, (std::vector<Vector3>{{6, 0, 0}, {4, 3, 0}, {2, 3, 0}, {1, 1, 0}, {0, 0, 0}}));
  EXPECT_EQ(t.first, s.last);
  EXPECT_EQ(detail::reversed(t).knots, s.knots);
}

TEST(IsSmooth, IsFalseOnlyAtACorner) {
  // Centre (10, 5) and radius 5: at (10, 0) this arc heads +x, the same way as the line that ends
  // there, so that joint is smooth.
  const Piece tangentArc =
      detail::arcPiece({10, 0, 0}, {10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0}, {15, 5, 0}, "a");
  // Each case names itself in the failure message.
  const struct {
    const char* what;
    Pieces path;
    bool smooth;
  } cases[] = {
      {"a right angle", kCorner, false},
      {"a line and a tangent arc", {line({0, 0, 0}, {10, 0, 0}), tangentArc}, true},
      {"a line turning back", {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {5, 0, 0})}, false},
      {"a zero-length piece between", {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 0, 0}), kCorner[1]}, true},
      {"one piece", {kCorner[0]}, true},
      {"nothing", {}, true},
      {"a closed square, cornered where it closes too",
       {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({1, 1, 0}, {0, 1, 0}), line({0, 1, 0}, {0, 0, 0})},
       false},
      {"a closed circle of two halves",
       {detail::arcPiece({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, "c"),
        detail::arcPiece({-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, "cb")},
       true},
      {"a path that would close with a corner",
       {line({0, 0, 0}, {2, 0, 0}), detail::arcPiece({2, 0, 0}, {3, 1, 0}, {2, 2, 0}, "a"), line({2, 2, 0}, {0, 0, 0})},
       false},
  };
  // The closed cases check the joint where the last piece meets the first as well. Two half
  // circles close smoothly, and the square's closing corner is caught.
  for (const auto& c : cases) EXPECT_EQ(detail::isSmooth(c.path), c.smooth) << c.what;
}

// Points 5e-7 apart count as the same and points 2e-6 apart do not, so the threshold falls between
// them.
TEST(SamePoint, MeansLessThanAMillionthApart) {
  EXPECT_TRUE(detail::samePoint({1, 2, 3}, {1, 2, 3 + 5e-7}));
  EXPECT_FALSE(detail::samePoint({1, 2, 3}, {1, 2, 3 + 2e-6}));
}

// Runs pathPieces on the probe's "path" and "path_edges". The probe comes
// last in the timeline, after the sketches it reads.
struct PathBench {
  // Holds the design; the probe feature is created in it on the first `store`.
  Bench b;
  FeatureId probe;
  // Starts as a refusal so that reading the result without a run fails rather than finding an
  // empty path.
  core::Result<Pieces> pieces = core::refused("not run");
  // The name `pathLabel` gives for the inputs, such as "Path" or "Path edges".
  std::string label;

  void store(std::string_view key, model::FeatureInputValue value) {
    if (!probe) probe = b.add("probe");
    // insert_or_assign replaces an earlier value under the same key, which lets one bench be
    // reused case after case.
    b.d().feature(probe)->inputs.insert_or_assign(std::string(key), std::move(value));
  }
  // Reads the path; with `chain`, chains it as well.
  void run(bool chain = false) {
    // The lambda writes into this bench's members during regeneration; `pieces` and `label` are
    // valid only after `regenerate` returns.
    b.compute = [this, chain](RegenContext& c) -> core::Result<bool> {
      pieces = detail::pathPieces(c, "path", "path_edges");
      label = detail::pathLabel(c, "path", "path_edges");
      // Chaining is skipped when reading failed, so the reading error is what the test sees.
      if (chain && !core::isError(pieces)) pieces = detail::chainPieces(c, core::valueOf(pieces), label);
      return true;
    };
    model::regenerate(b.d(), {.forceAll = true, .threads = 1});
  }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    // `ok` fails the test if the pieces are an error.
    for (const Piece& p : ok(pieces)) out.push_back(p.label);
    return out;
  }
};

TEST(PathPieces, ASketchCircleIsTwoHalvesThatCloseAPath) {
  PathBench p;
  const FeatureId sketch = ok(p.b.d().addSketch(p.b.root(), p.b.origin(p.b.root(), 0), ""));
  // Reserving ids up to 11 makes the circle drawn next get id 12, so the piece labels are
  // predictable.
  p.b.d().ids.reservePast(11);
  Ids ids;
  (void)ok(p.b.d().editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    ids.push_back(draw(s, sketch::Circle{{1, 2}, 3}));
    return true;
  }));
  ASSERT_EQ(ids, Ids{12});
  p.store("path", ids);
  p.run(true);
  // A circle becomes two pieces, labelled with its id and the id plus "b".
  EXPECT_EQ(p.labels(), (std::vector<std::string>{"12", "12b"}));
  const Pieces& path = ok(p.pieces);
  // Radius 3 gives a half circumference of 3π for each piece. The first half runs from (4, 2, 0)
  // to (-2, 2, 0), which on origin 0 keeps the sketch's coordinates with z = 0.
  for (const Piece& piece : path) EXPECT_NEAR(ok(detail::lengthOf(piece)), M_PI * 3, 1e-12);
  EXPECT_TRUE(detail::samePoint(path.front().start, path.back().end));
  expectNear(path[0].start, {4, 2, 0}, "start");
  expectNear(path[0].end, {-2, 2, 0}, "halfway");
  EXPECT_EQ(p.label, "Path");
}

TEST(PathPieces, SketchCurvesComeInModelSpace) {
  PathBench p;
  // Origin 1 puts the sketch on a plane other than origin 0, so expected points go through the
  // sketch frame instead of being compared raw.
  const FeatureId sketch = ok(p.b.d().addSketch(p.b.root(), p.b.origin(p.b.root(), 1), ""));
  Ids ids;
  (void)ok(p.b.d().editSketch(sketch, [&](sketch::Sketch& s) -> core::Result<bool> {
    // The arc is centred at (4, 2) with radius 2 and runs from -π/2 to π/2: from (4, 0), through
    // (6, 2), to (4, 4). It leaves the line's end heading +x, which is why the path is smooth.
    ids = {draw(s, sketch::Line{{0, 0}, {4, 0}}), draw(s, sketch::Arc{{4, 2}, 2, -M_PI / 2, M_PI / 2})};
    return true;
  }));
  p.store("path", ids);
  p.run();
  const model::SketchFrame frame = ok(p.b.d().sketchFrame(sketch));
  const Pieces& got = ok(p.pieces);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, detail::PieceKind::line);
  expectNear(got[0].end, frame.pointAt({4, 0}), "line end");
  EXPECT_EQ(got[1].kind, detail::PieceKind::arc);
  expectNear(got[1].first, frame.pointAt({4, 0}), "arc start");
  expectNear(got[1].middle, frame.pointAt({6, 2}), "arc middle");
  expectNear(got[1].last, frame.pointAt({4, 4}), "arc end");
  EXPECT_EQ(got[1].label, std::to_string(ids[1]));
  EXPECT_TRUE(detail::isSmooth(got));
}

TEST(PathPieces, AClosedRoundEdgeIsTwoHalvesFromItsStart) {
  PathBench p;
  // A cylinder of radius 3; the loop takes its first circular edge.
  const BodyId round = p.b.body(core::valueOf(geom::makeCylinder({}, 3, 5)));
  const geom::Body& shape = p.b.shapeOf(round);
  int circle = -1;
  for (int e = 0; e < shape.edgeCount() && circle < 0; ++e)
    if (ok(geom::edgeGeometry(shape, e)).curve == geom::CurveKind::circle) circle = e;
  ASSERT_GE(circle, 0);
  p.store("path_edges", Names{p.b.name(round, 1, circle)});
  p.run();
  EXPECT_EQ(p.labels(), (std::vector<std::string>{"e0", "e0b"}));
  const geom::EdgeGeometry g = ok(geom::edgeGeometry(shape, circle));
  const Pieces& got = ok(p.pieces);
  expectNear(got[0].start, g.start, "start");
  // The halves split at the edge's middle point, and each piece's middle is the point a quarter
  // and three quarters of the way round.
  expectNear(got[0].middle, ok(geom::pointOnEdge(shape, circle, 0.25)).point, "quarter");
  expectNear(got[0].end, g.middle, "halfway");
  expectNear(got[1].start, g.middle, "halfway again");
  expectNear(got[1].middle, ok(geom::pointOnEdge(shape, circle, 0.75)).point, "three quarters");
  expectNear(got[1].end, g.start, "back at the start");
  EXPECT_EQ(p.label, "Path edges");
}

TEST(PathPieces, StraightEdgesRunTheirOwnWay) {
  PathBench p;
  const BodyId cube = p.b.body(testing::box({0, 0, 0}, 2));
  // Edges 0 and 5 of the box, picked in that order.
  p.store("path_edges", Names{p.b.name(cube, 1, 0), p.b.name(cube, 1, 5)});
  p.run();
  const Pieces& got = ok(p.pieces);
  ASSERT_EQ(got.size(), 2u);
  for (int i : {0, 1}) {
    const geom::EdgeGeometry g = ok(geom::edgeGeometry(p.b.shapeOf(cube), i == 0 ? 0 : 5));
    EXPECT_EQ(got[i].kind, detail::PieceKind::line);
    EXPECT_EQ(got[i].start, g.start);
    EXPECT_EQ(got[i].end, g.end);
  }
  // Labels number the edges by their position in the input, not by edge index: edge 5 becomes
  // "e1".
  EXPECT_EQ(p.labels(), (std::vector<std::string>{"e0", "e1"}));
}

TEST(PathPieces, RefusesWhatCannotBeAPath) {
  PathBench p;
  // Only the line (ids[3]) can be a path piece; the point, ellipse and elliptical arc are there to
  // be refused.
  const auto [sketch, ids] = p.b.sketch([](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Point{{0, 0}}), draw(s, sketch::Ellipse{{0, 0}, 2, 1, 0}),
               draw(s, sketch::EllipticalArc{{0, 0}, 2, 1, 0, 0, 1}), draw(s, sketch::Line{{0, 0}, {1, 0}})};
  });
  geom::ProfileLoop oval;
  // A full ellipse extruded by 2 gives a body with at least one elliptical edge for the edge case.
  oval.ellipse =
      geom::EllipseArc2{.center = {}, .majorAxis = {3, 0}, .ratio = 0.5, .startAngle = 0, .endAngle = 2 * M_PI};
  const BodyId ovalBody = p.b.body(ok(geom::makeExtrudedProfile(geom::Frame{}, {oval}, 2)));
  int curved = -1;
  for (int e = 0; e < p.b.shapeOf(ovalBody).edgeCount() && curved < 0; ++e)
    if (ok(geom::edgeGeometry(p.b.shapeOf(ovalBody), e)).curve == geom::CurveKind::ellipse) curved = e;
  ASSERT_GE(curved, 0);
  const struct {
    Ids curves;
    Names edges;
    const char* says;
  } cases[] = {
      {{}, {}, "Probe: Path is not set"},
      {{ids[3]}, {p.b.name(ovalBody, 1, curved)}, "Probe: the path is given twice: as Path and as Path edges"},
      {{ids[3], ids[0]}, {}, "Probe: Path: a point cannot be part of a path (lines, arcs, circles and splines can)"},
      {{ids[1]}, {}, "Probe: Path: an ellipse cannot be part of a path (lines, arcs, circles and splines can)"},
      {{ids[2]}, {}, "Probe: Path: an elliptical arc cannot be part of a path (lines, arcs, circles and splines can)"},
      {{},
       {p.b.name(ovalBody, 1, curved)},
       "Probe: Path edges: an edge that is neither straight nor round cannot be part of a path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // An empty list stores an empty value, clearing what the previous case left under the same
    // key.
    p.store("path", c.curves.empty() ? model::FeatureInputValue{} : model::FeatureInputValue(c.curves));
    p.store("path_edges", c.edges.empty() ? model::FeatureInputValue{} : model::FeatureInputValue(c.edges));
    p.run();
    // The refusal appears even when a valid line comes before the point, and each message starts
    // with the probe's label.
    testing::expectRefusal(p.pieces, core::code::refused, c.says);
  }
}

TEST(PathPieces, ASplineKeepsItsFormInModelSpace) {
  PathBench p;
  const sketch::Spline curve{{{0, 0}, {3, 6}, {7, 6}, {10, 0}}, true, {}};
  const auto [sketch, ids] = p.b.sketch([&](sketch::Sketch& s) { return Ids{draw(s, curve)}; });
  p.store("path", ids);
  p.run();
  const Pieces& got = ok(p.pieces);
  ASSERT_EQ(got.size(), 1u);
  // The sketch's own B-spline form is the reference: degree, knots and control-point count must
  // carry over unchanged into model space.
  const math::Spline2 form = sketch::toBSpline(curve);
  EXPECT_EQ(got[0].kind, detail::PieceKind::spline);
  EXPECT_EQ(got[0].degree, form.degree);
  EXPECT_EQ(got[0].knots, form.knots);
  ASSERT_EQ(got[0].controlPoints.size(), form.controlPoints.size());
  // The piece's start and end are its first and last control points, so the clamped ends hold.
  EXPECT_EQ(got[0].start, got[0].controlPoints.front());
  EXPECT_EQ(got[0].end, got[0].controlPoints.back());
  expectNear(got[0].end, {10, 0, 0}, "end");
}

// Chains pieces inside a computation, for the label in its messages.
core::Result<Pieces> chained(Pieces pieces) {
  // A fresh bench per call, so each chaining runs inside its own probe feature and its messages
  // begin with "Probe: Path".
  Bench b;
  core::Result<Pieces> got = core::refused("not run");
  // Captures by reference; `got` and `pieces` outlive the run because `b.run` finishes before the
  // return.
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::chainPieces(c, pieces, "Path");
    return true;
  };
  b.run(b.add("probe"));
  return got;
}

TEST(ChainPieces, PutsPiecesEndToEndTurningThoseGivenBackwards) {
  const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0}, d{0, 1, 0};
  // A runs a→b. C is given d→c and B c→b. B is reversed to b→c to follow A, then C is reversed to
  // c→d to follow B.
  const auto got = chained({line(a, b, "A"), line(d, c, "C"), line(c, b, "B")});
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  std::vector<std::string> labels;
  for (const Piece& p : core::valueOf(got)) labels.push_back(p.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(core::valueOf(got)[1].start, b);
  EXPECT_EQ(core::valueOf(got)[1].end, c);
  EXPECT_EQ(core::valueOf(got)[2].start, c);
  EXPECT_EQ(core::valueOf(got)[2].end, d);
  // A is given b→a with B starting at b, so it is reversed to a→b and placed in front, showing
  // that chaining grows at the head as well as the tail.
  const auto front = chained({line(b, c, "B"), line(b, a, "A")});
  ASSERT_FALSE(core::isError(front));
  EXPECT_EQ(core::valueOf(front)[0].label, "A");
  EXPECT_EQ(core::valueOf(front)[0].start, a);
}

TEST(ChainPieces, CountsThePiecesLeftApart) {
  // The third line, from (5, 5) to (6, 5), touches none of the others, while the fourth continues
  // the second: 1 of 4 apart.
  const Pieces four{line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {2, 0, 0}), line({5, 5, 0}, {6, 5, 0}),
                    line({2, 0, 0}, {3, 0, 0})};
  testing::expectRefusal(chained(four), core::code::refused,
                         "Probe: Path: the pieces do not follow one another (1 of 4 is apart from the rest)");
  Pieces two = four;
  // Replacing the fourth with another isolated line leaves two apart, and the message switches to
  // the plural "are".
  two[3] = line({7, 7, 0}, {8, 8, 0});
  testing::expectRefusal(chained(two), core::code::refused,
                         "Probe: Path: the pieces do not follow one another (2 of 4 are apart from the rest)");
  // An empty list chains to an empty list rather than a refusal.
  EXPECT_TRUE(ok(chained({})).empty());
}

}  // namespace
}  // namespace torv::kest::features
