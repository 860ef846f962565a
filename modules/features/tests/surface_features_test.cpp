/*
 * Tests for the surface features: extrude surface, revolve surface, offset surface, thicken and
 * patch. SurfaceBench registers the catalogue and adds lookups that turn geometric predicates into
 * subshape names and collect the bodies a feature created. Each test builds sketches or bodies,
 * adds features with argument tables, runs them, and checks the health and message, the body
 * counts, the areas or volumes, the bounds and the naming tags. Refusals are expected to add no
 * bodies.
 */
#include "torv/features/surface_features.hpp"

#include <algorithm>
#include <cmath>

#include "fixtures.hpp"
#include "torv/features/work_geometry.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::features {
namespace surface_test {
namespace {

using math::Vector3;
using model::BodyId;
using model::FeatureHealth;
using model::FeatureId;
using testing::Bench;
using testing::Ids;
using testing::Names;
using testing::ok;

// A bench that knows the catalogue's feature types.
struct SurfaceBench : Bench {
  SurfaceBench() { registerFeatures(registry); }

  // The bodies the feature made, in the order it added them.
  std::vector<const model::DesignBody*> madeBy(FeatureId feature) {
    // Filters the design's bodies by createdBy, keeping the design's order; the pointers point
    // into d().bodies, so take them after the run they describe.
    std::vector<const model::DesignBody*> made;
    for (const model::DesignBody& b : d().bodies)
      if (b.createdBy == feature) made.push_back(&b);
    return made;
  }
  // The first edge of the body the test accepts.
  Names edgeWhere(BodyId body, const std::function<bool(const geom::EdgeGeometry&)>& wanted) {
    // Same scan as faceWhere but over edges, naming with 1 instead of 0; on no match it records a
    // failure and returns an empty Names.
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.edgeCount(); ++i)
      if (wanted(ok(geom::edgeGeometry(shape, i)))) return {name(body, 1, i)};
    ADD_FAILURE() << "no such edge";
    return {};
  }
  Names faceWhere(BodyId body, const std::function<bool(const geom::FaceGeometry&)>& wanted) {
    const geom::Body& shape = shapeOf(body);
    for (int i = 0; i < shape.faceCount(); ++i)
      if (wanted(ok(geom::faceGeometry(shape, i)))) return {name(body, 0, i)};
    ADD_FAILURE() << "no such face";
    return {};
  }
  // The face of a box whose outward normal is `normal`.
  Names boxFace(BodyId body, Vector3 normal) {
    // Only a plane whose axis is within 1e-9 of the given normal matches, so for a box this is the
    // single outward face on that side.
    return faceWhere(body, [&](const geom::FaceGeometry& g) {
      return g.surface == geom::SurfaceKind::plane && math::distance(g.axis, normal) < 1e-9;
    });
  }
};

void expectFailed(const model::Feature& f, const std::string& message) {
  EXPECT_EQ(f.health, FeatureHealth::error);
  EXPECT_EQ(f.message, message);
}

void expectOk(const model::Feature& f) { EXPECT_EQ(f.health, FeatureHealth::ok) << f.message; }

// Sums the areas of the faces, which for an open surface is its wall area.
double areaOf(const geom::Body& body) {
  double area = 0;
  for (int i = 0; i < body.faceCount(); ++i) area += ok(geom::faceGeometry(body, i)).area;
  return area;
}

bool hasTag(const model::TagList& tags, const std::string& tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Walls of a 10 mm square from z = 0 to z = 10, open at top and bottom.
geom::Body squareWalls() {
  geom::ProfileLoop square;
  square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  return ok(geom::makeExtrudedSurfaceTraced(geom::Frame{}, square, {0, 0, 10})).body;
}

// A size by size region lying at height z in the default frame's orientation.
geom::Body flatSquare(double z, double size = 10) {
  geom::ProfileLoop square;
  square.points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
  geom::Frame at;
  at.origin = {0, 0, z};
  return ok(geom::makeRegion(at, {square}));
}

// ---- extrude surface ----

TEST(ExtrudeSurface, RefusesAZeroDistanceAndNothingToSweep) {
  SurfaceBench b;
  // The zero-distance case is 1e-13 mm, so values that small count as zero; the second case gives
  // a distance but no profile and no curves.
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 10, 10); });
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0)}}, {"distance", "1e-13 mm"}},
       "Extrude Surface: Distance must not be zero"},
      {{{"distance", "5 mm"}}, "Extrude Surface: neither Profile nor Curves is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const FeatureId id = b.add("extrude_surface", c.in);
    expectFailed(b.run(id), c.says);
    // A refused feature must leave no bodies behind.
    EXPECT_TRUE(b.madeBy(id).empty());
  }
}

