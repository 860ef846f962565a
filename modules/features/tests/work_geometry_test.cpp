/*
 * Exercises the work-geometry helpers in `detail` and the `work_plane`, `work_axis` and
 * `work_point` features built from them. `WorkBench` registers the feature types and builds
 * references: origin entries by index, faces picked by surface kind and normal, and sketch points
 * on XY. Each test adds features from argument maps, runs one with `run`, and then reads `health`,
 * `message` and `frame` through `planeOf` or `expectFailed`. Several tests run one feature and
 * then read others added before or after it, so they rely on that run leaving those features
 * computed too.
 */
#include <numbers>

#include "fixtures.hpp"
#include "manipulators.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/subshape.hpp"
#include "work_common.hpp"

namespace torv::kest::features {
namespace {

using math::Vector3;
using model::FeatureHealth;
using model::FeatureId;
using testing::Bench;
using testing::expectNear;
using testing::Ids;
using testing::Names;
using testing::ok;

// Indices passed to `origin(root(), …)`; the tests also pass 3 and 4 directly as two further
// origin entries.
constexpr int kXY = 0;
constexpr int kXZ = 1;
constexpr int kYZ = 2;
constexpr int kOrigin = 6;

// A bench that knows the work feature types.
struct WorkBench : Bench {
  WorkBench() { registerFeatures(registry); }
  // Reference id of the root's origin entry at `index`, usable in `planes`, `axis` or `places`
  // lists.
  std::uint64_t originOf(int index) { return origin(root(), index); }
  // The first face of the body whose surface is of the kind and, for planes,
  // whose normal is `normal`.
  Names face(model::BodyId body, geom::SurfaceKind kind, Vector3 normal = {}) {
    // The body's shape is read once and reused for every face index.
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.faceCount(); ++i) {
      const geom::FaceGeometry g = ok(geom::faceGeometry(shape, i));
      // For planes, `g.axis` is compared with `normal` to within 1e-9, so `{0, 0, 1}` picks a
      // box's top face and not its bottom. For any other kind `normal` is ignored and the first
      // face of that kind wins.
      if (g.surface == kind && (kind != geom::SurfaceKind::plane || math::distance(g.axis, normal) < 1e-9))
        return {name(body, 0, i)};
    }
    // Failing here records the test as failed but lets it carry on with an empty reference list.
    ADD_FAILURE() << "no such face";
    return {};
  }
  // Sketch points on the root's XY plane; their ids.
  Ids points(std::vector<math::Vector2> at) {
    // The sketch is made on the root's XY plane, so a point `{x, y}` lies at `(x, y, 0)`; ids come
    // back in the order of `at`.
    return sketch([&](sketch::Sketch& s) {
             Ids made;
             for (const math::Vector2& p : at) made.push_back(testing::draw(s, sketch::Point{p}));
             return made;
           })
        .second;
  }
};

// Flags a feature that did not compute, then returns its frame. Without a frame it returns a
// shared all-default plane, so later `expectNear` calls fail on values and never dereference an
// empty optional.
const model::FacePlane& planeOf(const model::Feature& f) {
  EXPECT_EQ(f.health, FeatureHealth::ok) << f.message;
  static const model::FacePlane none{};
  return f.frame ? *f.frame : none;
}

// A refusal must set error health, give exactly this message and publish no frame.
void expectFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, message);
  EXPECT_FALSE(f.frame.has_value());
}

// The last two cases show a negative entry does not flip by itself: `{-1, -1, 2}` stays as it is,
// while `{0, -1, 1e-12}` flips. A flip negates every component, tiny ones included, and the return
// value reports whether it happened. The zero vector is left alone and reports false.
TEST(WorkGeometry, FlipToPositiveLetsTheFirstSignificantComponentDecide) {
  struct Case {
    Vector3 in, out;
    bool flipped;
  };
  const Case cases[] = {
      {{0, 0, -1}, {0, 0, 1}, true},          {{-1, 0, 0}, {1, 0, 0}, true},
      {{0, -1, 1e-12}, {0, 1, -1e-12}, true}, {{0, 0, 0}, {0, 0, 0}, false},
      {{-1, -1, 2}, {-1, -1, 2}, false},
  };
  for (const Case& c : cases) {
    Vector3 v = c.in;
    EXPECT_EQ(detail::flipToPositive(v), c.flipped);
    EXPECT_EQ(v, c.out);
  }
}

