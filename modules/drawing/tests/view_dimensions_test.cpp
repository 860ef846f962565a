/*
 * Exercises adding, listing, removing, refreshing and saving dimensions on the fixture's "Front"
 * view, which maps a model point p to the sheet as (200, 150) + 0.5 × p. Each test builds a fresh
 * drawing with testing::viewDimsDrawing, adds dimensions through addDimension or the series calls,
 * and then checks two sides. One side is dimensionsOf, which reports model values, texts and the
 * stored specs. The other is the sheet's DimensionEntity objects, which carry sheet coordinates
 * and style overrides. Ids live in the record written on each entity, so several tests edit that
 * record directly to reach id and parsing edge cases.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <random>

#include "pdf_tools.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/dimensions.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/engine/dimension.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "view_dimensions_fixture.hpp"

namespace torv::kest::drawing {
namespace {

namespace fs = std::filesystem;
using math::Vector2;

// Scratch directory under the system temp folder with a random suffix, so separate runs do not
// share files; it is removed when the object goes out of scope.
class ViewDimsFolder {
 public:
  ViewDimsFolder() {
    path_ = fs::temp_directory_path() / ("torv_view_dims_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
  }
  ~ViewDimsFolder() {
    // The error_code overload is used so that a failed removal is ignored rather than thrown from
    // the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Adds spec expecting success and returns the new id, or -1 on failure so that an id comparison in
// the caller fails instead of reading an error as a value; the error message goes into the failure
// output.
int viewDimsAdded(DrawingFile& file, const DimensionSpec& spec) {
  auto id = addDimension(file, spec);
  EXPECT_FALSE(core::isError(id)) << (core::isError(id) ? core::errorOf(id).message : "");
  return core::isError(id) ? -1 : core::valueOf(id);
}

// Expects result to be an error and returns it; on an unexpected success it returns a default
// Error, so the caller's code and message checks fail rather than read a value that is not there.
template <class T>
core::Error viewDimsRefusal(const core::Result<T>& result) {
  EXPECT_TRUE(core::isError(result));
  return core::isError(result) ? core::errorOf(result) : core::Error{};
}

// The dimension entities of the sheet, in draw order.
std::vector<engine::DimensionEntity*> viewDimsEntities(DrawingFile& file) {
  std::vector<engine::DimensionEntity*> found;
  // Only Sheet1 is scanned, the sheet the fixture places its view on; the type check before the
  // static_cast makes the cast match the entity.
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    if (entity->type() == engine::EntityType::Dimension) found.push_back(static_cast<engine::DimensionEntity*>(entity.get()));
  }
  return found;
}

TEST(ViewDimsAdd, AHorizontalDimensionAcrossTheBlockShowsTheModelSize) {
  DrawingFile file = testing::viewDimsDrawing();
  EXPECT_EQ(viewDimsAdded(file, testing::viewDimsAcross()), 1);
  const auto listed = dimensionsOf(file);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, 1);
  // The value is the model distance 100, not the 50 the dimension spans on the sheet at scale 0.5.
  EXPECT_DOUBLE_EQ(listed[0].value, 100);
  EXPECT_EQ(listed[0].text, "100");
  EXPECT_FALSE(listed[0].detached);
  EXPECT_EQ(listed[0].spec, testing::viewDimsAcross());
  const auto entities = viewDimsEntities(file);
  ASSERT_EQ(entities.size(), 1u);
  const engine::DimensionEntity& d = *entities[0];
  EXPECT_EQ(d.layer, "KD_Dimension");
  // The dimension layer exists once a dimension has been added, with lineweight 25.
  EXPECT_EQ(file.drawing().layers.findByName("KD_Dimension")->lineweight, 25);
  EXPECT_DOUBLE_EQ(d.textHeight, 3.5);
  EXPECT_DOUBLE_EQ(d.extGap, 1.0);
  // Model (-50, -20) maps to (200 - 25, 150 - 10) = (175, 140); (50, -20) gives (225, 140), and
  // the place (0, -40) gives (200, 130).
  EXPECT_EQ(d.def1, (Vector2{175, 140}));
  EXPECT_EQ(d.def2, (Vector2{225, 140}));
  EXPECT_EQ(d.dimLine, (Vector2{200, 130}));
  EXPECT_EQ(d.linearRotation, 0.0);
  EXPECT_NE(d.handle, 0u);
  EXPECT_EQ(d.styleOverrides.at("DIMTAD"), 1);
  EXPECT_EQ(d.color, engine::Color::byLayer());

  // The same dimension under ASME gets text height 3.0 and DIMTIH set, against 3.5 and DIMTAD
  // under ISO.
  DrawingFile asme = testing::viewDimsDrawing(Standard::asme);
  (void)viewDimsAdded(asme, testing::viewDimsAcross());
  EXPECT_DOUBLE_EQ(viewDimsEntities(asme)[0]->textHeight, 3.0);
  EXPECT_EQ(viewDimsEntities(asme)[0]->styleOverrides.at("DIMTIH"), 1);
}

TEST(ViewDimsAdd, RadiusAngleAndOrdinateShapes) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsHoleRadius());
  // The same hole as a diameter, placed exactly on the centre, so its direction cannot be taken
  // from the place.
  DimensionSpec onCentre = testing::viewDimsHoleRadius();
  onCentre.kind = DimKind::diameter;
  onCentre.place = {0, 0};
  (void)viewDimsAdded(file, onCentre);
  DimensionSpec angle;
  angle.kind = DimKind::angular;
  angle.anchors = {testing::viewDimsAnchor(1, Anchor::Role::on, {0, -20}),
                   testing::viewDimsAnchor(2, Anchor::Role::on, {50, 0})};
  angle.place = {40, -10};
  (void)viewDimsAdded(file, angle);
  // Ordinate X from the left edge's lower end to the hole centre: 0 - (-50) = 50.
  DimensionSpec ordinate;
  ordinate.kind = DimKind::ordinateX;
  ordinate.anchors = {testing::viewDimsAnchor(4, Anchor::Role::end, {-50, -20}),
                      testing::viewDimsAnchor(5, Anchor::Role::center, {0, 0})};
  ordinate.place = {0, 40};
  (void)viewDimsAdded(file, ordinate);

  const auto listed = dimensionsOf(file);
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].text, "R5");
  EXPECT_NEAR(listed[0].value, 5, 1e-9);
  EXPECT_EQ(listed[1].text, "\xE2\x88\x85" "10");
  // A right angle, π/2, between the bottom and right edges.
  EXPECT_NEAR(listed[2].value, 1.5707963267948966, 1e-12);
  EXPECT_DOUBLE_EQ(listed[3].value, 50);
  // Entities follow add order; the diameter's def2 is the centre (200, 150) plus the radius 5 ×
  // 0.5 along x.
  const auto entities = viewDimsEntities(file);
  // A diameter placed on its centre draws along +x.
  EXPECT_EQ(entities[1]->def2, (Vector2{202.5, 150}));
  // The two edges meet at the block's corner.
  EXPECT_EQ(entities[2]->def1, (Vector2{225, 140}));
  // The ordinate's place (0, 40) maps to (200, 150 + 20) = (200, 170).
  EXPECT_EQ(entities[3]->def2, (Vector2{200, 170}));
}

// Each case spoils the valid across-the-block spec in one way and expects the refusal code with an
// exact message.
TEST(ViewDimsAdd, RefusalsLeaveTheDrawingAsItWas) {
  DrawingFile file = testing::viewDimsDrawing();
  const struct {
    void (*spoil)(DimensionSpec&);
    const char* says;
  } cases[] = {
      {[](DimensionSpec& s) { s.kind = DimKind::diameter; }, "a diameter dimension takes one curve"},
      {[](DimensionSpec& s) { s.anchors[1].view = "Top"; }, "a dimension's anchors are on one view"},
      {[](DimensionSpec& s) {
         // Edges 1 and 3 are the bottom and top of the block, parallel lines.
         s.kind = DimKind::angular;
         s.anchors = {testing::viewDimsAnchor(1, Anchor::Role::on, {0, -20}),
                      testing::viewDimsAnchor(3, Anchor::Role::on, {0, 20})};
       },
       "an angle is between lines that meet: these are parallel"},
      {[](DimensionSpec& s) {
         // Edge 5 is the hole's circle, not a line.
         s.kind = DimKind::angular;
         s.anchors[1] = testing::viewDimsAnchor(5, Anchor::Role::on, {5, 0});
       },
       "an angle is between two straight lines"},
      {[](DimensionSpec& s) {
         // Edge 6 is the elliptic pocket, neither an arc nor a circle.
         s.kind = DimKind::radius;
         s.anchors = {testing::viewDimsAnchor(6, Anchor::Role::curve, {30, 0})};
       },
       "a radius or diameter is of an arc or a circle"},
      {[](DimensionSpec& s) { s.anchors[1].curve = testing::viewDimsEdge(9); }, "the view \"Front\" has no such curve"},
      {[](DimensionSpec& s) { s.anchors[0].view = s.anchors[1].view = "Side"; }, "the drawing has no view \"Side\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    DimensionSpec spec = testing::viewDimsAcross();
    c.spoil(spec);
    const auto e = viewDimsRefusal(addDimension(file, spec));
    EXPECT_EQ(e.code, core::code::refused);
    EXPECT_EQ(e.message, c.says);
  }
  // Nothing was drawn and not even the dimension layer was created, so each refusal left no trace.
  EXPECT_TRUE(viewDimsEntities(file).empty());
  EXPECT_EQ(file.drawing().layers.findByName("KD_Dimension"), nullptr);
}

TEST(ViewDimsAdd, TolerancesAndFitsSetTheVariablesAndText) {
  DrawingFile file = testing::viewDimsDrawing();
  DimensionSpec spec = testing::viewDimsAcross();
  // A deviation of +0.1/-0.05; the listed text shows both limits after the value.
  spec.tolerance = {ToleranceKind::deviation, 0.1, -0.05, ""};
  (void)viewDimsAdded(file, spec);
  spec.tolerance = {ToleranceKind::limits, 0.1, -0.05, ""};
  (void)viewDimsAdded(file, spec);
  spec.tolerance = {ToleranceKind::fit, 0, 0, "H7"};
  (void)viewDimsAdded(file, spec);
  spec.text = "10";
  (void)viewDimsAdded(file, spec);
  const auto e = viewDimsEntities(file);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0]->styleOverrides.at("DIMTOL"), 1);
  EXPECT_EQ(e[0]->styleOverrides.at("DIMTP"), 0.1);
  // The lower deviation is stored as the positive magnitude 0.05.
  EXPECT_EQ(e[0]->styleOverrides.at("DIMTM"), 0.05);
  EXPECT_EQ(e[1]->styleOverrides.at("DIMLIM"), 1);
  // Limits set DIMLIM alone, without DIMTOL.
  EXPECT_FALSE(e[1]->styleOverrides.contains("DIMTOL"));
  // A fit goes into the text override after "<>", the DXF mark for the measured value.
  EXPECT_EQ(e[2]->textOverride, "<> H7");
  // spec still carries the H7 fit from the step before, so the given text "10" replaces only the
  // measured part.
  EXPECT_EQ(e[3]->textOverride, "10 H7");
  const auto listed = dimensionsOf(file);
  EXPECT_EQ(listed[0].text, "100 +0.1/-0.05");
  EXPECT_EQ(listed[2].text, "100 H7");
}

TEST(ViewDimsIds, NextIdsRemovalAndMissingIds) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  engine::DimensionEntity& first = *viewDimsEntities(file)[0];
  // Rewriting the first record with id 7 makes the next id 8, one past the largest id present.
  writeDimensionRecord(file.drawing(), first, 7, testing::viewDimsAcross(), false);
  EXPECT_EQ(viewDimsAdded(file, testing::viewDimsAcross()), 8);
  EXPECT_EQ(core::valueOf(removeDimension(file, 8)), true);
  // Removing 8 leaves 7 as the largest, so 8 is handed out again.
  EXPECT_EQ(viewDimsAdded(file, testing::viewDimsAcross()), 8);
  const auto e = viewDimsRefusal(removeDimension(file, -3));
  EXPECT_EQ(e.code, core::code::refused);
  EXPECT_EQ(e.message, "the drawing has no dimension -3");

  // With INT_MAX taken there is no larger id to hand out, so the next add is refused.
  writeDimensionRecord(file.drawing(), first, INT_MAX, testing::viewDimsAcross(), false);
  EXPECT_EQ(viewDimsRefusal(addDimension(file, testing::viewDimsAcross())).message,
            "the drawing has no dimension id left");

  // A record without an id is listed as 0 but is found only as -1.
  detail::AppRecord record = *detail::appRecordOf(first);
  record.fields.erase("id");
  detail::writeAppRecord(file.drawing(), first, record);
  EXPECT_EQ(dimensionsOf(file).front().id, 0);
  EXPECT_TRUE(core::isError(removeDimension(file, 0)));
  // -1 removes the id-less record, leaving only the dimension with id 8.
  EXPECT_FALSE(core::isError(removeDimension(file, -1)));
  EXPECT_EQ(dimensionsOf(file).size(), 1u);
}

TEST(ViewDimsIds, ARecordWhoseSpecDoesNotReadIsPassedOver) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  engine::DimensionEntity& first = *viewDimsEntities(file)[0];
  detail::AppRecord record = *detail::appRecordOf(first);
  // place holds a string where a number belongs, so the spec does not parse.
  record.fields["spec"] = std::string(R"({"kind":"horizontal","place":["a",1]})");
  detail::writeAppRecord(file.drawing(), first, record);
  EXPECT_TRUE(dimensionsOf(file).empty());
  // The unreadable record is not refreshed either, so the count is 0.
  EXPECT_EQ(refreshDimensions(file, "Front"), 0);
  // Still found by its id.
  EXPECT_FALSE(core::isError(removeDimension(file, 1)));
}

TEST(ViewDimsSeries, ABaselineBelowStacksDownwardsBySpacingOverScale) {
  DrawingFile file = testing::viewDimsDrawing();
  const std::vector<Anchor> anchors = {testing::viewDimsAnchor(4, Anchor::Role::end, {-50, -20}),
                                       testing::viewDimsAnchor(5, Anchor::Role::center, {0, 0}),
                                       testing::viewDimsAnchor(2, Anchor::Role::end, {50, -20})};
  // A baseline measures every later anchor from the first: to the hole centre and to the right
  // edge's end, stacked 7 sheet units apart.
  const auto ids = addBaseline(file, DimKind::horizontal, anchors, {0, -40}, 7);
  ASSERT_FALSE(core::isError(ids));
  EXPECT_EQ(core::valueOf(ids), (std::vector<int>{1, 2}));
  const auto listed = dimensionsOf(file);
  EXPECT_EQ(listed[0].spec.place, (Vector2{0, -40}));
  // 7 / 0.5 = 14 model units below the first place: -40 - 14 = -54.
  EXPECT_EQ(listed[1].spec.place, (Vector2{0, -54}));
  // The second dimension runs from the shared base at -50 to 50.
  EXPECT_DOUBLE_EQ(listed[1].value, 100);

  // A chain links neighbours instead: -50 to 0 and 0 to 50, each 50; ids continue at 3.
  const auto chain = addChain(file, DimKind::horizontal, anchors, {0, 40});
  EXPECT_EQ(core::valueOf(chain), (std::vector<int>{3, 4}));
  EXPECT_DOUBLE_EQ(dimensionsOf(file)[2].value, 50);
  EXPECT_EQ(viewDimsRefusal(addChain(file, DimKind::horizontal, {anchors[0]}, {})).message,
            "a chain of dimensions takes two anchors or more");
  EXPECT_EQ(viewDimsRefusal(addBaseline(file, DimKind::horizontal, {anchors[0]}, {}, 7)).message,
            "a baseline of dimensions takes two anchors or more");
  // The refused series added nothing.
  EXPECT_EQ(dimensionsOf(file).size(), 4u);
}

TEST(ViewDimsRefresh, ALostCurveDetachesAndReattachingClearsIt) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  const ViewDefinition definition = viewsOf(file)[0].definition;
  // Rebuilds the view with edge 2 missing, so the across dimension's second anchor no longer
  // resolves.
  ASSERT_FALSE(core::isError(changeView(file, "Front", definition, testing::viewDimsBlockCurves(true), std::nullopt)));
  auto listed = dimensionsOf(file);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].detached);
  const engine::DimensionEntity& d = *viewDimsEntities(file)[0];
  // A detached dimension takes a fixed colour in place of by-layer and keeps its last geometry,
  // def2 still at (225, 140).
  EXPECT_EQ(d.color.index, 6);
  EXPECT_EQ(d.color.red, 255);
  EXPECT_EQ(d.color.green, 0);
  EXPECT_EQ(d.color.blue, 255);
  EXPECT_EQ(d.def2, (Vector2{225, 140}));
  // The detached dimension is still counted by the refresh.
  EXPECT_EQ(refreshDimensions(file, "Front"), 1);

  // The new second anchor is the bottom edge's right end, the point where the lost edge began.
  const auto reattached = reattachDimension(
      file, 1, {testing::viewDimsAnchor(4, Anchor::Role::end, {-50, -20}), testing::viewDimsAnchor(1, Anchor::Role::end, {50, -20})});
  ASSERT_FALSE(core::isError(reattached)) << core::errorOf(reattached).message;
  listed = dimensionsOf(file);
  EXPECT_FALSE(listed[0].detached);
  EXPECT_EQ(d.color, engine::Color::byLayer());
  EXPECT_EQ(listed[0].spec.anchors[1].curve, testing::viewDimsEdge(1));

  // A refused reattachment changes nothing.
  EXPECT_EQ(viewDimsRefusal(reattachDimension(file, 1, {testing::viewDimsAnchor(2, Anchor::Role::end, {0, 0}),
                                                        testing::viewDimsAnchor(1, Anchor::Role::end, {0, 0})}))
                .message,
            "the view \"Front\" has no such curve");
  // Edge 2 is still missing, so the refused reattachment leaves the spec from the accepted one.
  EXPECT_EQ(dimensionsOf(file)[0].spec, listed[0].spec);
}

TEST(ViewDimsRefresh, MovingTheViewCarriesItsDimensions) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  ASSERT_FALSE(core::isError(moveView(file, "Front", {100, 100})));
  const engine::DimensionEntity& d = *viewDimsEntities(file)[0];
  // The view now sits at (100, 100): (-50, -20) maps to (100 - 25, 100 - 10) = (75, 90).
  EXPECT_EQ(d.def1, (Vector2{75, 90}));
  EXPECT_EQ(dimensionsOf(file)[0].text, "100");
}

TEST(ViewDimsFiles, SavedDrawingsListTheSameDimensions) {
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  (void)viewDimsAdded(file, testing::viewDimsHoleRadius());
  ViewDimsFolder folder;
  const fs::path path = folder.path() / "dims.kxcad";
  ASSERT_FALSE(core::isError(file.save(path)));
  // Ids, specs, texts and values read back from the native file are compared with the in-memory
  // list, in order.
  auto opened = DrawingFile::open(path);
  ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  const auto before = dimensionsOf(file), after = dimensionsOf(core::valueOf(opened));
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].id, before[i].id);
    EXPECT_EQ(after[i].spec, before[i].spec);
    EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_DOUBLE_EQ(after[i].value, before[i].value);
  }
}

TEST(ViewDimsFiles, ThePdfShowsTheDimensionTexts) {
  // Skips rather than fails where pdftotext is not installed.
  if (!testing::pdfToolPresent("pdftotext")) GTEST_SKIP() << "poppler-utils are not installed";
  DrawingFile file = testing::viewDimsDrawing();
  (void)viewDimsAdded(file, testing::viewDimsAcross());
  // Placed straight to the right, so that the text runs level.
  DimensionSpec radius = testing::viewDimsHoleRadius();
  radius.place = {10, 0};
  (void)viewDimsAdded(file, radius);
  ViewDimsFolder folder;
  const fs::path pdf = folder.path() / "dims.pdf";
  ASSERT_FALSE(core::isError(exportPdf(file, pdf, {})));
  // The path is quoted because it passes through a shell command line.
  const std::string text = testing::commandOutput("pdftotext '" + pdf.string() + "' -");
  EXPECT_NE(text.find("100"), std::string::npos) << text;
  EXPECT_NE(text.find("R5"), std::string::npos) << text;
}

}  // namespace
}  // namespace torv::kest::drawing
