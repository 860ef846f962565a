/*
 * Tests the hole feature. The cases cover its declared inputs, placement by sketch points or by a
 * face and two edges, the extents (distance, through all, up to a face or plane), sizing from the
 * thread table, counterbores, countersinks and drill points, thread marks, and the refusals. Most
 * tests build a `HoleCube`, drill with its defaults partly overridden, and compare the volume
 * taken from the cube with cylinder and cone formulas. A refusal is checked by its code and text,
 * and usually also by showing that nothing was cut.
 */
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "torv/features/thread_feature.hpp"
#include "torv/features/thread_table.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "whole_body_fixtures.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::Ids;
using testing::Names;
using testing::volumeOf;
using testing::WholeBodyBench;

// This is the π used in every expected volume below.
constexpr double kHolePi = std::numbers::pi;

// A 100 mm cube whose top face lies on the root's XY plane, and a sketch
// there holding one point over the middle of that face.
struct HoleCube {
  // The members are initialised in declaration order: the bench first, then the cube and the
  // sketch that use it, and finally `point`, which reads `sketch`. Reordering them would read
  // members that are not yet built.
  WholeBodyBench b;
  // A corner at z = -100 with a side of 100 spans z from -100 to 0, so the top face sits on z = 0.
  BodyId cube = b.body(box({0, 0, -100}, 100));
  std::pair<FeatureId, Ids> sketch = b.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Point{{50, 50}})};
  });
  std::uint64_t point = sketch.second.front();

  // A plain hole at the point, 8 mm across and 20 mm deep; `in` adds to or
  // overrides that.
  const model::Feature& drill(model::FeatureArguments in = {}, FeatureId* made = nullptr) {
    // The defaults are a simple, untapped hole 8 mm across and 20 mm deep with a flat bottom,
    // placed at the cube's point.
    model::FeatureArguments all{{"points", Ids{point}},
                                {"type", std::string("simple")},
                                {"tap", std::string("none")},
                                {"diameter", std::string("8 mm")},
                                {"extent", std::string("distance")},
                                {"depth", std::string("20 mm")},
                                {"point", std::string("flat")}};
    // Entries in `in` replace the defaults key by key. Passing `{"points", Ids{}}` removes the
    // point placement, which is how the face-placement tests switch modes.
    for (auto& [key, value] : in) {
      // An empty list leaves the input unset.
      const auto* list = std::get_if<Ids>(&value);
      if (list && list->empty())
        all.erase(key);
      else
        all.insert_or_assign(key, value);
    }
    const FeatureId f = b.add("hole", all);
    if (made) *made = f;
    return b.run(f);
  }
  // The value 1e6 is the cube's volume, 100³. The result is the volume the hole took out, and it
  // is 0 when nothing was cut.
  double removed() { return 1e6 - volumeOf(b.shapeOf(cube)); }
};

// This is the cylinder volume π·d²/4·depth. For example, 8 across and 20 deep gives 320π, about
// 1005.3.
double boreVolume(double diameter, double depth) { return kHolePi * diameter * diameter / 4 * depth; }

TEST(HoleType, DeclaresItsInputsInOrderWithTheThreadTableAsOptions) {
  const model::FeatureType t = holeType();
  const char* keys[] = {"points",
                        "face",
                        "edge1",
                        "distance1",
                        "edge2",
                        "distance2",
                        "flipped",
                        "bodies",
                        "assembly_only",
                        "type",
                        "tap",
                        "thread",
                        "fit",
                        "diameter",
                        "counterbore_diameter",
                        "counterbore_depth",
                        "countersink_diameter",
                        "countersink_angle",
                        "extent",
                        "depth",
                        "to_face",
                        "to_plane",
                        "point",
                        "point_angle",
                        "thread_depth"};
  ASSERT_EQ(t.inputs.size(), std::size(keys));
  // Both the order and the keys must match exactly. The thread options must mirror the thread
  // table's keys and names entry by entry.
  for (std::size_t i = 0; i < t.inputs.size(); ++i) EXPECT_EQ(t.inputs[i].key, keys[i]) << i;
  EXPECT_EQ(t.input("point_angle")->when.size(), 2u);
  const model::FeatureInput& thread = *t.input("thread");
  ASSERT_EQ(thread.options.size(), threadTable().size());
  for (std::size_t i = 0; i < thread.options.size(); ++i) {
    EXPECT_EQ(thread.options[i].key, threadTable()[i].key);
    EXPECT_EQ(thread.options[i].label, threadTable()[i].name);
  }
  EXPECT_EQ(thread.defaultOption, "m6");
  EXPECT_EQ(t.input("fit")->defaultOption, "normal");
  // Choices without a default pass registration.
  model::FeatureRegistry registry;
  // Registering a fresh hole type in an empty registry must succeed.
  EXPECT_FALSE(core::isError(registry.add(holeType())));
}

