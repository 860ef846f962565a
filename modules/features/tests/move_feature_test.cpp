/*
 * Tests the move feature on two 10 mm cubes: translate, rotate about a sketch line, point to point
 * and copy, plus the refusals for unset or doubled inputs. MovePair's move() adds a move over both
 * cubes with the given settings and runs it. corner() names a cube vertex found by its position.
 * Results are checked through the bodies' bounding boxes.
 */
#include <string>

#include "torv/geom/subshape.hpp"
#include "whole_body_fixtures.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureId;
using testing::box;
using testing::expectBox;
using testing::expectFeatureOk;
using testing::expectFeatureRefused;
using testing::Ids;
using testing::Names;
using testing::WholeBodyBench;

// Two 10 mm cubes, one at the origin and one 20 mm along x.
struct MovePair {
  WholeBodyBench b;
  BodyId first = b.body(box({0, 0, 0}, 10));
  BodyId second = b.body(box({20, 0, 0}, 10));

  // Both bodies are added here, so callers give only the move settings.
  const model::Feature& move(model::FeatureArguments in) {
    in.emplace("bodies", Ids{first.value, second.value});
    return b.run(b.add("move", in));
  }
  // The corner of the body at the point.
  model::SubshapeName corner(BodyId body, Vector3 at) {
    const geom::Body& shape = b.shapeOf(body);
    for (int v = 0; v < shape.vertexCount(); ++v) {
      // A vertex matches only within 1e-9 of the point; kind 2 names it as a vertex.
      if (math::distance(testing::ok(geom::vertexPoint(shape, v)), at) < 1e-9) return b.name(body, 2, v);
    }
    ADD_FAILURE() << "no such corner";
    // After the failure an empty name is returned so the test can carry on.
    return {};
  }
};

TEST(Move, TranslateByZAloneMovesEveryBody) {
  MovePair p;
  // Only z is set, and the unset x and y move nothing.
  expectFeatureOk(p.move({{"type", std::string("translate")}, {"z", std::string("10 mm")}}));
  expectBox(p.b.shapeOf(p.first).bounds(), {0, 0, 10}, {10, 10, 20});
  expectBox(p.b.shapeOf(p.second).bounds(), {20, 0, 10}, {30, 10, 20});
}

TEST(Move, TranslateWithNothingSetIsRefused) {
  MovePair p;
  expectFeatureRefused(p.b, p.move({{"type", std::string("translate")}}), core::code::refused,
                       "Move: none of X, Y and Z is set");
  // A refused move leaves the first cube where it was.
  expectBox(p.b.shapeOf(p.first).bounds(), {0, 0, 0}, {10, 10, 10});
}

// About a sketch line along y through x = 20: the line, not a parallel one
// through the origin.
TEST(Move, RotateTurnsAboutTheAxisLineItself) {
  MovePair p;
  const auto [sketch, ids] = p.b.sketch([](sketch::Sketch& s) -> Ids {
    return {testing::draw(s, sketch::Line{{20, 0}, {20, 10}})};
  });
  const FeatureId f = p.b.add("move", {{"bodies", Ids{p.first.value}},
                                       {"type", std::string("rotate")},
                                       {"axis", Ids{ids[0]}},
                                       {"angle", std::string("90 deg")}});
  expectFeatureOk(p.b.run(f));
  // Relative to the line the cube spans x -20..-10 and z 0..10. A quarter turn about +y sends that
  // to x 0..10 and z 10..20, which is 20..30 and 10..20 in absolute terms. An axis through the
  // origin would give x 0..10 and z -10..0 instead.
  expectBox(p.b.shapeOf(p.first).bounds(), {20, 0, 10}, {30, 10, 20});
}

TEST(Move, RotateWithoutAnAxisIsRefused) {
  MovePair p;
  expectFeatureRefused(p.b, p.move({{"type", std::string("rotate")}, {"angle", std::string("90 deg")}}),
                       core::code::refused, "Move: Axis is not set");
}

// An unset type moves point to point: here a corner onto the origin point.
TEST(Move, PointToPointCarriesTheStartOntoTheEnd) {
  MovePair p;
  const std::uint64_t origin = p.b.origin(p.b.root(), 6);
  const FeatureId f = p.b.add("move", {{"bodies", Ids{p.first.value, p.second.value}},
                                       {"from_point", Names{p.corner(p.first, {10, 10, 10})}},
                                       {"to_place", Ids{origin}}});
  // Adding stores the first option; a file may hold none.
  p.b.d().feature(f)->inputs.erase("type");
  expectFeatureOk(p.b.run(f));
  // Carrying the corner (10, 10, 10) to the origin shifts by -10 on each axis, and both cubes move
  // alike.
  expectBox(p.b.shapeOf(p.first).bounds(), {-10, -10, -10}, {0, 0, 0});
  expectBox(p.b.shapeOf(p.second).bounds(), {10, -10, -10}, {20, 0, 0});
}

TEST(Move, PointToPointNeedsExactlyOneStart) {
  MovePair both;
  const std::uint64_t origin = both.b.origin(both.b.root(), 6);
  expectFeatureRefused(both.b,
                       both.move({{"type", std::string("point_to_point")},
                                  {"from_point", Names{both.corner(both.first, {10, 10, 10})}},
                                  {"from_place", Ids{origin}},
                                  {"to_place", Ids{origin}}}),
                       core::code::refused, "Move: both From and From place are set: give one of them");
  // A fresh pair is used, giving only the destination and no start.
  MovePair neither;
  expectFeatureRefused(neither.b, neither.move({{"type", std::string("point_to_point")}, {"to_place", Ids{origin}}}),
                       core::code::refused, "Move: neither From nor From place is set");
}

// Copies are new bodies with the tags of their sources, which stay put.
TEST(Move, ACopyLeavesTheBodiesAndAddsMovedOnes) {
  MovePair p;
  // The source's naming is kept to compare with the copy's afterwards.
  const model::Naming before = p.b.d().findBody(p.first)->naming;
  expectFeatureOk(p.move({{"type", std::string("translate")}, {"x", std::string("100 mm")}, {"copy", true}}));
  expectBox(p.b.shapeOf(p.first).bounds(), {0, 0, 0}, {10, 10, 10});
  const model::Component& root = *p.b.d().findComponent(p.b.root());
  // The two sources come first, so index 2 is taken as the copy of the first cube.
  ASSERT_EQ(root.bodies.size(), 4u);
  const BodyId copy = root.bodies[2];
  expectBox(p.b.shapeOf(copy).bounds(), {100, 0, 0}, {110, 10, 10});
  // The copy carries the same naming as its source had before the move.
  EXPECT_EQ(p.b.d().findBody(copy)->naming, before);
}

}  // namespace
}  // namespace torv::kest::features
