/*
 * Tests the chamfer feature on a 10 mm cube through the FinishBench fixture, checking top-face
 * areas and removed volumes against hand-worked bevels. The cases cover refusal with nothing
 * selected, an equal bevel, base-face and flip handling for the two-distance and distance-angle
 * types, and the base face chosen by name when none decides. They also check that a two-way bevel
 * with a free edge changes no body, and that collectChamferEdge keeps the first record of an edge
 * seen twice.
 */
#include "chamfer_feature.hpp"

#include <cmath>
#include <numbers>
#include <string>

#include "finishing_fixtures.hpp"
#include "torv/geom/profile.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::FinishBench;
using testing::Names;
using testing::ok;
using testing::volumeOf;

// The up and front directions passed to faceName and edgeName to name the cube's top face, front
// face and the edge between them.
constexpr Vector3 kChamferUp{0, 0, 1};
constexpr Vector3 kChamferFront{0, -1, 0};

// A cube and the chamfer of its top front edge with the arguments added.
struct ChamferCase {
  FinishBench b;
  // The cube spans 0 to 10 on each axis, so each face has 100 mm² of area and the body has 1000
  // mm³ of volume.
  BodyId cube = b.body(box({0, 0, 0}, 10));

  model::FeatureArguments edge(model::FeatureArguments in) {
    in["edges"] = Names{b.edgeName(cube, kChamferUp, kChamferFront)};
    return in;
  }
  // The top face's area: 10 mm times what the bevel left of its width.
  double topArea() { return ok(geom::faceGeometry(b.shapeOf(cube), b.faceIndex(cube, kChamferUp))).area; }
  // Adds and runs a chamfer on the top front edge, then measures what remains of the top face.
  double runTopArea(model::FeatureArguments in) {
    expectFeatureOk(b.run(b.add("chamfer", edge(std::move(in)))));
    return topArea();
  }
};

TEST(Chamfer, NeitherEdgesNorFacesIsRefused) {
  ChamferCase c;
  const FeatureId f = c.b.add("chamfer", {{"distance", std::string("1 mm")}});
  expectFeatureRefused(c.b, c.b.run(f), core::code::refused, "Chamfer: neither Edges nor Faces is set");
}

TEST(Chamfer, BevelsAnEdgeEquallyKeepingTheBody) {
  ChamferCase c;
  // A 2 mm bevel leaves 8 mm of the top's width, so 10 × 8 = 80. It removes a triangle of 0.5 × 2
  // × 2 along the 10 mm edge, which is 20 mm³.
  EXPECT_NEAR(c.runTopArea({{"distance", std::string("2 mm")}}), 80, 1e-6);
  EXPECT_NEAR(volumeOf(c.b.shapeOf(c.cube)), 1000 - 0.5 * 2 * 2 * 10, 1e-6);
}

// With the top as the base face, 1 and 3 mm leave 9 mm of top (90). Flipped, the 3 mm lands on the
// top and leaves 70. Either way the removed volume is 0.5 × 1 × 3 × 10 = 15.
TEST(Chamfer, MeasuresDistanceOnTheBaseFaceAndFlippedOnTheOther) {
  const struct {
    const char* type;
    bool flipped;
    double top, removed;
  } cases[] = {
      {"two_distances", false, 90, 15},
      {"two_distances", true, 70, 15},
      // 2 mm on the top at 30 degrees to it: 2 tan 30 down the front.
      {"distance_angle", false, 80, 20 * std::tan(std::numbers::pi / 6)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.type) + (k.flipped ? " flipped" : ""));
    ChamferCase c;
    model::FeatureArguments in{{"type", std::string(k.type)},
                               {"base_faces", Names{c.b.faceName(c.cube, kChamferUp)}},
                               {"flipped", k.flipped}};
    if (std::string(k.type) == "two_distances") {
      in["distance"] = std::string("1 mm");
      in["distance2"] = std::string("3 mm");
    } else {
      in["distance"] = std::string("2 mm");
      in["angle"] = std::string("30 deg");
    }
    EXPECT_NEAR(c.runTopArea(in), k.top, 1e-6);
    // For the angle case the removed volume is 0.5 × 2 × 2 tan 30 × 10, which is 20 tan 30.
    EXPECT_NEAR(1000 - volumeOf(c.b.shapeOf(c.cube)), k.removed, 1e-6);
  }
}