TEST(Hole, AtASketchPointKeepsTheBodyAndTakesOutTheBore) {
  HoleCube h;
  FeatureId f{};
  expectFeatureOk(h.drill({}, &f));
  ASSERT_TRUE(h.b.has(h.cube));
  // The cube keeps its id and loses one bore of 8 by 20, which is 320π.
  EXPECT_NEAR(volumeOf(h.b.shapeOf(h.cube)), 1e6 - 320 * kHolePi, 1e-3);
  // Each hole's tags end in ":" followed by the id of the sketch point it stands at.
  const std::string place = ":" + std::to_string(h.point);
  EXPECT_TRUE(h.b.hasFaceTag(h.cube, model::numberedTag(f, "bore" + place)));
  EXPECT_TRUE(h.b.hasFaceTag(h.cube, model::numberedTag(f, "bottom" + place)));
}

// Started inside the body, the hole is a closed cavity: every face of the
// tool, its top disc included, becomes a face of the body.
TEST(Hole, ACavityCarriesTheTopBoreAndBottomTags) {
  WholeBodyBench b;
  // With the corner at z = -100 and a side of 110, the top lies at z = 10. The hole therefore
  // starts 10 mm inside the body, and at 20 mm deep it ends at z = -20, still inside.
  const BodyId cube = b.body(box({0, 0, -100}, 110));
  const auto [sketch, ids] = b.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Point{{50, 50}})};
  });
  const FeatureId f = b.add("hole", {{"points", Ids{ids[0]}},
                                     {"tap", std::string("none")},
                                     {"diameter", std::string("8 mm")},
                                     {"extent", std::string("distance")},
                                     {"depth", std::string("20 mm")}});
  expectFeatureOk(b.run(f));
  EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 110.0 * 110 * 110 - 320 * kHolePi, 1e-3);
  for (const char* role : {"top", "bore", "bottom"})
    EXPECT_TRUE(b.hasFaceTag(cube, model::numberedTag(f, std::string(role) + ":" + std::to_string(ids[0])))) << role;
}

TEST(Hole, SizesForAThreadByTapAndFit) {
  // Expected diameters for M6. Tapped gives 5. Clearance gives 6.4 for close, 6.6 for normal and 7
  // for loose, and an unset fit gives the same 6.6 as normal.
  const struct {
    const char* tap;
    const char* fit;  // empty: unset
    double diameter;
  } cases[] = {
      {"tapped", "", 5},         {"clearance", "", 6.6},       {"clearance", "close", 6.4},
      {"clearance", "loose", 7}, {"clearance", "normal", 6.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tap) + " " + c.fit);
    HoleCube h;
    const FeatureId f = h.b.add("hole", {{"points", Ids{h.point}},
                                         {"tap", std::string(c.tap)},
                                         {"thread", std::string("m6")},
                                         {"extent", std::string("distance")},
                                         {"depth", std::string("20 mm")}});
    // `store` writes the fit without the checks that adding a feature applies. With an empty fit,
    // the key is erased so that the feature holds no fit input at all.
    if (*c.fit)
      h.b.store(f, "fit", std::string(c.fit));
    else
      h.b.design->feature(f)->inputs.erase("fit");
    expectFeatureOk(h.b.run(f));
    EXPECT_NEAR(h.removed(), boreVolume(c.diameter, 20), 1e-3);
  }
}

TEST(Hole, AThreadKeyTheTableLacksIsRefused) {
  HoleCube h;
  const FeatureId f = h.b.add("hole", {{"points", Ids{h.point}},
                                       {"tap", std::string("tapped")},
                                       {"extent", std::string("distance")},
                                       {"depth", std::string("20 mm")}});
  // As a file written elsewhere may hold it.
  h.b.store(f, "thread", std::string("M8"));
  expectFeatureRefused(h.b, h.b.run(f), core::code::refused, "Hole: Thread is not a thread this program has");
  // The refusal leaves the cube whole.
  EXPECT_NEAR(h.removed(), 0, 1e-6);
}

