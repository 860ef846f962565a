/*
 * Checks, through scripts run on the holed plate design, how a drawing follows a saved design
 * file. The covered paths are title blocks filled from the design, the ten sheet templates, black
 * or colour PDF export, shaded views painted from the design file, break gaps, and view status and
 * update. Each test builds the plate in a fresh folder and saves it with d.save. It then makes
 * "d.kxcad" with q.new_drawing and one view, and checks printed output or the drawing reopened
 * from disk. Two tests swap the design file for a folder of the same name to check that it is then
 * never read.
 */
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_design_fixtures.hpp"
#include "torv/drawing/annotation_refresh.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/title_blocks.hpp"
#include "torv/model/design.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layer.hpp"

namespace torv::kest::script {
namespace {

using testing::HoledPlateDrawing;

// The colour operators of a PDF's page contents ("0 0 0 RG", "1 0 0 rg"),
// each once.
std::set<std::string> pdfColourOperators(const std::filesystem::path& pdf) {
  // Operators are found only where the page content shows as plain text in the bytes, each
  // operator ending its own line. If none match, the set is empty.
  const std::string bytes = testing::drawingFileBytes(pdf);
  // Group 1 anchors the match at the start of the bytes or after a newline, and group 2 keeps the
  // three numbers with the operator. In PDF, RG sets the stroke colour and rg the fill colour.
  static const std::regex colour(R"((^|\n)([0-9.]+ [0-9.]+ [0-9.]+ (RG|rg))\n)");
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), colour); it != std::sregex_iterator(); ++it) {
    // The set keeps each distinct operator once, so forty "0 0 0 RG" lines give one entry.
    found.insert((*it)[2]);
  }
  return found;
}

// MASS 0.181 kg follows from the plate. 60 x 40 x 10 is 24000 mm³, less two 8 mm holes through 10
// mm (about 1005 mm³), giving about 22995 mm³. At 7850 kg/m³ that is about 0.1805 kg. SCALE '2 :
// 1' comes from scale=2 and SHEET '1 / 2' from the two sheets.
TEST(ScriptDrawingDesignFiles, TitleBlocksAreFilledFromTheDesignTheirSheetShows) {
  HoledPlateDrawing s("title-blocks");
  // The expected DATE comes from the same helper the fill uses, so the comparison does not depend
  // on the day of the run.
  const std::string today = drawing::todayText();
  // The second sheet shows nothing of the design: its block stays empty.
  EXPECT_EQ(s.printed("d.save('plate.kxdesign')\n"
                      "q.new_drawing('d.kxcad', ['A3', 'A4'])\n"
                      "d.add_view('d.kxcad', name='Top', orientation='top', scale=2, at=(200, 150))\n"
                      "q.set_title_field('d.kxcad', 'COMPANY', 'Acme')\n"
                      "print(d.fill_title_blocks('d.kxcad', author='Ann'))\n"
                      "print(q.title_fields('d.kxcad'))\n"
                      "print(set(q.title_fields('d.kxcad', 'Sheet2').values()))\n"),
            "None\n{'COMPANY': 'Acme', 'DATE': '" + today +
                "', 'DRAWN': 'Ann', 'DWGNO': 'HP-7', 'MASS': '0.181 kg', 'MATERIAL': 'Steel', 'REV': '-', "
                "'SCALE': '2 : 1', 'SHEET': '1 / 2', 'TITLE': 'Holed plate'}\n{''}\n");

  // Typed fields, the date and the first author are kept; the revision and
  // a changed scale come through.
  EXPECT_EQ(s.printed("q.add_revision('d.kxcad', 'first', '2020-01-01')\n"
                      "q.set_title_field('d.kxcad', 'TITLE', 'Bracket')\n"
                      "d.change_view('d.kxcad', 'Top', scale=0.5)\n"
                      "d.fill_title_blocks('d.kxcad', author='Bob')\n"
                      "f = q.title_fields('d.kxcad')\n"
                      "print(f['TITLE'], f['DRAWN'], f['DATE'] == '" + today + "', f['REV'], f['SCALE'])\n"),
            "Bracket Ann True A 1 : 2\n");
}

