#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "blend_finish.hpp"
#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "torv/core/number_text.hpp"
#include "torv/geom/blend.hpp"
#include "torv/geom/extrude.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::volumeOf;

constexpr int kRefused = core::code::refused;

// The edge of `b` whose middle is `m`.
int edgeAt(const Body& b, const math::Vector3& m) {
  for (int e = 0; e < b.edgeCount(); ++e) {
    if (math::distance(expectValue(edgeGeometry(b, e)).middle, m) < 1e-9) return e;
  }
  ADD_FAILURE() << "no edge with middle " << m.x << " " << m.y << " " << m.z;
  return -1;
}

// The plane face of `b` whose outward normal is `n`.
int faceFacing(const Body& b, const math::Vector3& n) {
  for (int f = 0; f < b.faceCount(); ++f) {
    const FaceGeometry g = expectValue(faceGeometry(b, f));
    if (g.surface == SurfaceKind::plane && math::distance(g.axis, n) < 1e-9) return f;
  }
  ADD_FAILURE() << "no face facing " << n.x << " " << n.y << " " << n.z;
  return -1;
}

// A 10 x 4 slot with round ends, 5 high: its top rim is one closed chain of
// lines and arcs that meet smoothly.
Body slot() {
  ProfileLoop loop;
  loop.points = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
  loop.bulges = {0, 1, 0, 1};
  return expectValue(makeExtrudedProfile(testing::world, {loop}, 5));
}

// The four edges of the slot's top rim: two lines, two arcs.
std::vector<int> slotRim(const Body& s) {
  std::vector<int> rim;
  for (int e = 0; e < s.edgeCount(); ++e) {
    const EdgeGeometry g = expectValue(edgeGeometry(s, e));
    if (std::abs(g.start.z - 5) < 1e-9 && std::abs(g.end.z - 5) < 1e-9) rim.push_back(e);
  }
  return rim;
}

// The 10 mm box's edge along x at y = 0, z = 10.
int topFrontEdge(const Body& b) { return edgeAt(b, {5, 0, 10}); }

FilletSet constant(std::vector<std::int32_t> edges, double radius) {
  return FilletSet{std::move(edges), radius, {}, {}};
}

TEST(Fillet, RefusalsComeBeforeTheKernel) {
  const Body b = box(10, 10, 10);
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  const struct {
    Body body;
    std::vector<FilletSet> sets;
    const char* says;
  } cases[] = {
      {b, {}, "no edges given"},
      {b, {constant({}, 1)}, "no edges given"},
      {b, {constant({0}, 1), constant({}, 1)}, "no edges given"},
      {b, {constant({0}, 0)}, "the radius must be above zero"},
      {b, {constant({0}, -1)}, "the radius must be above zero"},
      {b, {constant({0}, NAN)}, "the radius must be above zero"},
      {b, {constant({0}, INFINITY)}, "the radius must be above zero"},
      {b, {FilletSet{{0}, 1, 0.0, {}}}, "the radius must be above zero"},
      {b, {FilletSet{{0}, 1, NAN, {}}}, "the radius must be above zero"},
      // Radii are judged before the body is looked at.
      {sheet, {constant({0}, 0)}, "the radius must be above zero"},
      {sheet, {constant({0}, 1)}, "only a solid's edges can be blended"},
      {Body{}, {constant({0}, 1)}, "only a solid's edges can be blended"},
      {b, {constant({12}, 1)}, "no such edge"},
      {b, {constant({-1}, 1)}, "no such edge"},
      {b, {constant({0}, 1), constant({0}, 2)}, "an edge is given to two radius sets"},
      {b, {constant({0}, 1), constant({3, 0}, 1)}, "an edge is given to two radius sets"},
      {b, {constant({2, 2}, 1)}, "an edge is given to two radius sets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(filletEdgeSetsTraced(c.body, c.sets), kRefused, c.says);
  }
}

TEST(Fillet, OneEdgeOfABoxGivesARoundingGeneratedFromIt) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const TracedBody r = expectValue(filletEdgeSetsTraced(b, {constant({edge}, 1)}));
  EXPECT_EQ(r.body.faceCount(), 7);
  // 1000 less the corner strip (1 - pi/4) mm² along 10 mm.
  EXPECT_NEAR(volumeOf(r.body), 997.853981634, 1e-6);
  EXPECT_TRUE(r.body.isValid());
  ASSERT_EQ(r.history.faces.size(), 7u);
  int rounding = -1;
  for (int f = 0; f < 7; ++f) {
    if (expectValue(faceGeometry(r.body, f)).surface == SurfaceKind::cylinder) rounding = f;
  }
  ASSERT_GE(rounding, 0);
  EXPECT_EQ(r.history.faces[rounding], (std::vector<History::Origin>{{0, edge, History::Relation::Generated, 1}}));
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
}