TEST(Hole, ThroughAllGoesRightThroughAndNeedsSomethingInFront) {
  HoleCube through;
  // Through all cuts the cube's full height of 100 mm.
  expectFeatureOk(through.drill({{"extent", std::string("through_all")}}));
  EXPECT_NEAR(through.removed(), boreVolume(8, 100), 1e-3);

  HoleCube flipped;
  // Flipped reverses the hole's direction, so no body lies ahead of it, and the cube stays uncut.
  expectFeatureRefused(flipped.b, flipped.drill({{"extent", std::string("through_all")}, {"flipped", true}}),
                       core::code::refused, "Hole: there is nothing in front of the hole to go through");
  EXPECT_NEAR(flipped.removed(), 0, 1e-6);
}

TEST(Hole, ToAFaceEndsOnItsPlaneAndAPlaneBehindIsRefused) {
  HoleCube h;
  // A face 30 mm down, of a body the hole is not given.
  const BodyId below = h.b.body(box({200, 0, -40}, 10));
  const model::SubshapeName floor = h.b.faceName(below, {0, 0, 1});
  // "bodies" limits the cut to the cube. The face's body is only a target, and it keeps its full
  // 10³ = 1000.
  expectFeatureOk(h.drill({{"bodies", Ids{h.cube.value}}, {"extent", std::string("to")}, {"to_face", Names{floor}}}));
  EXPECT_NEAR(h.removed(), boreVolume(8, 30), 1e-3);
  EXPECT_NEAR(volumeOf(h.b.shapeOf(below)), 1000, 1e-6);

  // The XY plane holds the hole's start.
  HoleCube behind;
  // Origin entry 0 is the XY plane, at z = 0, which is where the hole starts. The plane is
  // therefore not in front of it.
  const std::uint64_t xy = behind.b.origin(behind.b.root(), 0);
  expectFeatureRefused(behind.b, behind.drill({{"extent", std::string("to")}, {"to_plane", Ids{xy}}}),
                       core::code::refused, "Hole: the face or plane it goes to is not in front of the hole");
}

// To a slanted face on the plane x - z = 60: a hole at x = 10 ends 50 deep,
// one at x = 50 10 deep, and one at x = 90 would start beyond the plane.
TEST(Hole, EveryPlaceGetsItsOwnDepthAndOneBadPlaceCutsNothing) {
  // Each HoleCube lives on the heap and is returned whole, because `*ended` points into its
  // design. The feature must still exist while the caller checks it.
  const auto run = [](std::vector<double> xs, const model::Feature** ended) {
    auto h = std::make_unique<HoleCube>();
    Ids points;
    (void)testing::ok(h->b.d().editSketch(h->sketch.first, [&](sketch::Sketch& s) -> core::Result<bool> {
      // The points go into the cube's existing sketch, each at y = 50, next to its first point.
      for (double x : xs) points.push_back(testing::draw(s, sketch::Point{{x, 50}}));
      return true;
    }));
    // A quarter-π turn about y takes the slab's x = 10 face to one with normal (√½, 0, -√½), on
    // which x - z = 10√2. Shifting by 60 - 10√2 in x moves that face onto x - z = 60. The shift of
    // 200 in y keeps the slab clear of the cube.
    const math::Matrix4 turn = math::Matrix4::rotation({0, 1, 0}, kHolePi / 4);
    const geom::Body slab = testing::ok(box({0, 0, 0}, 10).transformed(turn));
    const double along = 60 - 10 * std::sqrt(2.0);
    const BodyId slant = h->b.body(testing::ok(slab.transformed(math::Matrix4::translation({along, 200, 0}))));
    const double half = std::sqrt(0.5);
    *ended = &h->drill({{"points", points},
                        {"bodies", Ids{h->cube.value}},
                        {"extent", std::string("to")},
                        {"to_face", Names{h->b.faceName(slant, {half, 0, -half})}}});
    return h;
  };
  const model::Feature* ended = nullptr;
  auto two = run({10, 50}, &ended);
  expectFeatureOk(*ended);
  // The two holes at x = 10 and x = 50 each get their own depth, 50 and 10.
  EXPECT_NEAR(two->removed(), boreVolume(8, 50) + boreVolume(8, 10), 1e-2);

  auto three = run({10, 50, 90}, &ended);
  expectFeatureRefused(three->b, *ended, core::code::refused,
                       "Hole: the face or plane it goes to is not in front of the hole");
  // One place beyond the plane refuses the whole feature, and none of the three holes is cut.
  EXPECT_NEAR(three->removed(), 0, 1e-6);
}

