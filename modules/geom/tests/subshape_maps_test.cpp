/*
 * Tests the cached sub-shape maps of a Body. It checks that copies of one Body share a single
 * cached set of maps. It checks that the cached face, edge and vertex maps keep the same order as
 * maps built fresh through the kernel bridge. It checks that the holder lists (edgeFaces,
 * vertexEdges, vertexFaces) match a brute-force search. A final test has eight threads read the
 * lists from one Body at once, and compares what each thread gets with the lists of a separate
 * identical body. Positions returned by the API count from zero, while the kernel's indexed maps
 * count from one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "subshape_maps.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;

// A box with a through hole (seam edges) and a cone (a degenerate apex edge).
Body SubMapsHoledBox() {
  // The cylinder starts at z = -1 and is 12 high, so it passes right through the 10-high box; the
  // cut leaves a through hole whose wall carries a seam edge.
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 2, 12).Shape();
  return Body(BRepAlgoAPI_Cut(box(10, 10, 10).shape(), hole).Shape());
}
// A top radius of zero closes the cone to an apex, which the kernel keeps as a degenerate edge.
Body SubMapsCone() { return Body(BRepPrimAPI_MakeCone(3, 0, 4).Shape()); }

// The holders of one sub-shape found the slow way, from fresh maps.
std::vector<int> SubMapsHoldersByHand(const TopoDS_Shape& shape, TopAbs_ShapeEnum own, int index,
                                      TopAbs_ShapeEnum wanted) {
  // Both maps are built here rather than taken from the cache, so the cache is compared against an
  // independent computation.
  TopTools_IndexedMapOfShape owned, candidates;
  TopExp::MapShapes(shape, own, owned);
  TopExp::MapShapes(shape, wanted, candidates);
  std::vector<int> found;
  for (int i = 1; i <= candidates.Extent(); ++i) {
    // Degenerate edges never count as holders; without this skip a cone's apex edge would appear
    // among its apex vertex's edges.
    if (wanted == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(candidates(i)))) continue;
    for (TopExp_Explorer it(candidates(i), own); it.More(); it.Next()) {
      // `index` is zero-based and the kernel map is one-based, hence index + 1; IsSame ignores
      // orientation, and the break stops a seam met twice in one face from listing that face
      // twice.
      if (it.Current().IsSame(owned(index + 1))) {
        // Converted back to a zero-based position so it compares directly with the API's lists.
        found.push_back(i - 1);
        break;
      }
    }
  }
  return found;
}

TEST(SubMaps, CopiesOfABodyShareOneSetOfMaps) {
  const Body b = SubMapsHoledBox();
  const Body copy = b;  // NOLINT(performance-unnecessary-copy-initialization)
  // Comparing addresses shows the copy reuses the very same maps object rather than building its
  // own.
  EXPECT_EQ(&subshapeMaps(b), &subshapeMaps(copy));
  EXPECT_EQ(&subshapeMaps(b).faces(), &subshapeMaps(copy).faces());
  // A separately built but identical body gets its own maps, so sharing follows the Body value,
  // not its geometry.
  EXPECT_NE(&subshapeMaps(b), &subshapeMaps(SubMapsHoledBox()));
  // An empty Body gives empty maps and a face count of zero rather than failing.
  EXPECT_EQ(subshapeMaps(Body()).faces().Extent(), 0);
  EXPECT_EQ(Body().faceCount(), 0);
}

TEST(SubMaps, PositionsAreThoseOfTheKernelsExploration) {
  for (const Body& b : {SubMapsHoledBox(), SubMapsCone(), box(1, 2, 3)}) {
    const TopTools_IndexedMapOfShape fresh[] = {occt::indexedFaces(b.shape()), occt::indexedEdges(b.shape()),
                                                occt::indexedVertices(b.shape())};
    const TopTools_IndexedMapOfShape* cached[] = {&subshapeMaps(b).faces(), &subshapeMaps(b).edges(),
                                                  &subshapeMaps(b).vertices()};
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(cached[k]->Extent(), fresh[k].Extent());
      // FindKey(i) on the cache and operator() on the fresh map both give the i-th shape; IsEqual
      // also demands the same orientation and location.
      for (int i = 1; i <= fresh[k].Extent(); ++i) EXPECT_TRUE(cached[k]->FindKey(i).IsEqual(fresh[k](i)));
    }
    EXPECT_EQ(b.faceCount(), fresh[0].Extent());
    EXPECT_EQ(b.edgeCount(), fresh[1].Extent());
    EXPECT_EQ(b.vertexCount(), fresh[2].Extent());
  }
}

TEST(SubMaps, HoldersMatchASearchOfEveryCandidate) {
  for (const Body& b : {SubMapsHoledBox(), SubMapsCone()}) {
    const TopoDS_Shape& s = b.shape();
    for (int e = 0; e < b.edgeCount(); ++e) {
      EXPECT_EQ(edgeFaces(b, e), SubMapsHoldersByHand(s, TopAbs_EDGE, e, TopAbs_FACE)) << "edge " << e;
    }
    for (int v = 0; v < b.vertexCount(); ++v) {
      EXPECT_EQ(vertexEdges(b, v), SubMapsHoldersByHand(s, TopAbs_VERTEX, v, TopAbs_EDGE)) << "vertex " << v;
      EXPECT_EQ(vertexFaces(b, v), SubMapsHoldersByHand(s, TopAbs_VERTEX, v, TopAbs_FACE)) << "vertex " << v;
    }
    // Out-of-range positions on either side, -1 below and vertexCount() just past the end, give
    // empty lists.
    EXPECT_TRUE(edgeFaces(b, -1).empty());
    EXPECT_TRUE(vertexFaces(b, b.vertexCount()).empty());
  }
}

TEST(SubMaps, ThreadsBuildingTheMapsAtOnceAllSeeTheSameLists) {
  const Body b = SubMapsHoledBox();
  // A second body with identical geometry supplies the expected lists without touching b's cache,
  // so b's maps are first built by the racing threads.
  const Body reference = SubMapsHoledBox();
  std::vector<std::vector<int>> expected;
  for (int e = 0; e < reference.edgeCount(); ++e) expected.push_back(edgeFaces(reference, e));

  // Each thread writes only its own element of `seen`, which is sized before any thread starts and
  // never resized during the race.
  std::vector<std::vector<std::vector<int>>> seen(8);
  std::vector<std::thread> threads;
  for (auto& lists : seen) {
    // Capturing by reference is sound because every thread is joined before b and seen go out of
    // scope.
    threads.emplace_back([&b, &lists] {
      for (int e = 0; e < b.edgeCount(); ++e) lists.push_back(edgeFaces(b, e));
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& lists : seen) EXPECT_EQ(lists, expected);
}

}  // namespace
}  // namespace torv::geom