TEST(WorkGeometry, RotateAboutAndPlanesMeet) {
  // A quarter turn of +x about +z gives +y, so rotation follows the right-hand rule.
  expectNear(detail::rotateAbout({1, 0, 0}, {0, 0, 1}, std::numbers::pi / 2), {0, 1, 0}, "quarter turn");
  const model::FacePlane up{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  const model::FacePlane down{{0, 0, 3}, {0, 0, -1}, {1, 0, 0}};
  // Planes with opposite normals are parallel and give no line, and neither do two identical
  // planes.
  EXPECT_FALSE(detail::planesMeet(up, down).has_value());
  EXPECT_FALSE(detail::planesMeet(up, up).has_value());
  const model::FacePlane side{{0, 4, 0}, {0, 1, 0}, {1, 0, 0}};
  const std::optional<model::AxisLine> line = detail::planesMeet(up, side);
  ASSERT_TRUE(line.has_value());
  // The line runs along the first normal crossed with the second: (0,0,1) × (0,1,0) = (−1,0,0).
  // Swapping the arguments would reverse it.
  expectNear(line->direction, {-1, 0, 0}, "direction");
  // Only y and z are pinned, to the side plane's y = 4 and the up plane's z = 0; where the origin
  // falls along x is left open.
  EXPECT_NEAR(line->origin.y, 4, 1e-9);
  EXPECT_NEAR(line->origin.z, 0, 1e-9);
}

TEST(WorkPlane, OffsetMovesAlongTheNormalAndFlipReversesOnlyTheNormal) {
  for (bool flipped : {false, true}) {
    WorkBench b;
    const FeatureId id = b.add("work_plane", {{"method", std::string("offset")},
                                              {"planes", Ids{b.originOf(kXY)}},
                                              {"distance", std::string("5 mm")},
                                              {"flipped", flipped}});
    // A 5 mm offset from XY puts the origin at z = 5. Flipping negates only the normal, so the
    // origin and the x direction match in both passes.
    const model::FacePlane& p = planeOf(b.run(id));
    expectNear(p.origin, {0, 0, 5}, "origin");
    expectNear(p.normal, {0, 0, flipped ? -1.0 : 1.0}, "normal");
    expectNear(p.x, {1, 0, 0}, "x");
  }
}

TEST(WorkPlane, WithoutAMethodItTakesTheFirstOption) {
  WorkBench b;
  const FeatureId id = b.add("work_plane", {{"planes", Ids{b.originOf(kXY)}}, {"distance", std::string("-2 mm")}});
  // Adding the feature without a method is expected to fill in "offset". The conditional reads an
  // absent value as an empty string, so the check fails cleanly instead of dereferencing an empty
  // optional.
  EXPECT_EQ(b.d().feature(id)->inputValue("method") ? std::get<std::string>(*b.d().feature(id)->inputValue("method"))
                                                    : std::string(),
            "offset");
  // A negative distance moves against the normal: −2 mm from XY gives z = −2.
  expectNear(planeOf(b.run(id)).origin, {0, 0, -2}, "against the normal");
}

TEST(WorkPlane, CountingAndGeometryRefusals) {
  WorkBench b;
  const model::BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const model::BodyId cylinder = b.body(ok(geom::makeCylinder({}, 2, 10)));
  const Ids inLine = b.points({{0, 0}, {1, 0}, {3, 0}});
  // A plane reference and a face reference together make two references, so Offset refuses them.
  const FeatureId twoPlanes = b.add("work_plane", {{"method", std::string("offset")},
                                                   {"planes", Ids{b.originOf(kXY)}},
                                                   {"faces", b.face(block, geom::SurfaceKind::plane, {0, 0, 1})},
                                                   {"distance", std::string("5 mm")}});
  // The points (0,0), (1,0) and (3,0) all lie on y = 0, so they span no plane.
  const FeatureId threeInLine = b.add("work_plane", {{"method", std::string("three_points")}, {"places", inLine}});
  const FeatureId curved = b.add("work_plane", {{"method", std::string("offset")},
                                                {"faces", b.face(cylinder, geom::SurfaceKind::cylinder)},
                                                {"distance", std::string("5 mm")}});
  // Only `twoPlanes` is run; the other two refusals are read afterwards.
  b.run(twoPlanes);
  expectFailed(*b.d().feature(twoPlanes), "Work plane: Offset takes one plane or flat face");
  expectFailed(*b.d().feature(threeInLine), "Work plane: the three points are in one line");
  expectFailed(*b.d().feature(curved), "Work plane: Faces: the face is not flat: a sketch lies on a plane");
}

TEST(WorkPlane, ThreePointsKeepTheFirstAndMidplaneLiesHalfway) {
  WorkBench b;
  const Ids corner = b.points({{2, 1}, {5, 1}, {2, 4}});
  // The corner points (2,1), (5,1) and (2,4) give edge vectors (3,0) and (0,3), whose cross
  // product points along +z.
  const FeatureId three = b.add("work_plane", {{"method", std::string("three_points")}, {"places", corner}});
  // Flipped, so its normal is −z; the midplane below must still take its normal from XY.
  const FeatureId raised = b.add("work_plane", {{"method", std::string("offset")},
                                                {"planes", Ids{b.originOf(kXY)}},
                                                {"distance", std::string("8 mm")},
                                                {"flipped", true}});
  const FeatureId middle =
      b.add("work_plane", {{"method", std::string("midplane")}, {"planes", Ids{b.originOf(kXY), raised.value}}});
  b.run(three);
  const model::FacePlane& p = planeOf(*b.d().feature(three));
  expectNear(p.origin, {2, 1, 0}, "kept origin");
  expectNear(p.normal, {0, 0, 1}, "normal");
  const model::FacePlane& m = planeOf(*b.d().feature(middle));
  // Halfway between z = 0 and z = 8 is z = 4.
  expectNear(m.origin, {0, 0, 4}, "halfway");
  expectNear(m.normal, {0, 0, 1}, "first plane's normal");
}

TEST(WorkAxis, ThroughFacePointsUpWhicheverWayTheCylinderWasMade) {
  WorkBench b;
  // The cylinder's axis runs along −z from (3,4,0), so the test checks the reported direction does
  // not follow how the cylinder was built.
  geom::Frame downward;
  downward.origin = {3, 4, 0};
  downward.z = {0, 0, -1};
  const model::BodyId cylinder = b.body(ok(geom::makeCylinder(downward, 2, 10)));
  for (bool flipped : {false, true}) {
    const FeatureId id = b.add("work_axis", {{"method", std::string("through_face")},
                                             {"faces", b.face(cylinder, geom::SurfaceKind::cylinder)},
                                             {"flipped", flipped}});
    const model::FacePlane& a = planeOf(b.run(id));
    // (3,4,0) is the point of the vertical axis through x = 3, y = 4 that lies closest to the
    // global origin.
    expectNear(a.origin, {3, 4, 0}, "nearest the origin");
    // Unflipped, the direction comes out +z even though the cylinder was built along −z.
    expectNear(a.normal, {0, 0, flipped ? -1.0 : 1.0}, "direction");
  }
}

TEST(WorkAxis, Refusals) {
  WorkBench b;
  const model::BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const Ids same = b.points({{1, 1}, {1, 1}});
  // The box's top and bottom faces have normals +z and −z, so they never meet.
  const FeatureId parallel =
      b.add("work_axis", {{"method", std::string("two_planes")},
                          {"faces", Names{b.face(block, geom::SurfaceKind::plane, {0, 0, 1}).front(),
                                          b.face(block, geom::SurfaceKind::plane, {0, 0, -1}).front()}}});
  // Both points are (1,1), so they give no direction.
  const FeatureId onePlace = b.add("work_axis", {{"method", std::string("two_points")}, {"places", same}});
  const FeatureId axisAndEdge =
      b.add("work_axis", {{"method", std::string("along_edge")}, {"axis", Ids{b.originOf(3), b.originOf(4)}}});
  b.run(parallel);
  expectFailed(*b.d().feature(parallel), "Work axis: the two planes are parallel: they meet nowhere");
  expectFailed(*b.d().feature(onePlace), "Work axis: the two points are in one place");
  expectFailed(*b.d().feature(axisAndEdge), "Work axis: Along edge takes one straight edge");
}

TEST(WorkAxis, TwoPlanesMeetAndTwoPointsRunFromTheFirst) {
  WorkBench b;
  const Ids ends = b.points({{1, 1}, {1, 5}});
  const FeatureId meet =
      b.add("work_axis", {{"method", std::string("two_planes")}, {"planes", Ids{b.originOf(kXZ), b.originOf(kYZ)}}});
  const FeatureId through = b.add("work_axis", {{"method", std::string("two_points")}, {"places", ends}});
  b.run(meet);
  const model::FacePlane& m = planeOf(*b.d().feature(meet));
  expectNear(m.origin, {0, 0, 0}, "meet origin");
  // Only the magnitude is checked, so either sign of the line's direction passes.
  EXPECT_NEAR(std::abs(m.normal.z), 1, 1e-9);
  const model::FacePlane& t = planeOf(*b.d().feature(through));
  expectNear(t.origin, {1, 1, 0}, "first point");
  // From (1,1) to (1,5) the difference (0,4) is normalised to +y.
  expectNear(t.normal, {0, 1, 0}, "toward the second");
}

TEST(WorkPoint, ThreePlanesAlongEdgeAndItsRefusals) {
  WorkBench b;
  const model::BodyId block = b.body(testing::box({0, 0, 0}, 10));
  // Category 1 names an edge, category 0 a face; this is the box's edge 0.
  const Names edge{b.name(block, 1, 0)};
  const FeatureId corner = b.add("work_point", {{"method", std::string("three_planes")},
                                                {"planes", Ids{b.originOf(kXY), b.originOf(kXZ), b.originOf(kYZ)}}});
  const FeatureId half =
      b.add("work_point", {{"method", std::string("along_edge")}, {"edges", edge}, {"position", std::string("0.5")}});
  const FeatureId beyond =
      b.add("work_point", {{"method", std::string("along_edge")}, {"edges", edge}, {"position", std::string("1.5")}});
  // No Distance and no Position: Along edge takes one of them.
  const FeatureId neither = b.add("work_point", {{"method", std::string("along_edge")}, {"edges", edge}});
  const FeatureId longer =
      b.add("work_point", {{"method", std::string("along_edge")}, {"edges", edge}, {"distance", std::string("11 mm")}});
  b.run(corner);
  expectNear(planeOf(*b.d().feature(corner)).origin, {0, 0, 0}, "origin");
  const geom::EdgeGeometry g = ok(geom::edgeGeometry(b.shapeOf(block), 0));
  expectNear(planeOf(*b.d().feature(half)).origin, (g.start + g.end) * 0.5, "halfway");
  expectFailed(*b.d().feature(beyond), "Work point: Position is from 0 (the edge's start) to 1 (its end)");
  expectFailed(*b.d().feature(neither), "Work point: Along edge takes a Distance or a Position");
  expectFailed(*b.d().feature(longer), "Work point: Distance: the edge ends before that");
}

TEST(WorkPlaneManipulators, AnOffsetPlaneShowsOneArrowFromItsReference) {
  WorkBench b;
  const FeatureId offset = b.add("work_plane", {{"method", std::string("offset")},
                                                {"planes", Ids{b.originOf(kXY)}},
                                                {"distance", std::string("5 mm")}});
  const FeatureId three = b.add("work_plane", {{"method", std::string("three_points")},
                                               {"places", b.points({{0, 0}, {1, 0}, {0, 1}})}});
  const FeatureId never = b.add("work_plane", {{"method", std::string("offset")},
                                               {"planes", Ids{b.originOf(kXY)}},
                                               {"distance", std::string("5 mm")}});
  b.run(offset);
  // The one handle drags `distance` along +z with factor 1, and it starts at the reference plane's
  // origin (0,0,0), not at the offset plane at z = 5.
  const std::vector<model::Manipulator> handles = detail::workPlaneManipulators(b.d(), *b.d().feature(offset));
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(handles[0].kind, model::ManipulatorKind::linear);
  EXPECT_EQ(handles[0].key, "distance");
  expectNear(handles[0].direction, {0, 0, 1}, "direction");
  expectNear(handles[0].origin, {0, 0, 0}, "origin");
  EXPECT_EQ(handles[0].factor, 1.0);
  // A three-point plane has no distance input, so it gets no handle.
  EXPECT_TRUE(detail::workPlaneManipulators(b.d(), *b.d().feature(three)).empty());
  // A copy has its frame cleared, so the stored feature is untouched; with no computed frame there
  // is nothing to place a handle on.
  model::Feature uncomputed = *b.d().feature(never);
  uncomputed.frame.reset();
  EXPECT_TRUE(detail::workPlaneManipulators(b.d(), uncomputed).empty());
  // The registered type's `manipulators` must agree with the `detail` function.
  EXPECT_EQ(b.registry.find("work_plane")->manipulators(b.d(), *b.d().feature(offset)).size(), 1u);
}

TEST(WorkPoint, AWorkPointFeedsAWorkAxisAfterIt) {
  WorkBench b;
  // A point taken from the origin entry at `kOrigin`, so it lies at (0,0,0).
  const FeatureId at = b.add("work_point", {{"method", std::string("vertex")}, {"places", Ids{b.originOf(kOrigin)}}});
  const FeatureId up = b.add("work_point", {{"method", std::string("three_planes")},
                                            {"planes", Ids{b.originOf(kXZ), b.originOf(kYZ), b.originOf(kXY)}}});
  // The axis goes through the work point `at` along the XZ plane's normal, (0,1,0).
  const FeatureId axis = b.add("work_axis", {{"method", std::string("normal_to_face")},
                                             {"planes", Ids{b.originOf(kXZ)}},
                                             {"places", Ids{at.value}}});
  b.run(axis);
  // `up` is never run directly, yet it must be healthy after `axis` is run.
  EXPECT_EQ(b.d().feature(up)->health, FeatureHealth::ok);
  const model::FacePlane& a = planeOf(*b.d().feature(axis));
  expectNear(a.origin, {0, 0, 0}, "through the point");
  expectNear(a.normal, {0, 1, 0}, "plane's normal");
}

}  // namespace
}  // namespace torv::kest::features