TEST(Hole, PlacementIsGivenExactlyOneWay) {
  HoleCube neither;
  // Neither "points" nor "face" is given, so the feature has no place.
  const FeatureId f = neither.b.add("hole", {{"tap", std::string("none")}, {"diameter", std::string("8 mm")}});
  expectFeatureRefused(neither.b, neither.b.run(f), core::code::refused, "Hole: neither Points nor Face is set");

  HoleCube both;
  // `drill` already sets "points", so adding a face gives both.
  expectFeatureRefused(both.b, both.drill({{"face", Names{both.b.faceName(both.cube, {0, 0, 1})}}}),
                       core::code::refused, "Hole: both Points and Face are set: its place is given one way");

  WholeBodyBench lines;
  lines.body(box({0, 0, -100}, 100));
  const auto [sketch, ids] = lines.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Line{{10, 10}, {20, 10}})};
  });
  // The point id here belongs to a line, and the refusal names the entity's kind.
  const FeatureId l = lines.add("hole", {{"points", Ids{ids[0]}},
                                         {"tap", std::string("none")},
                                         {"diameter", std::string("8 mm")},
                                         {"extent", std::string("distance")},
                                         {"depth", std::string("20 mm")}});
  expectFeatureRefused(lines, lines.run(l), core::code::refused,
                       "Hole: Points: the sketch entity is a line, not a point");
}

// The copies of a patterned point are drilled too, named after it.
TEST(Hole, APatternedPointGivesAHoleAtEveryCopy) {
  HoleCube h;
  model::RectangularPatternSpec pattern;
  pattern.sources = {h.point};
  // The spacing direction is not given here, but the volume check shows that all three holes fall
  // inside the cube.
  pattern.count = "3";
  pattern.spacing = "20 mm";
  (void)testing::ok(h.b.d().addRectangularSketchPattern(h.sketch.first, pattern));
  FeatureId f{};
  expectFeatureOk(h.drill({}, &f));
  EXPECT_NEAR(h.removed(), 3 * boreVolume(8, 20), 1e-2);
  const std::string id = std::to_string(h.point);
  // The pattern's copies take the point's id with ".1" and ".2". A count of 3 includes the
  // original, so ".3" must not exist.
  for (const std::string& name : {id, id + ".1", id + ".2"})
    EXPECT_TRUE(h.b.hasFaceTag(h.cube, model::numberedTag(f, "bore:" + name))) << name;
  EXPECT_FALSE(h.b.hasFaceTag(h.cube, model::numberedTag(f, "bore:" + id + ".3")));
}

// On the top face, 10 mm from its x = 0 edge and 20 mm from its y = 0 edge.
TEST(Hole, OnAFaceStandsAtTheDistancesFromTwoEdges) {
  HoleCube h;
  FeatureId f{};
  const Vector3 up{0, 0, 1};
  // The empty point list removes the default placement. The edge between the top face and the -x
  // face lies on x = 0, and the one with the -y face lies on y = 0.
  expectFeatureOk(h.drill({{"points", Ids{}},
                           {"face", Names{h.b.faceName(h.cube, up)}},
                           {"edge1", Names{h.b.edgeName(h.cube, up, {-1, 0, 0})}},
                           {"distance1", std::string("10 mm")},
                           {"edge2", Names{h.b.edgeName(h.cube, up, {0, -1, 0})}},
                           {"distance2", std::string("20 mm")}},
                          &f));
  EXPECT_NEAR(h.removed(), boreVolume(8, 20), 1e-3);
  // A face-placed hole tags its bore with "face" in place of a point id, and the bore's axis
  // origin should sit at (10, 20).
  const int bore = h.b.faceTagged(h.cube, model::numberedTag(f, "bore:face"));
  ASSERT_GE(bore, 0);
  const geom::FaceGeometry g = testing::ok(geom::faceGeometry(h.b.shapeOf(h.cube), bore));
  EXPECT_NEAR(g.origin.x, 10, 1e-6);
  EXPECT_NEAR(g.origin.y, 20, 1e-6);
}

TEST(Hole, TwoParallelEdgesFixNoPlace) {
  HoleCube h;
  const Vector3 up{0, 0, 1};
  // The edges next to the -x and +x faces lie on x = 0 and x = 100. Both run along y, so their
  // distances cannot fix a single point.
  expectFeatureRefused(h.b,
                       h.drill({{"points", Ids{}},
                                {"face", Names{h.b.faceName(h.cube, up)}},
                                {"edge1", Names{h.b.edgeName(h.cube, up, {-1, 0, 0})}},
                                {"distance1", std::string("10 mm")},
                                {"edge2", Names{h.b.edgeName(h.cube, up, {1, 0, 0})}},
                                {"distance2", std::string("20 mm")}}),
                       core::code::refused, "Hole: the two edges are parallel: they do not fix a place");
}

