#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/geom/mass_properties.hpp"
#include "torv/geom/profile.hpp"
#include <cmath>
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using testing::box;
using testing::expectError;
using testing::expectValue;
using testing::at;
using testing::volumeOf;


// Every result face has an entry; records never repeat.
void expectSoundHistory(const Body& body, const History& h, size_t inputs) {
  ASSERT_EQ(h.faces.size(), static_cast<size_t>(body.faceCount()));
  EXPECT_EQ(h.edges.size(), static_cast<size_t>(body.edgeCount()));
  EXPECT_EQ(h.vertices.size(), static_cast<size_t>(body.vertexCount()));
  EXPECT_EQ(h.deletedFaces.size(), inputs);
  EXPECT_EQ(h.deletedEdges.size(), inputs);
  for (const auto& entry : h.faces) {
    for (size_t i = 0; i < entry.size(); ++i) {
      for (size_t j = i + 1; j < entry.size(); ++j) EXPECT_FALSE(entry[i] == entry[j]);
    }
  }
}

TEST(Boolean, RefusalsNameTheOperation) {
  const BooleanOptions none;
  expectError(unite({}, none), core::code::refused, "UNION needs at least one body");
  expectError(unite({Body{}}, none), core::code::refused, "UNION: an input is empty");
  expectError(unite({box(1, 1, 1), Body{}}, none), core::code::refused, "UNION: an input is empty");
  expectError(subtract(box(1, 1, 1), {}, none), core::code::refused, "SUBTRACT needs something to subtract");
  expectError(subtract(Body{}, {box(1, 1, 1)}, none), core::code::refused, "SUBTRACT: an input is empty");
  expectError(intersect({box(1, 1, 1)}, none), core::code::refused, "INTERSECT needs at least two bodies");
  expectError(intersect({box(1, 1, 1), Body{}}, none), core::code::refused, "INTERSECT: an input is empty");
}

TEST(Boolean, UnitingOneBodyReturnsItWithTheIdentityHistory) {
  const Body b = box(1, 2, 3);
  const BooleanResult r = expectValue(unite({b}, {}));
  EXPECT_EQ(r.body.impl(), b.impl());
  ASSERT_EQ(r.history.faces.size(), 6u);
  EXPECT_EQ(r.history.faces[4], (std::vector<History::Origin>{{0, 4, History::Relation::Same, 0}}));
  EXPECT_EQ(r.history.vertices[7], (std::vector<History::Origin>{{0, 7, History::Relation::Same, 2}}));
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
}

TEST(Boolean, UnionOfDisjointBoxesCarriesFaceTags) {
  std::vector<SubshapeTag> red(6, SubshapeColor{1, 0xff0000});
  const Body a = box(1, 1, 1).withFaceTags(red);
  const Body b = box(1, 1, 1, at(5, 0, 0));
  const BooleanResult r = expectValue(unite({a, b}, {}));
  EXPECT_NEAR(volumeOf(r.body), 2, 1e-9);
  EXPECT_EQ(r.body.solidCount(), 2);
  expectSoundHistory(r.body, r.history, 2);
  int tagged = 0;
  for (const SubshapeTag& t : r.body.faceTags()) tagged += t.has_value();
  EXPECT_EQ(tagged, 6);
}

TEST(Boolean, CutTracesKeptAndModifiedFaces) {
  const Body block = box(2, 1, 1);
  const BooleanResult r = expectValue(subtract(block, {box(1, 1, 1, at(1, 0, 0))}, {}));
  EXPECT_NEAR(volumeOf(r.body), 1, 1e-9);
  expectSoundHistory(r.body, r.history, 2);
  // Every face of the result comes from a face of one input without generation.
  for (const auto& entry : r.history.faces) {
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry[0].kind, 0);
    EXPECT_NE(entry[0].relation, History::Relation::Generated);
  }
  // The block's far end (x = 2) is gone.
  const auto& deleted = r.history.deletedFaces[0];
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_NEAR(expectValue(faceGeometry(block, deleted[0])).centroid.x, 2, 1e-9);
}

TEST(Boolean, EmptyResultsAreNoFailure) {
  const BooleanResult gone = expectValue(subtract(box(1, 1, 1), {box(3, 3, 3, at(-1, -1, -1))}, {}));
  EXPECT_TRUE(gone.body.isEmpty());
  EXPECT_EQ(gone.history.deletedFaces[0].size(), 6u);
  const BooleanResult apart = expectValue(intersect({box(1, 1, 1), box(1, 1, 1, at(5, 0, 0))}, {}));
  EXPECT_TRUE(apart.body.isEmpty());
}