TEST(ExtrudeSurface, ALoopSharedByTwoRegionsIsSweptOnce) {
  SurfaceBench b;
  // An outer square with an inner square: the ring and the inner region.
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    Ids all = testing::rectangle(s, 0, 0, 20, 20);
    for (std::uint64_t id : testing::rectangle(s, 5, 5, 15, 15)) all.push_back(id);
    return all;
  });
  // Profile 0 and profile 1 share the inner square's loop: the ring's hole and the inner region's
  // outline.
  const FeatureId id = b.add(
      "extrude_surface",
      {{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0), b.profile(sketch, 1)}}, {"distance", "5 mm"}});
  expectOk(b.run(id));
  const auto made = b.madeBy(id);
  ASSERT_EQ(made.size(), 2u);
  double walls = 0;
  for (const model::DesignBody* body : made) {
    EXPECT_EQ(body->shape.kind(), geom::Body::Kind::surface);
    walls += areaOf(body->shape);
  }
  // Perimeters 80 and 40, 5 high.
  EXPECT_NEAR(walls, (80 + 40) * 5, 1e-6);
  // Each wall is named after the sketch line that made it.
  for (const model::DesignBody* body : made) {
    for (const model::TagList& tags : body->naming.faces) {
      ASSERT_EQ(tags.size(), 1u);
      bool fromLine = false;
      // A face qualifies when its single tag is this feature's "side:<line id>" for one of the
      // sketch's lines.
      for (std::uint64_t line : lines) fromLine |= tags[0] == model::numberedTag(id, "side:" + std::to_string(line));
      EXPECT_TRUE(fromLine) << tags[0];
    }
  }
}

TEST(ExtrudeSurface, SymmetricSpansHalfEachWayAndFlippedSweepsAgainstTheNormal) {
  const struct {
    const char* direction;
    bool flipped;
    const char* distance;
    double low, high;
  } cases[] = {
      {"one_side", false, "10 mm", 0, 10},  {"one_side", true, "10 mm", -10, 0}, {"", false, "-5 mm", -5, 0},
      {"symmetric", false, "10 mm", -5, 5}, {"symmetric", true, "10 mm", -5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " " + c.distance + (c.flipped ? " flipped" : ""));
    SurfaceBench b;
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 10, 10); });
    model::FeatureArguments in{{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0)}},
                               {"distance", c.distance},
                               {"flipped", c.flipped}};
    // An empty direction leaves the input unset instead of passing an empty string.
    if (*c.direction) in["direction"] = std::string(c.direction);
    const FeatureId id = b.add("extrude_surface", in);
    expectOk(b.run(id));
    ASSERT_EQ(b.madeBy(id).size(), 1u);
    const math::Bounds3 box = b.madeBy(id)[0]->shape.bounds();
    EXPECT_NEAR(box.min.z, c.low, 1e-9);
    EXPECT_NEAR(box.max.z, c.high, 1e-9);
  }
}

TEST(ExtrudeSurface, EachHoleOfARegionIsAWallOfItsOwn) {
  SurfaceBench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    // A 30 by 10 outline with two holes: a 6 mm square (perimeter 24) and a circle of radius 2
    // (perimeter 4π); the outline's perimeter is 80.
    Ids all = testing::rectangle(s, 0, 0, 30, 10);
    for (std::uint64_t id : testing::rectangle(s, 2, 2, 8, 8)) all.push_back(id);
    all.push_back(testing::draw(s, sketch::Circle{{20, 5}, 2}));
    return all;
  });
  // One feature per region: the two inner squares give one wall each.
  std::vector<FeatureId> features;
  for (std::size_t i = 0; i < 3; ++i)
    features.push_back(b.add(
        "extrude_surface", {{"profile", std::vector<model::ProfileRef>{b.profile(sketch, i)}}, {"distance", "3 mm"}}));
  // Regenerates all three features together, on one thread, instead of running each one.
  model::regenerate(b.d(), {.threads = 1});
  std::vector<std::size_t> counts;
  for (FeatureId id : features) {
    expectOk(*b.d().feature(id));
    const auto made = b.madeBy(id);
    counts.push_back(made.size());
    // Only the outline's region gives three bodies, and which region index that is is not assumed,
    // hence the sorted counts below.
    if (made.size() != 3) continue;
    // Outline first, then the holes.
    EXPECT_NEAR(areaOf(made[0]->shape), 80 * 3, 1e-6);
    // The two holes' order is not fixed, so their areas are summed: (24 + 4π) * 3.
    EXPECT_NEAR(areaOf(made[1]->shape) + areaOf(made[2]->shape), (24 + 4 * M_PI) * 3, 1e-6);
  }
  std::sort(counts.begin(), counts.end());
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 3}));
}

