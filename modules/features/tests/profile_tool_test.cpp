/*
 * Tests the helpers that turn a feature's profile input into a swept tool. `profilesOf` reads and
 * checks the input, and `loopsOf` turns a sketch region into `ProfileLoop`s together with the
 * curve id behind each piece. `toolOf` sweeps each region with a given sweeper and joins the
 * results with face naming, and `joinPieces` and `frameOf` are covered as well. Since these
 * helpers need a `RegenContext`, most tests set `Bench::compute` to a lambda that runs during
 * regeneration and copies the result into an outer `Result` for checking afterwards. Volumes are
 * checked against area times height for extrusion, and area times centroid path for revolution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "fixtures.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/revolve.hpp"
#include "torv/sketch/spline.hpp"

namespace torv::kest::features {
namespace {

using model::FeatureHealth;
using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::draw;
using testing::expectNear;
using testing::Ids;
using testing::ok;
using testing::volumeOf;

using Profiles = std::vector<model::ProfileRef>;
using Loops = std::vector<geom::ProfileLoop>;

// The profiles live in a function-local static so that the returned reference outlives the call.
// Each call overwrites it, so a reference from an earlier call then points into the newer set.
// `at()` throws if `number` is out of range, after the EXPECT has recorded the failure.
const sketch::Region& regionOf(Bench& b, FeatureId sketch, std::size_t number) {
  static sketch::Profiles kept;
  kept = ok(b.d().sketchProfiles(sketch));
  EXPECT_LT(number, kept.regions.size());
  return kept.regions.at(number);
}

detail::RegionLoops loopsOfRegion(Bench& b, FeatureId sketch, std::size_t number) {
  // Builds the loops from the sketch itself and the chosen region, the same pair the builders use.
  return detail::loopsOf(*b.d().findSketch(sketch), regionOf(b, sketch, number));
}

// The number of the region whose inside point lies right of x = 0.
std::size_t regionRightOfY(Bench& b, FeatureId sketch) {
  // When no region qualifies, a failure is recorded and 0 is returned, so the test goes on and
  // fails on its own checks.
  const sketch::Profiles all = ok(b.d().sketchProfiles(sketch));
  for (std::size_t i = 0; i < all.regions.size(); ++i)
    if (all.regions[i].inside.x > 0) return i;
  ADD_FAILURE() << "no such region";
  return 0;
}

TEST(ProfilesOf, AreRefusedWhenUnsetOrOfTwoSketches) {
  Bench b;
  const auto [first, a] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 1, 1); });
  const auto [second, c] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 6, 1); });
  // Starts as a "not run" refusal, so a compute that never ran fails the message check instead of
  // passing by accident.
  core::Result<std::vector<RegenContext::InputProfile>> got = core::refused("not run");
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::profilesOf(c);
    return true;
  };
  const FeatureId id = b.add("extrude");
  b.run(id);
  testing::expectRefusal(got, core::code::refused, "Extrude: Profile is not set");
  // Two refs from different sketches; the temporary `unique_ptr` lives to the end of the full
  // expression, so the raw pointer is valid while `setFeatureInput` runs.
  ASSERT_FALSE(core::isError(b.d().setFeatureInput(
      id, "profile",
      std::make_unique<model::FeatureInputArgument>(Profiles{b.profile(first, 0), b.profile(second, 0)}).get())));
  b.run(id);
  testing::expectRefusal(got, core::code::refused, "Extrude: Profile: the profiles must be of one sketch");
}

// A whole circle has no pieces, just two points whose sum equals twice the centre: (3,4)·2 =
// (6,8), so they are diametrically opposite, and each bulge of 1 is a half turn.
TEST(LoopsOf, AWholeCircleIsTwoOppositePointsWithBulgesOfOne) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) { return Ids{draw(s, sketch::Circle{{3, 4}, 5})}; });
  const detail::RegionLoops got = loopsOfRegion(b, sketch, 0);
  ASSERT_EQ(got.loops.size(), 1u);
  const geom::ProfileLoop& loop = got.loops[0];
  EXPECT_TRUE(loop.pieces.empty());
  EXPECT_FALSE(loop.open);
  ASSERT_EQ(loop.points.size(), 2u);
  EXPECT_NEAR(math::distance(loop.points[0], {3, 4}), 5, 1e-9);
  expectNear(loop.points[0] + loop.points[1], {6, 8}, "opposite points");
  EXPECT_EQ(loop.bulges, (std::vector<double>{1, 1}));
  EXPECT_EQ(got.curveIds, (std::vector<Ids>{{ids[0]}}));
  EXPECT_EQ(got.curveId(0, 0), ids[0]);
  // `curveId` gives 0 for a piece or loop index out of range, including -1, instead of failing.
  EXPECT_EQ(got.curveId(0, 1), 0u);
  EXPECT_EQ(got.curveId(1, 0), 0u);
  EXPECT_EQ(got.curveId(-1, 0), 0u);
}

TEST(LoopsOf, AHoleRunsClockwiseWithNegativeBulges) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    Ids made = testing::rectangle(s, -20, -20, 20, 20);
    made.push_back(draw(s, sketch::Circle{{0, 0}, 5}));
    return made;
  });
  // The region round the circle holds it as its hole.
  const sketch::Profiles all = ok(b.d().sketchProfiles(sketch));
  // Finds the first region that has a hole, which is the square with the circle cut out.
  std::size_t outer = 0;
  while (outer < all.regions.size() && all.regions[outer].holes.empty()) ++outer;
  ASSERT_LT(outer, all.regions.size());
  const detail::RegionLoops withHole = detail::loopsOf(*b.d().findSketch(sketch), all.regions[outer]);
  ASSERT_EQ(withHole.loops.size(), 2u);
  EXPECT_EQ(withHole.loops[0].pieces.size(), 4u);
  EXPECT_EQ(withHole.loops[1].bulges, (std::vector<double>{-1, -1}));
  // The rectangle made ids 0..3, so the circle is `ids[4]`.
  EXPECT_EQ(withHole.curveIds[1], Ids{ids[4]});
}

TEST(LoopsOf, ACircleCutByALineGivesArcPiecesFromTheCircle) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Circle{{0, 0}, 5}), draw(s, sketch::Line{{0, -8}, {0, 8}})};
  });
  // The line x = 0 cuts the circle in two; the right half is bounded by one arc and one line
  // segment.
  const detail::RegionLoops got = loopsOfRegion(b, sketch, regionRightOfY(b, sketch));
  ASSERT_EQ(got.loops.size(), 1u);
  ASSERT_EQ(got.loops[0].pieces.size(), 2u);
  // Piece order within the loop is not fixed, so the arc's index is found from which piece carries
  // the circle's id.
  const std::size_t arc = got.curveIds[0][0] == ids[0] ? 0 : 1;
  EXPECT_EQ(got.curveIds[0][1 - arc], ids[1]);
  const geom::ProfilePiece& piece = got.loops[0].pieces[arc];
  EXPECT_NEAR(piece.bulge, 1, 1e-9);  // half a turn counter-clockwise
  // Going counter-clockwise from (0,-5) to (0,5) through (5,0) is half a turn, hence the bulge of
  // 1.
  expectNear(piece.start, {0, -5}, "arc start", 1e-7);
  expectNear(piece.end, {0, 5}, "arc end", 1e-7);
  EXPECT_NEAR(math::distance(piece.start, {0, 0}), 5, 1e-12);
  EXPECT_EQ(got.loops[0].pieces[1 - arc].bulge, 0);
}

TEST(LoopsOf, AnEllipseTallerThanWideIsTurnedAQuarter) {
  Bench b;
  // The radii are 2 and 6, with the second one larger, so `loopsOf` makes the 6 the major axis. It
  // turns (0,6) rotated by phi into (-6 sin phi, 6 cos phi), keeps a ratio of 2/6, and moves both
  // angles back by a quarter turn.
  const double phi = 0.3;
  const auto [sketch, ids] = b.sketch([&](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Ellipse{{1, 2}, 2, 6, phi})};
  });
  const detail::RegionLoops got = loopsOfRegion(b, sketch, 0);
  ASSERT_EQ(got.loops.size(), 1u);
  ASSERT_EQ(got.loops[0].pieces.size(), 1u);
  const geom::ProfilePiece& piece = got.loops[0].pieces[0];
  ASSERT_TRUE(piece.ellipse);
  // A whole ellipse travels in `piece.ellipse`, so start, end and bulge stay at their zero
  // defaults.
  EXPECT_EQ(piece.start, math::Vector2{});
  EXPECT_EQ(piece.end, math::Vector2{});
  EXPECT_EQ(piece.bulge, 0);
  expectNear(piece.ellipse->center, {1, 2}, "centre");
  expectNear(piece.ellipse->majorAxis, {-6 * std::sin(phi), 6 * std::cos(phi)}, "major axis");
  EXPECT_NEAR(piece.ellipse->ratio, 2.0 / 6.0, 1e-15);
  const sketch::LoopPiece& from = regionOf(b, sketch, 0).outer.pieces[0];
  EXPECT_NEAR(piece.ellipse->startAngle, std::min(from.from, from.to) - M_PI / 2, 1e-15);
  EXPECT_NEAR(piece.ellipse->endAngle, std::max(from.from, from.to) - M_PI / 2, 1e-15);
  EXPECT_EQ(got.curveIds[0], Ids{ids[0]});
}

TEST(LoopsOf, ASplineCarriesARangeOnlyWhenPartOfItIsUsed) {
  Bench b;
  const sketch::Spline arch{{{0, 0}, {3, 6}, {7, 6}, {10, 0}}, true, {}};
  const auto [whole, w] = b.sketch([&](sketch::Sketch& s) {
    return Ids{draw(s, arch), draw(s, sketch::Line{{10, 0}, {0, 0}})};
  });
  const auto [part, p] = b.sketch([&](sketch::Sketch& s) {
    return Ids{draw(s, arch), draw(s, sketch::Line{{-1, 3}, {11, 3}})};
  });
  const detail::RegionLoops wholeLoops = loopsOfRegion(b, whole, 0);
  // Pieces may come in either order, so the spline piece is found through its curve id.
  const std::size_t ws = wholeLoops.curveIds[0][0] == w[0] ? 0 : 1;
  const geom::ProfilePiece& wholePiece = wholeLoops.loops[0].pieces.at(ws);
  ASSERT_TRUE(wholePiece.spline);
  // The whole spline is used, so no parameter range is attached and the pole, knot and degree data
  // match `toBSpline`.
  EXPECT_FALSE(wholePiece.range);
  const math::Spline2 form = sketch::toBSpline(arch);
  EXPECT_EQ(wholePiece.spline->degree, form.degree);
  EXPECT_EQ(wholePiece.spline->knots, form.knots);
  EXPECT_EQ(wholePiece.spline->poles.size(), form.controlPoints.size());

  // The region above y = 3 uses the middle of the spline.
  const sketch::Profiles all = ok(b.d().sketchProfiles(part));
  std::size_t above = 0;
  while (above < all.regions.size() && all.regions[above].inside.y < 3) ++above;
  ASSERT_LT(above, all.regions.size());
  const detail::RegionLoops partLoops = detail::loopsOf(*b.d().findSketch(part), all.regions[above]);
  const std::size_t ps = partLoops.curveIds[0][0] == p[0] ? 0 : 1;
  const geom::ProfilePiece& partPiece = partLoops.loops[0].pieces.at(ps);
  ASSERT_TRUE(partPiece.range);
  // Only the middle of the spline lies above y = 3, so the range sits strictly inside the
  // parameter interval and runs forward.
  EXPECT_GT(partPiece.range->first, 0.05);
  EXPECT_LT(partPiece.range->second, 0.95);
  EXPECT_LT(partPiece.range->first, partPiece.range->second);
}

TEST(LoopsOf, PointsAndCurvesNoLongerThereAreLeftOut) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 4, 3); });
  sketch::Region region = regionOf(b, sketch, 0);
  const sketch::Sketch& s = *b.d().findSketch(sketch);
  // Points the second side at an entity id that no longer exists; `loopsOf` drops that piece and
  // its id instead of failing.
  region.outer.pieces[1].entity = 999999;  // gone
  const detail::RegionLoops got = detail::loopsOf(s, region);
  ASSERT_EQ(got.loops[0].pieces.size(), 3u);
  EXPECT_EQ(got.curveIds[0].size(), 3u);
  EXPECT_EQ(std::count(got.curveIds[0].begin(), got.curveIds[0].end(), 999999u), 0);
}

// Each region form swept by the extrusion builders: the volume is the
// region's area times the height.
TEST(ToolOf, EveryFormOfRegionLoopSweeps) {
  // The five cases cover circle, rotated ellipse either way round, elliptical arc and spline.
  // `testing::extrudeProfiles` sweeps 10 high, so each expected volume is area · 10 with a
  // relative tolerance of 1e-6.
  const struct {
    const char* what;
    std::function<Ids(sketch::Sketch&)> draw;
    double area;  // 0: the sketch's own
  } cases[] = {
      {"whole circle",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Circle{{1, 1}, 4})};
       },
       M_PI * 16},
      {"whole ellipse, taller than wide",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Ellipse{{0, 0}, 2, 5, 0.4})};
       },
       M_PI * 10},
      {"whole ellipse, wider than tall",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Ellipse{{0, 0}, 5, 2, 2.0})};
       },
       M_PI * 10},
      {"half an ellipse and a line",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::EllipticalArc{{0, 0}, 3, 6, 0, M_PI / 2, 3 * M_PI / 2}),
                    draw(s, sketch::Line{{0, -6}, {0, 6}})};
       },
       M_PI * 9},
      {"whole spline and a line",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Spline{{{0, 0}, {3, 6}, {7, 6}, {10, 0}}, true, {}}),
                    draw(s, sketch::Line{{10, 0}, {0, 0}})};
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    const auto [sketch, ids] = b.sketch(c.draw);
    // An area of 0 stands for "use the region's own computed area", for the spline, whose area has
    // no short formula.
    const double area = c.area > 0 ? c.area : regionOf(b, sketch, 0).area;
    b.compute = testing::extrudeProfiles;
    const FeatureId id = b.add("extrude", {{"profile", Profiles{b.profile(sketch, 0)}}});
    const model::Feature& f = b.run(id);
    EXPECT_EQ(f.health, FeatureHealth::ok) << f.message;
    ASSERT_EQ(b.d().cache.at(id).created.size(), 1u);
    EXPECT_NEAR(volumeOf(b.shapeOf(b.d().cache.at(id).created[0])), area * 10, area * 10 * 1e-6);
  }
}

// The same forms turned a full turn about the line x = -10 of the sketch:
// the volume is the area times the way its centroid goes round.
TEST(ToolOf, EveryFormOfRegionLoopRevolves) {
  // By Pappus, volume = area · 2π · (distance of the centroid from the axis). The axis is x = -10,
  // so the distance is `centroidX + 10`.
  const struct {
    const char* what;
    std::function<Ids(sketch::Sketch&)> draw;
    double area;
    double centroidX;
  } cases[] = {
      {"whole circle",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Circle{{1, 1}, 4})};
       },
       M_PI * 16, 1},
      {"whole ellipse, taller than wide",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::Ellipse{{0, 0}, 2, 5, 0.4})};
       },
       M_PI * 10, 0},
      {"half an ellipse and a line",
       [](sketch::Sketch& s) {
         return Ids{draw(s, sketch::EllipticalArc{{0, 0}, 3, 6, 0, M_PI / 2, 3 * M_PI / 2}),
                    draw(s, sketch::Line{{0, -6}, {0, 6}})};
       },
       M_PI * 9, -4 / M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    const auto [sketch, ids] = b.sketch(c.draw);
    core::Result<detail::Tool> got = core::refused("not run");
    b.compute = [&](RegenContext& ctx) -> core::Result<bool> {
      auto profiles = detail::profilesOf(ctx);
      if (core::isError(profiles)) return core::errorOf(profiles);
      const geom::Frame frame = detail::frameOf(core::valueOf(profiles).front().frame);
      // The sweeper lambda is what `toolOf` calls per region; here it revolves a full turn about
      // (-10,0,0) along y.
      got = detail::toolOf(ctx, core::valueOf(profiles),
                           [&](const Loops& loops) {
                             return geom::makeRevolvedTraced(frame, loops, {-10, 0, 0}, {0, 1, 0}, 0, 2 * M_PI, true);
                           },
                           {}, {});
      return true;
    };
    // An "extrude" is used only so that a feature with a profile input exists; the replaced
    // compute decides what is built.
    b.run(b.add("extrude", {{"profile", Profiles{b.profile(sketch, 0)}}}));
    ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
    const double volume = c.area * 2 * M_PI * (c.centroidX + 10);
    EXPECT_NEAR(volumeOf(core::valueOf(got).body), volume, volume * 1e-6);
  }
}

TEST(ToolOf, APartOfASplineSweepsOnlyThatPart) {
  Bench b;
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) {
    return Ids{draw(s, sketch::Spline{{{0, 0}, {3, 6}, {7, 6}, {10, 0}}, true, {}}),
               draw(s, sketch::Line{{-1, 3}, {11, 3}})};
  });
  const sketch::Profiles all = ok(b.d().sketchProfiles(sketch));
  std::size_t above = 0;
  while (above < all.regions.size() && all.regions[above].inside.y < 3) ++above;
  ASSERT_LT(above, all.regions.size());
  b.compute = testing::extrudeProfiles;
  const FeatureId id = b.add("extrude", {{"profile", Profiles{b.profile(sketch, above)}}});
  EXPECT_EQ(b.run(id).health, FeatureHealth::ok) << b.d().feature(id)->message;
  ASSERT_EQ(b.d().cache.at(id).created.size(), 1u);
  const double area = all.regions[above].area;
  // The tolerance is looser than elsewhere, 1e-4, since the region is bounded by a part of a
  // spline.
  EXPECT_NEAR(volumeOf(b.shapeOf(b.d().cache.at(id).created[0])), area * 10, area * 10 * 1e-4);
}

// Two separate rectangles of 2·2 = 4 and 3·2 = 6 give two regions. `toolOf` calls the sweeper once
// for each region and joins the results into one body with two solids and volume 10.
TEST(ToolOf, RegionsOfOneSketchBecomeOneToolNamedAfterTheirCurves) {
  Bench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    Ids made = testing::rectangle(s, 0, 0, 2, 2);
    for (std::uint64_t id : testing::rectangle(s, 5, 0, 8, 2)) made.push_back(id);
    return made;
  });
  int sweeps = 0;
  core::Result<detail::Tool> got = core::refused("not run");
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    auto profiles = detail::profilesOf(c);
    if (core::isError(profiles)) return core::errorOf(profiles);
    const geom::Frame frame = detail::frameOf(core::valueOf(profiles).front().frame);
    got = detail::toolOf(c, core::valueOf(profiles),
                         [&](const Loops& loops) {
                           ++sweeps;
                           return geom::makeExtrudedProfileAlongTraced(frame, loops, {0, 0, 1});
                         },
                         {}, {});
    return true;
  };
  const FeatureId id = b.add("extrude", {{"profile", Profiles{b.profile(sketch, 0), b.profile(sketch, 1)}}});
  b.run(id);
  EXPECT_EQ(sweeps, 2);
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  const detail::Tool& tool = core::valueOf(got);
  EXPECT_NEAR(volumeOf(tool.body), 4 + 6, 1e-9);
  EXPECT_EQ(tool.body.solidCount(), 2);
  ASSERT_EQ(tool.naming.faces.size(), static_cast<std::size_t>(tool.body.faceCount()));
  std::set<std::string> tags;
  for (const model::TagList& face : tool.naming.faces) tags.insert(face.begin(), face.end());
  // Every side face is tagged after the sketch line it came from, and the start cap gets its own
  // tag.
  for (std::uint64_t line : lines)
    EXPECT_EQ(tags.count(model::numberedTag(id, "side:" + std::to_string(line))), 1u) << line;
  EXPECT_EQ(tags.count(model::numberedTag(id, "start")), 1u);
}

// A sweep of the test's own making: a cube whose faces claim the origins given.
detail::ProfileSweeper claiming(std::vector<geom::FaceOrigin> origins, int* calls = nullptr) {
  // Each call returns a unit cube whose face origins are exactly those given, and counts itself in
  // `calls` when a counter is given.
  return [origins, calls](const Loops&) -> core::Result<geom::ProfileSweep> {
    if (calls) ++*calls;
    geom::ProfileSweep made;
    made.body = testing::box({0, 0, 0}, 1);
    made.faces = origins;
    return made;
  };
}

// The members are set up in declaration order: the bench first, then the sketch on it, then the
// extrude using that sketch's region, so this order must stay.
struct OneRegion {
  Bench b;
  FeatureId sketch = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 1, 1); }).first;
  FeatureId feature = b.add("extrude", {{"profile", Profiles{b.profile(sketch, 0)}}});
};

// As the expectations show, each origin gives its face a tag. A loop and piece with no recorded
// curve give "side:1.3", and a recorded curve gives its id. The side namer adds "@s4", a start
// origin gives "start", and the cube's fifth face, which has no origin, falls back to "?4".
TEST(ToolOf, APieceWithNoRecordedCurveIsNamedByLoopAndPiece) {
  OneRegion r;
  const detail::RegionLoops loops = loopsOfRegion(r.b, r.sketch, 0);
  core::Result<detail::Tool> got = core::refused("not run");
  r.b.compute = [&](RegenContext& c) -> core::Result<bool> {
    const model::PathNamer side = [](std::int32_t k) { return "s" + std::to_string(k); };
    got = detail::toolOf(c, ok(detail::profilesOf(c)),
                         claiming({{3, 1, 3, 0, -1}, {3, 0, 2, 1, -1}, {3, 0, 0, 0, 4}, {1, -1, -1, 0, -1}}), {}, side);
    return true;
  };
  r.b.run(r.feature);
  ASSERT_FALSE(core::isError(got));
  const model::Naming& naming = core::valueOf(got).naming;
  ASSERT_GE(naming.faces.size(), 5u);
  const FeatureId f = r.feature;
  EXPECT_EQ(naming.faces[0], model::TagList{model::numberedTag(f, "side:1.3")});
  EXPECT_EQ(naming.faces[1], model::TagList{model::numberedTag(f, "side2:" + std::to_string(loops.curveId(0, 2)))});
  EXPECT_EQ(naming.faces[2],
            model::TagList{model::numberedTag(f, "side:" + std::to_string(loops.curveId(0, 0)) + "@s4")});
  EXPECT_EQ(naming.faces[3], model::TagList{model::numberedTag(f, "start")});
  EXPECT_EQ(naming.faces[4], model::TagList{model::numberedTag(f, "?4")});
}

TEST(ToolOf, FailuresOfTheSweepAndAnEmptyResultAreTheFeatures) {
  OneRegion r;
  // The kernel failure keeps its kernel code, the refusal keeps refused, and an empty sweep
  // becomes a refusal; each message is prefixed by the type label.
  const core::Error kernel(core::code::kernel, "EXTRUDE failed in the geometry kernel");
  const struct {
    detail::ProfileSweeper sweep;
    int code;
    const char* says;
  } cases[] = {
      {[&](const Loops&) -> core::Result<geom::ProfileSweep> { return kernel; }, core::code::kernel,
       "Extrude: EXTRUDE failed in the geometry kernel"},
      {[](const Loops&) -> core::Result<geom::ProfileSweep> { return core::refused("the profile is too small"); },
       core::code::refused, "Extrude: the profile is too small"},
      {[](const Loops&) -> core::Result<geom::ProfileSweep> { return geom::ProfileSweep{}; }, core::code::refused,
       "Extrude: the swept volume is not a valid body"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    core::Result<detail::Tool> got = core::refused("not run");
    r.b.compute = [&](RegenContext& ctx) -> core::Result<bool> {
      got = detail::toolOf(ctx, ok(detail::profilesOf(ctx)), c.sweep, {}, {});
      return true;
    };
    // `forceAll` makes the unchanged feature regenerate on every pass, so each case's sweeper
    // actually runs.
    model::regenerate(r.b.d(), {.forceAll = true, .threads = 1});
    testing::expectRefusal(got, c.code, c.says);
  }
}

// Three one-by-one squares give three regions, and the cancel check turns true once two sweeps
// have run.
TEST(ToolOf, CancelledAfterARegionGivesAnEmptyToolAndSweepsNoMore) {
  Bench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    Ids made = testing::rectangle(s, 0, 0, 1, 1);
    for (std::uint64_t id : testing::rectangle(s, 3, 0, 4, 1)) made.push_back(id);
    for (std::uint64_t id : testing::rectangle(s, 6, 0, 7, 1)) made.push_back(id);
    return made;
  });
  int calls = 0;
  core::Result<detail::Tool> got = core::refused("not run");
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    got = detail::toolOf(c, ok(detail::profilesOf(c)), claiming({}, &calls), {}, {});
    return true;
  };
  b.add("extrude", {{"profile", Profiles{b.profile(sketch, 0), b.profile(sketch, 1), b.profile(sketch, 2)}}});
  model::regenerate(b.d(), {.cancel = [&] { return calls >= 2; }, .threads = 1});
  // Only two sweeps ran, so the third region was never swept; the cancelled result is an empty
  // tool, not an error.
  EXPECT_EQ(calls, 2);
  ASSERT_FALSE(core::isError(got)) << core::errorOf(got).message;
  EXPECT_TRUE(core::valueOf(got).body.isEmpty());
  EXPECT_TRUE(core::valueOf(got).naming.faces.empty());
}

TEST(JoinPieces, NoneIsAnEmptyToolAndOneIsItself) {
  Bench b;
  core::Result<detail::Tool> none = core::refused("not run"), one = none;
  const geom::Body cube = testing::box({0, 0, 0}, 2);
  b.compute = [&](RegenContext& c) -> core::Result<bool> {
    // With no pieces the result is an empty body; with one piece the body is the same
    // implementation object and the naming is passed through unchanged.
    none = detail::joinPieces(c, {}, {}, {});
    one = detail::joinPieces(c, {cube}, {model::namingByIndex("c", cube)}, {});
    return true;
  };
  b.run(b.add("extrude"));
  ASSERT_FALSE(core::isError(none));
  EXPECT_TRUE(core::valueOf(none).body.isEmpty());
  ASSERT_FALSE(core::isError(one));
  EXPECT_EQ(core::valueOf(one).body.impl(), cube.impl());
  EXPECT_EQ(core::valueOf(one).naming, model::namingByIndex("c", cube));
}

TEST(FrameOf, TakesTheSketchOriginNormalAndXAxis) {
  // The second member becomes the frame's x and the fourth its z; the third is not checked here.
  const model::SketchFrame sketch{{1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  const geom::Frame frame = detail::frameOf(sketch);
  EXPECT_EQ(frame.origin, (math::Vector3{1, 2, 3}));
  EXPECT_EQ(frame.z, (math::Vector3{1, 0, 0}));
  EXPECT_EQ(frame.x, (math::Vector3{0, 1, 0}));
}

}  // namespace
}  // namespace torv::kest::features