// Each edge is read before its distance; a round edge places nothing.
TEST(Hole, OnAFaceTheEdgesMustBeGivenAndStraight) {
  HoleCube h;
  geom::Frame at;
  at.origin = {300, 0, 0};
  const BodyId rod = h.b.body(testing::ok(geom::makeCylinder(at, 2, 5)));
  // This scans every edge and keeps the last circular one found on the cylinder.
  int round = -1;
  for (int e = 0; e < h.b.shapeOf(rod).edgeCount(); ++e)
    if (testing::ok(geom::edgeGeometry(h.b.shapeOf(rod), e)).curve == geom::CurveKind::circle) round = e;
  ASSERT_GE(round, 0);
  const Vector3 up{0, 0, 1};
  const model::SubshapeName top = h.b.faceName(h.cube, up);
  const model::SubshapeName straight = h.b.edgeName(h.cube, up, {-1, 0, 0});
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{{"edge1", Names{straight}}, {"distance1", std::string("10 mm")}}, "Hole: Edge 2 is not set"},
      {{{"edge1", Names{h.b.name(rod, 1, round)}}, {"distance1", std::string("10 mm")}},
       "Hole: Edge 1: the edge is not straight"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case gets its own copy so that the face and the emptied point list can be added to it.
    model::FeatureArguments in = c.in;
    in["points"] = Ids{};
    in["face"] = Names{top};
    expectFeatureRefused(h.b, h.drill(in), core::code::refused, c.says);
  }
}

// A counterbore 16 across and 5 deep on an 8 mm hole; a countersink 16
// across, 90 degrees: a cone 4 mm deep. An angled point adds a cone below
// the bore.
TEST(Hole, CounterboreCountersinkAndDrillPoint) {
  HoleCube bored;
  expectFeatureOk(bored.drill({{"type", std::string("counterbore")},
                               {"counterbore_diameter", std::string("16 mm")},
                               {"counterbore_depth", std::string("5 mm")}}));
  // The counterbore takes 16 across for 5 mm, and the 8 mm hole takes the remaining 15 of the 20.
  EXPECT_NEAR(bored.removed(), boreVolume(16, 5) + boreVolume(8, 15), 1e-2);
  HoleCube shallow;
  expectFeatureRefused(shallow.b,
                       shallow.drill({{"type", std::string("counterbore")},
                                      {"counterbore_diameter", std::string("6 mm")},
                                      {"counterbore_depth", std::string("5 mm")}}),
                       core::code::refused, "Hole: the counterbore must be wider than the hole");

  HoleCube sunk;
  expectFeatureOk(sunk.drill({{"type", std::string("countersink")}, {"countersink_diameter", std::string("16 mm")}}));
  // The cone from radius 8 down to 4 over 4 mm replaces 4 mm of the bore.
  const double cone = kHolePi * 4 / 3 * (64 + 32 + 16);
  EXPECT_NEAR(sunk.removed(), cone + boreVolume(8, 16), 1e-2);

  HoleCube pointed;
  expectFeatureOk(pointed.drill({{"point", std::string("angled")}}));
  // The tip cone has radius 4 and a height of 4 / tan 59°, so its side makes 59° with the axis.
  // Its volume is π·4²·tip/3.
  const double tip = 4 / std::tan(59 * kHolePi / 180);
  EXPECT_NEAR(pointed.removed(), boreVolume(8, 20) + kHolePi * 16 * tip / 3, 1e-2);
}

TEST(Hole, ATappedHoleIsMarkedWithItsThread) {
  HoleCube h;
  FeatureId f{};
  expectFeatureOk(h.drill(
      {{"tap", std::string("tapped")}, {"thread", std::string("m6")}, {"thread_depth", std::string("12 mm")}}, &f));
  // One tapped hole gives one mark on the cube. The mark's length comes from "thread_depth" and it
  // is internal.
  const std::vector<model::Cosmetic> marks = tappedHoleMarks(h.b.d(), *h.b.d().feature(f));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].body, h.cube);
  EXPECT_NEAR(marks[0].length, 12, 1e-9);
  EXPECT_TRUE(marks[0].internal);
  // The thread starts at the hole's mouth and runs down into it.
  EXPECT_NEAR(marks[0].origin.z, 0, 1e-6);
}

TEST(Hole, MeetingNoBodyIsRefused) {
  HoleCube h;
  // Flipped points away from the only body, so there is nothing to cut.
  expectFeatureRefused(h.b, h.drill({{"flipped", true}}), core::code::refused, "Hole: it meets no body to cut");
}

}  // namespace
}  // namespace torv::kest::features