TEST(ExtrudeSurface, AnOpenChainBecomesOneWallWithItsRimsTagged) {
  SurfaceBench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    // Two lines meeting at (10, 0), 20 mm long in total; at 4 mm high that is 80 of area, with one
    // face per line.
    return Ids{testing::draw(s, sketch::Line{{10, 0}, {10, 10}}), testing::draw(s, sketch::Line{{0, 0}, {10, 0}})};
  });
  const FeatureId id = b.add("extrude_surface", {{"curves", lines}, {"distance", "4 mm"}});
  expectOk(b.run(id));
  const auto made = b.madeBy(id);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NEAR(areaOf(made[0]->shape), 20 * 4, 1e-6);
  ASSERT_EQ(made[0]->naming.faces.size(), 2u);
  int rims = 0;
  // All four rim words must each appear on some rim of the wall.
  for (const char* word : {"start", "end", "first", "last"}) {
    bool found = false;
    for (const model::TagList& tags : made[0]->naming.rims) found |= hasTag(tags, model::numberedTag(id, word));
    EXPECT_TRUE(found) << word;
    rims += found;
  }
  EXPECT_EQ(rims, 4);
}

// ---- revolve surface ----

TEST(RevolveSurface, TheAxisMustLieInTheSketchPlane) {
  const struct {
    double off;
    const char* says;
  } cases[] = {{1e-6, "Revolve Surface: the axis must lie in the sketch's plane"}, {1e-8, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    SurfaceBench b;
    // The box's lower edge along x at y = -50 stands `off` above the sketch.
    const BodyId block = b.body(testing::box({-50, -50, c.off}, 1));
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 10, 5, 20); });
    // Picks the box's edge along x at y = -50 and z = off, which the rectangle at y 10..20 turns
    // about.
    const Names axis = b.edgeWhere(block, [&](const geom::EdgeGeometry& g) {
      return g.curve == geom::CurveKind::line && std::fabs(std::fabs(g.axis.x) - 1) < 1e-12 &&
             std::fabs(g.start.y + 50) < 1e-12 && std::fabs(g.start.z - c.off) < 1e-12;
    });
    const FeatureId id = b.add(
        "revolve_surface", {{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0)}}, {"axis_edge", axis}});
    if (*c.says) {
      expectFailed(b.run(id), c.says);
      continue;
    }
    expectOk(b.run(id));
    ASSERT_EQ(b.madeBy(id).size(), 1u);
    const geom::Body& made = b.madeBy(id)[0]->shape;
    EXPECT_EQ(made.kind(), geom::Body::Kind::surface);
    // A full turn: four faces of revolution and no caps.
    EXPECT_EQ(made.faceCount(), 4);
  }
}

TEST(RevolveSurface, AnAngleTurnsThatFarAndAGreatAngleTurnsAllTheWay) {
  const struct {
    const char* angle;
    double area;  // of a 1 mm line at radius 10 swept about the y axis
  } cases[] = {{"", 2 * M_PI * 10}, {"7 rad", 2 * M_PI * 10}, {"-7 rad", 2 * M_PI * 10}, {"-1 rad", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    SurfaceBench b;
    const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
      return Ids{testing::draw(s, sketch::Line{{10, 0}, {10, 1}})};
    });
    model::FeatureArguments in{{"curves", lines}, {"axis", Ids{b.origin(b.root(), 4)}}};
    // With the angle unset the revolve makes a full turn.
    if (*c.angle) in["angle"] = std::string(c.angle);
    const FeatureId id = b.add("revolve_surface", in);
    expectOk(b.run(id));
    ASSERT_EQ(b.madeBy(id).size(), 1u);
    EXPECT_NEAR(areaOf(b.madeBy(id)[0]->shape), c.area, 1e-6);
  }
}

TEST(RevolveSurface, RefusesAZeroAngleAndAnAxisGivenTwice) {
  SurfaceBench b;
  const BodyId block = b.body(testing::box({-50, -50, 0}, 1));
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    return Ids{testing::draw(s, sketch::Line{{10, 0}, {10, 1}})};
  });
  const Names edge = b.edgeWhere(block, [](const geom::EdgeGeometry& g) { return g.curve == geom::CurveKind::line; });
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{{"angle", "1e-13 rad"}}, "Revolve Surface: Angle must not be zero"},
      {{{"axis_edge", edge}}, "Revolve Surface: Axis is given twice: also as Axis edge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    model::FeatureArguments in = c.in;
    in["curves"] = lines;
    in["axis"] = Ids{b.origin(b.root(), 4)};
    expectFailed(b.run(b.add("revolve_surface", in)), c.says);
  }
}