TEST(Fillet, TagsStayOnKeptAndTrimmedFacesOnly) {
  const Body b = testing::everyFaceTagged(box(10, 10, 10));
  const TracedBody r = expectValue(filletEdgeSetsTraced(b, {constant({topFrontEdge(b)}, 1)}));
  ASSERT_EQ(r.body.faceTags().size(), 7u);
  int untagged = 0;
  for (int f = 0; f < 7; ++f) {
    if (!r.body.faceTags()[f]) {
      ++untagged;
      EXPECT_EQ(expectValue(faceGeometry(r.body, f)).surface, SurfaceKind::cylinder);
      continue;
    }
    // Every other face comes from one box face and wears that face's tag.
    ASSERT_FALSE(r.history.faces[f].empty());
    const History::Origin& o = r.history.faces[f].front();
    EXPECT_EQ(o.kind, 0);
    EXPECT_EQ(r.body.faceTags()[f], b.faceTags()[o.index]);
  }
  EXPECT_EQ(untagged, 1);
  EXPECT_TRUE(expectValue(filletEdgeSetsTraced(box(10, 10, 10), {constant({0}, 1)})).body.faceTags().empty());
}

// A builder that reports one face rebuilt as another while the face itself
// is still part of the result.
class RebuiltAs : public BRepBuilderAPI_MakeShape {
 public:
  RebuiltAs(const TopoDS_Shape& from, const TopoDS_Shape& to) : from_(from) { images_.Append(to); }
  const TopTools_ListOfShape& Modified(const TopoDS_Shape& s) override { return s.IsSame(from_) ? images_ : none_; }

 private:
  TopoDS_Shape from_;
  TopTools_ListOfShape images_, none_;
};

TEST(BlendTags, ARebuiltFaceLeavesItsTagOnItsImagesOnly) {
  const Body b = testing::everyFaceTagged(box(10, 10, 10));
  const TopTools_IndexedMapOfShape faces = occt::indexedFaces(b.shape());
  RebuiltAs builder(faces(1), faces(3));
  const Body r = carryFaceTags(b, builder, b.shape());
  ASSERT_EQ(r.faceTags().size(), 6u);
  EXPECT_FALSE(r.faceTags()[0]);
  // Face 2, the image of face 0, keeps its own tag: a later face overwrites.
  for (int f = 1; f < 6; ++f) EXPECT_EQ(r.faceTags()[f], b.faceTags()[f]);
}

TEST(Fillet, EdgesOfOneSmoothChainTakeOneRadius) {
  const Body s = slot();
  const std::vector<int> rim = slotRim(s);
  ASSERT_EQ(rim.size(), 4u);
  // The kernel takes the whole chain from its first edge; a later set on
  // the same chain with the same radius adds nothing.
  const TracedBody whole = expectValue(filletEdgeSetsTraced(s, {constant({rim[0]}, 1)}));
  const TracedBody split = expectValue(filletEdgeSetsTraced(s, {constant({rim[0], rim[1]}, 1), constant({rim[2]}, 1)}));
  EXPECT_NEAR(volumeOf(split.body), volumeOf(whole.body), 1e-9);
  EXPECT_LT(volumeOf(whole.body), volumeOf(s));
  expectError(filletEdgeSetsTraced(s, {constant({rim[0]}, 1), constant({rim[2]}, 1.5)}), kRefused,
              "edges of two radius sets run on from one another smoothly: they are one fillet and take one radius");
  expectError(filletEdgeSetsTraced(s, {constant({rim[0]}, 1), FilletSet{{rim[2]}, 1, 0.5, {}}}), kRefused,
              "edges of two radius sets run on from one another smoothly: they are one fillet and take one radius");
}

