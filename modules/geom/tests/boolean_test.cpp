/*
 * Tests the unite, subtract and intersect operations. Each test builds boxes or planar regions
 * from the fixtures, runs one operation, and checks the result's volume or area, its face and
 * solid counts, its face tags and its History. The History maps each result face, edge and vertex
 * back to origins in the inputs, and keeps one list of deleted subshapes per input. BooleanOptions
 * carries a fuzzy value and an optional Progress, whose cancel callback turns a run into a
 * cancelled error. Sheets go through a clean-up step that can keep or drop tags and history.
 */
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Plane.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>

#include "fixtures.hpp"
#include "history_checks.hpp"
#include "occt_bridge.hpp"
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
using testing::expectSoundHistory;
using testing::volumeOf;


// Every refusal message starts with the operation's name. An empty Body among the inputs is
// refused just like a missing list. A lone body is enough for unite, but intersect needs two.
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
  // With one body there is nothing to combine. The result shares the input's implementation, and
  // each subshape maps to itself with relation Same.
  const BooleanResult r = expectValue(unite({b}, {}));
  EXPECT_EQ(r.body.impl(), b.impl());
  ASSERT_EQ(r.history.faces.size(), 6u);
  // The last value of an origin matches the kind checked in other tests: 0 for faces here and 2
  // for vertices below.
  EXPECT_EQ(r.history.faces[4], (std::vector<History::Origin>{{0, 4, History::Relation::Same, 0}}));
  EXPECT_EQ(r.history.vertices[7], (std::vector<History::Origin>{{0, 7, History::Relation::Same, 2}}));
  // There is one deleted list per input, and it is empty because nothing was removed.
  EXPECT_EQ(r.history.deletedFaces, (std::vector<std::vector<std::int32_t>>{{}}));
}

TEST(Boolean, UnionOfDisjointBoxesCarriesFaceTags) {
  // Six tags, one for each face of a box.
  std::vector<SubshapeTag> red(6, SubshapeColor{1, 0xff0000});
  const Body a = box(1, 1, 1).withFaceTags(red);
  const Body b = box(1, 1, 1, at(5, 0, 0));
  const BooleanResult r = expectValue(unite({a, b}, {}));
  EXPECT_NEAR(volumeOf(r.body), 2, 1e-9);
  EXPECT_EQ(r.body.solidCount(), 2);
  expectSoundHistory(r.body, r.history, {a, b});
  int tagged = 0;
  for (const SubshapeTag& t : r.body.faceTags()) tagged += t.has_value();
  // Only a's six faces were tagged, so the disjoint union keeps exactly those six tags and leaves
  // b's faces untagged.
  EXPECT_EQ(tagged, 6);
}

TEST(Boolean, CutTracesKeptAndModifiedFaces) {
  // The block spans x 0..2 and the tool x 1..2, so the cut leaves the half at x 0..1 with volume
  // 1.
  const Body block = box(2, 1, 1), tool = box(1, 1, 1, at(1, 0, 0));
  const BooleanResult r = expectValue(subtract(block, {tool}, {}));
  EXPECT_NEAR(volumeOf(r.body), 1, 1e-9);
  expectSoundHistory(r.body, r.history, {block, tool});
  // Every face of the result comes from a face of one input without generation.
  for (const auto& entry : r.history.faces) {
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry[0].kind, 0);
    EXPECT_NE(entry[0].relation, History::Relation::Generated);
  }
  // The block's far end (x = 2) is gone.
  const auto& deleted = r.history.deletedFaces[0];
  ASSERT_EQ(deleted.size(), 1u);
  // The one deleted block face is the end at x = 2, which lies wholly inside the tool.
  EXPECT_NEAR(expectValue(faceGeometry(block, deleted[0])).centroid.x, 2, 1e-9);
}