// ---- offset surface ----

TEST(OffsetSurface, MakesOneSurfacePerBodyInPickOrder) {
  SurfaceBench b;
  const BodyId first = b.body(testing::box({0, 0, 0}, 10));
  const BodyId second = b.body(testing::box({50, 0, 0}, 20));
  // The second box's face is picked first, so its surface comes first among the made bodies.
  Names faces = b.boxFace(second, {0, 0, 1});
  for (const model::SubshapeName& n : b.boxFace(first, {0, 0, 1})) faces.push_back(n);
  // A distance of -2 mm, flipped, moves each face 2 mm outward: the top at 20 goes to 22, and the
  // one at 10 goes to 12.
  const FeatureId id = b.add("offset_surface", {{"faces", faces}, {"distance", "-2 mm"}, {"flipped", true}});
  expectOk(b.run(id));
  const auto made = b.madeBy(id);
  ASSERT_EQ(made.size(), 2u);
  // The larger box's face first, 2 mm out.
  EXPECT_NEAR(areaOf(made[0]->shape), 400, 1e-6);
  EXPECT_NEAR(made[0]->shape.bounds().max.z, 22, 1e-9);
  EXPECT_NEAR(areaOf(made[1]->shape), 100, 1e-6);
  EXPECT_NEAR(made[1]->shape.bounds().max.z, 12, 1e-9);
  // Offsetting faces leaves the source box a solid.
  EXPECT_EQ(b.shapeOf(first).kind(), geom::Body::Kind::solid);
}

TEST(OffsetSurface, UnsetDistanceCopiesTheFacesWhereTheyAre) {
  SurfaceBench b;
  const BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const FeatureId id = b.add("offset_surface", {{"faces", b.boxFace(block, {0, 0, 1})}});
  expectOk(b.run(id));
  ASSERT_EQ(b.madeBy(id).size(), 1u);
  // With no distance the copy stays on the face, at z = 10.
  EXPECT_NEAR(b.madeBy(id)[0]->shape.bounds().max.z, 10, 1e-9);
  // Empties the stored faces input, then regenerates everything so the feature runs again with it.
  b.d().feature(id)->inputs.insert_or_assign("faces", Names{});
  model::regenerate(b.d(), {.forceAll = true, .threads = 1});
  expectFailed(*b.d().feature(id), "Offset Surface: Faces is not set");
}

// ---- thicken ----

TEST(Thicken, RefusesSolidsAndAZeroThickness) {
  SurfaceBench b;
  const BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const BodyId sheet = b.body(flatSquare(0));
  const struct {
    model::FeatureArguments in;
    std::string says;
  } cases[] = {
      {{{"bodies", Ids{sheet.value}}, {"thickness", "1e-13 mm"}}, "Thicken: Thickness must not be zero"},
      {{{"bodies", Ids{sheet.value, block.value}}, {"thickness", "1 mm"}},
       "Thicken: Surfaces: \"" + b.d().findBody(block)->name + "\" is not a surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectFailed(b.run(b.add("thicken", c.in)), c.says);
  }
}

TEST(Thicken, EachSurfaceBecomesASolidUnderItsOwnId) {
  const struct {
    const char* thickness;
    bool flipped;
    double low, high;
  } cases[] = {{"1 mm", false, 0, 1}, {"-1 mm", false, -1, 0}, {"1 mm", true, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.thickness) + (c.flipped ? " flipped" : ""));
    SurfaceBench b;
    const BodyId first = b.body(flatSquare(0));
    const BodyId second = b.body(flatSquare(20, 5));
    const FeatureId id = b.add(
        "thicken", {{"bodies", Ids{first.value, second.value}}, {"thickness", c.thickness}, {"flipped", c.flipped}});
    expectOk(b.run(id));
    EXPECT_EQ(b.shapeOf(first).kind(), geom::Body::Kind::solid);
    EXPECT_EQ(b.shapeOf(second).kind(), geom::Body::Kind::solid);
    // Each surface becomes a solid under its own id: 10 * 10 * 1 = 100 and 5 * 5 * 1 = 25.
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(first)), 100, 1e-6);
    EXPECT_NEAR(testing::volumeOf(b.shapeOf(second)), 25, 1e-6);
    EXPECT_NEAR(b.shapeOf(first).bounds().min.z, c.low, 1e-9);
    EXPECT_NEAR(b.shapeOf(first).bounds().max.z, c.high, 1e-9);
  }
}