TEST(Fillet, AVariableRadiusNeedsAChainWithTwoEnds) {
  const Body s = slot();
  expectError(filletEdgeSetsTraced(s, {FilletSet{{slotRim(s)[0]}, 1, 0.5, {}}}), kRefused,
              "a chain of edges that closes on itself has no ends for the radius to change between");
}

// The top face keeps more of its area at the end where the radius is small,
// so its centroid leans that way.
double topCentroidX(const TracedBody& r) {
  return expectValue(faceGeometry(r.body, faceFacing(r.body, {0, 0, 1}))).centroid.x;
}

TEST(Fillet, EndAtChoosesWhereTheEndRadiusApplies) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const auto run = [&](std::optional<math::Vector3> at) {
    return expectValue(filletEdgeSetsTraced(b, {FilletSet{{edge}, 1, 2.0, at}}));
  };
  const TracedBody nearStart = run(math::Vector3{-5, 0, 10});
  const TracedBody nearEnd = run(math::Vector3{15, 0, 10});
  // Radius 2 at x = 0 leaves the top fuller at x = 10, and the other way round.
  EXPECT_GT(topCentroidX(nearStart), 5 + 1e-3);
  EXPECT_LT(topCentroidX(nearEnd), 5 - 1e-3);
  EXPECT_NEAR(volumeOf(nearStart.body), volumeOf(nearEnd.body), 1e-6);
  // Without a point, or equally far from both ends, `radius` stays at the
  // chain's first vertex.
  const double unplaced = topCentroidX(run(std::nullopt));
  EXPECT_NEAR(topCentroidX(run(math::Vector3{5, 0, 20})), unplaced, 1e-9);
  EXPECT_TRUE(std::abs(unplaced - topCentroidX(nearStart)) < 1e-9 ||
              std::abs(unplaced - topCentroidX(nearEnd)) < 1e-9);
}

TEST(Fillet, AnEndRadiusWithinOneTrillionthIsConstant) {
  const Body s = slot();
  // On a closed chain a variable radius is refused, so passing shows the
  // set was taken as constant.
  const TracedBody r = expectValue(filletEdgeSetsTraced(s, {FilletSet{{slotRim(s)[0]}, 1, 1 + 1e-13, {{0, 0, 0}}}}));
  const TracedBody c = expectValue(filletEdgeSetsTraced(s, {constant({slotRim(s)[0]}, 1)}));
  EXPECT_NEAR(volumeOf(r.body), volumeOf(c.body), 1e-9);
}

TEST(Fillet, ARadiusTooLargeCarriesTheKernelsCause) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  // Both the first attempt and the slightly smaller retry fail.
  expectError(filletEdgeSetsTraced(b, {constant({edge}, 20)}), core::code::kernel,
              "fillet failed in the geometry kernel: the rounding of edge " + core::integerText(edge) +
                  " cannot start: the radius is too large for the faces beside it");
}

TEST(Fillet, AProgressThatAsksToStopCancels) {
  const Body b = box(10, 10, 10);
  Progress stop{{}, [] { return true; }};
  expectError(filletEdgeSetsTraced(b, {constant({0}, 1)}, &stop), core::code::cancelled, "fillet cancelled");
  Progress go{{}, [] { return false; }};
  EXPECT_FALSE(core::isError(filletEdgeSetsTraced(b, {constant({0}, 1)}, &go)));
}

ChamferEdge equal(std::int32_t edge, double d) { return ChamferEdge{edge, -1, d, 0, false, 0}; }

