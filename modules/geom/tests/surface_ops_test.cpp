/*
 * Tests the surface operations: filling a loop of edges with a patch, offsetting faces into a
 * sheet, stitching sheets into a sheet or solid, thickening a sheet into a solid, and trimming a
 * sheet by a plane. Most operations return a TracedBody whose history must hold one entry per
 * result face, edge and vertex and one deleted list per input, which expectSizesMatch checks. The
 * helpers find faces by outward normal and edges by their end points, so the tests need not know
 * the kernel's numbering. Each operation also has a table of inputs it refuses, each with its
 * exact message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <TopExp_Explorer.hxx>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "single_or_compound.hpp"
#include "surface_ops_internal.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/geom/surface_ops.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using Entry = std::vector<History::Origin>;
using History::Relation::Generated;
using testing::kNaN;
using testing::kInf;
// Areas and volumes of flat faces are exact up to the kernel's rounding.
constexpr double kExact = 1e-9;

Body square(double x0, double y0, double x1, double y1) {
  // A flat region in the world plane; square(0, 0, 10, 10) has an area of 100.
  return expectValue(makeRegion(testing::world, {testing::rectangle(x0, y0, x1, y1)}));
}

// The face of a box-like body whose outward normal is `normal`; -1 if none.
int faceAlong(const Body& body, const math::Vector3& normal) {
  for (int f = 0; f < body.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(body, f));
    // Only plane faces count, and the axis is matched to within 1e-9, so `normal` must be of unit
    // length.
    if (g.surface == SurfaceKind::plane && math::distance(g.axis, normal) < 1e-9) return f;
  }
  return -1;
}

// The edge joining the two points, either way round; -1 if none.
int edgeBetween(const Body& body, const math::Vector3& a, const math::Vector3& b) {
  for (int e = 0; e < body.edgeCount(); ++e) {
    // Any edge without readable geometry fails the test here, so this suits only bodies without
    // degenerate edges.
    const EdgeGeometry g = expectValue(edgeGeometry(body, e));
    const bool forward = math::distance(g.start, a) < 1e-9 && math::distance(g.end, b) < 1e-9;
    const bool backward = math::distance(g.start, b) < 1e-9 && math::distance(g.end, a) < 1e-9;
    if (forward || backward) return e;
  }
  return -1;
}

// Each face of the body as a sheet of its own.
std::vector<Body> faceSheets(const Body& body) {
  std::vector<Body> sheets;
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(body.shape());
  // The map counts from one; each face becomes a Body of its own, so sheet i is face i - 1 in
  // kernel order.
  for (int f = 1; f <= faces.Extent(); ++f) sheets.emplace_back(faces(f));
  return sheets;
}

void expectSizesMatch(const History& h, const Body& body, std::size_t inputs) {
  EXPECT_EQ(h.faces.size(), static_cast<std::size_t>(body.faceCount()));
  EXPECT_EQ(h.edges.size(), static_cast<std::size_t>(body.edgeCount()));
  EXPECT_EQ(h.vertices.size(), static_cast<std::size_t>(body.vertexCount()));
  // There is one deleted list per input body.
  EXPECT_EQ(h.deletedFaces.size(), inputs);
  EXPECT_EQ(h.deletedEdges.size(), inputs);
}

// ---- patch ----

TEST(EdgeLoopPatch, APlanarLoopGivesThePlaneFaceWithoutFilling) {
  const Body b = box(10, 10, 10);
  const std::vector<int> top = faceEdges(b, faceAlong(b, {0, 0, 1}));
  // The top's four edges lie in one plane, so the patch is that plane's face, 10 by 10.
  const Body patch = expectValue(fillEdgeLoop(b, top));
  EXPECT_EQ(patch.kind(), Body::Kind::surface);
  EXPECT_EQ(patch.faceCount(), 1);
  EXPECT_TRUE(patch.isPlanar());
  EXPECT_NEAR(testing::areaOf(patch), 100, kExact);
}

TEST(EdgeLoopPatch, ALoopOffAnyPlaneIsFilledInWhateverOrderItIsGiven) {
  const Body b = box(10, 10, 10);
  // Consecutive corners are joined by box edges, and the six edges close into a loop that zig-zags
  // along all three axes, so no plane holds it.
  const math::Vector3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}, {0, 10, 0}};
  std::vector<int> loop;
  // (i + 1) % 6 joins the last corner back to the first.
  for (int i = 0; i < 6; ++i) loop.push_back(edgeBetween(b, corners[i], corners[(i + 1) % 6]));
  ASSERT_EQ(std::count(loop.begin(), loop.end(), -1), 0);
  // The same edges out of order; the fill must chain them itself.
  std::vector<int> shuffled = {loop[3], loop[0], loop[5], loop[1], loop[4], loop[2]};
  for (const auto& edges : {loop, shuffled}) {
    const Body patch = expectValue(fillEdgeLoop(b, edges));
    EXPECT_EQ(patch.faceCount(), 1);
    EXPECT_FALSE(patch.isPlanar());
    EXPECT_TRUE(patch.isValid());
    // A filled surface only approximates the loop, hence the 1e-3 tolerance on its bounds.
    testing::expectBounds(patch.bounds(), {0, 0, 0}, {10, 10, 10}, 1e-3);
  }
}

TEST(EdgeLoopPatch, BadEdgeListsAreRefused) {
  const Body b = box(10, 10, 10);
  const std::vector<int> top = faceEdges(b, faceAlong(b, {0, 0, 1}));
  const std::vector<int> bottom = faceEdges(b, faceAlong(b, {0, 0, -1}));
  // Three of the top's four edges leave the loop open, and all four plus a bottom edge add an edge
  // outside the loop; both get the same refusal.
  const struct {
    std::vector<int> edges;
    const char* says;
  } cases[] = {
      {{}, "no edges given"},
      {{top[0], -1}, "no such edge"},
      {{top[0], b.edgeCount()}, "no such edge"},
      {{top[0], top[1], top[2]}, "the edges are not one closed loop"},
      {{top[0], top[1], top[2], top[3], bottom[0]}, "the edges are not one closed loop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(fillEdgeLoop(b, c.edges), core::code::refused, c.says);
  }
}

// ---- offset to a sheet ----

TEST(FacesToSheet, ATinyDistanceCopiesTheFacesAndTracesEachOnce) {
  const Body b = box(10, 10, 10);
  const int top = faceAlong(b, {0, 0, 1});
  // A distance of zero and one of 5e-13 are both treated as no offset, giving a copy of the face.
  for (const double distance : {0.0, 5e-13}) {
    SCOPED_TRACE(distance);
    // top is given twice but is offset and traced only once, so there is a single face.
    const TracedBody r = expectValue(offsetFacesToSheet(b, {top, top}, distance));
    ASSERT_EQ(r.body.faceCount(), 1);
    EXPECT_NEAR(testing::areaOf(r.body), 100, kExact);
    testing::expectBounds(r.body.bounds(), {0, 0, 10}, {10, 10, 10});
    expectSizesMatch(r.history, r.body, 1);
    EXPECT_EQ(r.history.faces[0], (Entry{{0, top, Generated, 0}}));
    // The copy records only its face; its edges and vertices have no origin.
    for (const Entry& e : r.history.edges) EXPECT_TRUE(e.empty());
    for (const Entry& e : r.history.vertices) EXPECT_TRUE(e.empty());
    EXPECT_TRUE(r.history.deletedFaces[0].empty());
    EXPECT_TRUE(r.history.deletedEdges[0].empty());
  }
}

TEST(FacesToSheet, TheSignOfTheDistanceChoosesTheSide) {
  const Body b = box(10, 10, 10);
  const int top = faceAlong(b, {0, 0, 1});
  const int side = faceAlong(b, {1, 0, 0});
  const TracedBody up = expectValue(offsetFacesToSheet(b, {top}, 2));
  // An offset of 2 along the top's outward normal lifts z = 10 to 12.
  testing::expectBounds(up.body.bounds(), {0, 0, 12}, {10, 10, 12}, 1e-6);
  // A negative distance moves against the normals, so the top drops to z = 9.5 and the side moves
  // in to x = 9.5.
  const TracedBody down = expectValue(offsetFacesToSheet(b, {side, top}, -0.5));
  EXPECT_EQ(down.body.kind(), Body::Kind::surface);
  ASSERT_EQ(down.body.faceCount(), 2);
  for (const Entry& e : down.history.faces) {
    ASSERT_EQ(e.size(), 1u);
    EXPECT_TRUE(e[0] == (History::Origin{0, top, Generated, 0}) || e[0] == (History::Origin{0, side, Generated, 0}));
  }
  EXPECT_NEAR(down.body.bounds().max.z, 9.5, 1e-6);
}

TEST(FacesToSheet, BadInputIsRefused) {
  const Body b = box(10, 10, 10);
  // NaN and -infinity both get the "not a number" refusal; face 6 is just past a box's six faces.
  const struct {
    Body body;
    std::vector<int> faces;
    double distance;
    const char* says;
  } cases[] = {
      {Body(), {0}, 1, "the body is empty"},
      {b, {}, 1, "no faces given"},
      {b, {0}, kNaN, "the distance is not a number"},
      {b, {0}, -kInf, "the distance is not a number"},
      {b, {0, -1}, 1, "no such face"},
      {b, {6}, 0, "no such face"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(offsetFacesToSheet(c.body, c.faces, c.distance), core::code::refused, c.says);
  }
}

// ---- stitch ----

TEST(Stitch, TheSixFacesOfABoxCloseIntoItsSolid) {
  const std::vector<Body> sheets = faceSheets(box(10, 10, 10));
  const TracedBody r = expectValue(stitchSheetsTraced(sheets, 1e-6));
  EXPECT_EQ(r.body.kind(), Body::Kind::solid);
  EXPECT_TRUE(r.body.isValid());
  EXPECT_NEAR(testing::volumeOf(r.body), 1000, kExact);
  // Six input sheets, so six deleted lists.
  expectSizesMatch(r.history, r.body, 6);
  std::set<int> inputs;
  for (const Entry& e : r.history.faces) {
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].kind, SubshapeRef::face);
    // Each input sheet has a single face, index 0 within it.
    EXPECT_EQ(e[0].index, 0);
    inputs.insert(e[0].input);
  }
  // Each result face traces to a different sheet, and all six are used.
  EXPECT_EQ(inputs, (std::set<int>{0, 1, 2, 3, 4, 5}));
  for (const auto& deleted : r.history.deletedFaces) EXPECT_TRUE(deleted.empty());
}

TEST(Stitch, OneClosedSheetBecomesASolid) {
  const Body b = box(10, 10, 10);
  // The explorer starts on the box's shell, the only one a box has.
  TopExp_Explorer shells(b.shape(), TopAbs_SHELL);
  const Body shell(shells.Current());
  ASSERT_EQ(shell.kind(), Body::Kind::surface);
  const TracedBody r = expectValue(stitchSheetsTraced({shell}, 1e-6));
  EXPECT_EQ(r.body.kind(), Body::Kind::solid);
  EXPECT_NEAR(testing::volumeOf(r.body), 1000, kExact);
}

TEST(Stitch, SheetsMeetingAtAnEdgeBecomeOneSheetTracedToBoth) {
  const TracedBody r = expectValue(stitchSheetsTraced({square(0, 0, 10, 10), square(10, 0, 20, 10)}, 1e-6));
  EXPECT_EQ(r.body.kind(), Body::Kind::surface);
  ASSERT_EQ(r.body.faceCount(), 2);
  // Two squares sharing one edge have 4 + 4 - 1 = 7 edges.
  EXPECT_EQ(r.body.edgeCount(), 7);
  std::set<int> inputs;
  for (const Entry& e : r.history.faces) {
    ASSERT_FALSE(e.empty());
    inputs.insert(e[0].input);
  }
  EXPECT_EQ(inputs, (std::set<int>{0, 1}));
}

TEST(Stitch, WhatDoesNotCloseIntoOneShellStaysSewnSheets) {
  std::vector<Body> open = faceSheets(box(10, 10, 10));
  // With one face dropped, the other five make an open shell.
  open.pop_back();
  const TracedBody five = expectValue(stitchSheetsTraced(open, 1e-6));
  EXPECT_EQ(five.body.kind(), Body::Kind::surface);
  EXPECT_EQ(five.body.faceCount(), 5);

  std::vector<Body> two = faceSheets(box(10, 10, 10));
  // A second box at x = 20 touches nothing of the first, so the two closed shells are not one
  // shell and the result stays 12 sewn faces.
  for (Body& b : faceSheets(box(10, 10, 10, testing::at(20, 0, 0)))) two.push_back(b);
  const TracedBody boxes = expectValue(stitchSheetsTraced(two, 1e-6));
  EXPECT_EQ(boxes.body.kind(), Body::Kind::surface);
  EXPECT_EQ(boxes.body.faceCount(), 12);
}

TEST(Stitch, AClosedShellThatBoundsNoSolidIsAFailureNotASheet) {
  // Two copies of one square sew into a closed shell enclosing nothing.
  const auto r = stitchSheetsTraced({square(0, 0, 10, 10), square(0, 0, 10, 10)}, 1e-6);
  // The inputs pass every check, so this failure comes with the kernel code rather than a refusal.
  expectError(r, core::code::kernel,
              "stitch failed in the geometry kernel: the closed surface does not bound a valid solid");
}

TEST(Stitch, BadInputIsRefused) {
  const Body sheet = square(0, 0, 10, 10);
  const struct {
    std::vector<Body> sheets;
    double tolerance;
    const char* says;
  } cases[] = {
      {{}, 1e-6, "nothing to stitch"},
      {{sheet, box(1, 1, 1)}, 1e-6, "only surfaces can be stitched"},
      {{sheet, Body()}, 1e-6, "only surfaces can be stitched"},
      {{sheet}, 0, "the stitching tolerance must be more than zero"},
      {{sheet}, -1, "the stitching tolerance must be more than zero"},
      {{sheet}, kNaN, "the stitching tolerance must be more than zero"},
      {{sheet}, kInf, "the stitching tolerance must be more than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(stitchSheetsTraced(c.sheets, c.tolerance), core::code::refused, c.says);
  }
}

// ---- thicken ----

TEST(Thicken, ASquareSheetByTwoGivesASlabOfTwoHundredOnEitherSide) {
  const Body sheet = square(0, 0, 10, 10);
  // 10 * 10 * 2 = 200, whichever side the slab grows on.
  const TracedBody up = expectValue(thickenSurfaceTraced(sheet, 2));
  const TracedBody down = expectValue(thickenSurfaceTraced(sheet, -2));
  for (const TracedBody* r : {&up, &down}) {
    EXPECT_EQ(r->body.kind(), Body::Kind::solid);
    EXPECT_TRUE(r->body.isValid());
    EXPECT_NEAR(testing::volumeOf(r->body), 200, kExact);
    expectSizesMatch(r->history, r->body, 1);
  }
  // The two sides share only the sheet's own plane.
  const math::Bounds3 a = up.body.bounds(), b = down.body.bounds();
  // The upper slab is 2 thick along z.
  EXPECT_NEAR(std::abs(a.max.z - a.min.z), 2, 1e-6);
  // One slab's bottom meets the other's top, so they touch only at one plane.
  EXPECT_NEAR(std::min(std::abs(a.min.z - b.max.z), std::abs(b.min.z - a.max.z)), 0, 1e-6);
  // With the sheet at z = 0, up spans [0, 2] and down spans [-2, 0], and 0 + 2 - 2 + 0 = 0.
  EXPECT_NEAR(a.min.z + a.max.z + b.min.z + b.max.z, 0, 1e-6);
}

TEST(Thicken, SideWallsAreGeneratedFromTheBoundaryEdgesTheyStandOn) {
  const Body sheet = square(0, 0, 10, 10);
  const TracedBody r = expectValue(thickenSurfaceTraced(sheet, 2));
  // A slab of a square has two caps and four walls.
  ASSERT_EQ(r.body.faceCount(), 6);
  std::set<int> walls;
  int caps = 0;
  for (const Entry& e : r.history.faces) {
    ASSERT_FALSE(e.empty());
    // The caps trace to faces; they are counted and skipped.
    if (e[0].kind == SubshapeRef::face) {
      ++caps;
      continue;
    }
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].relation, Generated);
    EXPECT_EQ(e[0].kind, SubshapeRef::edge);
    walls.insert(e[0].index);
  }
  EXPECT_EQ(caps, 2);
  // Each wall traces to a different one of the square's boundary edges 0 to 3, one wall per edge.
  EXPECT_EQ(walls, (std::set<int>{0, 1, 2, 3}));
}

TEST(Thicken, AnEdgeBetweenTwoFacesOfTheSheetRaisesNoWall) {
  const TracedBody joined = expectValue(stitchSheetsTraced({square(0, 0, 10, 10), square(10, 0, 20, 10)}, 1e-6));
  const Body& sheet = joined.body;
  int shared = -1;
  for (int e = 0; e < sheet.edgeCount(); ++e) {
    // Only the edge between the two squares borders two faces; if several did, the last would be
    // kept.
    if (edgeFaces(sheet, e).size() == 2) shared = e;
  }
  ASSERT_GE(shared, 0);
  const TracedBody r = expectValue(thickenSurfaceTraced(sheet, 1));
  // The joined sheet is 20 by 10, thickened by 1: 200.
  EXPECT_NEAR(testing::volumeOf(r.body), 200, kExact);
  int walls = 0;
  for (const Entry& e : r.history.faces) {
    for (const History::Origin& o : e) {
      if (o.kind != SubshapeRef::edge) continue;
      ++walls;
      EXPECT_NE(o.index, shared);
    }
  }
  // Of the joined sheet's 7 edges, the shared one raises no wall, leaving 6 walls.
  EXPECT_EQ(walls, 6);
}

TEST(Thicken, EverySolidOfTheOffsetIsKeptAndTurnedOutward) {
  // The kernel's thickening refuses sheets in separate pieces, so the step
  // that gathers its solids is given several at once here.
  const Body big = box(10, 10, 10);
  const Body small = box(2, 2, 2, testing::at(20, 0, 0));
  // The small box is turned inside out, so it only counts positively below if thickSolids turns it
  // outward.
  const TopoDS_Shape both = occt::singleOrCompound({big.shape(), small.shape().Reversed()});
  const auto kept = thickSolids(both);
  ASSERT_FALSE(core::isError(kept)) << core::errorOf(kept).message;
  const Body solids(core::valueOf(kept));
  EXPECT_EQ(solids.solidCount(), 2);
  // 1000 + 8 = 1008, which holds only if the reversed box adds positive volume.
  EXPECT_NEAR(testing::volumeOf(solids), 1008, kExact);
  EXPECT_EQ(Body(core::valueOf(thickSolids(small.shape()))).solidCount(), 1);
  // A flat sheet holds no solid, so the step fails with a kernel error.
  expectError(thickSolids(square(0, 0, 1, 1).shape()), core::code::kernel,
              "thicken failed in the geometry kernel: the result is not a solid");
}

TEST(Thicken, BadInputIsRefused) {
  const Body sheet = square(0, 0, 10, 10);
  // Thicknesses of 1e-13 of either sign count as nothing, as do thicknesses that are not finite.
  const struct {
    Body body;
    double thickness;
    const char* says;
  } cases[] = {
      {Body(), 1, "only a surface can be thickened"},
      {box(1, 1, 1), 1, "only a surface can be thickened"},
      {sheet, 0, "a thickness of nothing"},
      {sheet, 1e-13, "a thickness of nothing"},
      {sheet, -1e-13, "a thickness of nothing"},
      {sheet, kNaN, "a thickness of nothing"},
      {sheet, kInf, "a thickness of nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(thickenSurfaceTraced(c.body, c.thickness), core::code::refused, c.says);
  }
}

// ---- trim ----

TEST(Trim, KeepsThePartTheNormalPointsToAndTracesItToTheSheet) {
  const Body sheet = square(0, 0, 10, 10);
  // The plane is x = 4 (the point's y plays no part), facing +X, so x from 4 to 10 is kept: 6 * 10
  // = 60.
  const TracedBody ahead = expectValue(trimSheetTraced(sheet, {4, 50, 0}, {5, 0, 0}));
  EXPECT_EQ(ahead.body.kind(), Body::Kind::surface);
  EXPECT_NEAR(testing::areaOf(ahead.body), 60, kExact);
  testing::expectBounds(ahead.body.bounds(), {4, 0, 0}, {10, 10, 0}, 1e-6);
  // Two deleted lists are expected, so trimming counts two inputs, of which the sheet is input 0.
  expectSizesMatch(ahead.history, ahead.body, 2);
  ASSERT_EQ(ahead.history.faces.size(), 1u);
  EXPECT_EQ(ahead.history.faces[0].front().input, 0);
  EXPECT_EQ(ahead.history.faces[0].front().index, 0);

  // Facing -X keeps x from 0 to 4: 4 * 10 = 40.
  const TracedBody behind = expectValue(trimSheetTraced(sheet, {4, 0, 0}, {-1, 0, 0}));
  EXPECT_NEAR(testing::areaOf(behind.body), 40, kExact);
}

TEST(Trim, SeparatePiecesOnTheKeptSideBecomeSeparateShells) {
  ProfileLoop u;
  // A 10 by 10 square with a notch 4 wide (x 3 to 7) and 7 deep (y 3 to 10) cut out, so its area
  // is 100 - 28 = 72.
  u.points = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
  const Body sheet = expectValue(makeRegion(testing::world, {u}));
  // Above y = 5 only the two arms remain, each 3 wide and 5 high: 2 * 15 = 30.
  const TracedBody arms = expectValue(trimSheetTraced(sheet, {0, 5, 0}, {0, 1, 0}));
  int shells = 0;
  for (TopExp_Explorer it(arms.body.shape(), TopAbs_SHELL); it.More(); it.Next()) ++shells;
  EXPECT_EQ(shells, 2);
  EXPECT_NEAR(testing::areaOf(arms.body), 30, kExact);

  const TracedBody base = expectValue(trimSheetTraced(sheet, {0, 5, 0}, {0, -1, 0}));
  // Below y = 5 the base is one connected piece, so it comes back as a single shell of area 72 -
  // 30 = 42.
  EXPECT_EQ(base.body.shape().ShapeType(), TopAbs_SHELL);
  EXPECT_NEAR(testing::areaOf(base.body), 72 - 30, kExact);
}

TEST(Trim, APlaneThatDoesNotDivideTheSheetIsRefused) {
  const Body sheet = square(0, 0, 10, 10);
  // The plane x = 20 misses the square; facing -X the refusal names the missed cut, while facing
  // +X it says nothing is kept.
  expectError(trimSheetTraced(sheet, {20, 0, 0}, {-1, 0, 0}), core::code::refused,
              "the plane does not cut the surface");
  expectError(trimSheetTraced(sheet, {20, 0, 0}, {1, 0, 0}), core::code::refused,
              "nothing of the surface is on the side that is kept");
  // A face lying in the plane has its centroid there: it is not kept.
  expectError(trimSheetTraced(sheet, {0, 0, 0}, {0, 0, 1}), core::code::refused,
              "nothing of the surface is on the side that is kept");
}

TEST(Trim, BadInputIsRefused) {
  const Body sheet = square(0, 0, 10, 10);
  // A normal of length 1e-13 counts as none, as do normals that are not finite; a point that is
  // not finite is refused too.
  const struct {
    Body body;
    math::Vector3 point;
    math::Vector3 normal;
    const char* says;
  } cases[] = {
      {Body(), {}, {1, 0, 0}, "only a surface can be trimmed"},
      {box(1, 1, 1), {}, {1, 0, 0}, "only a surface can be trimmed"},
      {sheet, {}, {0, 0, 0}, "the plane has no normal"},
      {sheet, {}, {1e-13, 0, 0}, "the plane has no normal"},
      {sheet, {}, {kNaN, 1, 0}, "the plane has no normal"},
      {sheet, {}, {kInf, 0, 0}, "the plane has no normal"},
      {sheet, {kNaN, 0, 0}, {1, 0, 0}, "the plane's point is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(trimSheetTraced(c.body, c.point, c.normal), core::code::refused, c.says);
  }
}

TEST(Trim, ANormalTooShortForTheKernelIsAKernelError) {
  // A normal of length 1e-11 gets past the refusal that caught 1e-13, but the kernel cannot use
  // it, so the error carries the kernel code.
  const auto r = trimSheetTraced(square(0, 0, 10, 10), {4, 0, 0}, {1e-11, 0, 0});
  ASSERT_TRUE(core::isError(r));
  EXPECT_EQ(core::errorOf(r).code, core::code::kernel);
  // rfind from position 0 returning 0 means the message begins with this text.
  EXPECT_EQ(core::errorOf(r).message.rfind("trim failed in the geometry kernel", 0), 0u);
}

}  // namespace
}  // namespace torv::geom