// Without a decisive base face the face whose name sorts first is the base,
// however many of the two are given; Flipped takes the other.
TEST(Chamfer, TheNameDecidesTheBaseFaceWhenBaseFacesDoNot) {
  auto topArea = [](int bases, bool flipped) {
    ChamferCase c;
    Names given;
    if (bases == 2) given = {c.b.faceName(c.cube, kChamferUp), c.b.faceName(c.cube, kChamferFront)};
    model::FeatureArguments in{{"type", std::string("two_distances")},
                               {"distance", std::string("1 mm")},
                               {"distance2", std::string("3 mm")},
                               {"flipped", flipped}};
    if (!given.empty()) in["base_faces"] = given;
    return c.runTopArea(in);
  };
  const double neither = topArea(0, false);
  EXPECT_TRUE(std::abs(neither - 90) < 1e-6 || std::abs(neither - 70) < 1e-6) << neither;
  EXPECT_NEAR(topArea(2, false), neither, 1e-6);
  // Flipping swaps 90 and 70, and those two sum to 160.
  EXPECT_NEAR(topArea(0, true), 160 - neither, 1e-6);
}

TEST(Chamfer, ATwoWayBevelOfAFreeEdgeIsRefusedBeforeAnyBodyChanges) {
  ChamferCase c;
  geom::ProfileLoop square;
  square.points = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  square.bulges = {0, 0, 0, 0};
  geom::Frame at;
  at.origin = {30, 0, 0};
  // A flat 5 mm square placed at x=30, away from the cube, supplies an edge with a face on one
  // side only.
  const BodyId sheet = c.b.body(ok(geom::makeRegion(at, {square})));
  const FeatureId f = c.b.add("chamfer", c.edge({
                                                  {"type", std::string("two_distances")},
                                                  {"distance", std::string("1 mm")},
                                                  {"distance2", std::string("2 mm")}}));
  Names both{c.b.edgeName(c.cube, kChamferUp, kChamferFront), c.b.name(sheet, 1, 0)};
  // The stored edges are replaced so that the cube's edge and the sheet's edge are chamfered in
  // one run.
  c.b.store(f, "edges", both);
  expectFeatureRefused(c.b, c.b.rerun(f), core::code::refused,
                       "Chamfer: an edge that does not lie between two faces cannot be bevelled two ways");
  // The cube keeps its full 1000 mm³, so the refusal came before the cube's edge was bevelled.
  EXPECT_NEAR(volumeOf(c.b.shapeOf(c.cube)), 1000, 1e-6);
}

TEST(ChamferBodies, KeepsTheFirstRecordOfAnEdgeReachedTwice) {
  const geom::Body shape = box({0, 0, 0}, 10);
  const model::RegenContext::FoundSubshape found{BodyId{5}, 0, shape, {}};
  ChamferPlan plan;
  plan.record.distance = 1;
  plan.record.distance2 = 2;
  plan.twoWay = true;
  ChamferBodies bodies;
  std::string message;
  const int edge = 0;
  const std::vector<int> faces = geom::edgeFaces(shape, edge);
  ASSERT_EQ(faces.size(), 2u);
  // The first pass gives the edge's second face as its base.
  plan.baseFaces = {{BodyId{5}, faces[1], shape, {}}};
  collectChamferEdge(bodies, plan, message, found, edge);
  plan.baseFaces.clear();
  plan.flipped = true;
  // The second pass has no base face and sets flipped, which on its own would make another choice
  // of face.
  collectChamferEdge(bodies, plan, message, found, edge);
  EXPECT_TRUE(message.empty());
  const std::vector<geom::ChamferEdge>& records = bodies.bodies.at(BodyId{5}).edges;
  // One record remains, with the first pass's face and distance2, and no message was written for
  // the repeat.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].edge, edge);
  EXPECT_EQ(records[0].face, faces[1]);
  EXPECT_EQ(records[0].distance2, 2);
}

}  // namespace
}  // namespace torv::kest::features