// The ten templates come back ISO A4 to A0, then ASME A to E, all in folder 't'. ISO A4 is listed
// portrait and the rest landscape. The ASME sizes are inch sheets in mm: A is 8.5 x 11 in, which
// is 215.9 x 279.4. The last column checks that each template's title fields are listed in sorted
// order.
TEST(ScriptDrawingDesignFiles, TheTenTemplatesAreWrittenAndOpenAgain) {
  HoledPlateDrawing s("templates");
  EXPECT_EQ(s.printed("written = q.write_templates('t')\n"
                      "print([p.split('/')[-1] for p in written])\n"
                      "print({p.rsplit('/', 1)[0] for p in written})\n"
                      "for p in written:\n"
                      "    [sheet] = q.drawing_sheets(p)\n"
                      "    print(sheet['size'], sheet['width'], sheet['height'], sheet['standard'],"
                      " list(q.title_fields(p)) == sorted(q.title_fields(p)))\n"),
            "['ISO A4.dwt', 'ISO A3.dwt', 'ISO A2.dwt', 'ISO A1.dwt', 'ISO A0.dwt', 'ASME A.dwt', 'ASME B.dwt', "
            "'ASME C.dwt', 'ASME D.dwt', 'ASME E.dwt']\n"
            "{'t'}\n"
            "ISO A4 210.0 297.0 iso True\n"
            "ISO A3 420.0 297.0 iso True\n"
            "ISO A2 594.0 420.0 iso True\n"
            "ISO A1 841.0 594.0 iso True\n"
            "ISO A0 1189.0 841.0 iso True\n"
            "ANSI A 215.9 279.4 asme True\n"
            "ANSI B 431.8 279.4 asme True\n"
            "ANSI C 558.8 431.8 asme True\n"
            "ANSI D 863.6 558.8 asme True\n"
            "ANSI E 1117.6 863.6 asme True\n");
  // A template opens as a drawing file and starts a new drawing.
  auto opened = drawing::DrawingFile::open(s.folder.path() / "t" / "ASME C.dwt");
  // On failure the library's own error message is shown with the assert.
  ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  EXPECT_EQ(core::valueOf(opened).standard(), drawing::Standard::asme);
  EXPECT_TRUE(drawing::titleFields(core::valueOf(opened), "Sheet1").has_value());
  // An empty sheet list with a template gives one sheet of the template's size.
  EXPECT_EQ(s.printed("print([x['size'] for x in q.new_drawing('n.kxcad', [], template='t/ISO A2.dwt')])\n"),
            "['ISO A2']\n");
}

TEST(ScriptDrawingDesignFiles, APdfIsBlackUnlessColourIsAsked) {
  HoledPlateDrawing s("pdf");
  s.printed(std::string("d.save('plate.kxdesign')\n"
                        "q.new_drawing('d.kxcad')\n"
                        "d.add_view('d.kxcad', name='Top', orientation='top', at=(200, 150))\n"));
  {
    // The view's visible lines on a red layer.
    auto file = s.reopened();
    // The view's visible lines sit on this layer. Colour index 1 is the one the colour export is
    // expected to write as "1 0 0 RG".
    engine::Layer* visible = file.drawing().layers.findByName("KD_Visible");
    ASSERT_NE(visible, nullptr);
    visible->color = engine::Color::fromIndex(1);
    // The red layer must be saved before the scripts run, because they open the drawing from disk.
    ASSERT_FALSE(core::isError(file.save(s.path)));
  }
  const auto before = testing::drawingFileBytes(s.path);
  s.printed("q.export_pdf('d.kxcad', 'black.pdf')\nq.export_pdf('d.kxcad', 'colour.pdf', colour=True)\n");
  // Exporting must leave the drawing file's bytes as they were.
  EXPECT_EQ(testing::drawingFileBytes(s.path), before);
  const auto black = pdfColourOperators(s.folder.path() / "black.pdf");
  const auto colour = pdfColourOperators(s.folder.path() / "colour.pdf");
  EXPECT_FALSE(black.empty());
  // Black output may hold only black stroke and fill operators, whatever the layer colours.
  for (const auto& op : black) EXPECT_TRUE(op == "0 0 0 RG" || op == "0 0 0 rg") << op;
  EXPECT_TRUE(colour.contains("1 0 0 RG"));
}

