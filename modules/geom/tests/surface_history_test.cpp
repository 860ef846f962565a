/*
 * Tests the internal history builders. A history records, for each face, edge and vertex of a
 * result, which input sub-shapes it came from and how (Same, Modified or Generated), and which
 * input faces and edges were deleted. historyFromBecame and historyFromAnswers ask a callback for
 * each input sub-shape's images. The records below show that the first list of a Became holds
 * modified images and the second holds generated ones. historyFromFaceImages fills the history of
 * a TracedBody from the images of chosen faces. The file also checks the volume helper and the
 * adapter that passes kernel progress and stop requests to a Progress.
 */
#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include "fixtures.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "surface_history.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using Entry = std::vector<History::Origin>;
using History::Relation::Same;
using History::Relation::Modified;
using History::Relation::Generated;

// Asks `answer` for face 0 of the box only; everything else became nothing.
BecameFunction forFirstFace(const TopoDS_Shape& shape, Became answer) {
  // Kernel maps count from one, so (1) is face 0.
  const TopoDS_Shape face = occt::indexedFaces(shape)(1);
  // The face is captured by value so the callback outlives the caller's map; IsSame ignores
  // orientation.
  return [face, answer](const TopoDS_Shape& s) { return s.IsSame(face) ? answer : Became{}; };
}

TEST(BecameHistory, UnchangedSubshapesAreTheSameAndNothingIsDeleted) {
  const Body b = box(1, 2, 3);
  // With no images for anything, each result sub-shape that is also an input sub-shape is recorded
  // as Same, which must equal identityHistory.
  const History h = historyFromBecame([](const TopoDS_Shape&) { return Became{}; }, {b.shape()}, b.shape());
  EXPECT_EQ(h, identityHistory(b));
}

TEST(BecameHistory, AnInputAmongItsOwnModifiedImagesKeepsOnlyItsSameRecord) {
  const Body b = box(1, 1, 1);
  const TopoDS_Shape face0 = occt::indexedFaces(b.shape())(1);
  // face0 appears twice among its own modified images, yet only its Same record is kept.
  const History h = historyFromBecame(forFirstFace(b.shape(), {{face0, face0}, {}}), {b.shape()}, b.shape());
  EXPECT_EQ(h.faces[0], (Entry{{0, 0, Same, 0}}));
  // The kernel-builder history keeps the Modified record beside it.
  const History both = historyFromAnswers(forFirstFace(b.shape(), {{face0}, {}}), {b.shape()}, b.shape(), false);
  // The same answer given to historyFromAnswers keeps a Modified record next to Same, so the two
  // builders differ in exactly this case.
  EXPECT_EQ(both.faces[0], (Entry{{0, 0, Same, 0}, {0, 0, Modified, 0}}));
}