TEST(Boolean, EmptyResultsAreNoFailure) {
  // The tool spans -1..2 on every axis and encloses the unit box. The empty result is a value, and
  // all six block faces are listed as deleted.
  const BooleanResult gone = expectValue(subtract(box(1, 1, 1), {box(3, 3, 3, at(-1, -1, -1))}, {}));
  EXPECT_TRUE(gone.body.isEmpty());
  EXPECT_EQ(gone.history.deletedFaces[0].size(), 6u);
  // Boxes five units apart share nothing, so their intersection is empty but still succeeds.
  const BooleanResult apart = expectValue(intersect({box(1, 1, 1), box(1, 1, 1, at(5, 0, 0))}, {}));
  EXPECT_TRUE(apart.body.isEmpty());
}

// The boxes share the face at x = 1. Without merging, the union would have 10 faces; after
// coplanar side faces merge pairwise, it is the 6 faces of a 2 x 1 x 1 box.
TEST(Boolean, SimplifiedUnionMergesCoplanarFaces) {
  const Body a = box(1, 1, 1), b = box(1, 1, 1, at(1, 0, 0));
  const BooleanResult r = expectValue(unite({a, b}, {}));
  EXPECT_EQ(r.body.faceCount(), 6);
  EXPECT_NEAR(volumeOf(r.body), 2, 1e-9);
  expectSoundHistory(r.body, r.history, {a, b});
}

