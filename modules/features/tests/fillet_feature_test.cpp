/*
 * Tests the fillet feature on FinishBench cubes, along with fillet_feature.hpp's helpers that sort
 * picked edges into per-body fillet sets and build numbered input keys. Feature tests check
 * refusal messages with the cube left at 1000 mm³, or compare the removed volume with filletCut.
 * Helper tests call collectFilletEdge and setInputKey directly and inspect the fillet type's
 * inputs by position.
 */
#include "fillet_feature.hpp"

#include <numbers>
#include <string>

#include "finishing_fixtures.hpp"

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

constexpr Vector3 kFilletUp{0, 0, 1};
constexpr Vector3 kFilletFront{0, -1, 0};
constexpr Vector3 kFilletLeft{-1, 0, 0};

// What rounding a straight 10 mm edge between square faces to `r` takes away.
double filletCut(double r) { return (1 - std::numbers::pi / 4) * r * r * 10; }

// Checks each vertex in turn and returns the first within 1e-9 of `at`; with none, it records a
// test failure and returns −1.
std::int32_t filletCornerAt(const geom::Body& body, Vector3 at) {
  for (int i = 0; i < body.vertexCount(); ++i)
    if (math::distance(ok(geom::vertexPoint(body, i)), at) < 1e-9) return i;
  ADD_FAILURE() << "no corner there";
  return -1;
}

TEST(Fillet, RefusesWithTheLabelsOfItsInputs) {
  // Without edges nothing is picked. An End radius of 2 mm is accepted in size, but it needs End
  // at to say which end it belongs to.
  const struct {
    const char* radius;
    const char* radiusEnd;
    bool edge;
    const char* says;
  } cases[] = {
      {"2 mm", "", false, "Fillet: neither Edges nor Faces is set"},
      {"0 mm", "", true, "Fillet: the radius must be above zero"},
      {"2 mm", "0 mm", true, "Fillet: End radius must be more than zero"},
      {"2 mm", "2 mm", true, "Fillet: End radius is set: End at must say at which end of the edge it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    FinishBench b;
    const BodyId cube = b.body(box({0, 0, 0}, 10));
    model::FeatureArguments in{{"radius", std::string(c.radius)}};
    // The edge where the top meets the front face, at y = 0 and z = 10.
    if (c.edge) in["edges"] = Names{b.edgeName(cube, kFilletUp, kFilletFront)};
    if (*c.radiusEnd) in["radius_end"] = std::string(c.radiusEnd);
    expectFeatureRefused(b, b.run(b.add("fillet", in)), core::code::refused, c.says);
    EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 1000, 1e-6);
  }
}

TEST(Fillet, RoundsAnEdgeKeepingTheBody) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  const FeatureId f =
      b.add("fillet", {{"edges", Names{b.edgeName(cube, kFilletUp, kFilletFront)}}, {"radius", std::string("2 mm")}});
  expectFeatureOk(b.run(f));
  // A quarter circle of radius r leaves r² − πr²/4 of a square corner's cross-section;
  // filletCut(2) ≈ 0.2146 × 4 × 10 ≈ 8.58 mm³. The rounded surface adds faces beyond the cube's
  // six.
  EXPECT_NEAR(volumeOf(b.shapeOf(cube)), 1000 - filletCut(2), 1e-6);
  EXPECT_GT(b.shapeOf(cube).faceCount(), 6);
}

// Set 1 is empty, so its End radius is never read; set 3 reaches a second
// body with its own radius.
TEST(Fillet, EachSetRoundsItsOwnBodiesWithItsOwnRadius) {
  FinishBench b;
  const BodyId first = b.body(box({0, 0, 0}, 10));
  const BodyId second = b.body(box({20, 0, 0}, 10));
  // Set 2 rounds the first cube's top front edge at 1 mm, and set 3 rounds the second cube's top
  // left edge at 3 mm; each body loses only its own filletCut.
  const FeatureId f = b.add("fillet", {{"edges2", Names{b.edgeName(first, kFilletUp, kFilletFront)}},
                                       {"radius2", std::string("1 mm")},
                                       {"edges3", Names{b.edgeName(second, kFilletUp, kFilletLeft)}},
                                       {"radius3", std::string("3 mm")},
                                       {"radius_end", std::string("0 mm")}});
  expectFeatureOk(b.run(f));
  EXPECT_NEAR(volumeOf(b.shapeOf(first)), 1000 - filletCut(1), 1e-6);
  EXPECT_NEAR(volumeOf(b.shapeOf(second)), 1000 - filletCut(3), 1e-6);
}