TEST(BecameHistory, ImagesOutsideTheResultAddNothingAndRepeatsCountOnce) {
  const Body input = box(1, 1, 1);
  // The result is a different box placed at x = 5, so none of the input's faces are in it.
  const Body result = box(2, 2, 2, testing::at(5, 0, 0));
  // Result face 3, one-based 4.
  const TopoDS_Shape r3 = occt::indexedFaces(result.shape())(4);
  // stray belongs to a third box outside the result, so it adds nothing.
  const TopoDS_Shape stray = occt::indexedFaces(box(1, 1, 1).shape())(1);
  const History h =
      historyFromBecame(forFirstFace(input.shape(), {{r3, stray, r3}, {r3}}), {input.shape()}, result.shape());
  // r3, listed twice as modified, counts once, and gets one Modified and one Generated record.
  EXPECT_EQ(h.faces[3], (Entry{{0, 0, Modified, 0}, {0, 0, Generated, 0}}));
  // Every input face but 0 has no image in the result, so faces 1 to 5 are deleted; face 0 has an
  // image and is not.
  EXPECT_EQ(h.deletedFaces[0], (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  // No input edge reaches the result, so all 12 are deleted.
  EXPECT_EQ(h.deletedEdges[0].size(), 12u);
  for (const Entry& e : h.vertices) EXPECT_TRUE(e.empty());
}

TEST(BecameHistory, AFaceWhoseOnlyImagesAreEdgesIsDeletedYetRecordedOnThem) {
  const Body input = box(1, 1, 1);
  const Body result = box(1, 1, 1, testing::at(3, 0, 0));
  // Result edge 1, one-based 2.
  const TopoDS_Shape edge = occt::indexedEdges(result.shape())(2);
  const History h = historyFromBecame(forFirstFace(input.shape(), {{}, {edge}}), {input.shape()}, result.shape());
  // Face 0's only image is an edge, so as a face it is deleted, while that edge still records a
  // Generated origin.
  EXPECT_EQ(h.deletedFaces[0].front(), 0);
  EXPECT_EQ(h.edges[1], (Entry{{0, 0, Generated, 0}}));
}

TEST(BecameHistory, NoInputsGiveEmptyEntriesOfTheResultsSizes) {
  const Body b = box(1, 1, 1);
  const History h = historyFromBecame([](const TopoDS_Shape&) { return Became{}; }, {}, b.shape());
  // With no inputs the entries still match the result's 6 faces, 12 edges and 8 vertices, and
  // there are no deleted lists at all, since there is one per input.
  EXPECT_EQ(h.faces, std::vector<Entry>(6));
  EXPECT_EQ(h.edges, std::vector<Entry>(12));
  EXPECT_EQ(h.vertices, std::vector<Entry>(8));
  EXPECT_TRUE(h.deletedFaces.empty());
  EXPECT_TRUE(h.deletedEdges.empty());
}

TEST(FaceImageHistory, ChosenFacesAreGeneratedOncePerReport) {
  const Body input = box(1, 1, 1);
  const TopTools_IndexedMapOfShape inputFaces = occt::indexedFaces(input.shape());
  TracedBody sheet{box(2, 2, 2, testing::at(4, 0, 0)), {}};
  const TopTools_IndexedMapOfShape sheetFaces = occt::indexedFaces(sheet.body.shape());
  // inputFaces(3) is input face 2.
  const TopoDS_Shape face2 = inputFaces(3), edge = occt::indexedEdges(sheet.body.shape())(1);
  const FaceImagesFunction images = [&](const TopoDS_Shape& f) {
    // Face 2's images are sheet face 4 twice and an edge; every other face's image is sheet face
    // 0.
    if (f.IsSame(face2)) return std::vector<TopoDS_Shape>{sheetFaces(5), sheetFaces(5), edge};
    return std::vector<TopoDS_Shape>{sheetFaces(1)};
  };
  // Faces 2 and 0 are the chosen ones.
  historyFromFaceImages(sheet, {2, 0}, inputFaces, images);
  const History& h = sheet.history;
  // Face 4 appears twice among face 2's images and gets two Generated records, unlike
  // historyFromBecame, which counts repeats once.
  EXPECT_EQ(h.faces[4], (Entry{{0, 2, Generated, 0}, {0, 2, Generated, 0}}));
  EXPECT_EQ(h.faces[0], (Entry{{0, 0, Generated, 0}}));
  // An edge among a face's images adds nothing, so every edge entry stays empty.
  EXPECT_EQ(h.edges, std::vector<Entry>(12));
  EXPECT_EQ(h.vertices.size(), 8u);
  // One deleted list for the single input, and it is empty.
  EXPECT_EQ(h.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
  EXPECT_EQ(h.deletedEdges, (std::vector<std::vector<std::int32_t>>{{}}));
}

TEST(SolidVolume, IsTheExactVolumeOfTheSolids) {
  EXPECT_NEAR(occt::volumeOf(box(2, 3, 4).shape()), 24, 1e-9);
  // An empty shape has a volume of zero rather than failing.
  EXPECT_EQ(occt::volumeOf(Body{}.shape()), 0);
}

TEST(ProgressIndicator, AStopOnceAnsweredIsNeverAskedAgain) {
  int asked = 0;
  // The stop callback answers true on its second call.
  const Progress progress{nullptr, [&] { return ++asked == 2; }};
  Handle(occt::ProgressIndicator) indicator = new occt::ProgressIndicator(&progress);
  EXPECT_FALSE(indicator->UserBreak());
  EXPECT_TRUE(indicator->UserBreak());
  EXPECT_TRUE(indicator->UserBreak());
  EXPECT_TRUE(indicator->cancelled());
  // Once a stop has been answered, the indicator keeps it without calling again, so asked stays at
  // 2.
  EXPECT_EQ(asked, 2);
}

TEST(ProgressIndicator, EmptyCallbacksNeitherReportNorStop) {
  // A default Progress has no callbacks.
  const Progress progress;
  Handle(occt::ProgressIndicator) indicator = new occt::ProgressIndicator(&progress);
  Message_ProgressRange range = indicator->Start();
  // Driving a scope with no report callback must neither fail nor stop.
  Message_ProgressScope scope(range, "", 2);
  scope.Next();
  EXPECT_FALSE(indicator->UserBreak());
  EXPECT_FALSE(indicator->cancelled());
}

TEST(ProgressIndicator, ReportsEveryPositionTheKernelShows) {
  std::vector<double> seen;
  const Progress progress{[&](double f) { seen.push_back(f); }, nullptr};
  Handle(occt::ProgressIndicator) indicator = new occt::ProgressIndicator(&progress);
  {
    Message_ProgressScope scope(indicator->Start(), "", 4);
    for (int i = 0; i < 4; ++i) scope.Next();
  }
  ASSERT_FALSE(seen.empty());
  // The last report reaches 1, and no report goes backward.
  EXPECT_NEAR(seen.back(), 1, 1e-12);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
}

}  // namespace
}  // namespace torv::geom