TEST(Boolean, CancelledRunFailsWithItsOwnMessage) {
  int asked = 0;
  // The first Progress member is the report callback (none here). The second is the cancel check,
  // which returns true on its first call.
  Progress progress{nullptr, [&] { return ++asked >= 1; }};
  BooleanOptions options;
  options.progress = &progress;
  expectError(unite({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options), core::code::cancelled,
              "UNION cancelled");
  // The run stops at its first cancel check, so the check is asked only once.
  EXPECT_EQ(asked, 1);
  // The same options are reused, and the message now names INTERSECT.
  expectError(intersect({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options), core::code::cancelled,
              "INTERSECT cancelled");
}

TEST(Boolean, ProgressIsReportedWhenNotCancelled) {
  int reports = 0;
  // Only reports with a fraction in [0, 1] are counted.
  Progress progress{[&](double f) { reports += (f >= 0 && f <= 1); }, [] { return false; }};
  BooleanOptions options;
  options.progress = &progress;
  const BooleanResult r = expectValue(subtract(box(2, 2, 2), {box(1, 1, 1, at(0.5, 0.5, 0.5))}, options));
  // 8 minus the inner unit cube gives 7.
  EXPECT_NEAR(volumeOf(r.body), 7, 1e-9);
  EXPECT_GT(reports, 0);
}


TEST(Boolean, SubtractingAnEnclosingBoxDeletesEveryFace) {
  const BooleanResult r = expectValue(subtract(box(10, 10, 10), {box(20, 20, 20, at(-5, -5, -5))}, {}));
  EXPECT_TRUE(r.body.isEmpty());
  // All six faces of the 10-unit box are deleted, along with its 12 edges.
  EXPECT_EQ(r.history.deletedFaces[0], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(r.history.deletedEdges[0].size(), 12u);
  // Nothing of the result to trace, and nothing of the tool survives either.
  EXPECT_TRUE(r.history.faces.empty());
  EXPECT_TRUE(r.history.edges.empty());
  EXPECT_TRUE(r.history.vertices.empty());
  EXPECT_EQ(r.history.deletedFaces[1], (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(r.history.deletedEdges[1].size(), 12u);
}

// Where the two boxes' side faces merge, the merged face takes the argument's
// tag when it has one, otherwise the tool's.
TEST(Boolean, AFaceMadeFromSeveralInputsTakesTheFirstTagFound) {
  // Two tags that differ only in their first value.
  const SubshapeTag red = SubshapeColor{1, {}}, green = SubshapeColor{2, {}};
  const Body a = box(1, 1, 1), b = box(1, 1, 1, at(1, 0, 0)).withFaceTags(std::vector<SubshapeTag>(6, green));
  struct Row {
    Body argument;
    SubshapeTag nearEnd, merged;
  };
  // Row one tags the argument red, so both its near end and the merged faces are red. Row two
  // leaves the argument untagged, so its near end has no tag and the merged faces fall back to b's
  // green.
  for (const Row& row : {Row{a.withFaceTags(std::vector<SubshapeTag>(6, red)), red, red}, Row{a, {}, green}}) {
    const BooleanResult r = expectValue(unite({row.argument, b}, {}));
    ASSERT_EQ(r.body.faceCount(), 6);
    ASSERT_EQ(r.body.faceTags().size(), 6u);
    for (int f = 0; f < 6; ++f) {
      const double x = expectValue(faceGeometry(r.body, f)).centroid.x;
      // The face at x = 0 comes only from the argument and the face at x = 2 only from b. The
      // other four are merged side faces.
      const SubshapeTag expected = std::abs(x) < 1e-9 ? row.nearEnd : std::abs(x - 2) < 1e-9 ? green : row.merged;
      EXPECT_EQ(r.body.faceTags()[f], expected) << "face at x " << x;
    }
  }
}

TEST(Boolean, InputsTheKernelCannotCombineFailInItsWords) {
  // A face bounded by a wire that does not close: the kernel takes it in
  // but finds no way to split the box by it.
  const TopoDS_Wire open = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 5), gp_Pnt(20, 0, 5), gp_Pnt(20, 20, 5)).Wire();
  TopoDS_Face face;
  BRep_Builder builder;
  // The face is built directly with BRep_Builder on the plane z = 5 with tolerance 1e-7, and the
  // open wire is attached as it is.
  builder.MakeFace(face, new Geom_Plane(gp_Pln(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1))), 1e-7);
  builder.Add(face, open);
  const Body b = box(10, 10, 10);
  // Kernel failures use the kernel code, and the message is prefixed with the operation's name.
  expectError(subtract(b, {Body(face)}, {}), core::code::kernel,
              "SUBTRACT failed in the geometry kernel: the inputs could not be combined");
}

TEST(Boolean, FuzzyValueClosesGapsOnlyWhenPositive) {
  const Body a = box(1, 1, 1);
  // A gap of 1e-6 separates the boxes at x = 1.
  const Body b = box(1, 1, 1, at(1 + 1e-6, 0, 0));
  // Zero, a negative value and NaN all leave the gap open, so the result has two solids.
  for (const double ignored : {0.0, -1.0, std::nan("")}) {
    SCOPED_TRACE(ignored);
    BooleanOptions options;
    options.fuzzyValue = ignored;
    EXPECT_EQ(expectValue(unite({a, b}, options)).body.solidCount(), 2);
  }
  BooleanOptions fuzzy;
  // 1e-5 is wider than the 1e-6 gap, so the boxes fuse into one solid with a volume near 2.
  fuzzy.fuzzyValue = 1e-5;
  const BooleanResult joined = expectValue(unite({a, b}, fuzzy));
  EXPECT_EQ(joined.body.solidCount(), 1);
  EXPECT_NEAR(volumeOf(joined.body), 2, 1e-4);
}

TEST(Boolean, EmptyProgressCallbacksBehaveLikeNoProgress) {
  // A default Progress has no callbacks.
  const Progress progress;
  BooleanOptions options;
  options.progress = &progress;
  const BooleanResult r = expectValue(unite({box(1, 1, 1), box(1, 1, 1, at(0.5, 0.5, 0.5))}, options));
  // Two unit cubes overlapping in a 0.5 cube: 1 + 1 - 0.125.
  EXPECT_NEAR(volumeOf(r.body), 2 - 0.125, 1e-9);
}

// The simplified union is already one face, so the sheet clean-up keeps the
// shape, and with it the tags and the history.
TEST(Boolean, CoplanarSheetsUniteIntoOneTracedFace) {
  // Unit squares in the world frame that share the edge x = 1.
  const Body left = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 1, 1)}));
  const Body right = expectValue(makeRegion(testing::world, {testing::rectangle(1, 0, 2, 1)}));
  std::vector<SubshapeTag> tag{SubshapeColor{3, std::nullopt}};
  const BooleanResult r = expectValue(unite({left.withFaceTags(tag), right}, {}));
  EXPECT_EQ(r.body.kind(), Body::Kind::surface);
  EXPECT_EQ(r.body.faceCount(), 1);
  EXPECT_NEAR(testing::areaOf(r.body), 2, 1e-9);
  expectSoundHistory(r.body, r.history, {left, right});
  // The single merged face traces back to two origins, one for each sheet.
  EXPECT_EQ(r.history.faces[0].size(), 2u);
  EXPECT_EQ(r.body.faceTags(), tag);
}

