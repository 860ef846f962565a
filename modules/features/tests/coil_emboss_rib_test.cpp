/*
 * Tests the coil, emboss and rib features on a FinishBench, which registers the features and helps
 * build bodies, sketches and face names. Each test adds a feature with its arguments and runs it.
 * It then checks either the exact refusal message or the shape left behind: volumes, bounds, where
 * flat faces lie, and face tags. Expected volumes are worked out by hand in the comments, so a
 * change to a sketch or block size must change them too. Most cases build a fresh bench, so a body
 * made in one case cannot change the next.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace coil_emboss_rib_test {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureHealth;
using model::FeatureId;
using model::ProfileRef;
using testing::Bench;
using testing::Ids;
using testing::Names;
using testing::ok;

// Origin index passed to `origin(root(), …)` as the coil axis; the expected heights along y below
// depend on it.
constexpr int kYAxis = 4;

// Registers the features in the bench's registry when constructed, so that "coil", "emboss" and
// "rib" can be added by name.
struct FinishBench : Bench {
  FinishBench() { registerFeatures(registry); }
  // Returns references to the sketch's first `count` profiles, in index order from 0.
  std::vector<ProfileRef> profiles(FeatureId sketch, std::size_t count = 1) {
    std::vector<ProfileRef> refs;
    for (std::size_t i = 0; i < count; ++i) refs.push_back(profile(sketch, i));
    return refs;
  }
  // Returns a one-element name list for the first face, in face order, whose geometry the
  // predicate accepts. If no face matches, it records a test failure and returns an empty list, so
  // the feature sees an unset face rather than the test crashing.
  Names faceWhere(BodyId body, const std::function<bool(const geom::FaceGeometry&)>& wanted) {
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.faceCount(); ++i)
      if (wanted(ok(geom::faceGeometry(shape, i)))) return {name(body, 0, i)};
    // ADD_FAILURE does not stop the test, so the caller still gets the empty return.
    ADD_FAILURE() << "no such face";
    return {};
  }
  // Collects pointers into `d().bodies` for the bodies whose `createdBy` is the feature; they stay
  // valid only while that list is not changed.
  std::vector<const model::DesignBody*> madeBy(FeatureId feature) {
    std::vector<const model::DesignBody*> made;
    for (const model::DesignBody& b : d().bodies)
      if (b.createdBy == feature) made.push_back(&b);
    return made;
  }
};

// Checks the health and the whole message text, so any change to a feature's wording must be made
// here too.
void expectFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, message);
}

// Streams the feature's message on failure, so a failed run says why.
void expectOk(const model::Feature& f) { EXPECT_EQ(f.health, FeatureHealth::ok) << f.message; }

// A box from `corner` with the sizes along x, y and z.
geom::Body block(Vector3 corner, Vector3 size) {
  // Only the origin is set; the rest of the frame keeps its default values.
  geom::Frame at;
  at.origin = corner;
  return ok(geom::makeBox(at, size.x, size.y, size.z));
}

// ---- coil ----

TEST(Coil, RefusesTooManyTurnsAndUnsetFigures) {
  // One bench serves all the cases: each case adds a new coil on the same sketch and axis.
  FinishBench b;
  // 3 mm tall along the axis: taller than a 2 mm pitch, so the geometry
  // refuses every coil that gets past the feature's own checks.
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 8, 3); });
  const std::string crowded =
      "Coil: the turns run into one another: the pitch must be more than the profile's height along the axis";
  // 1001 mm over a 2 mm pitch is 500.5 turns, one past the limit. 1000 mm is exactly 500 turns, so
  // it passes the count and fails on crowding instead. A pitch of 1e-9 mm counts as not more than
  // zero. Height 0 is reported before the negative revolutions.
  const struct {
    model::FeatureArguments in;
    std::string says;
  } cases[] = {
      {{{"method", std::string("pitch_height")}, {"pitch", "2 mm"}, {"height", "1001 mm"}},
       "Coil: more than 500 turns"},
      {{{"method", std::string("pitch_height")}, {"pitch", "2 mm"}, {"height", "1000 mm"}}, crowded},
      {{{"method", std::string("pitch_revolutions")}, {"revolutions", "0"}}, "Coil: Pitch is not set"},
      {{{"revolutions", "2"}, {"pitch", "1e-9 mm"}}, "Coil: Pitch must be more than zero"},
      {{{"method", std::string("height_revolutions")}, {"height", "0 mm"}, {"revolutions", "-1"}},
       "Coil: Height must be more than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    model::FeatureArguments in = c.in;
    in["profile"] = b.profiles(sketch);
    // Profile and axis are added per case, so the table holds only the figures being tested.
    in["axis"] = Ids{b.origin(b.root(), kYAxis)};
    expectFailed(b.run(b.add("coil", in)), c.says);
  }
}

// The post's y-parallel edge is raised off the sketch plane by `off`. At 1e-6 it is out of the
// plane. At 1e-8 it passes the plane check and reaches the crowding check, since the profile is 3
// tall against a 2 mm pitch. The plane tolerance therefore lies between these two values.
TEST(Coil, TheAxisMustLieInTheProfilesPlane) {
  const struct {
    double off;
    const char* says;
  } cases[] = {
      {1e-6, "Coil: the axis must lie in the profile's plane"},
      {1e-8, "Coil: the turns run into one another: the pitch must be more than the profile's height along the axis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    FinishBench b;
    // A 1 mm block at x = -50, lifted by `off` in z, so one of its edges runs along y at x = -50,
    // z = off.
    const BodyId post = b.body(block({-50, 0, c.off}, {1, 1, 1}));
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 8, 3); });
    Names edge;
    const geom::Body& shape = b.shapeOf(post);
    // Stops at the first edge whose direction is ±y and which starts at x = -50, z = off; kind 1
    // in `name` is the edge name, as against 0 for faces.
    for (int i = 0; i < shape.edgeCount() && edge.empty(); ++i) {
      const geom::EdgeGeometry g = ok(geom::edgeGeometry(shape, i));
      if (std::fabs(std::fabs(g.axis.y) - 1) < 1e-12 && std::fabs(g.start.z - c.off) < 1e-12 &&
          std::fabs(g.start.x + 50) < 1e-12)
        edge.push_back(b.name(post, 1, i));
    }
    // Exactly one edge must match, or the coil would be given the wrong axis or none.
    ASSERT_EQ(edge.size(), 1u);
    expectFailed(
        b.run(b.add("coil",
                    {{"profile", b.profiles(sketch)}, {"axis_edge", edge}, {"pitch", "2 mm"}, {"revolutions", "2"}})),
        c.says);
  }
}

// Each case gives a different pair of figures for the same spring: pitch 2 and two turns, so a
// rise of 4. In the first case no method is set and the 99 mm height goes unused; the same volume
// and top height prove it.
TEST(Coil, AnyTwoFiguresGiveTheSameSpring) {
  const struct {
    model::FeatureArguments in;
  } cases[] = {
      {{{"pitch", "2 mm"}, {"revolutions", "2"}, {"height", "99 mm"}}},
      {{{"method", std::string("height_revolutions")}, {"height", "4 mm"}, {"revolutions", "2"}}},
      {{{"method", std::string("pitch_height")}, {"pitch", "2 mm"}, {"height", "4 mm"}}},
  };
  // A 1 mm square at radius 5 to 6, two turns of pitch 2 about the y axis:
  // by Pappus, the square's area times the length its centre travels.
  const double centreRadius = 5.5, rise = 4;
  // Two turns at radius 5.5 give 22π ≈ 69.12 around; with the rise of 4 the centre line is
  // √(69.12² + 16) ≈ 69.23. The square's area is 1, so the volume is ≈ 69.23, checked to 1%.
  const double path = std::sqrt(std::pow(2 * 2 * std::numbers::pi * centreRadius, 2) + rise * rise);
  for (const auto& c : cases) {
    FinishBench b;
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 6, 1); });
    model::FeatureArguments in = c.in;
    in["profile"] = b.profiles(sketch);
    in["axis"] = Ids{b.origin(b.root(), kYAxis)};
    const FeatureId id = b.add("coil", in);
    expectOk(b.run(id));
    const auto made = b.madeBy(id);
    ASSERT_EQ(made.size(), 1u);
    // A coil makes exactly one new body, and it is a solid.
    EXPECT_EQ(made[0]->shape.kind(), geom::Body::Kind::solid);
    EXPECT_NEAR(testing::volumeOf(made[0]->shape), path, path * 1e-2);
    // The profile spans y 0 to 1 and rises 4, so the top is at 5.
    EXPECT_NEAR(made[0]->shape.bounds().max.y, 5, 1e-3);
  }
}

TEST(Coil, FlippedRisesTheOtherWayAndLeftHandedTurnsTheOtherWay) {
  struct Made {
    math::Bounds3 box;
    Vector3 centre;
  };
  // Builds a fresh bench for each combination, so the three coils do not share a document.
  const auto coil = [](bool flipped, bool leftHand) {
    FinishBench b;
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 5, 0, 6, 1); });
    const FeatureId id = b.add("coil", {{"profile", b.profiles(sketch)},
                                        {"axis", Ids{b.origin(b.root(), kYAxis)}},
                                        {"pitch", "2 mm"},
                                        {"revolutions", "1.25"},
                                        {"flipped", flipped},
                                        {"left_hand", leftHand}});
    expectOk(b.run(id));
    const auto made = b.madeBy(id);
    EXPECT_EQ(made.size(), 1u);
    // With nothing made, it returns an empty Made so the checks below fail instead of indexing an
    // empty list.
    if (made.empty()) return Made{};
    return Made{made[0]->shape.bounds(), ok(geom::massProperties(made[0]->shape)).centroid};
  };
  const Made plain = coil(false, false), flipped = coil(true, false), left = coil(false, true);
  // 1.25 turns of pitch 2 from the profile's 0 to 1: up to 3.5, or down to -2.5.
  EXPECT_NEAR(plain.box.max.y, 3.5, 1e-3);
  EXPECT_NEAR(flipped.box.min.y, -2.5, 1e-3);
  // The quarter turn past the whole one leaves the centre off the axis, on
  // the mirrored side for the other hand.
  EXPECT_GT(std::fabs(plain.centre.z), 0.1);
  // The other hand mirrors z and keeps x, within 1e-6.
  EXPECT_NEAR(left.centre.z, -plain.centre.z, 1e-6);
  EXPECT_NEAR(left.centre.x, plain.centre.x, 1e-6);
}

// ---- emboss ----

TEST(Emboss, RefusesANegativeHeightAndWrappingAFlatFace) {
  // A 100 mm cube from the origin; its top face is at z = 100.
  FinishBench b;
  const BodyId cube = b.body(testing::box({0, 0, 0}, 100));
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 10, 10, 20, 20); });
  // Selects the face whose normal points up.
  const Names top = b.faceWhere(cube, [](const geom::FaceGeometry& g) { return g.axis.z > 0.5; });
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{{"height", "-1 mm"}}, "Emboss: Height must be more than zero"},
      {{{"height", "2 mm"}, {"method", std::string("wrap")}}, "Emboss: only a cylindrical face can be wrapped round"},
  };
  // Profile and face are added per case; each case adds one more emboss to the same bench.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    model::FeatureArguments in = c.in;
    in["profile"] = b.profiles(sketch);
    in["face"] = top;
    expectFailed(b.run(b.add("emboss", in)), c.says);
  }
}

TEST(Emboss, RaisesOrCutsTheProfileOnTheFacesOwnBody) {
  const struct {
    const char* kind;
    // The 10 × 10 rectangle raised or cut 2 mm deep changes the volume by 200. An empty kind
    // leaves the argument out, and the expected +200 shows that the default raises.
    double added;
  } cases[] = {{"", 200}, {"emboss", 200}, {"engrave", -200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    FinishBench b;
    // Its top face lies in the sketch's plane.
    const BodyId cube = b.body(testing::box({0, 0, -100}, 100));
    // A second body away from the sketch must keep its 1000 mm³, showing that only the selected
    // face's body is edited.
    const BodyId other = b.body(testing::box({200, 0, 0}, 10));
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 10, 10, 20, 20); });
    model::FeatureArguments in{{"profile", b.profiles(sketch)},
                               {"face", b.faceWhere(cube, [](const geom::FaceGeometry& g) { return g.axis.z > 0.5; })},
                               {"height", "2 mm"}};
    if (*c.kind) in["kind"] = std::string(c.kind);
    const FeatureId id = b.add("emboss", in);
    expectOk(b.run(id));
    // Emboss edits the existing body and creates none.
    EXPECT_TRUE(b.madeBy(id).empty());
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(cube)), 1e6 + c.added, 1e-6);
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(other)), 1000, 1e-9);
  }
}

TEST(Emboss, WrapRollsTheProfileRoundACylindricalFace) {
  FinishBench b;
  // A cylinder of radius 10 along x, its top line 5 below the sketch plane.
  const BodyId rod = b.body(ok(geom::makeCylinder(geom::Frame{{-20, 0, -15}, {1, 0, 0}, {0, 1, 0}}, 10, 40)));
  const double before = testing::volumeOf(b.shapeOf(rod));
  // The rectangle is 4 along x (the rod's axis) and 5 across it, from y -2.5 to 2.5.
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, -2.5, 4, 2.5); });
  const Names side =
      b.faceWhere(rod, [](const geom::FaceGeometry& g) { return g.surface == geom::SurfaceKind::cylinder; });
  expectOk(b.run(
      b.add("emboss",
            {{"profile", b.profiles(sketch)}, {"face", side}, {"height", "2 mm"}, {"method", std::string("wrap")}})));
  // 5 mm round a radius of 10 is half a radian: a sector between radii 10
  // and 12, 4 mm along the axis.
  EXPECT_NEAR(testing::volumeOf(b.shapeOf(rod)) - before, 0.5 / 2 * (144 - 100) * 4, 1e-3);
}

// ---- rib ----

// An L in the sketch plane: a floor along x and a wall along y, each 5 mm
// thick, standing from z = -10 to z = 10.
geom::Body lShape() {
  // The union counts the 5 × 5 × 20 corner once: 4000 + 4000 − 500 = 7500 mm³.
  return ok(geom::unite({block({0, 0, -10}, {40, 5, 20}), block({0, 0, -10}, {5, 40, 20})}, {})).body;
}

TEST(Rib, RefusesBadCurvesThicknessAndBodies) {
  FinishBench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    return Ids{testing::draw(s, sketch::Line{{0, 0}, {10, 0}}), testing::draw(s, sketch::Line{{10, 0}, {0, 10}}),
               testing::draw(s, sketch::Line{{0, 10}, {0, 0}}),
               testing::draw(s, sketch::Arc{{50, 50}, 5, 0, 2 * std::numbers::pi}),
               testing::draw(s, sketch::Line{{8, 17}, {17, 8}})};
  });
  const Ids closed{lines[0], lines[1], lines[2]}, loopArc{lines[3]}, open{lines[4]};
  {
    SCOPED_TRACE("no body yet");
    // With no body in the document, the rib is refused before its curves or thickness are judged.
    expectFailed(b.run(b.add("rib", {{"curves", open}, {"thickness", "2 mm"}})),
                 "Rib: there is no body for the rib to stand on");
  }
  // A flat triangular region far from the L: a surface body, used only to be refused as "not a
  // solid".
  const BodyId sheet = b.body(ok(geom::makeRegion(geom::Frame{}, {[] {
                                                    geom::ProfileLoop l;
                                                    l.points = {{100, 0}, {110, 0}, {110, 10}};
                                                    return l;
                                                  }()})));
  const BodyId solid = b.body(lShape());
  const struct {
    model::FeatureArguments in;
    std::string says;
  } cases[] = {
      {{{"curves", closed}, {"thickness", "2 mm"}},
       "Rib: Curves: the curves close (a rib is drawn as an open line from the body to the body)"},
      {{{"curves", open}, {"thickness", "1e-9 mm"}}, "Rib: Thickness must be more than zero"},
      {{{"curves", open}, {"thickness", "2 mm"}, {"bodies", Ids{solid.value, sheet.value}}},
       "Rib: Bodies: " + b.d().findBody(sheet)->name + " is not a solid"},
      {{{"curves", loopArc}, {"thickness", "2 mm"}}, "Rib: Curves: the curves end where they begin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectFailed(b.run(b.add("rib", c.in)), c.says);
  }
}

TEST(Rib, FillsTheCornerTheBodyClosesInOnWhicheverSideItIs) {
  // The web is the triangle between the wall (x = 5), the floor (y = 5) and
  // the line x + y = 25: legs of 15, so 112.5 mm2, 2 mm thick.
  const struct {
    math::Vector2 from, to;
    bool flipped;
    const char* side;
  } cases[] = {
      {{5, 20}, {20, 5}, false, ""},
      {{5, 20}, {20, 5}, true, "one_side"},
      {{8, 17}, {17, 8}, false, "symmetric"},
      {{20, 5}, {5, 20}, false, "other_side"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.side) + (c.flipped ? " flipped" : ""));
    FinishBench b;
    // A surface region 50 above the L that must stay a surface after the rib.
    const BodyId sheet = b.body(ok(geom::makeRegion(geom::Frame{{0, 0, 50}}, {[] {
                                                      geom::ProfileLoop l;
                                                      l.points = {{0, 0}, {10, 0}, {10, 10}};
                                                      return l;
                                                    }()})));
    const BodyId body = b.body(lShape());
    const double before = testing::volumeOf(b.shapeOf(body));
    const auto [sketch, lines] = b.sketch([&](sketch::Sketch& s) {
      return Ids{testing::draw(s, sketch::Line{c.from, c.to})};
    });
    model::FeatureArguments in{{"curves", lines}, {"thickness", "2 mm"}, {"flipped", c.flipped}};
    if (*c.side) in["thickness_side"] = std::string(c.side);
    const FeatureId id = b.add("rib", in);
    // An omitted choice is stored as its first option; the compute reads a
    // choice that is truly unset as one side.
    if (!*c.side) b.d().feature(id)->inputs.erase("thickness_side");
    expectOk(b.run(id));
    const geom::Body& made = b.shapeOf(body);
    EXPECT_EQ(made.kind(), geom::Body::Kind::solid);
    EXPECT_NEAR(testing::volumeOf(made) - before, 225, 1e-6);
    // The web's flat faces lie where the thickness side puts them.
    const double low = std::string(c.side) == "symmetric" ? -1 : std::string(c.side) == "other_side" ? -2 : 0;
    std::vector<double> levels;
    for (int i = 0; i < made.faceCount(); ++i) {
      const geom::FaceGeometry g = ok(geom::faceGeometry(made, i));
      // Keeps the flat faces with z normals whose area is exactly the web triangle's 112.5, which
      // are the web's two flat faces.
      if (g.surface == geom::SurfaceKind::plane && std::fabs(g.axis.z) > 0.5 && std::fabs(g.area - 112.5) < 1e-6)
        levels.push_back(g.centroid.z);
    }
    std::sort(levels.begin(), levels.end());
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_NEAR(levels[0], low, 1e-9);
    EXPECT_NEAR(levels[1], low + 2, 1e-9);
    bool tagged = false;
    // At least one face of the body must carry a tag naming the rib feature.
    for (const model::TagList& tags : b.d().findBody(body)->naming.faces) tagged |= model::tagMatches(tags, id, "", "");
    EXPECT_TRUE(tagged);
    EXPECT_EQ(b.shapeOf(sheet).kind(), geom::Body::Kind::surface);
  }
}

TEST(Rib, SaysWhyNothingWasFilled) {
  // A 10 × 10 cube. The first line, at x = 20, lies outside it with nothing closing the space. The
  // second lies inside the cube, so there is no space to fill. Either way the cube keeps 10 × 10 ×
  // 20 = 2000.
  const struct {
    math::Vector2 from, to;
    const char* says;
  } cases[] = {
      {{20, 0},
       {20, 10},
       "Rib: nothing closes the rib in: the body must bound the space between it and the curves on one side of them"},
      {{2, 2}, {8, 8}, "Rib: the curves bound no space with a body: there is nothing for the rib to fill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    FinishBench b;
    const BodyId cube = b.body(block({0, 0, -10}, {10, 10, 20}));
    const auto [sketch, lines] = b.sketch([&](sketch::Sketch& s) {
      return Ids{testing::draw(s, sketch::Line{c.from, c.to})};
    });
    expectFailed(b.run(b.add("rib", {{"curves", lines}, {"thickness", "2 mm"}})), c.says);
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(cube)), 2000, 1e-6);
  }
}

// The space on both sides is closed by the ring. Unflipped fills the 100 mm² side and flipped
// fills the 300 mm² side, each 2 mm thick.
TEST(Rib, ASpaceClosedInOnBothSidesIsFilledOnTheSideTriedFirst) {
  // A square ring, inside 5 to 25, crossed at x = 10: 100 mm2 to the left of
  // the line, 300 mm2 to the right.
  const struct {
    bool flipped;
    double area;
  } cases[] = {{false, 100}, {true, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flipped);
    FinishBench b;
    const geom::Body ring =
        ok(geom::subtract(block({0, 0, -10}, {30, 30, 20}), {block({5, 5, -20}, {20, 20, 40})}, {})).body;
    const BodyId body = b.body(ring);
    const double before = testing::volumeOf(ring);
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
      return Ids{testing::draw(s, sketch::Line{{10, 5}, {10, 25}})};
    });
    expectOk(b.run(b.add("rib", {{"curves", lines},
                                 {"thickness", "2 mm"},
                                 {"thickness_side", std::string("one_side")},
                                 {"flipped", c.flipped}})));
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(body)) - before, c.area * 2, 1e-6);
  }
}

}  // namespace
}  // namespace coil_emboss_rib_test
}  // namespace torv::kest::features
