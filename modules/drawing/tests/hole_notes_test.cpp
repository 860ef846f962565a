/*
 * Tests for hole notes (multileaders carrying a hole's callout), hole tables and their tags, and
 * their storage in files and PDF. HoleNotesDesign registers the Hole feature and adds holes by
 * their inputs alone. holeNotesDrawing then places a view "Front" at (100, 100) on Sheet1, built
 * from circles whose curve keys name a hole feature and a role, plus a plate edge line. The tests
 * pick points in sheet coordinates: a view point (x, y) lands at (100 + x, 100 + y). They then
 * read the resulting entities and the records returned by holeNotesOf and holeTablesOf.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "pdf_tools.hpp"
#include "torv/drawing/centre_marks.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/hole_notes.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/pdf.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/model/design.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
namespace fs = std::filesystem;

// A design whose registry knows the Hole feature, and holes added to it
// without places (their callouts need only their inputs).
struct HoleNotesDesign {
  model::FeatureRegistry registry;
  std::unique_ptr<model::Design> design;

  HoleNotesDesign() {
    EXPECT_FALSE(core::isError(registry.add(features::holeType())));
    design = std::make_unique<model::Design>(registry);
  }

  std::uint64_t hole(const model::FeatureArguments& args) {
    auto added = design->addFeature("hole", design->root, args, "Hole");
    EXPECT_FALSE(core::isError(added)) << core::errorOf(added).message;
    // A failed add gives 0, and the EXPECT has already reported the failure, so the tests go on
    // with an id that no feature has.
    return core::isError(added) ? 0 : core::valueOf(added).value;
  }
  std::uint64_t plainThrough(const char* diameter) {
    return hole({{"type", std::string("simple")}, {"tap", std::string("none")}, {"diameter", std::string(diameter)},
                 {"extent", std::string("through_all")}});
  }
};

// Builds the curve key for one hole surface: feature 3 with role "wall" gives
// {"edge":[["f3:wall"]]}.
std::string holeNotesKey(std::uint64_t feature, const std::string& role = "wall") {
  return "{\"edge\":[[\"f" + std::to_string(feature) + ":" + role + "\"]]}";
}

struct HoleNotesCurve {
  std::unique_ptr<engine::Entity> entity;
  std::string name;
};

HoleNotesCurve holeNotesCircle(Vector2 centre, double radius, std::uint64_t feature, const std::string& role = "wall") {
  return {std::make_unique<engine::CircleEntity>(centre, radius), holeNotesKey(feature, role)};
}

// "Front" on "Sheet1" at (100, 100), scale 1, over a 100 x 60 plate whose
// bottom-left corner is the view's origin.
DrawingFile holeNotesDrawing(std::vector<HoleNotesCurve> list) {
  auto made = DrawingFile::create(Standard::iso, {{"Sheet1", "A3", true}});
  EXPECT_FALSE(core::isError(made));
  DrawingFile file = std::move(core::valueOf(made));
  ViewCurves curves;
  // Every drawing also gets the plate's bottom edge from (0, 0) to (100, 0). Its key names no hole
  // feature. The table tests pick it as the datum, and one test deletes it to lose the datum.
  list.push_back({std::make_unique<engine::LineEntity>(Vector2{0, 0}, Vector2{100, 0}), "{\"edge\":[[\"plate\"]]}"});
  for (auto& c : list) {
    curves.curves.push_back(std::move(c.entity));
    curves.tags.push_back(detail::CurveTag{c.name, false, false, 1, ""});
  }
  // Bounds match the 100 x 60 plate, with its bottom-left corner at the view origin.
  curves.bounds = {{0, 0}, {100, 60}};
  ViewDefinition definition;
  definition.scale = 1;
  EXPECT_FALSE(core::isError(placeView(file, "Sheet1", "Front", definition, std::move(curves), {100, 100}, ViewLink{})));
  return file;
}

// Returns the first multileader on Sheet1, or nullptr if there is none. The tests using it expect
// at most one.
const engine::MLeaderEntity* holeNotesLeader(const DrawingFile& file) {
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    if (entity->type() == engine::EntityType::MLeader) return static_cast<const engine::MLeaderEntity*>(entity.get());
  }
  return nullptr;
}

const engine::TableEntity* holeNotesTable(const DrawingFile& file) {
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    if (entity->type() == engine::EntityType::Table) return static_cast<const engine::TableEntity*>(entity.get());
  }
  return nullptr;
}

// Values are rounded to two decimals and trailing zeros are dropped. 2.675 gives "2.67" because
// its double is stored just below 2.675, and -0.001 rounds to "-0", keeping its sign.
TEST(HoleNotesText, ShortNumbersDropTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{6.6, "6.6"}, {8, "8"}, {12.345, "12.35"}, {2.675, "2.67"}, {-0.001, "-0"}, {100, "100"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(shortNumber(c.value), c.text) << c.value;
}

TEST(HoleNotesText, CalloutsSayDiameterThreadDepthAndShape) {
  HoleNotesDesign d;
  const auto plain = d.plainThrough("8.5 mm");
  const auto tapped = d.hole({{"type", std::string("simple")}, {"tap", std::string("tapped")},
                              {"thread", std::string("m10")}, {"thread_depth", std::string("20 mm")},
                              {"extent", std::string("distance")}, {"depth", std::string("25 mm")}});
  const auto sunk = d.hole({{"type", std::string("countersink")}, {"tap", std::string("none")},
                            {"diameter", std::string("6.6 mm")}, {"extent", std::string("through_all")},
                            {"countersink_diameter", std::string("13 mm")}});
  const auto bored = d.hole({{"type", std::string("counterbore")}, {"tap", std::string("none")},
                             {"diameter", std::string("6.6 mm")}, {"extent", std::string("to")},
                             {"counterbore_diameter", std::string("11 mm")},
                             {"counterbore_depth", std::string("6.4 mm")}});
  // "%%c" is the diameter code, "%%d" the degree code and "\\P" a paragraph break in the text. A
  // count above 1 adds "NX ", while counts of 1 and 0 add nothing.
  EXPECT_EQ(calloutText(*d.design, plain, 4).value_or("none"), "4X %%c8.5 THRU");
  EXPECT_EQ(calloutText(*d.design, plain, 1).value_or("none"), "%%c8.5 THRU");
  // The thread was given without a diameter, yet the second line shows a tap drill of 8.5 DEEP 25.
  // The countersink below gets 90 degrees with no angle in its inputs.
  EXPECT_EQ(calloutText(*d.design, tapped, 1).value_or("none"), "M10-6H DEEP 20\\P%%c8.5 DEEP 25");
  EXPECT_EQ(calloutText(*d.design, sunk, 0).value_or("none"), "%%c6.6 THRU\\PCSK %%c13 X 90%%d");
  EXPECT_EQ(calloutText(*d.design, bored, 2).value_or("none"), "2X %%c6.6\\PCBORE %%c11 DEEP 6.4");
  EXPECT_FALSE(calloutText(*d.design, 999, 1).has_value());
}

// The key lists the second hole first and includes "xf1:no", yet the expected answer is the lower
// id, first.
TEST(HoleNotesTrace, KeysNameTheirLowestHoleFeature) {
  HoleNotesDesign d;
  const auto first = d.plainThrough("5 mm");
  const auto second = d.plainThrough("6 mm");
  const std::string both = "{\"edge\":[[\"f" + std::to_string(second) + ":wall\",\"xf1:no\",\"f" +
                           std::to_string(first) + ":end\"]]}";
  EXPECT_EQ(holeFeatureOf(*d.design, both), first);
  EXPECT_EQ(holeFeatureOf(*d.design, holeNotesKey(second)), second);
  EXPECT_FALSE(holeFeatureOf(*d.design, holeNotesKey(999)).has_value());
  EXPECT_FALSE(holeFeatureOf(*d.design, "not json").has_value());
  // A key holding a member besides "edge" is expected to give no feature.
  EXPECT_FALSE(holeFeatureOf(*d.design, "{\"edge\":[[\"f1:x\"]],\"other\":1}").has_value());
}

// Four bolt holes of radius 4.25 sit at the plate's corners, and a counterbore shows its bore
// (radius 5) and hole (radius 3) as two circles around (50, 30).
TEST(HoleNotesAdd, ANoteCountsTheHolesOfItsFeatureAndFollowsTheView) {
  HoleNotesDesign d;
  const auto bolt = d.plainThrough("8.5 mm");
  const auto bore = d.hole({{"type", std::string("counterbore")}, {"tap", std::string("none")},
                            {"diameter", std::string("6 mm")}, {"extent", std::string("through_all")},
                            {"counterbore_diameter", std::string("10 mm")},
                            {"counterbore_depth", std::string("4 mm")}});
  std::vector<HoleNotesCurve> list;
  for (const Vector2 c : {Vector2{10, 10}, Vector2{90, 10}, Vector2{10, 50}, Vector2{90, 50}}) {
    list.push_back(holeNotesCircle(c, 4.25, bolt));
  }
  list.push_back(holeNotesCircle({50, 30}, 5, bore, "bore"));
  list.push_back(holeNotesCircle({50, 30}, 3, bore));
  DrawingFile file = holeNotesDrawing(std::move(list));

  // The pick (114.25, 110) lies on the rim of the circle centred at sheet point (110, 110), since
  // 110 + 4.25 = 114.25. The text goes at (130, 130).
  const auto id = addHoleNote(file, *d.design, "Front", {114.25, 110}, {130, 130});
  ASSERT_FALSE(core::isError(id)) << core::errorOf(id).message;
  EXPECT_EQ(core::valueOf(id), 1);
  const engine::MLeaderEntity* leader = holeNotesLeader(file);
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(leader->textContent, "4X %%c8.5 THRU");
  EXPECT_EQ(leader->contentType, engine::MLeaderEntity::kMTextContent);
  EXPECT_DOUBLE_EQ(leader->textHeight, 3.5);
  EXPECT_EQ(leader->layer, "KD_Annotation");
  ASSERT_EQ(leader->leaderLines.size(), 1u);
  // The arrow on the rim, towards the text.
  const Vector2 rim = leader->leaderLines[0][0];
  EXPECT_NEAR(math::distance(rim, {110, 110}), 4.25, 1e-9);
  // The text lies at 45 degrees from the centre, so the arrow point moves equally in x and y.
  EXPECT_NEAR(rim.x - 110, rim.y - 110, 1e-9);

  // Sheet point (155, 130) is view point (55, 30), which lies on the counterbore's radius-5
  // circle.
  const auto second = addHoleNote(file, *d.design, "Front", {155, 130}, {170, 120});
  ASSERT_FALSE(core::isError(second)) << core::errorOf(second).message;
  EXPECT_EQ(core::valueOf(second), 2);
  const auto notes = holeNotesOf(file);
  ASSERT_EQ(notes.size(), 2u);
  // The two circles of the counterbore are one hole.
  EXPECT_EQ(notes[1].text, "%%c6 THRU\\PCBORE %%c10 DEEP 4");
  EXPECT_EQ(notes[0].feature, bolt);
  // The note's text place is kept relative to the view: 130 on the sheet minus the view's 100
  // gives 30.
  EXPECT_NEAR(notes[0].place.x, 30, 1e-9);

  ASSERT_FALSE(core::isError(moveView(file, "Front", {0, 0})));
  leader = holeNotesLeader(file);
  // With the view moved to the sheet origin, the text sits at x = 30 and the arrow lies on the rim
  // around (10, 10).
  EXPECT_NEAR(leader->contentPosX, 30, 1e-9);
  EXPECT_NEAR(math::distance(leader->leaderLines[0][0], {10, 10}), 4.25, 1e-9);

  // The diameter changes: the text follows when the view is refreshed.
  model::FeatureInputArgument bigger = std::string("9 mm");
  // Only the design changes here. The test expects the drawing's note and leader to keep the old
  // text until refreshHoleTexts runs.
  ASSERT_FALSE(core::isError(d.design->setFeatureInput(model::FeatureId(bolt), "diameter", &bigger)));
  refreshHoleTexts(file, *d.design, "Front");
  EXPECT_EQ(holeNotesOf(file)[0].text, "4X %%c9 THRU");
  EXPECT_EQ(holeNotesLeader(file)->textContent, "4X %%c9 THRU");

  // Its curves gone, the note is detached, magenta, and keeps its text.
  file.drawing().blocks.findByName("QV_VIEW_Front")->entities.clear();
  redrawHoleAnnotations(file, "Front");
  EXPECT_TRUE(holeNotesOf(file)[0].detached);
  EXPECT_EQ(holeNotesLeader(file)->color, engine::Color::fromIndex(6));
  // A detached note is expected to keep its last text even when the feature's diameter differs.
  refreshHoleTexts(file, *d.design, "Front");
  EXPECT_EQ(holeNotesOf(file)[0].text, "4X %%c9 THRU");
}

// The only circle names feature 999, which the design does not have. Each pick below fails for a
// different reason.
TEST(HoleNotesAdd, ANoteGoesOnlyOnTheRimOfAHole) {
  HoleNotesDesign d;
  std::vector<HoleNotesCurve> list;
  list.push_back(holeNotesCircle({50, 30}, 5, 999, "cut"));
  DrawingFile file = holeNotesDrawing(std::move(list));
  const struct {
    Vector2 at;
    const char* says;
  } cases[] = {
      {{150, 100}, "there is no hole's rim there: a note goes on a round curve"},
      {{155, 130}, "the curve there was not made by a Hole feature"},
      {{10, 10}, "there is no curve of the view \"Front\" there"},
  };
  for (const auto& c : cases) {
    const auto refused = addHoleNote(file, *d.design, "Front", c.at, {0, 0});
    ASSERT_TRUE(core::isError(refused));
    EXPECT_EQ(core::errorOf(refused).message, c.says);
    EXPECT_EQ(core::errorOf(refused).code, core::code::refused);
  }
  EXPECT_TRUE(holeNotesOf(file).empty());
}

// Three plain holes (feature a) and two tapped ones (feature b) are placed out of order, to show
// how rows are lettered and sorted.
TEST(HoleNotesTable, TagsRowsAndColumnWidths) {
  HoleNotesDesign d;
  const auto a = d.plainThrough("5 mm");
  const auto b = d.hole({{"type", std::string("simple")}, {"tap", std::string("tapped")},
                         {"thread", std::string("m10")}, {"thread_depth", std::string("20 mm")},
                         {"extent", std::string("through_all")}});
  std::vector<HoleNotesCurve> list;
  list.push_back(holeNotesCircle({80, 40}, 2.5, a));
  list.push_back(holeNotesCircle({20, 40}, 2.5, a));
  list.push_back(holeNotesCircle({50, 10}, 2.5, a));
  list.push_back(holeNotesCircle({30, 20}, 4.25, b));
  list.push_back(holeNotesCircle({70, 20}, 4.25, b));
  DrawingFile file = holeNotesDrawing(std::move(list));
  // Sheet point (100.5, 100) is view point (0.5, 0) on the plate edge, which is picked as the
  // datum.
  const auto id = addHoleTable(file, *d.design, "Front", {100.5, 100}, {250, 200});
  ASSERT_FALSE(core::isError(id)) << core::errorOf(id).message;
  const auto tables = holeTablesOf(file);
  ASSERT_EQ(tables.size(), 1u);
  const struct {
    const char* tag;
    double x, y;
  } rows[] = {{"A1", 50, 10}, {"A2", 20, 40}, {"A3", 80, 40}, {"B1", 30, 20}, {"B2", 70, 20}};
  ASSERT_EQ(tables[0].rows.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(tables[0].rows[i].tag, rows[i].tag);
    EXPECT_DOUBLE_EQ(tables[0].rows[i].x, rows[i].x);
    EXPECT_DOUBLE_EQ(tables[0].rows[i].y, rows[i].y);
  }
  // In the table the callout's paragraph break becomes a space.
  EXPECT_EQ(tables[0].rows[3].size, "M10-6H DEEP 20 %%c8.5 THRU");
  const engine::TableEntity* table = holeNotesTable(file);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->cell(0, 0).content, "HOLE");
  EXPECT_EQ(table->cell(0, 3).content, "SIZE");
  EXPECT_NEAR(table->colWidths[3], 96.2, 1e-9);

  // Moving the view keeps the rows and gives a new table of the same id.
  ASSERT_FALSE(core::isError(moveView(file, "Front", {0, 0})));
  EXPECT_EQ(holeTablesOf(file)[0].rows[0].tag, "A1");
  EXPECT_NE(holeNotesTable(file), nullptr);
}

// A table of one row is expected to take 105 by 14 drawing units. A view with only the plate edge
// is refused.
TEST(HoleNotesTable, ShortSizesAndNoHoles) {
  HoleNotesDesign d;
  const auto a = d.plainThrough("5 mm");
  std::vector<HoleNotesCurve> list;
  list.push_back(holeNotesCircle({80, 40}, 2.5, a));
  DrawingFile file = holeNotesDrawing(std::move(list));
  ASSERT_FALSE(core::isError(addHoleTable(file, *d.design, "Front", {100, 100}, {250, 200})));
  const engine::TableEntity* table = holeNotesTable(file);
  const auto bounds = table->bounds();
  EXPECT_NEAR(bounds.max.x - bounds.min.x, 105, 1e-9);
  EXPECT_NEAR(bounds.max.y - bounds.min.y, 14, 1e-9);

  DrawingFile none = holeNotesDrawing({});
  const auto refused = addHoleTable(none, *d.design, "Front", {100, 100}, {250, 200});
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message, "the view \"Front\" shows no holes");
}

// Collects every text on Sheet1, including any that were there before a table was added, so
// callers compare counts against a baseline.
std::vector<const engine::TextEntity*> holeNotesTags(const DrawingFile& file) {
  std::vector<const engine::TextEntity*> tags;
  for (const auto& entity : file.drawing().layouts.findByName("Sheet1")->entities()) {
    if (entity->type() == engine::EntityType::Text) tags.push_back(static_cast<const engine::TextEntity*>(entity.get()));
  }
  return tags;
}

TEST(HoleNotesTable, TagsSitBesideTheirHolesAndGoWhenTheDatumIsGone) {
  HoleNotesDesign d;
  const auto a = d.plainThrough("5 mm");
  std::vector<HoleNotesCurve> list;
  list.push_back(holeNotesCircle({80, 40}, 2.5, a));
  DrawingFile file = holeNotesDrawing(std::move(list));
  const std::size_t before = holeNotesTags(file).size();
  ASSERT_FALSE(core::isError(addHoleTable(file, *d.design, "Front", {100, 100}, {250, 200})));
  auto tags = holeNotesTags(file);
  ASSERT_EQ(tags.size(), before + 1);
  EXPECT_EQ(tags.back()->content, "A1");
  // A tag sits up and right of its hole by the radius plus 1.5: 100 + 80 + 2.5 + 1.5 = 184 in x,
  // and 100 + 40 + 2.5 + 1.5 = 144 in y.
  EXPECT_NEAR(tags.back()->position.x, 100 + 80 + 2.5 + 1.5, 1e-9);
  EXPECT_NEAR(tags.back()->position.y, 100 + 40 + 2.5 + 1.5, 1e-9);

  // The plate's edge, the datum, is gone: the table turns magenta, keeps
  // its rows and loses its tags.
  auto& block = file.drawing().blocks.findByName("QV_VIEW_Front")->entities;
  // The plate edge is the only line in the view's block, so erasing lines removes the table's
  // datum.
  block.erase(std::remove_if(block.begin(), block.end(),
                             [](const auto& e) { return e->type() == engine::EntityType::Line; }),
              block.end());
  redrawHoleAnnotations(file, "Front");
  EXPECT_EQ(holeNotesTable(file)->color, engine::Color::fromIndex(6));
  EXPECT_EQ(holeNotesTags(file).size(), before);
  ASSERT_EQ(holeTablesOf(file)[0].rows.size(), 1u);
}

// Letters count as A..Z, then AA..AZ, BA and so on: 26 is AA, 27 is AB and 52 is BA, because 52 =
// 2 × 26 gives B then A.
TEST(HoleNotesTable, LettersPastZStayLetters) {
  EXPECT_EQ(detail::tableLetters(0), "A");
  EXPECT_EQ(detail::tableLetters(25), "Z");
  EXPECT_EQ(detail::tableLetters(26), "AA");
  EXPECT_EQ(detail::tableLetters(27), "AB");
  EXPECT_EQ(detail::tableLetters(52), "BA");
}

TEST(HoleNotesTable, RecordsThatDoNotReadAreNoTables) {
  detail::AppRecord record;
  record.kind = "holetable";
  const struct {
    const char* spec;
    bool reads;
  } cases[] = {
      {R"({"view":"Front","datum":{"curve":"k","at":[1.0,2.0]},"at":[3.0,4.5],"sizes":{"7":"%%c5 THRU","12":""}})", true},
      {R"({"sizes":{"-1":"x"}})", false},
      {R"({"sizes":{"99999999999999999999":"x"}})", false},
      {R"({"sizes":{"7":5}})", false},
      {R"({"sizes":{"7x":"a"}})", false},
      {R"(nope)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    record.fields["spec"] = std::string(c.spec);
    const auto state = readHoleTable(record);
    ASSERT_EQ(state.has_value(), c.reads);
    if (state) {
      EXPECT_EQ(holeTableSpec(*state), c.spec);
    }
  }
  detail::AppRecord note;
  note.kind = "holenote";
  note.fields["spec"] = std::string(R"({"hole":5})");
  // A holenote spec holding only "hole" is not enough to read as a note.
  EXPECT_FALSE(readHoleNote(note).has_value());
}

TEST(HoleNotesFiles, NotesTablesAndMarksSurviveSavingAndPdf) {
  HoleNotesDesign d;
  const auto bolt = d.plainThrough("8.5 mm");
  std::vector<HoleNotesCurve> list;
  int rim = 0;
  for (const Vector2 c : {Vector2{10, 10}, Vector2{90, 10}, Vector2{10, 50}, Vector2{90, 50}}) {
    // Each rim gets its own role, wall0 to wall3, so each centre mark anchors to a distinct key
    // that the round trip must keep.
    list.push_back(holeNotesCircle(c, 4.25, bolt, "wall" + std::to_string(rim++)));
  }
  DrawingFile file = holeNotesDrawing(std::move(list));
  ASSERT_FALSE(core::isError(addHoleNote(file, *d.design, "Front", {114.25, 110}, {130, 130})));
  ASSERT_FALSE(core::isError(addHoleTable(file, *d.design, "Front", {100, 100}, {250, 200})));
  EXPECT_EQ(addCentreMarks(file, "Front"), 4);

  // The folder name carries the process id, so separate test runs do not share it.
  const fs::path folder = fs::temp_directory_path() / ("HoleNotesFiles_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // DXF is not written by the drawing yet; the native file carries the records.
  for (const char* name : {"holes.kxcad"}) {
    SCOPED_TRACE(name);
    const auto saved = file.save(folder / name);
    ASSERT_FALSE(core::isError(saved)) << core::errorOf(saved).message;
    auto opened = DrawingFile::open(folder / name);
    ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
    const DrawingFile& back = core::valueOf(opened);
    const auto notes = holeNotesOf(back);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].text, holeNotesOf(file)[0].text);
    EXPECT_EQ(notes[0].hole, holeNotesOf(file)[0].hole);
    const auto tables = holeTablesOf(back);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(tables[0].rows.size(), 4u);
    EXPECT_EQ(tables[0].rows[3].tag, holeTablesOf(file)[0].rows[3].tag);
    EXPECT_EQ(tables[0].datum, holeTablesOf(file)[0].datum);
    const auto marks = marksOf(back);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[2].anchors, marksOf(file)[2].anchors);
  }
  // The PDF check runs only where the pdftotext tool is installed. It looks for the callout with
  // its diameter code turned into a printed character.
  if (testing::pdfToolPresent("pdftotext")) {
    ASSERT_FALSE(core::isError(exportPdf(file, folder / "holes.pdf", {})));
    const std::string text = testing::commandOutput("pdftotext -layout '" + (folder / "holes.pdf").string() + "' -");
    EXPECT_NE(text.find("4X \xC3\x98" "8.5 THRU"), std::string::npos) << text;
    EXPECT_NE(text.find("HOLE"), std::string::npos);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace torv::kest::drawing
