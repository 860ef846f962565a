/*
 * Covers the work plane, axis and point methods that the other geometry tests leave out, checking
 * each result or refusal message. `MethodBench::made` puts the method into the argument map, adds
 * the feature and runs it, so each feature is computed as soon as it is made. `expectOutcome` then
 * reads the feature: a non-empty `failure` means an error with that exact message is expected,
 * otherwise the published frame's origin and normal must match.
 */
#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features::work_methods {
namespace {

using math::Vector2;
using math::Vector3;
using model::FeatureArguments;
using model::FeatureHealth;
using model::FeatureId;
using testing::Bench;
using testing::expectNear;
using testing::Ids;
using testing::Names;
using testing::ok;

// Origin entry indices: the XY plane, the X axis and the Z axis.
constexpr int kXY = 0;
constexpr int kXAxis = 3;
constexpr int kZAxis = 5;

struct MethodBench : Bench {
  MethodBench() { registerFeatures(registry); }
  std::uint64_t originOf(int index) { return origin(root(), index); }
  // Lines, then points, of a new sketch on XY; their ids.
  Ids drawn(std::vector<std::pair<Vector2, Vector2>> lines, std::vector<Vector2> points = {}) {
    return sketch([&](sketch::Sketch& s) {
             Ids made;
             for (const auto& [a, b] : lines) made.push_back(testing::draw(s, sketch::Line{a, b}));
             for (const Vector2& p : points) made.push_back(testing::draw(s, sketch::Point{p}));
             return made;
           })
        .second;
  }
  // Category 0 of `name` is faces, as category 1 is edges in `firstEdge`; both take the lowest
  // index of the given kind.
  Names firstFace(model::BodyId body, geom::SurfaceKind kind) {
    for (int i = 0; i < shapeOf(body).faceCount(); ++i)
      if (ok(geom::faceGeometry(shapeOf(body), i)).surface == kind) return {name(body, 0, i)};
    ADD_FAILURE() << "no such face";
    return {};
  }
  Names firstEdge(model::BodyId body, geom::CurveKind kind) {
    for (int i = 0; i < shapeOf(body).edgeCount(); ++i)
      if (ok(geom::edgeGeometry(shapeOf(body), i)).curve == kind) return {name(body, 1, i)};
    ADD_FAILURE() << "no such edge";
    return {};
  }
  // `in` is a copy, so adding "method" leaves the caller's map alone.
  const model::Feature& made(std::string_view type, std::string method, FeatureArguments in) {
    in.emplace("method", std::move(method));
    return run(add(type, in));
  }
};

// What a computed feature published, or what stopped it.
struct Outcome {
  Vector3 origin, direction;
  std::string failure;
};

void expectOutcome(const model::Feature& f, const Outcome& want) {
  // Expected refusals only check health and message; any frame is ignored.
  if (!want.failure.empty()) {
    EXPECT_EQ(f.health, FeatureHealth::error);
    EXPECT_EQ(f.message, want.failure);
    return;
  }
  // An `ASSERT` here returns only from this helper, so the calling test goes on to its next
  // expectation.
  ASSERT_EQ(f.health, FeatureHealth::ok) << f.message;
  ASSERT_TRUE(f.frame.has_value());
  expectNear(f.frame->origin, want.origin, "origin");
  expectNear(f.frame->normal, want.direction, "direction");
}

TEST(WorkPlaneMethods, AngleTwoEdgesAndPaths) {
  MethodBench b;
  // y[0] runs along x, y[1] along y, y[2] is parallel to y[0] at y = 3, y[3] lies on y[0]'s line
  // beyond its end, and y[4] runs along y at x = 1.
  const Ids y = b.drawn({{{0, 0}, {5, 0}}, {{0, 0}, {0, 5}}, {{0, 3}, {5, 3}}, {{6, 0}, {8, 0}}, {{1, 0}, {1, 5}}});
  const std::uint64_t xy = b.originOf(kXY);
  const std::uint64_t z = b.originOf(kZAxis);
  // Turning XY's normal +z by 90° about +x gives −y, by the right-hand rule.
  expectOutcome(b.made("work_plane", "angle",
                       {{"planes", Ids{xy}}, {"axis", Ids{b.originOf(kXAxis)}}, {"angle", std::string("90 deg")}}),
                {{0, 0, 0}, {0, -1, 0}, ""});
  // The Z axis is square to XY, not parallel to it, so there is nothing to turn about.
  expectOutcome(b.made("work_plane", "angle", {{"planes", Ids{xy}}, {"axis", Ids{z}}, {"angle", std::string("0 deg")}}),
                {{}, {}, "Work plane: the edge or axis must be parallel to the plane it turns from"});
  // Crossing edges and parallel distinct edges (the next line) both span the XY plane, so the
  // normal is +z.
  expectOutcome(b.made("work_plane", "two_edges", {{"axis", Ids{y[0], y[1]}}}), {{0, 0, 0}, {0, 0, 1}, ""});
  expectOutcome(b.made("work_plane", "two_edges", {{"axis", Ids{y[0], y[2]}}}), {{0, 0, 0}, {0, 0, 1}, ""});
  // Collinear edges fix no plane.
  expectOutcome(b.made("work_plane", "two_edges", {{"axis", Ids{y[0], y[3]}}}),
                {{}, {}, "Work plane: the two edges are one line"});
  // y[4] runs along y at x = 1 and the Z axis along z at the origin; they are skew, so no plane
  // holds both.
  expectOutcome(b.made("work_plane", "two_edges", {{"axis", Ids{y[4], z}}}),
                {{}, {}, "Work plane: the two edges are not in one plane"});
  expectOutcome(b.made("work_plane", "two_edges", {{"axis", Ids{y[0]}}}),
                {{}, {}, "Work plane: Two edges takes two straight edges"});

  const model::BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const Names edge{b.name(block, 1, 0)};
  const geom::EdgeGeometry g = ok(geom::edgeGeometry(b.shapeOf(block), 0));
  // 10 mm along the 10 mm edge lands at its end, with the edge direction as the plane's normal; 11
  // mm runs past it.
  expectOutcome(b.made("work_plane", "along_path", {{"edges", edge}, {"distance", std::string("10 mm")}}),
                {g.end, g.axis, ""});
  expectOutcome(b.made("work_plane", "along_path", {{"edges", edge}, {"distance", std::string("11 mm")}}),
                {{}, {}, "Work plane: Distance: the path ends before that"});
  // Through the given point, not the point on the curve.
  const Ids off = b.drawn({}, {{-3, -4}});
  const model::Feature& normal = b.made("work_plane", "normal_to_curve", {{"edges", edge}, {"places", off}});
  ASSERT_TRUE(normal.frame.has_value()) << normal.message;
  expectNear(normal.frame->origin, {-3, -4, 0}, "kept point");
  // Only parallelism is checked, so the normal may run either way along the edge.
  EXPECT_NEAR(std::abs(math::dot(normal.frame->normal, g.axis)), 1, 1e-9);
}

TEST(WorkPlaneMethods, TangentTouchesACylinderOnTheSideAsked) {
  MethodBench b;
  const model::BodyId cylinder = b.body(ok(geom::makeCylinder({}, 2, 10)));
  const Names side = b.firstFace(cylinder, geom::SurfaceKind::cylinder);
  const Ids toward = b.drawn({}, {{0, 5}, {0, 0}});
  // The cylinder has radius 2 about the Z axis. By default the plane touches at (2,0,0) facing +x;
  // 90° turns the contact a quarter turn to (0,2,0).
  expectOutcome(b.made("work_plane", "tangent", {{"faces", side}}), {{2, 0, 0}, {1, 0, 0}, ""});
  expectOutcome(b.made("work_plane", "tangent", {{"faces", side}, {"angle", std::string("90 deg")}}),
                {{0, 2, 0}, {0, 1, 0}, ""});
  // A point at (0,5) picks the side facing it, (0,2,0). The point (0,0) on the axis has no side
  // and is refused.
  expectOutcome(b.made("work_plane", "tangent", {{"faces", side}, {"places", Ids{toward[0]}}}),
                {{0, 2, 0}, {0, 1, 0}, ""});
  expectOutcome(b.made("work_plane", "tangent", {{"faces", side}, {"places", Ids{toward[1]}}}),
                {{}, {}, "Work plane: Points: the point is on the face's axis"});
  // XY is square to the cylinder's axis, so it cannot fix the contact line.
  expectOutcome(b.made("work_plane", "tangent", {{"faces", side}, {"planes", Ids{b.originOf(kXY)}}}),
                {{}, {}, "Work plane: Planes: the plane is square to the face's axis"});
  expectOutcome(b.made("work_plane", "tangent", {{"faces", b.firstFace(cylinder, geom::SurfaceKind::plane)}}),
                {{}, {}, "Work plane: Tangent takes one cylindrical or conical face"});
}

TEST(WorkAxisMethods, NormalToFacePassesThroughThePoint) {
  MethodBench b;
  geom::Frame low;
  low.origin = {0, 0, -5};
  // Raised to start at z = −5 so the 10 mm cylinder spans z = −5 to 5 and the sketch point (5,0,0)
  // lies level with its middle.
  const model::BodyId cylinder = b.body(ok(geom::makeCylinder(low, 2, 10)));
  const Names side = b.firstFace(cylinder, geom::SurfaceKind::cylinder);
  const Ids p = b.drawn({}, {{5, 0}});
  // The axis keeps the given point and points radially outward from the cylinder axis, +x here.
  expectOutcome(b.made("work_axis", "normal_to_face", {{"faces", side}, {"places", p}}), {{5, 0, 0}, {1, 0, 0}, ""});
  // Adding a plane to the face and point gives one reference too many.
  expectOutcome(b.made("work_axis", "normal_to_face", {{"faces", side}, {"planes", Ids{b.originOf(kXY)}}, {"places", p}}),
                {{}, {}, "Work axis: Normal to face takes one face or plane, and one point"});
  expectOutcome(b.made("work_axis", "through_face", {{"faces", b.firstFace(cylinder, geom::SurfaceKind::plane)}}),
                {{}, {}, "Work axis: Through face takes one cylindrical, conical or toroidal face"});
}

TEST(WorkPointMethods, CentresCrossingsAndMeetings) {
  MethodBench b;
  const model::BodyId cylinder = b.body(ok(geom::makeCylinder({}, 2, 10)));
  const model::Feature& centre = b.made("work_point", "center", {{"edges", b.firstEdge(cylinder, geom::CurveKind::circle)}});
  ASSERT_TRUE(centre.frame.has_value()) << centre.message;
  EXPECT_NEAR(centre.frame->origin.x, 0, 1e-9);
  EXPECT_NEAR(centre.frame->origin.y, 0, 1e-9);
  // Either end circle may come first, so z must be 0 or 10.
  EXPECT_NEAR(std::abs(centre.frame->origin.z - 5), 5, 1e-9);
  expectOutcome(b.made("work_point", "center", {{"faces", b.firstFace(cylinder, geom::SurfaceKind::cylinder)}}),
                {{}, {}, "Work point: Center takes one circular or elliptical edge, or one spherical or toroidal face"});

  // l[0] and l[1] are the diagonals of a 4 by 4 square and cross at (2,2); l[2] is parallel to
  // l[0], one unit higher.
  const Ids l = b.drawn({{{0, 0}, {4, 4}}, {{0, 4}, {4, 0}}, {{0, 1}, {4, 5}}});
  expectOutcome(b.made("work_point", "two_edges", {{"axis", Ids{l[0], l[1]}}}), {{2, 2, 0}, {0, 0, 1}, ""});
  expectOutcome(b.made("work_point", "two_edges", {{"axis", Ids{l[0], l[2]}}}),
                {{}, {}, "Work point: the two edges are parallel: they meet nowhere"});
  // A sketch line and the Z axis meet at the origin. As in the other successes, the point's
  // reported direction is +z.
  expectOutcome(b.made("work_point", "two_edges", {{"axis", Ids{l[0], b.originOf(kZAxis) }}}),
                {{0, 0, 0}, {0, 0, 1}, ""});
  // Added but not run here; the `edge_plane` features below use it as their plane.
  const FeatureId raised = b.add("work_plane", {{"method", std::string("offset")},
                                                {"planes", Ids{b.originOf(kXY)}},
                                                {"distance", std::string("7 mm")}});
  // The Z axis pierces the plane raised 7 mm at (0,0,7); the X axis runs parallel to it and never
  // meets it.
  expectOutcome(b.made("work_point", "edge_plane", {{"axis", Ids{b.originOf(kZAxis)}}, {"planes", Ids{raised.value}}}),
                {{0, 0, 7}, {0, 0, 1}, ""});
  expectOutcome(b.made("work_point", "edge_plane", {{"axis", Ids{b.originOf(kXAxis)}}, {"planes", Ids{raised.value}}}),
                {{}, {}, "Work point: the edge is parallel to the plane: it meets it nowhere"});
}

}  // namespace
}  // namespace torv::kest::features::work_methods