TEST(Chamfer, RefusalsComeBeforeTheKernel) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const int top = faceFacing(b, {0, 0, 1});
  const int back = faceFacing(b, {0, 1, 0});
  const int front = faceFacing(b, {0, -1, 0});
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  const double rightLess = std::numbers::pi / 2 - 1e-9;
  const struct {
    Body body;
    std::vector<ChamferEdge> records;
    const char* says;
  } cases[] = {
      {sheet, {equal(0, 1)}, "only a solid's edges can be blended"},
      {b, {}, "no edges given"},
      {b, {equal(12, 1)}, "no such edge"},
      {b, {equal(0, 1), equal(-1, 1)}, "no such edge"},
      {b, {equal(0, 0)}, "the distance must be above zero"},
      {b, {equal(0, NAN)}, "the distance must be above zero"},
      {b, {equal(0, INFINITY)}, "the distance must be above zero"},
      {b, {ChamferEdge{edge, 6, 1, 1, false, 0}}, "no such face"},
      {b, {ChamferEdge{edge, top, 1, 0, true, 1e-9}}, "the angle must be between zero and a right angle"},
      {b, {ChamferEdge{edge, top, 1, 0, true, rightLess}}, "the angle must be between zero and a right angle"},
      {b, {ChamferEdge{edge, top, 1, 0, true, NAN}}, "the angle must be between zero and a right angle"},
      {b, {ChamferEdge{edge, top, 1, 0, false, 0}}, "the distances must be above zero"},
      {b, {ChamferEdge{edge, top, 1, INFINITY, false, 0}}, "the distances must be above zero"},
      {b, {ChamferEdge{edge, back, 1, 1, false, 0}}, "an edge does not lie on the face its distance is measured on"},
      {b, {equal(edge, 1), equal(edge, 2)}, "an edge is given two chamfer sizes"},
      // The same sizes measured from the other face are another bevel.
      {b, {ChamferEdge{edge, top, 1, 2, false, 0}, ChamferEdge{edge, front, 1, 2, false, 0}},
       "an edge is given two chamfer sizes"},
      {b, {ChamferEdge{edge, top, 1, 0, true, 0.3}, ChamferEdge{edge, front, 1, 0, true, 0.3}},
       "an edge is given two chamfer sizes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    expectError(chamferEdgesEachTraced(c.body, c.records), kRefused, c.says);
  }
}

TEST(Chamfer, EqualTwoDistanceAndAngleBevelsCutTheirTriangles) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const int top = faceFacing(b, {0, 0, 1});
  const int front = faceFacing(b, {0, -1, 0});
  const struct {
    ChamferEdge record;
    double cut;      // mm³ removed: the bevel's triangle along 10 mm
    double topArea;  // what the bevel leaves of the 10 x 10 top
  } cases[] = {
      {equal(edge, 1), 5, 90},
      // Ignored fields of an equal-distance chamfer change nothing.
      {ChamferEdge{edge, -1, 1, 7, true, 3}, 5, 90},
      // The first distance is measured on the named face.
      {ChamferEdge{edge, top, 1, 2, false, 0}, 10, 90},
      {ChamferEdge{edge, front, 1, 2, false, 0}, 10, 80},
      {ChamferEdge{edge, top, 2, 0, true, std::atan(0.5)}, 10, 80},
      {ChamferEdge{edge, front, 2, 0, true, std::atan(0.5)}, 10, 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cut << " " << c.topArea);
    const TracedBody r = expectValue(chamferEdgesEachTraced(b, {c.record}));
    EXPECT_EQ(r.body.faceCount(), 7);
    EXPECT_NEAR(volumeOf(r.body), 1000 - c.cut, 1e-6);
    EXPECT_NEAR(expectValue(faceGeometry(r.body, faceFacing(r.body, {0, 0, 1}))).area, c.topArea, 1e-6);
  }
}

TEST(Chamfer, TheBevelIsGeneratedFromItsEdge) {
  const Body b = testing::everyFaceTagged(box(10, 10, 10));
  const int edge = topFrontEdge(b);
  const TracedBody r = expectValue(chamferEdgesEachTraced(b, {equal(edge, 1)}));
  int bevels = 0;
  for (int f = 0; f < r.body.faceCount(); ++f) {
    if (r.body.faceTags()[f]) continue;
    ++bevels;
    EXPECT_EQ(r.history.faces[f], (std::vector<History::Origin>{{0, edge, History::Relation::Generated, 1}}));
  }
  EXPECT_EQ(bevels, 1);
}

