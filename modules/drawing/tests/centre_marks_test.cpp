/*
 * Tests how centre marks and centrelines are added to a placed view, kept in step with it, and
 * read back from their records. Each test builds a drawing through holeNotesMarkDrawing from
 * tagged curves. It then calls addCentreMarks, addCentrelines or addCentreline on the view "Front"
 * and reads the result two ways: as line entities on the KD_Centerline layer of Sheet1, in draw
 * order, and as Mark records through marksOf. The worked coordinates show that mark lines reach 2
 * sheet units past a rim or an outline's end. Later tests move or empty the view, call
 * refreshMarks, and check that marks detach and can be removed by id.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/linetype.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;

// Builds the curve key that a mark anchor names, so tag 3 gives {"edge":[3]}. The tags written
// into the view and the keys the tests compare against both come from this one function.
std::string holeNotesMarkKey(int tag) { return "{\"edge\":[" + std::to_string(tag) + "]}"; }

// One curve to place in the view. The entity moves into the view's ViewCurves and the tag becomes
// its key; silhouette is set only on the outline lines of the centreline tests.
struct HoleNotesMarkCurve {
  std::unique_ptr<engine::Entity> entity;
  int tag;
  bool silhouette = false;
};

// A view "Front" on "Sheet1" at `position` and `scale` with the given curves.
DrawingFile holeNotesMarkDrawing(std::vector<HoleNotesMarkCurve> list, Vector2 position = {100, 50},
                                 double scale = 2) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
  EXPECT_FALSE(core::isError(made));
  DrawingFile file = std::move(core::valueOf(made));
  ViewCurves curves;
  // Curves and tags are pushed side by side, so the tag at index i labels the curve at index i.
  for (auto& c : list) {
    curves.curves.push_back(std::move(c.entity));
    curves.tags.push_back(detail::CurveTag{holeNotesMarkKey(c.tag), c.silhouette, false, 1, ""});
  }
  // The bounds are fixed at 100 by 100 model units, whatever the curves are.
  curves.bounds = {{-50, -50}, {50, 50}};
  ViewDefinition definition;
  // At the default scale 2 and position (100, 50), model point (10, 0) lands at sheet (120, 50).
  definition.scale = scale;
  EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", definition, std::move(curves), position, ViewLink{})));
  return file;
}

HoleNotesMarkCurve holeNotesCircle(Vector2 c, double r, int tag) {
  return {std::make_unique<engine::CircleEntity>(c, r), tag};
}

struct HoleNotesLine {
  Vector2 start, end;
  int colour;
};

// The mark lines of the sheet, in draw order.
std::vector<const engine::LineEntity*> holeNotesMarkLines(const DrawingFile& file) {
  std::vector<const engine::LineEntity*> lines;
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    // Only lines on the centre layer count. The view's own curves live in its block, so they are
    // left out, and so are any other sheet entities.
    if (entity->type() == engine::EntityType::Line && entity->layer == "KD_Centerline") {
      // The type check just above is what lets the static_cast treat the entity as a LineEntity.
      lines.push_back(static_cast<const engine::LineEntity*>(entity.get()));
    }
  }
  return lines;
}

// Compares both coordinates to within 1e-9, which leaves slack for the scale and offset
// arithmetic.
void expectHoleNotesNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(HoleNotesMarks, ACentreMarkCrossesTheCircleOnTheCentreLayer) {
  std::vector<HoleNotesMarkCurve> list;
  list.push_back(holeNotesCircle({10, 0}, 5, 1));
  DrawingFile file = holeNotesMarkDrawing(std::move(list));
  // One circle gives one mark; the count returned is the number of marks added.
  EXPECT_EQ(addCentreMarks(file, "Front"), 1);
  const auto lines = holeNotesMarkLines(file);
  ASSERT_EQ(lines.size(), 2u);
  // The sheet centre is (120, 50) and the sheet radius 5 × 2 = 10. Each arm reaches 2 past the
  // rim, so the horizontal line runs from 120 − 12 = 108 to 132, and the vertical one from 38 to
  // 62.
  expectHoleNotesNear(lines[0]->start, {108, 50});
  expectHoleNotesNear(lines[0]->end, {132, 50});
  expectHoleNotesNear(lines[1]->start, {120, 38});
  expectHoleNotesNear(lines[1]->end, {120, 62});
  // The mark brings its own layer, set to the QV_CENTER linetype and lineweight 18, and that
  // linetype is added to the drawing as well.
  const engine::Layer* layer = file.drawing().layers.findByName("KD_Centerline");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->linetype, "QV_CENTER");
  EXPECT_EQ(layer->lineweight, 18);
  ASSERT_NE(file.drawing().linetypes.findByName("QV_CENTER"), nullptr);
  // A second call adds nothing for a circle already marked. A view name with no view behind it
  // adds nothing rather than failing.
  EXPECT_EQ(addCentreMarks(file, "Front"), 0);
  EXPECT_EQ(addCentreMarks(file, "Side"), 0);
  // marksOf gives a single record, id 1, anchored on the circle's centre.
  const auto marks = marksOf(file);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].id, 1);
  EXPECT_EQ(marks[0].anchors[0].role, Anchor::Role::center);
}

TEST(HoleNotesMarks, ConcentricCirclesAndHalfTurnArcsGetOneMarkEach) {
  std::vector<HoleNotesMarkCurve> list;
  // Two concentric circles, an arc of exactly half a turn, an arc just short of it, and an
  // ellipse.
  list.push_back(holeNotesCircle({0, 0}, 3, 1));
  list.push_back(holeNotesCircle({0, 0}, 6, 2));
  list.push_back({std::make_unique<engine::ArcEntity>(Vector2{40, 0}, 4, 0, 3.141592653589793), 3});
  list.push_back({std::make_unique<engine::ArcEntity>(Vector2{-40, 0}, 4, 0, 3.14159), 4});
  list.push_back({std::make_unique<engine::EllipseEntity>(Vector2{0, 30}, Vector2{8, 0}, 0.5), 5});
  DrawingFile file = holeNotesMarkDrawing(std::move(list), {0, 0}, 1);
  // Only two marks, keyed 2 and 3 below: the smaller circle, the arc ending at 3.14159 and the
  // ellipse get no mark of their own.
  EXPECT_EQ(addCentreMarks(file, "Front"), 2);
  const auto marks = marksOf(file);
  ASSERT_EQ(marks.size(), 2u);
  // The larger circle is marked; the cross spans it.
  EXPECT_EQ(marks[0].anchors[0].curve, holeNotesMarkKey(2));
  EXPECT_EQ(marks[1].anchors[0].curve, holeNotesMarkKey(3));
  // At scale 1 from the origin, the first line starts at −(6 + 2) = −8, the larger radius plus the
  // reach.
  expectHoleNotesNear(holeNotesMarkLines(file)[0]->start, {-8, 0});
}

TEST(HoleNotesMarks, ACentrelineThroughTwoCentresReachesPastBothRims) {
  std::vector<HoleNotesMarkCurve> list;
  list.push_back(holeNotesCircle({0, 0}, 3, 1));
  list.push_back(holeNotesCircle({30, 0}, 4, 2));
  DrawingFile file = holeNotesMarkDrawing(std::move(list), {0, 0}, 1);
  // An anchor names the view, the curve key, the role and the model point; addCentreline returns
  // the new mark's id.
  const Anchor a{"Front", holeNotesMarkKey(1), Anchor::Role::center, {0, 0}};
  const Anchor b{"Front", holeNotesMarkKey(2), Anchor::Role::center, {30, 0}};
  const auto id = addCentreline(file, a, b);
  ASSERT_FALSE(core::isError(id)) << core::errorOf(id).message;
  EXPECT_EQ(core::valueOf(id), 1);
  const auto lines = holeNotesMarkLines(file);
  ASSERT_EQ(lines.size(), 1u);
  // The line runs back from the first centre by 3 + 2 to −5, and past the second centre by 4 + 2
  // to 36: each rim plus the reach.
  expectHoleNotesNear(lines[0]->start, {-5, 0});
  expectHoleNotesNear(lines[0]->end, {36, 0});

  // otherView also carries role end, yet its message is about the view, so the view is checked
  // before the role.
  Anchor otherView = b;
  otherView.view = "Top";
  otherView.role = Anchor::Role::end;
  Anchor wrongRole = b;
  wrongRole.role = Anchor::Role::curve;
  Anchor missing = b;
  missing.curve = holeNotesMarkKey(9);
  const struct {
    Anchor second;
    const char* says;
  } cases[] = {
      {otherView, "a centreline's two centres are on one view"},
      {wrongRole, "a centreline runs through two centres"},
      {missing, "the view \"Front\" has no such curves"},
  };
  // Each spoiled second anchor is refused with code refused and its own message.
  for (const auto& c : cases) {
    const auto refused = addCentreline(file, a, c.second);
    ASSERT_TRUE(core::isError(refused));
    EXPECT_EQ(core::errorOf(refused).message, c.says);
    EXPECT_EQ(core::errorOf(refused).code, core::code::refused);
  }
  // The refusals leave no record behind; only the first centreline remains.
  EXPECT_EQ(marksOf(file).size(), 1u);
}

TEST(HoleNotesMarks, OutlinesGiveOneCentrelinePerAxis) {
  std::vector<HoleNotesMarkCurve> list;
  // Two silhouette outlines of one face at y = ±5, running x 0 to 40 and drawn in opposite
  // directions.
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 5}, Vector2{40, 5}), 1, true});
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{40, -5}, Vector2{0, -5}), 1, true});
  // A narrower step of the same shaft on the same axis.
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{40, 3}, Vector2{50, 3}), 2, true});
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{40, -3}, Vector2{50, -3}), 2, true});
  // A cone's converging outlines.
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 20}, Vector2{10, 24}), 3, true});
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 16}, Vector2{10, 12}), 3, true});
  DrawingFile file = holeNotesMarkDrawing(std::move(list), {0, 0}, 1);
  // One centreline per axis: the narrower step on the same y = 0 axis adds none, and the cone's
  // converging outlines add none.
  EXPECT_EQ(addCentrelines(file, "Front"), 1);
  const auto lines = holeNotesMarkLines(file);
  ASSERT_EQ(lines.size(), 1u);
  // The line spans the first pair, x 0 to 40, plus 2 at each end, giving −2 to 42.
  expectHoleNotesNear(lines[0]->start, {-2, 0});
  expectHoleNotesNear(lines[0]->end, {42, 0});
  // Repeating the call finds the axis already marked and adds nothing.
  EXPECT_EQ(addCentrelines(file, "Front"), 0);
}

TEST(HoleNotesMarks, ThreeParallelOutlinesOfOneFaceGiveOneCentrelineOnTheLongestPair) {
  std::vector<HoleNotesMarkCurve> list;
  // All three lines share tag 1. The line at y = 5 is 20 long, the one at y = −5 is 40, and the
  // one at y = 9 is 30.
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 5}, Vector2{20, 5}), 1, true});
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, -5}, Vector2{40, -5}), 1, true});
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 9}, Vector2{30, 9}), 1, true});
  DrawingFile file = holeNotesMarkDrawing(std::move(list), {0, 0}, 1);
  EXPECT_EQ(addCentrelines(file, "Front"), 1);
  const auto marks = marksOf(file);
  ASSERT_EQ(marks.size(), 1u);
  // A pair is as long as its longer line: the first pair with the 40 long
  // line wins, anchored at its two lines' midpoints.
  expectHoleNotesNear(marks[0].anchors[0].at, {10, 5});
  // Midpoints: (0 + 20) / 2 = 10 on y = 5, and (0 + 40) / 2 = 20 on y = −5. The pair of y = −5 and
  // y = 9 is also 40 long, but it comes later.
  expectHoleNotesNear(marks[0].anchors[1].at, {20, -5});
}

TEST(HoleNotesMarks, ACentrelineOfOneAnchorIsNeverDrawn) {
  std::vector<HoleNotesMarkCurve> list;
  list.push_back(holeNotesCircle({10, 0}, 5, 1));
  DrawingFile file = holeNotesMarkDrawing(std::move(list));
  ASSERT_EQ(addCentreMarks(file, "Front"), 1);
  // Edited into a centreline of one anchor.
  Mark mark = marksOf(file)[0];
  mark.kind = MarkKind::centreline;
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    // The edited record is written onto each line on the centre layer, which here means both lines
    // of this one mark.
    if (entity->layer == "KD_Centerline") detail::writeMarkRecord(file.drawing(), *entity, mark);
  }
  // Refreshing counts the one mark it touched. The mark is flagged detached, and its two lines are
  // left in place rather than redrawn as a centreline.
  EXPECT_EQ(refreshMarks(file, "Front"), 1u);
  EXPECT_TRUE(marksOf(file)[0].detached);
  EXPECT_EQ(holeNotesMarkLines(file).size(), 2u);
}

TEST(HoleNotesMarks, MarksFollowTheViewAndDetachWhenTheirCurveIsGone) {
  std::vector<HoleNotesMarkCurve> list;
  list.push_back(holeNotesCircle({10, 0}, 5, 1));
  DrawingFile file = holeNotesMarkDrawing(std::move(list));
  ASSERT_EQ(addCentreMarks(file, "Front"), 1);
  ASSERT_FALSE(core::isError(moveView(file, "Front", {0, 0})));
  auto lines = holeNotesMarkLines(file);
  ASSERT_EQ(lines.size(), 2u);
  // Moving the view to the origin moves the mark with it: 0 + 10 × 2 − 12 = 8.
  expectHoleNotesNear(lines[0]->start, {8, 0});

  // The circle is gone from the view: the lines stay, magenta and detached.
  file.drawing().blocks.findByName("QV_VIEW_Front")->entities.clear();
  EXPECT_EQ(refreshMarks(file, "Front"), 1u);
  lines = holeNotesMarkLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->color, engine::Color::fromIndex(6));
  ASSERT_EQ(marksOf(file).size(), 1u);
  EXPECT_TRUE(marksOf(file)[0].detached);

  // removeMark takes the id and deletes the mark's lines. A second call with the same id is
  // refused with a message that names the id.
  const auto removed = removeMark(file, 1);
  ASSERT_FALSE(core::isError(removed));
  EXPECT_TRUE(holeNotesMarkLines(file).empty());
  const auto again = removeMark(file, 1);
  ASSERT_TRUE(core::isError(again));
  EXPECT_EQ(core::errorOf(again).message, "the drawing has no mark 1");
}

TEST(HoleNotesMarks, RecordsOfWrongTypesAreNoMarks) {
  // One record of kind mark with id 4; only its spec text changes from case to case.
  detail::AppRecord record;
  record.kind = "mark";
  record.fields["id"] = 4.0;
  const struct {
    const char* spec;
    bool reads;
  } cases[] = {
      {R"({"kind":"centreline","anchors":[{"view":"Front","curve":"k","role":"center","at":[1,2]}]})", true},
      {R"({})", true},
      {R"(not json)", false},
      {R"([1])", false},
      {R"({"anchors":[5]})", false},
      {R"({"anchors":[{"view":3}]})", false},
      {R"({"anchors":[{"at":["x",1]}]})", false},
      {R"({"extension":"far"})", false},
      {R"({"kind":7})", false},
  };
  // The spec must parse to an object whose fields have the right types. An empty object reads.
  // Text that is not JSON, an array, a number as an anchor or a view, a string in a point, a
  // string extension and a number kind do not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    record.fields["spec"] = std::string(c.spec);
    EXPECT_EQ(detail::markFromRecord(record).has_value(), c.reads);
  }
  // The first spec is read again; the id comes from the record's id field, not from the spec.
  record.fields["spec"] = std::string(cases[0].spec);
  const auto mark = detail::markFromRecord(record);
  EXPECT_EQ(mark->id, 4);
  EXPECT_EQ(mark->kind, MarkKind::centreline);
  EXPECT_EQ(mark->anchors[0].role, Anchor::Role::center);
  // The spec gives no extension, so the mark takes 2.0, which matches the 2 that the mark lines
  // above reach past each rim.
  EXPECT_DOUBLE_EQ(mark->extension, 2.0);
  // Writing the spec back gives every number a decimal point and adds the extension, so the text
  // differs from what was read.
  EXPECT_EQ(detail::markSpecText(*mark),
            R"({"kind":"centreline","anchors":[{"view":"Front","curve":"k","role":"center","at":[1.0,2.0]}],"extension":2.0})");
}

TEST(HoleNotesMarks, AnExistingLayerOfOtherCaseIsKept) {
  std::vector<HoleNotesMarkCurve> list;
  list.push_back(holeNotesCircle({10, 0}, 5, 1));
  DrawingFile file = holeNotesMarkDrawing(std::move(list));
  // A layer whose name differs from the centre layer's only in case.
  auto layer = std::make_unique<engine::Layer>();
  layer->name = "kd_centerline";
  ASSERT_TRUE(file.drawing().layers.insert(std::move(layer)));
  // ensureCentreStyle leaves that layer as it is. Looked up under the other case, it still has
  // Continuous, not the QV_CENTER linetype that a new centre layer gets.
  detail::ensureCentreStyle(file.drawing());
  EXPECT_EQ(file.drawing().layers.findByName("KD_Centerline")->linetype, "Continuous");
}

}  // namespace
}  // namespace torv::kest::drawing