TEST(Boolean, ASheetCutByASolidKeepsItsTagsAndHistory) {
  // A 4 x 4 sheet of area 16. The tool's 1 x 1 footprint spans z -1..1 through it, so it punches a
  // hole and leaves an area of 15.
  const Body sheet = expectValue(makeRegion(testing::world, {testing::rectangle(0, 0, 4, 4)}));
  std::vector<SubshapeTag> tag{SubshapeColor{5, std::nullopt}};
  const Body tool = box(1, 1, 2, at(1, 1, -1));
  const BooleanResult r = expectValue(subtract(sheet.withFaceTags(tag), {tool}, {}));
  EXPECT_EQ(r.body.faceCount(), 1);
  EXPECT_NEAR(testing::areaOf(r.body), 15, 1e-9);
  expectSoundHistory(r.body, r.history, {sheet, tool});
  EXPECT_EQ(r.body.faceTags(), tag);
}

// A sheet on a surface that is flat only within 1e-7: not planar enough to be
// rebuilt as a region before the cut, so its cut face is laid on the fitted
// plane afterwards, which makes a new shape that the history cannot follow.
TEST(Boolean, ASheetFlattenedByTheCleanUpLosesItsTagsAndHistory) {
  // A bilinear patch with one corner raised by 4e-8. It stays within 1e-7 of the plane z = 0 but
  // is not a plane.
  TColgp_Array2OfPnt poles(1, 2, 1, 2);
  poles(1, 1) = gp_Pnt(0, 0, 0);
  poles(2, 1) = gp_Pnt(4, 0, 0);
  poles(1, 2) = gp_Pnt(0, 4, 0);
  poles(2, 2) = gp_Pnt(4, 4, 4e-8);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults.Init(2);
  // Degree 1 in both directions, with knots 0 and 1 each of multiplicity 2.
  const Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
  const Body sheet = Body(BRepBuilderAPI_MakeFace(surface, 1e-7).Face());
  ASSERT_EQ(sheet.kind(), Body::Kind::surface);
  ASSERT_FALSE(sheet.isPlanar());
  const std::vector<SubshapeTag> tag{SubshapeColor{5, std::nullopt}};
  const BooleanResult r = expectValue(subtract(sheet.withFaceTags(tag), {box(1, 1, 2, at(1, 1, -1))}, {}));
  EXPECT_EQ(r.body.faceCount(), 1);
  EXPECT_NEAR(testing::areaOf(r.body), 15, 1e-6);
  // The indexed faces are counted from 1. After clean-up, the only face lies on a plane.
  EXPECT_EQ(BRepAdaptor_Surface(TopoDS::Face(occt::indexedFaces(r.body.shape())(1))).GetType(), GeomAbs_Plane);
  EXPECT_TRUE(r.body.faceTags().empty());
  EXPECT_TRUE(r.history.isEmpty());
}

}  // namespace
}  // namespace torv::geom
