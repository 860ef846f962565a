/*
 * Tests the query matchers that pick faces, edges and vertices by geometry and tags, plus the edge
 * walks edgeLoopOf and tangentChainOf. matchFaces and matchEdges take a body, its Naming and a
 * query whose set fields narrow the result; an empty query keeps every face. matchVertices works
 * from the body alone. Expected indices are found separately, by face centroid or edge midpoint,
 * through facesWhere and edgesWhere. The Design tests check that findFaces, findEdges and
 * findVertices return names that findSubshapes resolves back.
 */
#include "torv/model/subshape_query.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.hpp"
#include "torv/geom/blend.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/profile.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::kest::model {
namespace {

using geom::CurveKind;
using geom::SubshapeRef;
using geom::SurfaceKind;
using testing::box;
using testing::ok;
using testing::sharedRegistry;
using Indices = std::vector<std::int32_t>;

// A bulge is the tangent of a quarter of an arc's sweep: π/8 gives a 90° corner arc, just as
// circle's bulge 1, tan(π/4), gives each half circle.
const double kQuarterBulge = std::tan(std::numbers::pi / 8);

geom::Body extruded(geom::ProfileLoop loop, double height) {
  return core::valueOf(geom::makeExtrudedProfile(geom::Frame{}, {std::move(loop)}, height));
}

geom::ProfileLoop polygon(std::vector<math::Vector2> points) {
  geom::ProfileLoop loop;
  loop.points = std::move(points);
  return loop;
}

// Two half-circle arcs of bulge 1 between (-r, 0) and (r, 0) close a circle of radius r.
geom::ProfileLoop circle(double r) {
  geom::ProfileLoop loop;
  loop.points = {{-r, 0}, {r, 0}};
  loop.bulges = {1, 1};
  return loop;
}

// An L-shaped block: a 4 x 4 square less its 2 x 2 corner at (2..4, 2..4),
// 1 high. Its one inner edge stands at (2, 2).
geom::Body lBlock() { return extruded(polygon({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}), 1); }

// A 10 x 6 plate with rounded corners of radius 1, 2 high.
geom::Body roundedPlate() {
  // Each corner is cut back 1 unit along both sides, so every bulged segment, such as (9, 0) to
  // (10, 1), becomes a radius-1 quarter arc.
  geom::ProfileLoop loop = polygon({{1, 0}, {9, 0}, {10, 1}, {10, 5}, {9, 6}, {1, 6}, {0, 5}, {0, 1}});
  loop.bulges = {0, kQuarterBulge, 0, kQuarterBulge, 0, kQuarterBulge, 0, kQuarterBulge};
  return extruded(loop, 2);
}

geom::Body flatSquare() {
  return core::valueOf(geom::makeRegion(geom::Frame{}, {polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}));
}

// Centroids and midpoints locate faces and edges without relying on their indices.
math::Vector3 centroidOf(const geom::Body& body, int face) {
  return core::valueOf(geom::faceGeometry(body, face)).centroid;
}
math::Vector3 middleOf(const geom::Body& body, int edge) {
  return core::valueOf(geom::edgeGeometry(body, edge)).middle;
}

// The faces or edges whose centre point satisfies `where`.
template <class Where>
Indices facesWhere(const geom::Body& body, Where where) {
  // Faces are visited in index order, so the result ascends just as the matchers' results do.
  Indices found;
  for (int f = 0; f < body.faceCount(); ++f)
    if (where(centroidOf(body, f))) found.push_back(f);
  return found;
}

template <class Where>
Indices edgesWhere(const geom::Body& body, Where where) {
  Indices found;
  for (int e = 0; e < body.edgeCount(); ++e)
    if (where(middleOf(body, e))) found.push_back(e);
  return found;
}

Indices allEdges(const geom::Body& body) {
  // Every edge index from 0 to edgeCount - 1: the expected result when a query keeps all edges.
  Indices all(static_cast<std::size_t>(body.edgeCount()));
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int32_t>(i);
  return all;
}

FaceQuery facing(math::Vector3 normal) {
  FaceQuery q;
  q.normal = normal;
  return q;
}

EdgeQuery ofConvexity(Convexity c) {
  EdgeQuery q;
  q.convexity = c;
  return q;
}

TEST(FaceQuery, NormalsPointTheWayTheFaceIsOrientedAndNeedALength) {
  const geom::Body body = box(2);
  const Naming naming = namingByIndex("b1", body);
  // The top face of box(2) is the only face with its centroid at z = 2.
  const Indices top = facesWhere(body, [](math::Vector3 c) { return std::fabs(c.z - 2) < 1e-9; });
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(matchFaces(body, naming, facing({0, 0, 1})), top);
  // Only the normal's direction counts: (0, 0, 2) matches just like (0, 0, 1).
  EXPECT_EQ(matchFaces(body, naming, facing({0, 0, 2})), top);
  // A zero normal, or one only 1e-13 long, has no direction and matches nothing.
  EXPECT_TRUE(matchFaces(body, naming, facing({0, 0, 0})).empty());
  EXPECT_TRUE(matchFaces(body, naming, facing({0, 0, 1e-13})).empty());
  // A sideways tilt of 0.001 is already enough to miss the top face.
  EXPECT_TRUE(matchFaces(body, naming, facing({0, 0.001, 1})).empty());
  // An empty query keeps all six faces of a box; an empty body gives none.
  EXPECT_EQ(matchFaces(body, naming, FaceQuery{}).size(), 6u);
  EXPECT_TRUE(matchFaces(geom::Body{}, naming, FaceQuery{}).empty());
}

TEST(FaceQuery, SurfaceKindsAxesRadiiAndInward) {
  const geom::Body pin = core::valueOf(geom::makeCylinder(geom::Frame{}, 5, 10));
  const geom::Body ball = core::valueOf(geom::makeSphere(geom::Frame{}, 5));
  const geom::Body cone = core::valueOf(geom::makeTaperedExtrusionTraced(geom::Frame{}, {circle(5)}, 5, 0.3)).body;
  const geom::Body block = box(20);
  // A radius-5 cylinder running from z = -1 to 21 passes right through the 20 box, leaving a
  // cylindrical hole wall.
  const geom::Body holed =
      core::valueOf(geom::subtract(block, {core::valueOf(geom::makeCylinder(geom::Frame{{10, 10, -1}}, 5, 22))}, {}))
          .body;
  auto count = [](const geom::Body& body, FaceQuery q) { return matchFaces(body, namingByIndex("b", body), q).size(); };
  FaceQuery cylinders, byRadius, byAxis, byTiltedAxis, inward, outward;
  cylinders.surface = SurfaceKind::cylinder;
  // Radius is compared with a tolerance, so 5.0000001 still matches a radius-5 face.
  byRadius.radius = 5.0000001;
  // An axis matches in either sense and at any length: (0, 0, -3) fits the pin's z axis, but a
  // 0.01 tilt does not.
  byAxis.axis = math::Vector3{0, 0, -3};
  byTiltedAxis.axis = math::Vector3{0, 0.01, 1};
  // inward is true for the hole's wall and false for the pin's side, and only faces of that sense
  // are kept.
  inward.inward = true;
  outward.inward = false;
  EXPECT_EQ(count(pin, cylinders), 1u);
  EXPECT_EQ(count(pin, byRadius), 1u);
  EXPECT_EQ(count(pin, byAxis), 1u);
  EXPECT_EQ(count(pin, byTiltedAxis), 0u);
  EXPECT_EQ(count(pin, outward), 1u);
  EXPECT_EQ(count(pin, inward), 0u);
  EXPECT_EQ(count(holed, inward), 1u);
  EXPECT_EQ(count(holed, outward), 0u);
  EXPECT_EQ(count(ball, byRadius), 1u);
  // The ball's face matches the radius but not an axis.
  EXPECT_EQ(count(ball, byAxis), 0u);
  FaceQuery cones = byAxis;
  cones.surface = SurfaceKind::cone;
  EXPECT_EQ(count(cone, cones), 1u);
  // The conical face passes the cone-and-axis query, but byRadius finds nothing on the cone body.
  EXPECT_EQ(count(cone, byRadius), 0u);
}

TEST(FaceQuery, MadeByReadsTheFacesTags) {
  const geom::Body body = box(2);
  Naming naming = namingByIndex("b1", body);
  naming.faces[1] = {"f7:side:0.1"};
  naming.faces[3] = {"f7:side2:0.1"};
  naming.faces[4] = {"f7:end"};
  FaceQuery q;
  // madeBy keeps faces tagged by feature 7 in any role. Setting role = side then drops side2,
  // since roles must be equal, and of then compares the part after the role.
  q.madeBy = FeatureId(7);
  EXPECT_EQ(matchFaces(body, naming, q), (Indices{1, 3, 4}));
  q.role = "side";
  EXPECT_EQ(matchFaces(body, naming, q), Indices{1});
  q.of = "0.2";
  EXPECT_TRUE(matchFaces(body, naming, q).empty());
  // With one face list too few the naming no longer fits the body, so even a madeBy query (sixth
  // field) matches nothing.
  naming.faces.pop_back();
  EXPECT_TRUE(matchFaces(body, naming, FaceQuery{{}, {}, {}, {}, {}, FeatureId(7)}).empty());
}

TEST(EdgeQuery, ABoxsEdgesAreConvexAndAnLBlocksStepIsConcave) {
  const geom::Body cube = box(2);
  const Naming cubeNaming = namingByIndex("b1", cube);
  // Every edge of a box is convex.
  EXPECT_EQ(matchEdges(cube, cubeNaming, ofConvexity(Convexity::convex)), allEdges(cube));

  // Mirroring reverses every face's orientation: convexity must not change.
  const geom::Body block = lBlock();
  const geom::Body mirrored = core::valueOf(block.transformed(math::Matrix4::scaling({-1, 1, 1})));
  const struct {
    const char* what;
    geom::Body body;
    double x;
  } cases[] = {{"as made", block, 2}, {"mirrored", mirrored, -2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Naming naming = namingByIndex("b1", c.body);
    // The step edge is the vertical edge whose midpoint sits at x = 2 (x = -2 when mirrored) and y
    // = 2.
    const Indices step =
        edgesWhere(c.body, [&](math::Vector3 m) { return std::fabs(m.x - c.x) < 1e-9 && std::fabs(m.y - 2) < 1e-9; });
    ASSERT_EQ(step.size(), 1u);
    EXPECT_EQ(matchEdges(c.body, naming, ofConvexity(Convexity::concave)), step);
    // A six-sided profile extruded gives 6 bottom, 6 top and 6 upright edges, 18 in all; all but
    // the step are convex.
    EXPECT_EQ(matchEdges(c.body, naming, ofConvexity(Convexity::convex)).size(), 17u);
    EXPECT_EQ(edgeConvexity(c.body, step[0]), Convexity::concave);
  }
}

TEST(EdgeQuery, AFilletRunsIntoItsFacesSmoothly) {
  const geom::Body cube = box(4);
  // Rounding edge 0 with radius 1 adds a cylindrical face to the cube.
  auto rounded = geom::filletEdgeSetsTraced(cube, {geom::FilletSet{{0}, 1.0}});
  ASSERT_FALSE(core::isError(rounded));
  const geom::Body body = core::valueOf(rounded).body;
  // Exactly two edges are smooth, and each borders the fillet's cylindrical face.
  const Indices smooth = matchEdges(body, namingByIndex("b1", body), ofConvexity(Convexity::smooth));
  ASSERT_EQ(smooth.size(), 2u);
  for (int e : smooth) {
    bool onFillet = false;
    for (int f : geom::edgeFaces(body, e))
      onFillet |= core::valueOf(geom::faceGeometry(body, f)).surface == SurfaceKind::cylinder;
    EXPECT_TRUE(onFillet) << e;
  }
}

TEST(EdgeQuery, FreeEdgesAreThoseOfOneFace) {
  EdgeQuery freeOnly;
  freeOnly.free = true;
  const geom::Body cube = box(2);
  // A closed box has no free edges.
  EXPECT_TRUE(matchEdges(cube, namingByIndex("b", cube), freeOnly).empty());
  const geom::Body pin = core::valueOf(geom::makeCylinder(geom::Frame{}, 1, 2));
  // A cylinder's only free edge is its straight seam, and its convexity is undetermined.
  const Indices seam = matchEdges(pin, namingByIndex("b", pin), freeOnly);
  ASSERT_EQ(seam.size(), 1u);
  EXPECT_EQ(core::valueOf(geom::edgeGeometry(pin, seam[0])).curve, CurveKind::line);
  EXPECT_EQ(edgeConvexity(pin, seam[0]), Convexity::undetermined);
  // Every edge of a flat sheet bounds a single face, so all are free.
  const geom::Body sheet = flatSquare();
  EXPECT_EQ(matchEdges(sheet, namingByIndex("b", sheet), freeOnly), allEdges(sheet));
  // free = false keeps edges with two faces, which is every box edge.
  freeOnly.free = false;
  EXPECT_EQ(matchEdges(cube, namingByIndex("b", cube), freeOnly), allEdges(cube));
}

TEST(EdgeQuery, SizesPassWithinAMillionthAndCurvesByKind) {
  const struct {
    double radius;
    bool matches;
  } cases[] = {{5.0000001, true}, {5.01, false}, {4.999999, true}, {4.99999, false}};
  EdgeQuery five;
  five.radius = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    const geom::Body pin = core::valueOf(geom::makeCylinder(geom::Frame{}, c.radius, 2));
    // A matching pin gives two edges, its top and bottom circles.
    EXPECT_EQ(matchEdges(pin, namingByIndex("b", pin), five).size(), c.matches ? 2u : 0u);
  }
  const geom::Body cube = box(2);
  const Naming naming = namingByIndex("b", cube);
  EXPECT_TRUE(matchEdges(cube, naming, five).empty());  // lines have no radius
  EdgeQuery lines, upright, longer, closed, circles;
  lines.curve = CurveKind::line;
  // Direction matches either sense and any length: (0, 0, -7) selects the box's four vertical
  // edges.
  upright.direction = math::Vector3{0, 0, -7};
  // A length just 1e-10 over 2 still keeps all twelve edges of box(2).
  longer.length = 2.0000000001;
  closed.closed = true;
  circles.curve = CurveKind::circle;
  EXPECT_EQ(matchEdges(cube, naming, lines).size(), 12u);
  EXPECT_EQ(matchEdges(cube, naming, upright).size(), 4u);
  EXPECT_EQ(matchEdges(cube, naming, longer).size(), 12u);
  EXPECT_TRUE(matchEdges(cube, naming, closed).empty());
  EXPECT_TRUE(matchEdges(cube, naming, circles).empty());
  // A zero direction has no sense and matches nothing.
  upright.direction = math::Vector3{};
  EXPECT_TRUE(matchEdges(cube, naming, upright).empty());
}

TEST(EdgeQuery, FacesThatMustHoldTheEdge) {
  const geom::Body cube = box(2);
  const Naming naming = namingByIndex("b", cube);
  // Faces are found by centroid height: top is above z = 1.5, bottom below 0.5, and front has y
  // near 0 at mid height.
  const std::vector<int> top = {facesWhere(cube, [](math::Vector3 c) { return c.z > 1.5; })[0]};
  const int bottom = facesWhere(cube, [](math::Vector3 c) { return c.z < 0.5; })[0];
  const int front = facesWhere(cube, [](math::Vector3 c) { return c.y < 0.5 && std::fabs(c.z - 1) < 1e-9; })[0];
  EdgeQuery on;
  on.faces = {top[0]};
  // With one face the query keeps exactly that face's edges, as faceEdges lists them.
  EXPECT_EQ(matchEdges(cube, naming, on), geom::faceEdges(cube, top[0]));
  on.faces = {top[0], front};
  // With two faces only their shared edge is kept: the top front edge, at z = 2.
  const Indices between = matchEdges(cube, naming, on);
  ASSERT_EQ(between.size(), 1u);
  EXPECT_NEAR(middleOf(cube, between[0]).z, 2, 1e-9);
  // Opposite faces share no edge, so nothing is kept.
  on.faces = {top[0], bottom};
  EXPECT_TRUE(matchEdges(cube, naming, on).empty());
}

TEST(EdgeQuery, MadeByReadsRimsAndTheFacesThatHoldTheEdge) {
  const geom::Body sheet = flatSquare();
  // The sheet's face carries an index tag, and only edges 0 and 2 carry feature-3 rims.
  Naming naming{{{"b1#0"}}, {{"f3:start"}, {}, {"f3:end"}, {}}};
  EdgeQuery q;
  q.madeBy = FeatureId(3);
  // While the face has no feature-3 tag, madeBy finds the edges only through their rims.
  EXPECT_EQ(matchEdges(sheet, naming, q), (Indices{0, 2}));
  q.role = "end";
  EXPECT_EQ(matchEdges(sheet, naming, q), Indices{2});
  // Once the face carries a feature-3 side tag, every edge on it matches role side through that
  // face.
  naming.faces[0] = {"f3:side:0.0"};
  q.role = "side";
  EXPECT_EQ(matchEdges(sheet, naming, q), allEdges(sheet));
  // An empty face list no longer fits the sheet, so nothing matches.
  naming.faces.clear();
  EXPECT_TRUE(matchEdges(sheet, naming, q).empty());
}

TEST(EdgeQuery, NearestKeepsTheLowerIndexOfEqualDistances) {
  const geom::Body cube = box(2);
  const Naming naming = namingByIndex("b", cube);
  const Indices topEdges = edgesWhere(cube, [](math::Vector3 m) { return std::fabs(m.z - 2) < 1e-9; });
  EdgeQuery q;
  // (1, 1, 2) is the top face's centre, 1 from each of the four top edges; the tie goes to the
  // lowest index.
  q.nearest = math::Vector3{1, 1, 2};
  EXPECT_EQ(matchEdges(cube, naming, q), Indices{topEdges.front()});
  // From in front and slightly above, the nearest edge is the top front one at y = 0, z = 2; the
  // bottom front edge is farther.
  q.nearest = math::Vector3{1, -5, 2.0001};
  const Indices front = matchEdges(cube, naming, q);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_NEAR(middleOf(cube, front[0]).y, 0, 1e-9);
  EXPECT_NEAR(middleOf(cube, front[0]).z, 2, 1e-9);
}

TEST(VertexQuery, FacesEdgesAndNearest) {
  const geom::Body cube = box(2);
  const int top = facesWhere(cube, [](math::Vector3 c) { return c.z > 1.5; })[0];
  const int front = facesWhere(cube, [](math::Vector3 c) { return c.y < 0.5 && std::fabs(c.z - 1) < 1e-9; })[0];
  VertexQuery q;
  q.faces = {top};
  // One face keeps its four corners, and two faces keep the two corners they share.
  EXPECT_EQ(matchVertices(cube, q).size(), 4u);
  q.faces = {top, front};
  EXPECT_EQ(matchVertices(cube, q).size(), 2u);
  // nearest then narrows these to one: (3, -1, 3) is √3 from (2, 0, 2) but √11 from (0, 0, 2).
  q.nearest = math::Vector3{3, -1, 3};
  const Indices corner = matchVertices(cube, q);
  ASSERT_EQ(corner.size(), 1u);
  EXPECT_EQ(core::valueOf(geom::vertexPoint(cube, corner[0])), (math::Vector3{2, 0, 2}));
  VertexQuery byEdge;
  // An edge keeps its two end vertices, returned in ascending order.
  byEdge.edges = {0};
  std::vector<int> ends = geom::edgeVertices(cube, 0);
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(matchVertices(cube, byEdge), ends);
  EXPECT_TRUE(matchVertices(geom::Body{}, VertexQuery{}).empty());
}

TEST(EdgeWalks, TheLoopOfAHoleHoldsOnlyTheHolesEdges) {
  const geom::Body plate = box(10);
  const geom::Body hole = core::valueOf(geom::makeBox(geom::Frame{{4, 4, -1}}, 2, 2, 12));
  // A 2 x 2 square hole through the 10 box leaves the top face with an outer loop and an inner
  // loop.
  const geom::Body body = core::valueOf(geom::subtract(plate, {hole}, {})).body;
  const int top = facesWhere(body, [](math::Vector3 c) { return std::fabs(c.z - 10) < 1e-9; })[0];
  // Top edges are split by whether their midpoint lies around the hole, with x and y between 3.5
  // and 6.5.
  auto onTopAt = [&](bool inner) {
    return edgesWhere(body, [&](math::Vector3 m) {
      const bool inHole = m.x > 3.5 && m.x < 6.5 && m.y > 3.5 && m.y < 6.5;
      return std::fabs(m.z - 10) < 1e-9 && inHole == inner;
    });
  };
  const Indices holeEdges = onTopAt(true), outerEdges = onTopAt(false);
  ASSERT_EQ(holeEdges.size(), 4u);
  ASSERT_EQ(outerEdges.size(), 4u);
  // Starting from one hole edge, the walk returns all four hole edges and none of the outer ones.
  EXPECT_EQ(edgeLoopOf(body, top, holeEdges[2]), holeEdges);
  EXPECT_EQ(edgeLoopOf(body, top, outerEdges[0]), outerEdges);
  const int bottomEdge = edgesWhere(body, [](math::Vector3 m) { return m.z < 1e-9; })[0];
  // An edge that does not lie on the given face gives an empty loop.
  EXPECT_TRUE(edgeLoopOf(body, top, bottomEdge).empty());
}

TEST(EdgeWalks, FreeEdgesAndSeamsAreNoPartOfALoop) {
  const geom::Body sheet = flatSquare();
  // A free edge of a sheet gives no loop.
  EXPECT_TRUE(edgeLoopOf(sheet, 0, 0).empty());
  const geom::Body pin = core::valueOf(geom::makeCylinder(geom::Frame{}, 1, 2));
  int side = -1, seam = -1;
  for (int f = 0; f < pin.faceCount(); ++f)
    if (core::valueOf(geom::faceGeometry(pin, f)).surface == SurfaceKind::cylinder) side = f;
  for (int e = 0; e < pin.edgeCount(); ++e)
    if (geom::edgeFaces(pin, e).size() == 1) seam = e;
  EXPECT_TRUE(edgeLoopOf(pin, side, seam).empty());
  // The walk starts from whichever of the side face's first two edges is not the seam.
  const Indices circles = edgeLoopOf(
      pin, side, geom::faceEdges(pin, side)[0] == seam ? geom::faceEdges(pin, side)[1] : geom::faceEdges(pin, side)[0]);
  EXPECT_EQ(circles.size(), 1u);  // top and bottom circles share no corner
}

TEST(EdgeWalks, ATangentChainRunsRoundARoundedOutline) {
  const geom::Body plate = roundedPlate();
  const Indices topOutline = edgesWhere(plate, [](math::Vector3 m) { return std::fabs(m.z - 2) < 1e-9; });
  ASSERT_EQ(topOutline.size(), 8u);
  // Straight edges and quarter arcs meet tangentially, so starting from outline edges 0 or 5 the
  // chain runs round all eight.
  for (int start : {topOutline[0], topOutline[5]}) EXPECT_EQ(tangentChainOf(plate, start), topOutline);
  const geom::Body cube = box(2);
  // A box edge meets its neighbours at right angles, so its chain is just itself; out-of-range
  // indices and an empty body give nothing.
  EXPECT_EQ(tangentChainOf(cube, 3), Indices{3});
  EXPECT_TRUE(tangentChainOf(cube, 12).empty());
  EXPECT_TRUE(tangentChainOf(cube, -1).empty());
  EXPECT_TRUE(tangentChainOf(geom::Body{}, 0).empty());
}

TEST(DesignQueries, FindersNameWhatTheMatchersFind) {
  Design d(sharedRegistry());
  BodyId id = ok(d.addBody(d.root, roundedPlate(), ""));
  const geom::Body& shape = d.findBody(id)->shape;
  // findFaces returns names, which findSubshapes resolves to (body, index) pairs.
  std::vector<SubshapeName> tops = d.findFaces(id, facing({0, 0, 1}));
  ASSERT_EQ(tops.size(), 1u);
  EXPECT_EQ(d.findSubshapes(tops[0]).size(), 1u);
  EdgeQuery arcs;
  arcs.radius = 1;
  // The eight radius-1 edges are the four corner arcs on the top and the four on the bottom.
  EXPECT_EQ(d.findEdges(id, arcs).size(), 8u);
  VertexQuery onTop;
  onTop.faces = {d.findSubshapes(tops[0])[0].second};
  // The top face has eight vertices, the ends of its four lines and four arcs.
  EXPECT_EQ(d.findVertices(id, onTop).size(), 8u);
  EXPECT_TRUE(d.findFaces(BodyId(9999), FaceQuery{}).empty());

  const Indices topOutline = edgesWhere(shape, [](math::Vector3 m) { return std::fabs(m.z - 2) < 1e-9; });
  SubshapeName edge = ok(d.nameSubshape(id, SubshapeRef::edge, topOutline[0]));
  EXPECT_EQ(d.edgeChain(edge).size(), 8u);
  EXPECT_EQ(d.edgeLoop(tops[0], edge).size(), 8u);
  // An edge name in place of the loop's face, or a face name as the chain's start, gives nothing.
  EXPECT_TRUE(d.edgeLoop(edge, edge).empty());
  EXPECT_TRUE(d.edgeChain(tops[0]).empty());
  // After the shape is emptied, both queries and walks find nothing.
  d.findBody(id)->shape = geom::Body{};
  EXPECT_TRUE(d.findFaces(id, FaceQuery{}).empty());
  EXPECT_TRUE(d.edgeChain(edge).empty());
}

}  // namespace
}  // namespace torv::kest::model
