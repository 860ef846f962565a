/*
 * Tests the helpers that let a feature take either a face or a plane, and either an axis object or
 * an edge, for one role. Pair builds a bench holding a 10 mm box and a probe feature whose compute
 * callback calls detail::faceOrPlane and detail::axisOrEdge and keeps both results. Each test
 * stores inputs on the probe, runs a forced regeneration, then inspects face and axis. Both
 * results start as a "not run" refusal, so a test whose regeneration never reaches the callback
 * sees that refusal.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace {

using model::BodyId;
using model::FeatureId;
using model::RegenContext;
using testing::Bench;
using testing::box;
using testing::expectNear;
using testing::Ids;
using testing::Names;
using testing::ok;

// The first edge of the body whose curve is of the kind.
int edgeOfKind(const geom::Body& body, geom::CurveKind kind) {
  // Scans edges in index order and returns the first match, so the result depends on the body's
  // edge numbering.
  for (int e = 0; e < body.edgeCount(); ++e)
    if (ok(geom::edgeGeometry(body, e)).curve == kind) return e;
  // A missing kind fails the test but still returns edge 0, so the caller carries on with an edge
  // of the wrong kind.
  ADD_FAILURE() << "no such edge";
  return 0;
}

TEST(FaceOrPlaneInputs, DeclareTheFaceThenItsPlane) {
  // The face entry must come first and the plane entry second. Both are optional because either
  // one alone fills the pair. The help text passed in goes only to the face entry, and the plane
  // entry gets its own fixed text.
  const std::vector<model::FeatureInput> in =
      detail::faceOrPlaneInputs("start_face", "Start face", "start_plane", "Start plane", "Where it starts.");
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].key, "start_face");
  EXPECT_EQ(in[0].label, "Start face");
  EXPECT_EQ(in[0].kind, model::FeatureInputKind::subshape);
  EXPECT_EQ(in[0].subshapeKinds, std::vector<model::SubshapeKind>{model::SubshapeKind::face});
  EXPECT_TRUE(in[0].optional);
  EXPECT_FALSE(in[0].many);
  EXPECT_EQ(in[0].help, "Where it starts.");
  EXPECT_EQ(in[1].key, "start_plane");
  EXPECT_EQ(in[1].label, "Start plane");
  EXPECT_EQ(in[1].kind, model::FeatureInputKind::object);
  EXPECT_EQ(in[1].objectKinds,
            (std::vector<model::ObjectKind>{model::ObjectKind::originPlane, model::ObjectKind::planeFeature}));
  EXPECT_TRUE(in[1].optional);
  EXPECT_FALSE(in[1].many);
  EXPECT_EQ(in[1].help, "Or, instead of the face: an origin plane or a work plane.");
}

struct Pair {
  Bench b;
  // Members initialise in declaration order, so b exists before body and probe are made from it.
  BodyId body = b.body(box({0, 0, 0}, 10));
  FeatureId probe = b.add("probe");
  core::Result<detail::PickedFace> face = core::refused("not run");
  core::Result<model::AxisLine> axis = core::refused("not run");

  Pair() {
    // The callback captures this, so it writes into the Pair that built it; a copied or moved Pair
    // would keep a callback pointing at the old object.
    b.compute = [this](RegenContext& c) -> core::Result<bool> {
      face = detail::faceOrPlane(c, "start_face", "start_plane");
      axis = detail::axisOrEdge(c, "axis", "axis_edge");
      // Returns true even when a helper refuses: the refusals are kept in face and axis rather
      // than failing the probe feature.
      return true;
    };
  }
  void store(std::string_view key, model::FeatureInputValue value) {
    // insert_or_assign replaces any earlier value under the key, which lets the refusal loop below
    // reuse one Pair.
    b.d().feature(probe)->inputs.insert_or_assign(std::string(key), std::move(value));
  }
  // forceAll recomputes every feature even when nothing is marked changed, on a single thread.
  void run() { model::regenerate(b.d(), {.forceAll = true, .threads = 1}); }
};

TEST(FaceOrPlane, TheFirstPickedFaceIsUsed) {
  Pair p;
  // Face 3 is named before face 1, and only the first is expected to be used.
  p.store("start_face", Names{p.b.name(p.body, 0, 3), p.b.name(p.body, 0, 1)});
  p.run();
  ASSERT_FALSE(core::isError(p.face));
  EXPECT_EQ(core::valueOf(p.face).face, 3);
  // Compares impl pointers, so the picked body must share the box's own shape, not merely an equal
  // one.
  EXPECT_EQ(core::valueOf(p.face).body.impl(), p.b.shapeOf(p.body).impl());
}

TEST(FaceOrPlane, APlaneGivesASmallSquareSheetOnIt) {
  // Origin objects 0, 1 and 2 of the root are each given as start_plane, and planeOf accepts every
  // one of them.
  for (int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    Pair p;
    const std::uint64_t plane = p.b.origin(p.b.root(), index);
    p.store("start_plane", Ids{plane});
    p.run();
    ASSERT_FALSE(core::isError(p.face)) << core::errorOf(p.face).message;
    const detail::PickedFace& got = core::valueOf(p.face);
    EXPECT_EQ(got.face, 0);
    ASSERT_EQ(got.body.faceCount(), 1);
    const geom::FaceGeometry g = ok(geom::faceGeometry(got.body, 0));
    const model::FacePlane want = ok(p.b.d().planeOf(plane));
    EXPECT_EQ(g.surface, geom::SurfaceKind::plane);
    expectNear(g.axis, want.normal, "normal");
    // An area of 4 with a corner at (-1, -1) means a 2 by 2 square centred on the plane's origin.
    EXPECT_NEAR(g.area, 4, 1e-9);
    expectNear(g.centroid, want.origin, "centre");
    // A corner lies at -1, -1 in the plane's own axes.
    const math::Vector3 y = math::cross(want.normal, want.x);
    // y is normal × x, so origin - x - y is the point at (-1, -1) in the plane's frame.
    const math::Vector3 corner = want.origin - want.x - y;
    bool found = false;
    // The vertex order of the sheet is left open: any of its four vertices may match the corner.
    for (int v = 0; v < 4; ++v) found = found || math::distance(ok(geom::vertexPoint(got.body, v)), corner) < 1e-9;
    EXPECT_TRUE(found);
  }
}

TEST(FaceOrPlane, OneOfTheTwoMustBeSet) {
  const struct {
    bool face, plane;
    const char* says;
  } cases[] = {
      {true, true, "Probe: both Start face and Start plane are set: give one of them"},
      {false, false, "Probe: neither Start face nor Start plane is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Pair p;
    // Origin object 0 is one of the planes accepted in the test above.
    if (c.plane) p.store("start_plane", Ids{p.b.origin(p.b.root(), 0)});
    if (c.face) p.store("start_face", Names{p.b.name(p.body, 0, 0)});
    p.run();
    testing::expectRefusal(p.face, core::code::refused, c.says);
  }
}

TEST(FaceOrPlane, ALostFaceIsReportedEvenWithAPlaneSet) {
  Pair p;
  model::SubshapeName lost = p.b.name(p.body, 0, 0);
  // Replacing the tags with one that no body carries leaves a name that no longer resolves.
  lost.tags = {{"f999:nothing"}};
  p.store("start_face", Names{lost});
  // A valid plane is also set, yet the error that comes back names the lost face, not the both-set
  // refusal.
  p.store("start_plane", Ids{p.b.origin(p.b.root(), 0)});
  p.run();
  ASSERT_TRUE(core::isError(p.face));
  const std::string& message = core::errorOf(p.face).message;
  // rfind at position 0 checks that the message begins with the prefix.
  EXPECT_EQ(message.rfind("Probe: Start face", 0), 0u) << message;
  EXPECT_NE(message.find("no longer exists"), std::string::npos) << message;
}

TEST(AxisOrEdge, TheAxisGivenIsTheDesignsAxis) {
  Pair p;
  const std::uint64_t z = p.b.origin(p.b.root(), 5);
  ASSERT_EQ(p.b.d().kindOf(z), model::ObjectKind::originAxis);
  p.store("axis", Ids{z});
  p.run();
  ASSERT_FALSE(core::isError(p.axis)) << core::errorOf(p.axis).message;
  // The helper must return the design's own axis line for the object, unchanged.
  EXPECT_EQ(core::valueOf(p.axis), ok(p.b.d().axisOf(z)));
}

TEST(AxisOrEdge, AStraightEdgeRunsFromItsStartAlongItself) {
  Pair p;
  const geom::Body& shape = p.b.shapeOf(p.body);
  const int e = edgeOfKind(shape, geom::CurveKind::line);
  // Kind 1 names an edge, as kind 0 named faces above.
  p.store("axis_edge", Names{p.b.name(p.body, 1, e)});
  p.run();
  ASSERT_FALSE(core::isError(p.axis)) << core::errorOf(p.axis).message;
  const geom::EdgeGeometry g = ok(geom::edgeGeometry(shape, e));
  expectNear(core::valueOf(p.axis).origin, g.start, "origin");
  // Dividing by 10, the box's edge length, turns start-to-end into the unit direction the helper
  // must return.
  expectNear(core::valueOf(p.axis).direction, (g.end - g.start) / 10, "direction");
}

TEST(AxisOrEdge, IsRefusedTwiceGivenUnsetOrCurved) {
  Pair p;
  // The round body exists only to supply a circular edge for the curved case.
  const BodyId round = p.b.body(core::valueOf(geom::makeCylinder({}, 3, 5)));
  const int circle = edgeOfKind(p.b.shapeOf(round), geom::CurveKind::circle);
  const struct {
    bool axis;
    std::optional<model::SubshapeName> edge;
    const char* says;
  } cases[] = {
      {true, p.b.name(p.body, 1, 0), "Probe: Axis is given twice: also as Axis edge"},
      {false, std::nullopt, "Probe: Axis is not set"},
      {false, p.b.name(round, 1, circle), "Probe: Axis edge: the edge is not straight"},
  };
  // One Pair serves every case. Each pass rewrites both keys and stores an empty value where a
  // case leaves one unset, so no input from an earlier case carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A default-built FeatureInputValue counts as unset.
    p.store("axis", c.axis ? model::FeatureInputValue(Ids{p.b.origin(p.b.root(), 5)}) : model::FeatureInputValue{});
    p.store("axis_edge", c.edge ? model::FeatureInputValue(Names{*c.edge}) : model::FeatureInputValue{});
    p.run();
    testing::expectRefusal(p.axis, core::code::refused, c.says);
  }
}

}  // namespace
}  // namespace torv::kest::features