// ---- patch ----

TEST(Patch, RefusesNothingAndBothGiven) {
  SurfaceBench b;
  const BodyId walls = b.body(squareWalls());
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) { return testing::rectangle(s, 0, 0, 10, 10); });
  // A top edge of the walls, whose ends both lie at z = 10.
  const Names rim = b.edgeWhere(walls, [](const geom::EdgeGeometry& g) { return g.start.z == 10 && g.end.z == 10; });
  const struct {
    model::FeatureArguments in;
    const char* says;
  } cases[] = {
      {{}, "Patch: neither Profile nor Edges is set"},
      {{{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0)}}, {"edges", rim}},
       "Patch: both Profile and Edges are set: give one of them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const FeatureId id = b.add("patch", c.in);
    expectFailed(b.run(id), c.says);
    EXPECT_TRUE(b.madeBy(id).empty());
  }
}

TEST(Patch, EachRegionIsOneFlatSurfaceWithItsHolesOpen) {
  SurfaceBench b;
  const auto [sketch, lines] = b.sketch([](sketch::Sketch& s) {
    Ids all = testing::rectangle(s, 0, 0, 20, 20);
    for (std::uint64_t id : testing::rectangle(s, 5, 5, 15, 15)) all.push_back(id);
    for (std::uint64_t id : testing::rectangle(s, 30, 0, 40, 10)) all.push_back(id);
    return all;
  });
  // Three regions: the ring, the square inside its hole and a separate square beside them.
  const FeatureId id = b.add(
      "patch",
      {{"profile", std::vector<model::ProfileRef>{b.profile(sketch, 0), b.profile(sketch, 1), b.profile(sketch, 2)}}});
  expectOk(b.run(id));
  const auto made = b.madeBy(id);
  ASSERT_EQ(made.size(), 3u);
  double area = 0;
  for (const model::DesignBody* body : made) {
    ASSERT_EQ(body->shape.faceCount(), 1);
    // Each region becomes one face tagged with this feature's "patch" tag.
    EXPECT_EQ(body->naming.faces, std::vector<model::TagList>{{model::numberedTag(id, "patch")}});
    area += areaOf(body->shape);
  }
  // The ring (400 - 100), the square in its hole (100) and the one beside.
  EXPECT_NEAR(area, 300 + 100 + 100, 1e-6);
}

TEST(Patch, AnEdgeLoopIsFilledAndEdgesOfTwoBodiesAreRefused) {
  SurfaceBench b;
  const BodyId block = b.body(testing::box({0, 0, 0}, 10));
  const BodyId other = b.body(testing::box({50, 0, 0}, 5));
  Names rim;
  const geom::Body& shape = b.shapeOf(block);
  for (int i = 0; i < shape.edgeCount(); ++i) {
    const geom::EdgeGeometry g = ok(geom::edgeGeometry(shape, i));
    // Collects the box's four top edges, both of whose ends lie at z = 10.
    if (std::fabs(g.start.z - 10) < 1e-9 && std::fabs(g.end.z - 10) < 1e-9) rim.push_back(b.name(block, 1, i));
  }
  ASSERT_EQ(rim.size(), 4u);
  const FeatureId id = b.add("patch", {{"edges", rim}});
  Names mixed = rim;
  // Adds one edge of the other box, so the edges come from two bodies.
  mixed.push_back(b.edgeWhere(other, [](const geom::EdgeGeometry&) { return true; }).front());
  const FeatureId refusedOne = b.add("patch", {{"edges", mixed}});
  Names open = rim;
  // Dropping one edge leaves an open chain of three.
  open.pop_back();
  const FeatureId notClosed = b.add("patch", {{"edges", open}});
  // Only id is run, yet the other two features are checked afterwards, so this run regenerates
  // them as well.
  expectOk(b.run(id));
  ASSERT_EQ(b.madeBy(id).size(), 1u);
  const geom::Body& lid = b.madeBy(id)[0]->shape;
  EXPECT_TRUE(lid.isPlanar());
  EXPECT_NEAR(areaOf(lid), 100, 1e-6);
  EXPECT_EQ(b.madeBy(id)[0]->naming.faces, std::vector<model::TagList>{{model::numberedTag(id, "patch")}});
  expectFailed(*b.d().feature(refusedOne), "Patch: Edges: the edges must be of one body");
  // The geometry's own refusal, behind the input's label.
  expectFailed(*b.d().feature(notClosed), "Patch: Edges: the edges are not one closed loop");
}

}  // namespace
}  // namespace surface_test
}  // namespace torv::kest::features
