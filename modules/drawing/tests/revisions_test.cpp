/*
 * Tests the revision history of a drawing: its letters, its table, the REV title fields, refusals,
 * and revision tags. addRevision gives the next letter and keeps a table on the first sheet, whose
 * app record stores every row, and it updates the REV fields that were not typed by hand.
 * revisionsOf reads the rows back from that record. addRevisionTag places a triangle and a letter
 * that must name a revision already in that history. Helpers create drawings and add revisions,
 * expecting each call to succeed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/engine/block_reference.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/table_entity.hpp"
#include "torv/engine/text_entities.hpp"

namespace torv::kest::drawing {
namespace {

DrawingFile revisionDrawing(Standard standard, std::vector<SheetSpec> sheets) {
  auto made = DrawingFile::create(standard, sheets);
  EXPECT_FALSE(core::isError(made));
  return std::move(core::valueOf(made));
}

// Returns an empty letter on failure so that callers which concatenate letters keep running after
// the failed expectation.
std::string added(DrawingFile& file, const std::string& description) {
  auto letter = addRevision(file, description, "2026-12-18", "");
  EXPECT_FALSE(core::isError(letter)) << core::errorOf(letter).message;
  return core::isError(letter) ? "" : core::valueOf(letter);
}

// Assumes the sheet has title fields that include REV.
std::string rev(const DrawingFile& file, const std::string& sheet) { return titleFields(file, sheet)->at("REV"); }

TEST(Revisions, LettersSkipTheAmbiguousCapitals) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}});
  std::string letters;
  // Twenty-one revisions run A to Y and then AA, with I, O, Q, S, X and Z never used.
  for (int i = 0; i < 21; ++i) letters += added(file, "change " + std::to_string(i)) + " ";
  EXPECT_EQ(letters, "A B C D E F G H J K L M N P R T U V W Y AA ");
  const std::pair<const char*, const char*> cases[] = {
      {"", "A"}, {"AY", "BA"}, {"YY", "AAA"}, {"AZ", "AZA"}, {"a", "aA"}, {"AH", "AJ"}};
  for (const auto& [previous, next] : cases) EXPECT_EQ(detail::nextRevisionLetter(previous), next) << previous;
}

TEST(Revisions, TheTableSitsInTheFirstSheetsUpperRightCorner) {
  struct Case {
    Standard standard;
    const char* size;
    math::Vector2 corner;
    double textHeight;
  };
  // The insertion is the table's upper-left corner. On ISO A3 (420 × 297) it sits at (250, 287),
  // and 250 + 160 of column widths leaves 10 to the right edge with 10 to the top. On ANSI B the
  // same sums leave 12.7 on both sides.
  const Case cases[] = {{Standard::iso, "A3", {250, 287}, 3.5}, {Standard::asme, "ANSI B", {259.1, 266.7}, 3.0}};
  for (const Case& c : cases) {
    DrawingFile file = revisionDrawing(c.standard, {{"Sheet1", c.size, true}});
    added(file, "first");
    engine::Layout* layout = nullptr;
    const engine::TableEntity* table = detail::revisionTable(file.drawing(), &layout);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(layout, file.drawing().layouts.findByName("Sheet1"));
    EXPECT_NEAR(table->insertion.x, c.corner.x, 1e-9);
    EXPECT_NEAR(table->insertion.y, c.corner.y, 1e-9);
    EXPECT_EQ(table->textHeight, c.textHeight);
    // Four columns, then a header row and one row for the single revision, each 7 high.
    EXPECT_EQ(table->colWidths, (std::vector<double>{12, 80, 34, 34}));
    EXPECT_EQ(table->rowHeights, (std::vector<double>{7, 7}));
    EXPECT_EQ(table->layer, "KD_Annotation");
    // Adding a revision also creates the annotation layer, with lineweight 25.
    EXPECT_EQ(file.drawing().layers.findByName("KD_Annotation")->lineweight, 25);
  }
}

TEST(Revisions, TheTableAndItsRecordHoldTheWholeHistory) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}, {"Sheet2", "A3", true}});
  added(file, "first");
  // The table moved away comes back to the first sheet.
  engine::Layout* layout = nullptr;
  // Moving the table to Sheet2 by hand tests that the next addRevision finds it there and returns
  // it to Sheet1.
  const std::uint64_t id = detail::revisionTable(file.drawing(), &layout)->id;
  file.drawing().layouts.findByName("Sheet2")->add(layout->remove(id));
  added(file, "second");
  // The third revision gets a date and a fourth field, "Ann", which only its own row shows.
  ASSERT_FALSE(core::isError(addRevision(file, "third", "d3", "Ann")));
  const engine::TableEntity* table = detail::revisionTable(file.drawing(), &layout);
  EXPECT_EQ(layout, file.drawing().layouts.findByName("Sheet1"));
  // One header row and three revision rows. Cell (1, 3) is empty because the first revision was
  // given no fourth field.
  ASSERT_EQ(table->cells.size(), 4u);
  EXPECT_EQ(table->cell(0, 1).content, "DESCRIPTION");
  EXPECT_EQ(table->cell(1, 0).content, "A");
  EXPECT_EQ(table->cell(3, 3).content, "Ann");
  EXPECT_EQ(table->cell(1, 3).content, "");
  EXPECT_EQ(revisionsOf(file).back(), (Revision{"C", "third", "d3", "Ann"}));
  EXPECT_EQ(revisionsOf(file).size(), 3u);
  int tables = 0;
  // Counting tables on both sheets shows that the moved table was moved back, not copied.
  for (const auto& sheet : {"Sheet1", "Sheet2"}) {
    for (const auto& entity : file.drawing().layouts.findByName(sheet)->entities()) {
      tables += dynamic_cast<const engine::TableEntity*>(entity.get()) != nullptr;
    }
  }
  EXPECT_EQ(tables, 1);
}

TEST(Revisions, RevFieldsFollowUnlessTyped) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}, {"Sheet2", "A3", true}});
  addMissingTitleBlocks(file);
  // A REV field typed by hand on Sheet2 stays as typed, while Sheet1's untyped field follows the
  // latest letter.
  ASSERT_FALSE(core::isError(setTitleField(file, "Sheet2", "REV", "7")));
  added(file, "first");
  added(file, "second");
  EXPECT_EQ(rev(file, "Sheet1"), "B");
  EXPECT_EQ(rev(file, "Sheet2"), "7");
}

TEST(Revisions, RefusalsChangeNothing) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}});
  // An empty description is refused before any table is made.
  const auto empty = addRevision(file, "", "d", "");
  ASSERT_TRUE(core::isError(empty));
  EXPECT_EQ(core::errorOf(empty).code, core::code::refused);
  EXPECT_EQ(core::errorOf(empty).message, "a revision says what changed");
  EXPECT_EQ(detail::revisionTable(file.drawing()), nullptr);

  // A default-constructed DrawingFile has no sheet, so there is nowhere to put the table.
  DrawingFile bare;
  const auto noSheet = addRevision(bare, "first", "d", "");
  ASSERT_TRUE(core::isError(noSheet));
  EXPECT_EQ(core::errorOf(noSheet).message, "the drawing has no sheet");
}

TEST(Revisions, AnUnreadableHistoryIsNotWrittenOver) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}});
  added(file, "first");
  engine::TableEntity* table = detail::revisionTable(file.drawing());
  // Overwriting the record with truncated JSON makes the history unreadable. Reading then yields
  // no revisions, and adding refuses without replacing the table.
  detail::writeAppRecord(file.drawing(), *table, {"revisions", 1, {{"rows", std::string("[{\"letter\":")}}});
  EXPECT_TRUE(revisionsOf(file).empty());
  const auto refused = addRevision(file, "second", "d", "");
  ASSERT_TRUE(core::isError(refused));
  EXPECT_EQ(core::errorOf(refused).message, "the revision table cannot be read: a new revision would lose its history");
  EXPECT_EQ(detail::revisionTable(file.drawing()), table);

  // Members of the wrong type read as empty texts.
  detail::writeAppRecord(file.drawing(), *table,
                         {"revisions", 1, {{"rows", std::string("[{\"letter\":\"A\",\"date\":3},5]")}}});
  // A row that is not an object, here 5, still counts as a revision with every text empty.
  EXPECT_EQ(revisionsOf(file), (std::vector<Revision>{{"A", "", "", ""}, {"", "", "", ""}}));
}

TEST(Revisions, TagsNameAKnownRevision) {
  DrawingFile file = revisionDrawing(Standard::iso, {{"Sheet1", "A3", true}, {"Sheet2", "A3", true}});
  added(file, "first");
  // Only revision A exists, so a tag for B is refused. A tag on a sheet that does not exist is
  // refused too.
  const auto unknown = addRevisionTag(file, "Sheet2", {50, 60}, "B");
  ASSERT_TRUE(core::isError(unknown));
  EXPECT_EQ(core::errorOf(unknown).message, "the drawing has no revision B");
  const auto noSheet = addRevisionTag(file, "Sheet9", {50, 60}, "A");
  ASSERT_TRUE(core::isError(noSheet));
  EXPECT_EQ(core::errorOf(noSheet).message, "the drawing has no sheet \"Sheet9\"");

  ASSERT_FALSE(core::isError(addRevisionTag(file, "Sheet2", {50, 60}, "A")));
  const auto& entities = file.drawing().layouts.findByName("Sheet2")->entities();
  ASSERT_GE(entities.size(), 2u);
  // The tag adds two entities, a triangle followed by its letter, so they are the layout's last
  // two.
  const auto& triangle = dynamic_cast<const engine::PolylineEntity&>(*entities[entities.size() - 2]);
  const auto& text = dynamic_cast<const engine::TextEntity&>(*entities.back());
  // h is the height of an equilateral triangle of side 8, which is 8·√3/2. The left corner sits at
  // x 46, 4 left of the tag point, and the apex sits 2h/3 above it, so the triangle's centroid
  // falls on (50, 60).
  const double h = 4 * std::sqrt(3.0);
  ASSERT_EQ(triangle.vertices.size(), 3u);
  EXPECT_NEAR(triangle.vertices[0].x, 46, 1e-12);
  EXPECT_NEAR(triangle.vertices[0].y, 60 - h / 3, 1e-12);
  EXPECT_NEAR(triangle.vertices[2].y, 60 + 2 * h / 3, 1e-12);
  EXPECT_EQ(text.content, "A");
  EXPECT_EQ(text.position, (math::Vector2{50, 60}));
  EXPECT_EQ(text.height, 3.0);
  EXPECT_EQ(text.hAlign, 1);
  EXPECT_EQ(text.vAlign, 2);
  // Both entities carry the "revtag" record with the letter, on the annotation layer.
  for (const auto* entity : {static_cast<const engine::Entity*>(&triangle), static_cast<const engine::Entity*>(&text)}) {
    const auto record = detail::appRecordOf(*entity);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind, "revtag");
    EXPECT_EQ(record->text("letter"), "A");
    EXPECT_EQ(entity->layer, "KD_Annotation");
  }
}

}  // namespace
}  // namespace torv::kest::drawing