TEST(Fillet, AnEndRadiusChangesTheRadiusAlongTheEdge) {
  FinishBench b;
  const BodyId cube = b.body(box({0, 0, 0}, 10));
  // (10, 0, 10) is the right end of the top front edge, and End at names it for the 3 mm radius.
  const std::int32_t corner = filletCornerAt(b.shapeOf(cube), {10, 0, 10});
  const FeatureId f = b.add("fillet", {{"edges", Names{b.edgeName(cube, kFilletUp, kFilletFront)}},
                                       {"radius", std::string("1 mm")},
                                       {"radius_end", std::string("3 mm")},
                                       {"end_at", Names{b.name(cube, 2, corner)}}});
  expectFeatureOk(b.run(f));
  // A radius even from 1 to 3 mm takes away the mean of r squared, 13/3,
  // over the edge; the kernel's blend is not exactly circular across.
  const double removed = 1000 - volumeOf(b.shapeOf(cube));
  // filletCut(1) × 13/3 ≈ 2.146 × 4.333 ≈ 9.30 mm³, within 2% of what was actually removed.
  EXPECT_NEAR(removed, filletCut(1) * 13 / 3, 0.02 * removed);
}

TEST(FilletBodies, GroupsEdgesByBodyThenBySetEachEdgeOnce) {
  const geom::Body shapeA = box({0, 0, 0}, 10), shapeB = box({20, 0, 0}, 10);
  const model::RegenContext::FoundSubshape onA{BodyId{7}, 0, shapeA, {}}, onB{BodyId{3}, 0, shapeB, {}};
  geom::FilletSet one;
  one.radius = 1;
  one.radiusEnd = 2;
  one.edges = {99};  // a template's edges are never copied
  geom::FilletSet two;
  two.radius = 5;
  FilletBodies bodies;
  FilletSetIndex first, second;
  // Edge 4 of body 7 and edge 1 of body 3 go under set one, then edge 4 of body 7 again, which
  // adds nothing, then edge 2. Set two gets its own entry on body 7 even though edge 4 is already
  // in set one.
  collectFilletEdge(bodies, first, one, onA, 4);
  collectFilletEdge(bodies, first, one, onB, 1);
  collectFilletEdge(bodies, first, one, onA, 4);
  collectFilletEdge(bodies, first, one, onA, 2);
  collectFilletEdge(bodies, second, two, onA, 4);
  // Bodies are listed in the order first seen, 7 before 3.
  EXPECT_EQ(bodies.ids, (std::vector<BodyId>{BodyId{7}, BodyId{3}}));
  const std::vector<geom::FilletSet>& setsA = bodies.bodies.at(BodyId{7}).sets;
  ASSERT_EQ(setsA.size(), 2u);
  EXPECT_EQ(setsA[0].edges, (std::vector<std::int32_t>{4, 2}));
  // Radius and End radius come from the template set; its edge 99 does not.
  EXPECT_EQ(setsA[0].radius, 1);
  EXPECT_EQ(setsA[0].radiusEnd, 2);
  EXPECT_EQ(setsA[1].edges, (std::vector<std::int32_t>{4}));
  EXPECT_EQ(setsA[1].radius, 5);
  ASSERT_EQ(bodies.bodies.at(BodyId{3}).sets.size(), 1u);
  EXPECT_EQ(bodies.bodies.at(BodyId{3}).sets[0].edges, (std::vector<std::int32_t>{1}));
}

TEST(Fillet, SetKeysAreNumberedFromTheSecondSet) {
  // Set 1 keeps the bare key; later sets append their number.
  EXPECT_EQ(setInputKey(1, "edges"), "edges");
  EXPECT_EQ(setInputKey(3, "radius"), "radius3");
  const model::FeatureType t = filletType();
  // Fourteen inputs in all: edges2 sits at index 3, its faces input at index 4, and set 4's radius
  // help at index 11.
  ASSERT_EQ(t.inputs.size(), 14u);
  EXPECT_EQ(t.inputs[3].key, "edges2");
  EXPECT_EQ(t.inputs[3].label, "Edges 2");
  EXPECT_EQ(t.inputs[4].help, "Set 2: faces, every edge of which is rounded to Radius 2.");
  EXPECT_EQ(t.inputs[11].help, "Set 4's radius.");
}

}  // namespace
}  // namespace torv::kest::features