TEST(Chamfer, ARepeatWithTheSameSizesIsSkippedAndOtherSizesAreRefused) {
  const Body s = slot();
  const std::vector<int> rim = slotRim(s);
  const double once = volumeOf(expectValue(chamferEdgesEachTraced(s, {equal(rim[0], 0.5)})).body);
  const TracedBody twice =
      expectValue(chamferEdgesEachTraced(s, {equal(rim[0], 0.5), equal(rim[2], 0.5), equal(rim[0], 0.5)}));
  EXPECT_NEAR(volumeOf(twice.body), once, 1e-9);
  expectError(chamferEdgesEachTraced(s, {equal(rim[0], 0.5), equal(rim[2], 0.7)}), kRefused,
              "edges of two chamfer records run on from one another smoothly: they are one chamfer and take one size");
}

TEST(Chamfer, AnEvenBevelNamedFromEitherFaceIsOneBevel) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const int top = faceFacing(b, {0, 0, 1});
  const int front = faceFacing(b, {0, -1, 0});
  const TracedBody r = expectValue(chamferEdgesEachTraced(
      b, {ChamferEdge{edge, top, 1, 1, false, 0}, ChamferEdge{edge, front, 1, 1, false, 0}}));
  EXPECT_NEAR(volumeOf(r.body), 995, 1e-6);
}

TEST(Chamfer, AnEqualBevelAndTwoEqualDistancesAreOneBevel) {
  const Body b = box(10, 10, 10);
  const int edge = topFrontEdge(b);
  const int top = faceFacing(b, {0, 0, 1});
  const TracedBody r = expectValue(chamferEdgesEachTraced(b, {equal(edge, 1), ChamferEdge{edge, top, 1, 1, false, 0}}));
  EXPECT_NEAR(volumeOf(r.body), 995, 1e-6);
}

// The side face of the slot under rim edge `edge`: the other face of the
// edge than the top.
int sideUnder(const Body& s, int edge) {
  for (const int f : edgeFaces(s, edge)) {
    if (std::abs(expectValue(faceGeometry(s, f)).centroid.z - 5) > 1e-9) return f;
  }
  ADD_FAILURE() << "no side face under edge " << edge;
  return -1;
}

TEST(Chamfer, AlongOneChainSizesCompareByTheSideTheyAreOn) {
  const Body s = slot();
  const std::vector<int> rim = slotRim(s);
  const int top = faceFacing(s, {0, 0, 1});
  const ChamferEdge first{rim[0], top, 1, 0.5, false, 0};
  const double once = volumeOf(expectValue(chamferEdgesEachTraced(s, {first})).body);
  // 1 on the top and 0.5 down the sides, named from the top or from a side.
  for (const ChamferEdge& same : {ChamferEdge{rim[2], top, 1, 0.5, false, 0},
                                  ChamferEdge{rim[2], sideUnder(s, rim[2]), 0.5, 1, false, 0},
                                  ChamferEdge{rim[0], sideUnder(s, rim[0]), 0.5, 1, false, 0}}) {
    SCOPED_TRACE(same.edge);
    EXPECT_NEAR(volumeOf(expectValue(chamferEdgesEachTraced(s, {first, same})).body), once, 1e-9);
  }
  // The mirrored bevel: 1 down the side and 0.5 on the top.
  expectError(chamferEdgesEachTraced(s, {first, ChamferEdge{rim[2], sideUnder(s, rim[2]), 1, 0.5, false, 0}}),
              kRefused,
              "edges of two chamfer records run on from one another smoothly: they are one chamfer and take one size");
  expectError(chamferEdgesEachTraced(s, {first, ChamferEdge{rim[0], sideUnder(s, rim[0]), 1, 0.5, false, 0}}),
              kRefused, "an edge is given two chamfer sizes");
}

TEST(Chamfer, AProgressThatAsksToStopCancels) {
  Progress stop{{}, [] { return true; }};
  expectError(chamferEdgesEachTraced(box(10, 10, 10), {equal(0, 1)}, &stop), core::code::cancelled,
              "chamfer cancelled");
}

}  // namespace
}  // namespace torv::geom