TEST(ScriptDrawingDesignFiles, AShadedViewIsPaintedFromItsDesignsFileOnly) {
  HoledPlateDrawing s("shaded-pdf");
  s.printed("d.save('plate.kxdesign')\n"
            "q.new_drawing('d.kxcad')\n"
            "d.add_view('d.kxcad', name='Top', orientation='top', style='shaded', at=(200, 150))\n"
            "q.export_pdf('d.kxcad', 'shaded.pdf')\n");
  // The marker of an image object in the PDF, where the shaded picture is painted.
  const auto image = "/Subtype /Image";
  EXPECT_NE(testing::drawingFileBytes(s.folder.path() / "shaded.pdf").find(image), std::string::npos);
  // A folder under the design's name is never read: the page keeps its
  // lines and has no picture.
  std::filesystem::remove(s.folder.path() / "plate.kxdesign");
  // A directory now stands at the design's path, so the name still exists but is no file.
  std::filesystem::create_directory(s.folder.path() / "plate.kxdesign");
  s.printed("q.export_pdf('d.kxcad', 'bare.pdf')\n");
  const auto bare = testing::drawingFileBytes(s.folder.path() / "bare.pdf");
  // rfind with start 0 is a starts-with test: the export still writes a PDF.
  EXPECT_EQ(bare.rfind("%PDF", 0), 0u);
  EXPECT_EQ(bare.find(image), std::string::npos);
}

TEST(ScriptDrawingDesignFiles, ABreakWithoutAGapTakesEightMillimetres) {
  HoledPlateDrawing s("breaks");
  s.printed(std::string("d.save('plate.kxdesign')\n"
                        "q.new_drawing('d.kxcad')\n"
                        "d.add_view('d.kxcad', name='Top', orientation='top', at=(200, 150))\n"
                        "d.change_view('d.kxcad', 'Top', breaks=[((180, 150), (190, 150)),"
                        " [(205, 150), (215, 150), 3]])\n"));
  const auto views = drawing::viewsOf(s.reopened());
  ASSERT_EQ(views.size(), 1u);
  const auto& breaks = views[0].definition.breaks;
  ASSERT_EQ(breaks.size(), 2u);
  // The break given without a gap gets 8.
  EXPECT_EQ(breaks[0].gap, 8);
  EXPECT_EQ(breaks[1].gap, 3);
  EXPECT_LT(breaks[0].from, breaks[1].from);  // kept in the order given
}

TEST(ScriptDrawingDesignFiles, ViewsFollowTheirDesignsFileAndNothingElseOfItsName) {
  HoledPlateDrawing s("design-file");
  EXPECT_EQ(s.printed("d.save('plate.kxdesign')\n"
                      "q.new_drawing('d.kxcad')\n"
                      "d.add_view('d.kxcad', name='Top', orientation='top', at=(200, 150))\n"
                      "d.add_hole_note('d.kxcad', 'Top', (189, 150), (180, 185))\n"
                      "print(q.drawing_status('d.kxcad'))\n"),
            "[{'name': 'Top', 'state': 'up_to_date', 'design': '" + (s.folder.path() / "plate.kxdesign").string() +
                "'}]\n");

  // Widening the hole from 8 to 10 mm and saving gives the file a new content. The view then
  // reports out_of_date until update_drawing redraws it and the hole note reads 10.
  model::FeatureInputArgument wider = std::string("10 mm");
  ASSERT_FALSE(core::isError(s.design.setFeatureInput(s.hole, "diameter", &wider)));
  (void)model::regenerate(s.design);
  EXPECT_EQ(s.printed("d.save('plate.kxdesign')\n"
                      "print(q.drawing_status('d.kxcad')[0]['state'])\n"
                      "print(q.update_drawing('d.kxcad'))\n"
                      "print(q.drawing_status('d.kxcad')[0]['state'], q.hole_notes('d.kxcad')[0]['text'])\n"),
            "out_of_date\n{'updated': ['Top'], 'left': [], 'failed': []}\nup_to_date 2X %%c10 THRU\n");

  // A folder under the design's name is not read: the view is unlinked and
  // left as it last drew.
  std::filesystem::remove(s.folder.path() / "plate.kxdesign");
  std::filesystem::create_directory(s.folder.path() / "plate.kxdesign");
  // Bytes taken before the update. With the design unreadable, the update with everything=True
  // must write nothing and report the view under 'left' as unlinked.
  const auto before = testing::drawingFileBytes(s.path);
  EXPECT_EQ(s.printed("print([x['state'] for x in q.drawing_status('d.kxcad')])\n"
                      "r = q.update_drawing('d.kxcad', everything=True)\n"
                      "print(r['updated'], [x['state'] for x in r['left']], r['failed'])\n"),
            "['unlinked']\n[] ['unlinked'] []\n");
  EXPECT_EQ(testing::drawingFileBytes(s.path), before);
}

}  // namespace
}  // namespace torv::kest::script
