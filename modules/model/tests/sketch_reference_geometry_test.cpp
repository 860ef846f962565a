/*
 * Tests the calls that bring model geometry into a sketch as reference entities. projectIntoSketch
 * handles named faces, edges and corners of bodies, intersectIntoSketch handles the outline where
 * the sketch plane cuts a body, and projectEntityIntoSketch handles entities of an earlier sketch.
 * Each call adds entities to the sketch and appends records to the feature's projections list,
 * saying what was brought in and which entity ids it made. A subshape or entity already projected
 * is not projected again, while a cut is recorded anew each time. Refusals are checked against a
 * sketchState snapshot, so a refused call must change nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/model/sketch_projection.hpp"

namespace torv::kest::model {
namespace {

using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using testing::sketchState;

// Subshape kinds as passed to nameSubshape and held in SubshapeName::kind.
constexpr std::int32_t kFaceName = 0, kEdgeName = 1, kCornerName = 2;

// A design with a sketch on the XY plane and a box from -5 to 5 in x and y
// and from 0 to 10 in z.
struct ModelBench {
  Design d{sharedRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  // A 10 cube with its corner at (-5, -5, 0), so its top face sits at z = 10.
  BodyId box = testing::addBody(d, d.root, core::valueOf(geom::makeBox(geom::Frame{{-5, -5, 0}}, 10, 10, 10)));

  const Feature& feature() { return *d.feature(sketch); }
  const sketch::Sketch& stored() { return *d.findSketch(sketch); }
  const geom::Body& shape() { return d.findBody(box)->shape; }
  // The box's face whose outward normal is +Z.
  int topFace() {
    // Faces whose plane cannot be found are passed over. If no face points upward, the test is
    // failed but 0 is returned so the caller can go on.
    for (int f = 0; f < shape().faceCount(); ++f) {
      auto plane = facePlaneOf(shape(), f);
      if (!core::isError(plane) && core::valueOf(plane).normal.z > 0.5) return f;
    }
    ADD_FAILURE() << "no top face";
    return 0;
  }
  SubshapeName named(std::int32_t kind, int index) { return ok(d.nameSubshape(box, kind, index)); }
};

// A box seen from below, in an assembly: the component's box sits from 0 to
// 10 on every axis and its occurrence moves it by (-5, -5, -5).
struct PlacedBench {
  Design d{sharedRegistry()};
  FeatureId sketch = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  // The translation placed on this occurrence is what the placed tests expect to see applied to
  // the box.
  OccurrenceId occurrence = ok(d.addComponent(d.root, "Part", math::Matrix4::translation({-5, -5, -5})));
  ComponentId part = d.findOccurrence(occurrence)->component;
  BodyId box = testing::addBody(d, part, testing::box(10));
};

TEST(ProjectIntoSketch, AnEdgeBecomesReferenceGeometryOnce) {
  ModelBench b;
  const int edge = geom::faceEdges(b.shape(), b.topFace()).front();
  const SubshapeName name = b.named(kEdgeName, edge);
  // An edge of the top face, ten above the sketch plane, lands on that plane as one line.
  const std::vector<std::uint64_t> made = ok(b.d.projectIntoSketch(b.sketch, name));
  ASSERT_EQ(made.size(), 1u);
  const sketch::EntityRecord* line = b.stored().findEntity(made[0]);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->reference);
  EXPECT_FALSE(line->construction);
  EXPECT_TRUE(std::holds_alternative<sketch::Line>(line->geometry));
  ASSERT_EQ(b.feature().projections.size(), 1u);
  EXPECT_EQ(b.feature().projections[0].kind, ProjectionKind::subshape);
  EXPECT_EQ(b.feature().projections[0].name, name);
  EXPECT_EQ(b.feature().projections[0].made, made);

  const testing::SketchState before = sketchState(b.d, b.sketch);
  // Projecting the same name again makes nothing and must leave the sketch untouched.
  EXPECT_TRUE(ok(b.d.projectIntoSketch(b.sketch, name)).empty());
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

TEST(ProjectIntoSketch, AFaceStandsForItsEdgesLessThoseProjectedAlready) {
  ModelBench b;
  const std::vector<int> edges = geom::faceEdges(b.shape(), b.topFace());
  ASSERT_EQ(edges.size(), 4u);
  (void)ok(b.d.projectIntoSketch(b.sketch, b.named(kEdgeName, edges[2])));
  // One edge was projected on its own just before, so the face adds lines for only the other
  // three.
  const std::vector<std::uint64_t> made = ok(b.d.projectIntoSketch(b.sketch, b.named(kFaceName, b.topFace())));
  EXPECT_EQ(made.size(), 3u);
  ASSERT_EQ(b.feature().projections.size(), 4u);
  // The face is kept as one edge record per new line, after the single edge's record, in the order
  // of the returned ids.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(b.feature().projections[i + 1].name.kind, kEdgeName);
    EXPECT_EQ(b.feature().projections[i + 1].made, std::vector<std::uint64_t>{made[i]});
  }
  // Seen from above, the top face's outline is the square from -5 to 5.
  for (std::uint64_t id : made) {
    const auto& l = std::get<sketch::Line>(b.stored().findEntity(id)->geometry);
    EXPECT_NEAR(std::abs(l.start.x), 5, 1e-9);
    EXPECT_NEAR(std::abs(l.start.y), 5, 1e-9);
  }
}

TEST(ProjectIntoSketch, AnEdgeOfTwoFacesOneNameFindsIsProjectedOnce) {
  ModelBench b;
  // The top face and a side face meet in one edge; both carry the tag.
  const int top = b.topFace();
  const std::vector<int> topEdges = geom::faceEdges(b.shape(), top);
  int side = -1;
  // Looks for a face other than the top one that shares an edge with it, stopping at the first one
  // found.
  for (int f = 0; f < b.shape().faceCount() && side < 0; ++f)
    for (int e : geom::faceEdges(b.shape(), f))
      if (f != top && std::find(topEdges.begin(), topEdges.end(), e) != topEdges.end()) side = f;
  ASSERT_GE(side, 0);
  Naming& naming = b.d.findBody(b.box)->naming;
  for (int f : {top, side}) {
    // Adding the same tag to both faces gives one name that finds two faces.
    naming.faces[f].push_back("shared");
    std::sort(naming.faces[f].begin(), naming.faces[f].end());
  }
  const SubshapeName both{kFaceName, b.box, {{"shared"}}, std::nullopt};
  ASSERT_EQ(b.d.findSubshapes(both).size(), 2u);
  // The 4 + 4 edges of the two faces share one, and that shared edge is projected only once.
  const std::vector<std::uint64_t> made = ok(b.d.projectIntoSketch(b.sketch, both));
  // Seven edges, seven records; a name may find more than its own edge.
  ASSERT_EQ(b.feature().projections.size(), 7u);
  std::size_t entities = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    entities += b.feature().projections[i].made.size();
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(b.feature().projections[i].name == b.feature().projections[j].name);
  }
  // The entities made add up to those held by the seven records.
  EXPECT_EQ(made.size(), entities);
}

TEST(ProjectIntoSketch, ACornerBecomesAPoint) {
  ModelBench b;
  // Corner 0 of the box becomes a single sketch point.
  const std::vector<std::uint64_t> made = ok(b.d.projectIntoSketch(b.sketch, b.named(kCornerName, 0)));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<sketch::Point>(b.stored().findEntity(made[0])->geometry));
}

TEST(ProjectIntoSketch, RefusalsChangeNothing) {
  ModelBench b;
  const SubshapeName edge = b.named(kEdgeName, 0);
  SubshapeName nowhere = edge;
  nowhere.tags = {{"no-such-tag"}};
  // With a made-up tag and body, the name finds nothing.
  nowhere.body = BodyId(4242);
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.projectIntoSketch(b.sketch, nowhere), core::code::refused,
                "\"Sketch1\": what was to be projected is not in the design");
  // A missing feature's message carries no sketch name.
  expectRefusal(b.d.projectIntoSketch(FeatureId(999), edge), core::code::refused, "no such feature");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

TEST(ProjectIntoSketch, ABodyOfAnotherComponentIsSeenWhereItIsPlaced) {
  PlacedBench b;
  const geom::Body& shape = b.d.findBody(b.box)->shape;
  int corner = -1;  // the component's corner at the origin
  for (int v = 0; v < shape.vertexCount() && corner < 0; ++v)
    if (core::valueOf(geom::vertexPoint(shape, v)).length() < 1e-9) corner = v;
  ASSERT_GE(corner, 0);
  // Moved by (-5, -5, -5) and seen on the XY plane, the corner lands at (-5, -5).
  const std::vector<std::uint64_t> made =
      ok(b.d.projectIntoSketch(b.sketch, ok(b.d.nameSubshape(b.box, kCornerName, corner))));
  ASSERT_EQ(made.size(), 1u);
  testing::expectNear(std::get<sketch::Point>(b.d.findSketch(b.sketch)->findEntity(made[0])->geometry).at,
                      math::Vector2{-5, -5}, "corner", 1e-9);
}

TEST(IntersectIntoSketch, CutsTheBodyAndRecordsEachCut) {
  ModelBench b;
  // The XY plane cuts this box through its middle.
  const BodyId middle =
      testing::addBody(b.d, b.d.root, core::valueOf(geom::makeBox(geom::Frame{{-2, -3, -5}}, 4, 6, 10)));
  const std::vector<std::uint64_t> first = ok(b.d.intersectIntoSketch(b.sketch, middle));
  // This box spans z from -5 to 5, so the plane z = 0 cuts it in a 4 by 6 rectangle of four lines,
  // all of them reference geometry.
  EXPECT_EQ(first.size(), 4u);
  for (std::uint64_t id : first) EXPECT_TRUE(b.stored().findEntity(id)->reference);
  // Unlike a projection, cutting the same body again is not skipped: it makes four more lines and
  // a second section record.
  const std::vector<std::uint64_t> second = ok(b.d.intersectIntoSketch(b.sketch, middle));
  EXPECT_EQ(second.size(), 4u);
  ASSERT_EQ(b.feature().projections.size(), 2u);
  EXPECT_EQ(b.feature().projections[1].kind, ProjectionKind::section);
  EXPECT_EQ(b.feature().projections[1].body, middle);
  EXPECT_EQ(b.feature().projections[1].made, second);
}

TEST(IntersectIntoSketch, RefusesMissingEmptyAndMissedBodies) {
  ModelBench b;
  const BodyId above = testing::addBody(b.d, b.d.root, core::valueOf(geom::makeBox(geom::Frame{{0, 0, 20}}, 1, 1, 1)));
  const BodyId empty = testing::addBody(b.d, b.d.root, geom::Body());
  // An id with no body and a body with no shape give the same refusal. The box from z = 20 to 21
  // is missed by the plane and is named in its message.
  const struct {
    BodyId body;
    std::string says;
  } cases[] = {
      {BodyId(4242), "\"Sketch1\": there is no such body to cut"},
      {empty, "\"Sketch1\": there is no such body to cut"},
      {above, "\"Sketch1\": the sketch's plane does not cut \"" + b.d.findBody(above)->name + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const testing::SketchState before = sketchState(b.d, b.sketch);
    expectRefusal(b.d.intersectIntoSketch(b.sketch, c.body), core::code::refused, c.says);
    EXPECT_EQ(sketchState(b.d, b.sketch), before);
  }
}

TEST(IntersectIntoSketch, ABodyOfAnotherComponentIsCutWhereItIsPlaced) {
  PlacedBench b;
  // The component's box spans 0 to 10 and is moved by -5 on each axis, so the plane z = 0 cuts it
  // through its middle in a square with corners at ±5.
  const std::vector<std::uint64_t> made = ok(b.d.intersectIntoSketch(b.sketch, b.box));
  ASSERT_EQ(made.size(), 4u);
  for (std::uint64_t id : made) {
    const auto& l = std::get<sketch::Line>(b.d.findSketch(b.sketch)->findEntity(id)->geometry);
    EXPECT_NEAR(std::abs(l.start.x), 5, 1e-9);
    EXPECT_NEAR(std::abs(l.start.y), 5, 1e-9);
  }
}

TEST(IntersectIntoSketch, ABodyThatCannotBeMovedIntoTheSketchsComponentIsRefused) {
  // Used where it stands, its outline would land in the wrong place.
  PlacedBench b;
  // Scaling y alone by 2 is not uniform, so the cut and the projection are both refused with the
  // same message.
  b.d.findOccurrence(b.occurrence)->transform = math::Matrix4::scaling(math::Vector3{1, 2, 1});
  const testing::SketchState before = sketchState(b.d, b.sketch);
  expectRefusal(b.d.intersectIntoSketch(b.sketch, b.box), core::code::refused,
                "\"Sketch1\": a solid can only be moved, rotated, mirrored or scaled uniformly");
  expectRefusal(b.d.projectIntoSketch(b.sketch, ok(b.d.nameSubshape(b.box, kEdgeName, 0))), core::code::refused,
                "\"Sketch1\": a solid can only be moved, rotated, mirrored or scaled uniformly");
  EXPECT_EQ(sketchState(b.d, b.sketch), before);
}

// Sketch1 on the XY plane holds a point, a line and a circle; Sketch2 on the
// XZ plane and Sketch3 on the XY plane come after it.
struct TwoSketchBench {
  Design d{sharedRegistry()};
  FeatureId first = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  FeatureId upright = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[1], ""));
  // Sketch3 is made after Sketch2, so it comes later in the timeline.
  FeatureId flat = ok(d.addSketch(d.root, d.findComponent(d.root)->origin[0], ""));
  std::uint64_t point = 0, line = 0, circle = 0, level = 0;

  TwoSketchBench() {
    (void)ok(d.editSketch(first, [this](sketch::Sketch& s) -> core::Result<bool> {
      point = ok(s.addEntity(sketch::Point{{1, 2}}, false));
      line = ok(s.addEntity(sketch::Line{{0, 0}, {4, 3}}, false));
      circle = ok(s.addEntity(sketch::Circle{{2, 2}, 1}, false));
      // level is the id of a constraint, not of an entity, and is offered below as an entity id to
      // be refused.
      level = ok(s.addConstraint(sketch::Constraint{0, sketch::ConstraintKind::fix, {{point, sketch::PointRole::point, 0}}, {}}));
      return true;
    }));
  }
};

TEST(ProjectEntityIntoSketch, BringsPointsAndLinesOfAnEarlierSketchOnce) {
  TwoSketchBench b;
  // Both sketches lie on the XY plane, so the projected line keeps its coordinates and still ends
  // at (4, 3).
  const std::uint64_t made = ok(b.d.projectEntityIntoSketch(b.flat, b.line));
  const sketch::EntityRecord* record = b.d.findSketch(b.flat)->findEntity(made);
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->reference);
  testing::expectNear(std::get<sketch::Line>(record->geometry).end, math::Vector2{4, 3}, "end", 1e-12);
  const Feature& f = *b.d.feature(b.flat);
  ASSERT_EQ(f.projections.size(), 1u);
  EXPECT_EQ(f.projections[0].kind, ProjectionKind::entity);
  EXPECT_EQ(f.projections[0].entity, b.line);
  EXPECT_EQ(f.projections[0].made, std::vector<std::uint64_t>{made});

  const testing::SketchState before = sketchState(b.d, b.flat);
  // Projecting the same entity again returns 0, meaning nothing was made.
  EXPECT_EQ(ok(b.d.projectEntityIntoSketch(b.flat, b.line)), 0u);
  EXPECT_EQ(sketchState(b.d, b.flat), before);
  // At right angles points and lines still go.
  EXPECT_NE(ok(b.d.projectEntityIntoSketch(b.upright, b.point)), 0u);
}

TEST(ProjectEntityIntoSketch, RefusalsChangeNothing) {
  TwoSketchBench b;
  // A point is added to Sketch3 so there is an entity of a later sketch to offer.
  std::uint64_t later = 0;
  (void)ok(b.d.editSketch(b.flat, [&](sketch::Sketch& s) -> core::Result<bool> {
    later = ok(s.addEntity(sketch::Point{{0, 0}}, false));
    return true;
  }));
  const struct {
    FeatureId target;
    std::uint64_t entity;
    const char* says;
  } cases[] = {
      {b.upright, 4242, "\"Sketch2\": what was to be projected is not a sketch entity of the design"},
      {b.upright, b.level, "\"Sketch2\": what was to be projected is not a sketch entity of the design"},
      {b.first, b.line, "\"Sketch1\": that is in the sketch itself"},
      {b.upright, later, "\"Sketch2\": \"Sketch3\" comes later in the timeline"},
      {b.upright, b.circle,
       "\"Sketch2\": a curve of another sketch can be projected only onto a plane parallel to its own"},
  };
  // Refused: an unknown id, a constraint id, an entity of the target sketch itself, one from a
  // later sketch, and a circle offered to a plane at right angles to its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const testing::SketchState before = sketchState(b.d, c.target);
    expectRefusal(b.d.projectEntityIntoSketch(c.target, c.entity), core::code::refused, c.says);
    EXPECT_EQ(sketchState(b.d, c.target), before);
  }
}

}  // namespace
}  // namespace torv::kest::model
