/*
 * Tests the loft feature: its end conditions, its refusals, the volumes it makes, the naming of
 * its side faces and the polyline form of profile loops. LoftBench extends ProfileBench by
 * registering a probe type that copies the loft type's inputs. The probe's compute runs the same
 * sections, ends and normals helpers as the loft and keeps their result in normals. Tests either
 * run the probe and read normals, or add the real "loft" type and check the bodies it leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "profile_fixture.hpp"
#include "profile_steps.hpp"
#include "torv/features/profile_features.hpp"

namespace torv::kest::features {
namespace {

using profiletest::expectProfileFailed;
using profiletest::expectProfileOk;
using profiletest::ProfileBench;
using model::FeatureId;
using testing::draw;
using testing::Ids;
using testing::volumeOf;

using LoftArgs = model::FeatureArguments;

// A 20 by 20 square centred on the origin, drawn as four lines.
Ids loftSquare(sketch::Sketch& s) { return testing::rectangle(s, -10, -10, 10, 10); }
// One circle of radius 5, a single closed piece with no lines or arcs.
Ids loftCircle(sketch::Sketch& s) { return Ids{draw(s, sketch::Circle{{0, 0}, 5})}; }
// Three lines, so a triangle section has one piece fewer than the square.
Ids loftTriangle(sketch::Sketch& s) {
  return {draw(s, sketch::Line{{-10, -10}, {10, -10}}), draw(s, sketch::Line{{10, -10}, {0, 10}}),
          draw(s, sketch::Line{{0, 10}, {-10, -10}})};
}

// Sections drawn on the XY plane and on a plane 10 mm above it. The probe
// type declares the loft's inputs and records its end conditions.
struct LoftBench : ProfileBench {
  // Holds "not run" until the probe computes, so a run that never reaches compute shows up as this
  // refusal.
  core::Result<geom::LoftNormals> normals = core::refused("not run");

  LoftBench() {
    // Copying loftType keeps its inputs and defaults, and only the key and compute change, so both
    // types accept the same arguments.
    model::FeatureType probe = loftType();
    probe.key = "loft_probe";
    probe.compute = [this](model::RegenContext& c) -> core::Result<bool> {
      normals = endConditions(c);
      return true;
    };
    // A clash on registration fails the test but the bench is still built.
    EXPECT_FALSE(core::isError(registry.add(std::move(probe))));
  }

  // Each step hands back the first error unchanged, so a refusal from profiles, sections or ends
  // reaches normals with its own message. loftNormals runs only once all three have succeeded.
  static core::Result<geom::LoftNormals> endConditions(model::RegenContext& c) {
    auto profiles = c.inputProfiles("profiles");
    if (core::isError(profiles)) return core::errorOf(profiles);
    auto sections = detail::loftSections(c, core::valueOf(profiles));
    if (core::isError(sections)) return core::errorOf(sections);
    auto ends = detail::loftEnds(c);
    if (core::isError(ends)) return core::errorOf(ends);
    return detail::loftNormals(c, core::valueOf(ends), core::valueOf(sections));
  }

  std::vector<model::ProfileRef> sections(Ids (*low)(sketch::Sketch&), Ids (*high)(sketch::Sketch&)) {
    const FeatureId below = sketch(low).first;
    // Placing the second sketch on planeAt(10) puts the section centres 10 mm apart, which the
    // weight cases below scale.
    const FeatureId above = sketch(high, planeAt(10).value).first;
    // Only the first profile of each sketch is used as its section.
    return {profiles(below).front(), profiles(above).front()};
  }
  FeatureId loft(std::string_view type, std::vector<model::ProfileRef> through, LoftArgs more) {
    more.emplace("profiles", std::move(through));
    return add(type, more);
  }
};

TEST(LoftEnds, EndConditionsFollowShapeAndDirections) {
  // Modes expected: ruled gives 0 whatever else is set; free ends give 1; Direction at the start
  // only gives 2, at the end only 3, at both 4, and 6 once a weight is also given. A weight
  // multiplies the 10 mm between centres, so 2 gives 20 and 0.5 gives 5, while the unweighted end
  // reads 0. The ruled case with weight "0", which is refused elsewhere, shows that weights are
  // then ignored.
  const struct {
    const char* what;
    Ids (*low)(sketch::Sketch&);
    Ids (*high)(sketch::Sketch&);
    LoftArgs args;
    int mode;
    double startAmount, endAmount;
  } cases[] = {
      {"circles, free ends", loftCircle, loftCircle, {}, 1, 0, 0},
      {"ruled", loftCircle, loftCircle, {{"shape", std::string("ruled")}, {"start", std::string("direction")}}, 0, 0, 0},
      {"ruled never reads a weight",
       loftSquare,
       loftSquare,
       {{"shape", std::string("ruled")}, {"start", std::string("direction")}, {"start_weight", std::string("0")}},
       0,
       0,
       0},
      {"squares, start square", loftSquare, loftSquare, {{"start", std::string("direction")}}, 2, 0, 0},
      {"squares, end square", loftSquare, loftSquare, {{"end", std::string("direction")}}, 3, 0, 0},
      {"squares, both square",
       loftSquare,
       loftSquare,
       {{"start", std::string("direction")}, {"end", std::string("direction")}},
       4,
       0,
       0},
      {"a start weight scales the distance between the first two centres",
       loftSquare,
       loftSquare,
       {{"start", std::string("direction")}, {"end", std::string("direction")}, {"start_weight", std::string("2")}},
       6,
       20,
       0},
      {"an end weight",
       loftSquare,
       loftSquare,
       {{"start", std::string("direction")}, {"end", std::string("direction")}, {"end_weight", std::string("0.5")}},
       6,
       0,
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoftBench b;
    profiletest::expectProfileOk(b.run(b.loft("loft_probe", b.sections(c.low, c.high), c.args)));
    const geom::LoftNormals& got = testing::ok(b.normals);
    EXPECT_EQ(got.mode, c.mode);
    EXPECT_NEAR(got.startWeight, c.startAmount, 1e-9);
    EXPECT_NEAR(got.endWeight, c.endAmount, 1e-9);
    // Both angles are compared exactly to π/2 in every case, so any rounding in how they are set
    // would fail.
    EXPECT_EQ(got.startAngle, 1.5707963267948966);
    EXPECT_EQ(got.endAngle, 1.5707963267948966);
  }
}

TEST(LoftEnds, RefusalsOfTheEndConditions) {
  // Circles are refused for Direction because they are not lines and arcs. The square and the
  // triangle are refused because they have 4 and 3 pieces. With both ends set, only the start is
  // named. A weight is refused at zero or below, and also when only one end is Direction.
  const struct {
    const char* says;
    Ids (*low)(sketch::Sketch&);
    Ids (*high)(sketch::Sketch&);
    LoftArgs args;
  } cases[] = {
      {"Loft: Start: Direction needs sections of lines and arcs with the same number of pieces", loftCircle,
       loftCircle, {{"start", std::string("direction")}}},
      {"Loft: End: Direction needs sections of lines and arcs with the same number of pieces", loftSquare,
       loftTriangle, {{"end", std::string("direction")}}},
      {"Loft: Start: Direction needs sections of lines and arcs with the same number of pieces", loftSquare,
       loftTriangle, {{"start", std::string("direction")}, {"end", std::string("direction")}}},
      {"Loft: Start weight must be more than zero", loftSquare, loftSquare,
       {{"start", std::string("direction")}, {"start_weight", std::string("0")}}},
      {"Loft: End weight must be more than zero", loftSquare, loftSquare,
       {{"end", std::string("direction")}, {"end_weight", std::string("-1")}}},
      {"Loft: Start weight needs both ends set to Direction", loftSquare, loftSquare,
       {{"start", std::string("direction")}, {"start_weight", std::string("2")}}},
      {"Loft: End weight needs both ends set to Direction", loftSquare, loftSquare,
       {{"end", std::string("direction")}, {"end_weight", std::string("2")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    LoftBench b;
    // The run's own result is not checked here. The refusal is read from normals, which the probe
    // fills even on a refusal because its compute returns true.
    b.run(b.loft("loft_probe", b.sections(c.low, c.high), c.args));
    testing::expectRefusal(b.normals, core::code::refused, c.says);
  }
}

TEST(LoftFeature, SectionsMakeTheBodiesTheyShould) {
  const struct {
    const char* what;
    Ids (*low)(sketch::Sketch&);
    LoftArgs args;
    double volume;
  } cases[] = {
      {"two circles, smooth", loftCircle, {}, 250 * M_PI},
      {"two squares, ruled", loftSquare, {{"shape", std::string("ruled")}}, 4000},
      {"two squares leaving the first square to it", loftSquare, {{"start", std::string("direction")}}, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoftBench b;
    expectProfileOk(b.run(b.loft("loft", b.sections(c.low, c.low), c.args)));
    ASSERT_EQ(b.bodies().size(), 1u);
    // The tolerance is relative: 0.1% of the expected volume.
    EXPECT_NEAR(volumeOf(b.bodies().front()), c.volume, 1e-3 * c.volume);
  }
}

TEST(LoftFeature, OneSectionAndAPointMakeAPyramid) {
  LoftBench b;
  const FeatureId top = b.sketch(loftSquare, b.planeAt(10).value).first;
  // Origin object 6 is used as the apex point. A 400 mm² base 10 mm from it gives 400·10/3 =
  // 4000/3.
  expectProfileOk(b.run(b.loft("loft", b.profiles(top), {{"point", std::vector<std::uint64_t>{b.origin(6)}}})));
  ASSERT_EQ(b.bodies().size(), 1u);
  EXPECT_NEAR(volumeOf(b.bodies().front()), 4000.0 / 3, 1e-6);
}

TEST(LoftFeature, CountsAndHolesAreRefused) {
  LoftBench b;
  const FeatureId low = b.sketch(loftSquare).first;
  const FeatureId high = b.sketch(loftSquare, b.planeAt(10).value).first;
  // A third sketch, 20 mm up, has the square with a radius 2 circle inside it, so one of its
  // regions has a hole.
  const FeatureId holed = b.sketch(
                               [](sketch::Sketch& s) {
                                 Ids made = loftSquare(s);
                                 made.push_back(draw(s, sketch::Circle{{0, 0}, 2}));
                                 return made;
                               },
                               b.planeAt(20).value)
                              .first;
  const sketch::Profiles regions = testing::ok(b.d().sketchProfiles(holed));
  std::size_t withHole = 0;
  while (withHole < regions.regions.size() && regions.regions[withHole].holes.empty()) ++withHole;
  ASSERT_LT(withHole, regions.regions.size());
  const std::vector<std::uint64_t> point{b.origin(6)};
  const struct {
    const char* says;
    std::vector<model::ProfileRef> through;
    bool withPoint;
  } cases[] = {
      {"Loft: Profiles is not set", {}, false},
      {"Loft: Profiles: a loft needs two sections or more, or one and a point", b.profiles(low), false},
      {"Loft: Point: with a point the loft takes one section", {b.profiles(low)[0], b.profiles(high)[0]}, true},
      {"Loft: Profiles: a section with a hole in it cannot be lofted",
       {b.profiles(low)[0], b.profiles(high)[0], testing::ok(b.d().profileRefOf(holed, withHole))},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    LoftArgs args;
    // A point is added only in the case that also gives two sections, which is refused because a
    // point takes a single section.
    if (c.withPoint) args.emplace("point", point);
    // An empty list is stored as a file may hold it: adding one is refused.
    const FeatureId id = b.loft("loft", c.through.empty() ? b.profiles(low) : c.through, args);
    if (c.through.empty()) b.d().feature(id)->inputs["profiles"] = std::vector<model::ProfileRef>{};
    expectProfileFailed(b.run(id), c.says);
    // Deleting each loft before the next case keeps the cases apart. Variant index 0 is what the
    // assertion accepts as success.
    ASSERT_TRUE(b.d().deleteFeature(id).index() == 0);
  }
}

TEST(LoftSideName, TheSketchCurveOrSectionDotPiece) {
  // curveIds holds loops of curve ids for section 0 only; section 1 has no loops.
  std::vector<detail::LoftSectionRecord> sections(2);
  sections[0].loops.curveIds = {{7, 0, 9}};
  // A non-zero curve id is written as it stands. An id of 0, a section with no loops, or an index
  // out of range gives "section.piece" instead, with negative numbers printed as they are.
  EXPECT_EQ(detail::loftSideName(sections, 0, 0), "7");
  EXPECT_EQ(detail::loftSideName(sections, 0, 2), "9");
  EXPECT_EQ(detail::loftSideName(sections, 0, 1), "0.1");
  EXPECT_EQ(detail::loftSideName(sections, 1, 2), "1.2");
  EXPECT_EQ(detail::loftSideName(sections, -1, 3), "-1.3");
  EXPECT_EQ(detail::loftSideName(sections, 2, -1), "2.-1");
}

TEST(PolylineForm, LinesAndArcsThatMeetBecomeVerticesAndBulges) {
  geom::ProfileLoop run;
  // Three pieces that meet end to start, the middle one with bulge 0.5.
  run.pieces = {{.start = {0, 0}, .end = {4, 0}}, {.start = {4, 0}, .end = {4, 4}, .bulge = 0.5},
                {.start = {4, 4}, .end = {0, 0}}};
  const geom::ProfileLoop got = polylineForm(run);
  // On success the pieces are cleared and each vertex takes the bulge of the piece that starts
  // there, giving 0, 0.5 and 0.
  EXPECT_TRUE(got.pieces.empty());
  ASSERT_EQ(got.points.size(), 3u);
  testing::expectNear(got.points[1], {4, 0}, "second vertex");
  EXPECT_EQ(got.bulges, (std::vector<double>{0, 0.5, 0}));

  geom::ProfileLoop gap = run;
  gap.pieces[2].end = {0, 1e-6};
  // A 1e-6 gap at the closing joint is already enough to keep the loop as pieces.
  EXPECT_EQ(polylineForm(gap).pieces.size(), 3u);
  geom::ProfileLoop curved = run;
  curved.pieces[1].ellipse = geom::EllipseArc2{};
  // An elliptical piece cannot be written as a bulge, so the pieces are kept.
  EXPECT_EQ(polylineForm(curved).pieces.size(), 3u);
  geom::ProfileLoop circle;
  circle.points = {{1, 0}, {-1, 0}};
  circle.bulges = {1, 1};
  // A loop already in point form, here two half-circle bulges of 1, keeps the same points.
  EXPECT_EQ(polylineForm(circle).points, circle.points);
}

}  // namespace
}  // namespace torv::kest::features
