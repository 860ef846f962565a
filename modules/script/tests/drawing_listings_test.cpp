/*
 * Checks the q listing calls on an annotated drawing: each listing is empty and read-only on a new
 * drawing, a file that is no drawing gets the library's open refusal, and symbols, dimensions and
 * title fields are listed with their fields.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "drawing_annotations_fixture.hpp"
#include "torv/drawing/symbols.hpp"

namespace torv::kest::script {
namespace {

using testing::AnnotatedDrawing;

TEST(ScriptDrawingListings, ListingsOfNothingAreEmptyAndNeverWriteTheFile) {
  AnnotatedDrawing s("empty");
  const auto before = s.bytes();
  // The write time catches a rewrite that happens to produce identical bytes.
  const auto written = std::filesystem::last_write_time(s.path);
  EXPECT_EQ(s.printed("for f in (q.marks, q.hole_notes, q.hole_tables, q.symbols, q.parts_lists, q.balloons,"
                      " q.revisions):\n"
                      "    print(f('d.kxcad'))\n"),
            "[]\n[]\n[]\n[]\n[]\n[]\n[]\n");
  // Listing all seven kinds must not change the file.
  EXPECT_EQ(s.bytes(), before);
  EXPECT_EQ(std::filesystem::last_write_time(s.path), written);
}

TEST(ScriptDrawingListings, AListingOfAFileThatIsNoDrawingRaisesTheOpenRefusal) {
  AnnotatedDrawing s("no-drawing");
  (void)s.folder.write("x.txt", "not a drawing");
  // The expected refusal is the drawing library's own open error, so the script call must pass
  // that message through unchanged.
  const auto opened = drawing::DrawingFile::open("x.txt");
  ASSERT_TRUE(core::isError(opened));
  EXPECT_EQ(s.refusal("q.symbols('x.txt')"), core::errorOf(opened).message + "\n");
}

TEST(ScriptDrawingListings, SymbolsGiveTheirKindViewAndText) {
  AnnotatedDrawing s("symbols");
  {
    auto file = s.reopened();
    drawing::SymbolSpec note;
    note.sheet = "Sheet1";
    note.place = {20, 20};
    // The text holds a backslash, which Python's repr doubles, hence four backslashes in the C++
    // literal below.
    note.text = "Breaks\\Pedges";
    ASSERT_FALSE(core::isError(drawing::addSymbol(file, note)));
    drawing::SymbolSpec datum;
    datum.kind = drawing::SymbolKind::datum;
    // The datum hangs on view "Front", on the curve named "top", at view point (0, 20); its
    // listing therefore names the view while the sheet note's view is None.
    datum.anchor = drawing::Anchor{"Front", "top", drawing::Anchor::Role::on, {0, 20}};
    datum.text = "A";
    ASSERT_FALSE(core::isError(drawing::addSymbol(file, datum)));
    ASSERT_FALSE(core::isError(file.save(s.path)));
  }
  // Ids follow the order the symbols were added. Removing id 1 leaves id 2 as it was, not
  // renumbered.
  EXPECT_EQ(s.printed("for x in q.symbols('d.kxcad'):\n"
                      "    print(x)\n"
                      "q.remove_symbol('d.kxcad', 1)\n"
                      "print([x['id'] for x in q.symbols('d.kxcad')])\n"),
            "{'id': 1, 'kind': 'note', 'view': None, 'text': 'Breaks\\\\Pedges', 'detached': False}\n"
            "{'id': 2, 'kind': 'datum', 'view': 'Front', 'text': 'A', 'detached': False}\n"
            "[2]\n");
}

TEST(ScriptDrawingListings, DimensionsGiveTheirKindValueAndLink) {
  AnnotatedDrawing s("dimensions");
  EXPECT_EQ(s.printed("print(q.dimensions('d.kxcad'))\n"
                      "q.add_dimension('d.kxcad', 'Front', 'diameter', [(105, 100)], (120, 120))\n"
                      "x = q.dimensions('d.kxcad')[0]\n"
                      "print(list(x), x['id'], x['view'], x['kind'], x['value'], x['detached'], x['parameter'],"
                      " x['from_model'])\n"),
            "[]\n['id', 'view', 'place', 'kind', 'value', 'text', 'detached', 'parameter', 'from_model'] "
            "1 Front diameter 10.0 False None False\n");
}

TEST(ScriptDrawingListings, TitleFieldsComeSortedByTag) {
  AnnotatedDrawing s("title-fields");
  EXPECT_EQ(s.printed("f = q.title_fields('d.kxcad', sheet='Sheet1')\n"
                      "print(list(f))\n"
                      "q.set_title_field('d.kxcad', 'TITLE', 'Plate')\n"
                      "print(q.title_fields('d.kxcad')['TITLE'])\n"),
            "['COMPANY', 'DATE', 'DRAWN', 'DWGNO', 'MASS', 'MATERIAL', 'REV', 'SCALE', 'SHEET', 'TITLE']\nPlate\n");
  // A sheet that does not exist gets the same refusal as a sheet without a block.
  EXPECT_EQ(s.refusal("q.title_fields('d.kxcad', 'Bare')"), "The sheet \"Bare\" has no title block.\n");
  EXPECT_EQ(s.refusal("q.title_fields('d.kxcad', 'Sheet9')"), "The sheet \"Sheet9\" has no title block.\n");
}

}  // namespace
}  // namespace torv::kest::script