TEST(Boolean, SimplifiedUnionMergesCoplanarFaces) {
  const BooleanResult r = expectValue(unite({box(1, 1, 1), box(1, 1, 1, at(1, 0, 0))}, {}));
  EXPECT_EQ(r.body.faceCount(), 6);
  EXPECT_NEAR(volumeOf(r.body), 2, 1e-9);
  expectSoundHistory(r.body, r.history, 2);
}

TEST(Boolean, CancelledRunFailsWithItsOwnMessage) {
  int asked = 0;
  Progress progress{nullptr, [&] { return ++asked >= 1; }};
  BooleanOptions options;
  options.progress = &progress;
  expectError(unite({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options), core::code::cancelled,
              "UNION cancelled");
  EXPECT_EQ(asked, 1);
  expectError(intersect({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options), core::code::cancelled,
              "INTERSECT cancelled");
}

TEST(Boolean, ProgressIsReportedWhenNotCancelled) {
  int reports = 0;
  Progress progress{[&](double f) { reports += (f >= 0 && f <= 1); }, [] { return false; }};
  BooleanOptions options;
  options.progress = &progress;
  const BooleanResult r = expectValue(subtract(box(2, 2, 2), {box(1, 1, 1, at(0.5, 0.5, 0.5))}, options));
  EXPECT_NEAR(volumeOf(r.body), 7, 1e-9);
  EXPECT_GT(reports, 0);
}


TEST(Boolean, SubtractingAnEnclosingBoxDeletesEveryFace) {
  const BooleanResult r = expectValue(subtract(box(10, 10, 10), {box(20, 20, 20, at(-5, -5, -5))}, {}));
  EXPECT_TRUE(r.body.isEmpty());
  EXPECT_EQ(r.history.deletedFaces[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(r.history.deletedEdges[0].size(), 12u);
}

TEST(Boolean, FuzzyValueClosesGapsOnlyWhenPositive) {
  const Body a = box(1, 1, 1);
  const Body b = box(1, 1, 1, at(1 + 1e-6, 0, 0));
  for (const double ignored : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(ignored);
    BooleanOptions options;
    options.fuzzyValue = ignored;
    EXPECT_EQ(expectValue(unite({a, b}, options)).body.solidCount(), 2);
  }
  BooleanOptions fuzzy;
  fuzzy.fuzzyValue = 1e-5;
  const BooleanResult joined = expectValue(unite({a, b}, fuzzy));
  EXPECT_EQ(joined.body.solidCount(), 1);
  EXPECT_NEAR(volumeOf(joined.body), 2, 1e-4);
}

TEST(Boolean, EmptyProgressCallbacksBehaveLikeNoProgress) {
  const Progress progress;
  BooleanOptions options;
  options.progress = &progress;
  const BooleanResult r = expectValue(unite({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options));
  EXPECT_NEAR(volumeOf(r.body), 2 - 0.125, 1e-9);
}

// The simplified union is already one face, so the sheet clean-up keeps the
// shape, and with it the tags and the history.
TEST(Boolean, CoplanarSheetsUniteIntoOneTracedFace) {
  const Body left = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  const Body right = expectValue(makeRegion(testing::world, {testing::rectangle(1, 0, 2, 1)}));
  std::vector<SubshapeTag> tag{SubshapeColor{3, std::nullopt}};
  const BooleanResult r = expectValue(unite({left.withFaceTags(tag), right}, {}));
  EXPECT_EQ(r.body.kind(), Body::Kind::surface);
  EXPECT_EQ(r.body.faceCount(), 1);
  EXPECT_NEAR(testing::areaOf(r.body), 2, 1e-9);
  expectSoundHistory(r.body, r.history, 2);
  EXPECT_EQ(r.history.faces[0].size(), 2u);
  EXPECT_EQ(r.body.faceTags(), tag);
}

TEST(Boolean, ASheetCutByASolidKeepsItsTagsAndHistory) {
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 4, 4)}));
  std::vector<SubshapeTag> tag{SubshapeColor{5, std::nullopt}};
  const BooleanResult r = expectValue(subtract(sheet.withFaceTags(tag), {box(1, 1, 2, at(1, 1, -1))}, {}));
  EXPECT_EQ(r.body.faceCount(), 1);
  EXPECT_NEAR(testing::areaOf(r.body), 15, 1e-9);
  expectSoundHistory(r.body, r.history, 2);
  EXPECT_EQ(r.body.faceTags(), tag);
}

}  // namespace
}  // namespace torv::geom
