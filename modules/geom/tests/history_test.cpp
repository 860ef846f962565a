#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <TopoDS_Shape.hxx>

#include "fixtures.hpp"
#include "history_checks.hpp"
#include "occt_progress.hpp"

namespace torv::geom {
namespace {

using testing::at;
using testing::box;

// A builder asked about a result it did not make: nothing of either input is
// found in a null shape, so every face and edge of both is deleted and the
// result has nothing to trace.
TEST(BuilderHistory, ANullResultDeletesEveryFaceAndEdgeOfEveryInput) {
  const Body a = box(1, 1, 1), b = box(2, 1, 1, at(0.5, 0, 0));
  BRepAlgoAPI_Fuse fuse(a.shape(), b.shape());
  ASSERT_TRUE(fuse.IsDone());
  const History h = historyFromBuilder(fuse, {a.shape(), b.shape()}, TopoDS_Shape());
  EXPECT_TRUE(h.faces.empty());
  EXPECT_TRUE(h.edges.empty());
  EXPECT_TRUE(h.vertices.empty());
  const std::vector<std::int32_t> sixFaces{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(h.deletedFaces, (std::vector<std::vector<std::int32_t>>{sixFaces, sixFaces}));
  ASSERT_EQ(h.deletedEdges.size(), 2u);
  for (const auto& edges : h.deletedEdges) EXPECT_EQ(edges.size(), 12u);
}

// The same fuse traced on its own result: every face of the result comes from
// a face of one of the boxes, and the faces inside the union are deleted.
TEST(BuilderHistory, AFuseTracesItsResultIntoBothInputs) {
  const Body a = box(1, 1, 1), b = box(2, 1, 1, at(0.5, 0, 0));
  BRepAlgoAPI_Fuse fuse(a.shape(), b.shape());
  ASSERT_TRUE(fuse.IsDone());
  const Body result(fuse.Shape());
  const History h = historyFromBuilder(fuse, {a.shape(), b.shape()}, fuse.Shape());
  testing::expectSoundHistory(result, h, {a, b});
  for (const auto& entry : h.faces) {
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.front().kind, 0);
  }
  // The box a's far end (x = 1) and b's near end (x = 0.5) lie inside the other box.
  EXPECT_EQ(h.deletedFaces[0].size(), 1u);
  EXPECT_EQ(h.deletedFaces[1].size(), 1u);
}

}  // namespace
}  // namespace torv::geom
