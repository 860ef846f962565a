/*
 * Tests the scripting API for drawings: sheets, title blocks, update policies, base and derived
 * views, view edits, updates and PDF export. Each test builds a ViewsScript, whose constructor
 * makes a cube design and fills one Python dict with the module, the design, a drawing path and
 * the folder. Later run, text and raised calls all read and write that same dict, so names made by
 * one snippet stay visible to the next. Many tests read the drawing file's bytes before and after
 * a refused call to show that a refusal writes nothing.
 */
#include <pybind11/embed.h>

#include <fstream>
#include <iterator>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// Reads the whole file in binary mode into a string; if the file cannot be opened the stream
// yields nothing and the result is empty.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 10 mm cube lent to scripts as `d`, the module as `q` and a drawing
// path `p` in a fresh folder.
struct ViewsScript : testing::ReadersOneDesign {
  // Every fixture gets its own temporary folder, so files made by one test never reach another.
  testing::TempFolder folder{"drawing-views"};
  std::filesystem::path drawing = folder.path() / "a.kxcad";
  // Shared globals for every exec and eval call, so a variable set in one snippet stays set for
  // the next.
  py::dict scope;

  // The cube must exist before `ref` is wrapped, so that `d` has a body to draw.
  ViewsScript() {
    (void)cube();
    scope["q"] = py::module_::import("quorvane");
    scope["d"] = py::cast(PyDesign{ref});
    scope["p"] = drawing.string();
    scope["folder"] = folder.path().string();
  }

  // The value of an expression after running the statements before it.
  py::object run(const std::string& code) {
    // Splits at the last newline: "a = 1\na + 1" runs "a = 1" as statements and returns the value
    // of "a + 1"; code with no newline is evaluated whole.
    const auto last = code.rfind('\n');
    if (last != std::string::npos) py::exec(code.substr(0, last), scope);
    return py::eval(code.substr(last == std::string::npos ? 0 : last + 1), scope);
  }
  // Compares results as Python repr text, so expected values are written as Python literals.
  std::string text(const std::string& code) { return py::repr(run(code)).cast<std::string>(); }
  // Returns the raised error as text, for example "Error: ..." for a script error or just the type
  // name for other exceptions.
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
};

// The sheet list mixes a bare size and a dict; the unnamed A4 gets the default name Sheet1 and is
// landscape (297 x 210), while the portrait A3 is 297 x 420.
TEST(ScriptDrawingViews, NewDrawingsAndSheets) {
  ViewsScript s;
  EXPECT_EQ(s.text("q.new_drawing(p, ['A4', {'size': 'A3', 'name': 'B', 'landscape': False}])"),
            "[{'name': 'Sheet1', 'size': 'ISO A4', 'width': 297.0, 'height': 210.0, 'landscape': True, 'standard': "
            "'iso'}, {'name': 'B', 'size': 'ISO A3', 'width': 297.0, 'height': 420.0, 'landscape': False, 'standard': "
            "'iso'}]");
  EXPECT_EQ(s.text("q.drawing_sheets(p)"), s.text("q.drawing_sheets(p)"));
  // Sheets made by new_drawing carry a title block with these fields.
  EXPECT_EQ(s.text("list(q.title_fields(p, 'B'))"),
            "['COMPANY', 'DATE', 'DRAWN', 'DWGNO', 'MASS', 'MATERIAL', 'REV', 'SCALE', 'SHEET', 'TITLE']");
  // add_sheet returns every sheet so far; the third sheet is named Sheet3.
  const auto sheets = s.run("q.add_sheet(p)").cast<py::list>();
  ASSERT_EQ(py::len(sheets), 3u);
  EXPECT_EQ(py::str(sheets[2]["name"]).cast<std::string>(), "Sheet3");
  // A sheet added later comes without a title block.
  EXPECT_EQ(s.raised("q.title_fields(p, 'Sheet3')"), "Error: The sheet \"Sheet3\" has no title block.");
  EXPECT_EQ(py::len(s.run("q.drawing_sheets(p)")), 3u);

  // Both refusals come before any file is written, as the exists check below shows.
  EXPECT_EQ(s.raised("q.new_drawing(folder + '/b.kxcad', [3])"),
            "Error: A sheet is a size (\"A3\") or {size, name, landscape}.");
  EXPECT_EQ(s.raised("q.new_drawing(folder + '/b.kxcad', standard='din')"),
            "Error: \"din\" is not a drafting standard (iso, asme).");
  EXPECT_FALSE(std::filesystem::exists(s.folder.path() / "b.kxcad"));
  // "ansi" is accepted and stored as "asme".
  EXPECT_EQ(s.text("q.new_drawing(folder + '/c.kxcad', standard='ansi')[0]['standard']"), "'asme'");
}

TEST(ScriptDrawingViews, ATemplatesSheetsComeFirst) {
  ViewsScript s;
  // The template holds two A4 sheets without title blocks.
  s.run("q.new_drawing(folder + '/t.kxcad', ['A4', 'A4'], title_block=False)");
  // The template's sheets come first, and the default sheet follows as ISO A3, numbered on from
  // them as Sheet3.
  EXPECT_EQ(s.text("[(x['name'], x['size']) for x in q.new_drawing(p, template=folder + '/t.kxcad')]"),
            "[('Sheet1', 'ISO A4'), ('Sheet2', 'ISO A4'), ('Sheet3', 'ISO A3')]");
  // An empty sheet list adds nothing, so only the template's two sheets remain.
  EXPECT_EQ(s.text("len(q.new_drawing(p, [], template=folder + '/t.kxcad'))"), "2");
}

TEST(ScriptDrawingViews, UpdatePolicies) {
  ViewsScript s;
  s.run("q.new_drawing(p)");
  // A new drawing starts with the "open" policy; passing a policy sets it and returns the new
  // value.
  EXPECT_EQ(s.text("q.drawing_update_policy(p)"), "'open'");
  EXPECT_EQ(s.text("q.drawing_update_policy(p, 'automatic')"), "'automatic'");
  EXPECT_EQ(s.text("q.drawing_update_policy(p)"), "'automatic'");
  const std::string before = fileBytes(s.drawing);
  // Policy words are case-sensitive, and the refusal leaves the file byte-identical.
  EXPECT_EQ(s.raised("q.drawing_update_policy(p, 'Open')"),
            "Error: \"Open\" is not when a drawing is updated (request, open, automatic).");
  EXPECT_EQ(fileBytes(s.drawing), before);
}

TEST(ScriptDrawingViews, ABaseViewIsPlacedAndListed) {
  ViewsScript s;
  s.run("q.new_drawing(p)");
  const std::string before = fileBytes(s.drawing);
  // All five refusals below are checked against the file bytes afterwards, so argument checks run
  // before the drawing is saved.
  EXPECT_EQ(s.raised("d.add_view(p, scale=0)"), "Error: A view's scale is more than nothing.");
  EXPECT_EQ(s.raised("d.add_view(p, at=(1, 2, 3))"),
            "Error: Where the view goes is two numbers: (x, y) on the sheet, in mm.");
  EXPECT_EQ(s.raised("d.add_view(p, orientation='sideways')"),
            "Error: \"sideways\" is not a view's orientation (front, back, top, bottom, left, right, iso, iso_ne, "
            "iso_nw, iso_sw).");
  EXPECT_EQ(s.raised("d.add_view(p, style='wire')"),
            "Error: \"wire\" is not a view's style (visible, visible_hidden, shaded, shaded_edges).");
  EXPECT_EQ(s.raised("d.add_view(p, tangent='on')"), "Error: Tangent edges are \"full\" or \"off\".");
  EXPECT_EQ(fileBytes(s.drawing), before);

  // A base view with no arguments is named Front, sits at (150, 150) at scale 1 and looks along
  // -Y; its size of 10 x 10 matches the cube.
  EXPECT_EQ(s.text("d.add_view(p)"), "'Front'");
  const auto views = s.run("q.drawing_views(p)").cast<py::list>();
  ASSERT_EQ(py::len(views), 1u);
  EXPECT_EQ(py::repr(views[0]).cast<std::string>(),
            "{'name': 'Front', 'sheet': 'Sheet1', 'kind': 'base', 'parent': '', 'at': (150.0, 150.0), 'scale': "
            "1.0, 'style': 'visible_hidden', 'to_eye': (0.0, -1.0, 0.0), 'size': (10.0, 10.0), 'design': '', "
            "'design_id': '" +
                s.design.identifier + "', 'cropped': False, 'breaks': 0, 'break_outs': 0}");
  EXPECT_GT(py::len(s.run("q.view_curves(p, 'Front')")), 0u);
  EXPECT_EQ(s.text("q.view_curves(p, 'Front')[0]['hidden']"), "False");
  // View names are matched case-sensitively.
  EXPECT_EQ(s.raised("q.view_curves(p, 'front')"), "Error: The drawing has no view \"front\".");
}

TEST(ScriptDrawingViews, ALinkToADesignBesideTheDrawingIsItsFileName) {
  ViewsScript s;
  // With the design saved beside the drawing, the view's design link is the bare file name.
  s.ref->path = s.folder.path() / "part.kxdesign";
  s.run("q.new_drawing(p)");
  s.run("d.add_view(p, name='Top', orientation='top', at=(100, 100))");
  EXPECT_EQ(s.text("q.drawing_views(p)[0]['design']"), "'part.kxdesign'");
}

TEST(ScriptDrawingViews, DerivedViewsTakeTheirNamesAndLabels) {
  ViewsScript s;
  s.run("q.new_drawing(p)\nd.add_view(p)");
  // A projected view given a name returns that name.
  EXPECT_EQ(s.text("d.project_view(p, 'Front', 'right', name='Side')"), "'Side'");
  std::string before = fileBytes(s.drawing);
  // The drawing core takes no view without a name.
  EXPECT_EQ(s.raised("d.project_view(p, 'Front', 'above')"), "Error: the drawing has a view called \"\" already");
  EXPECT_EQ(s.raised("d.project_view(p, 'Nowhere')"), "Error: The drawing has no view \"Nowhere\".");
  EXPECT_EQ(fileBytes(s.drawing), before);

  // An explicit label uses no letter, so the next sections and the detail take A, B and C from one
  // sequence shared by sections and details.
  EXPECT_EQ(s.text("d.section_view(p, 'Front', [(140, 150), (160, 150)], label='X')"), "'Section X'");
  EXPECT_EQ(s.text("d.section_view(p, 'Front', [(150, 140), (150, 160)])"), "'Section A'");
  EXPECT_EQ(s.text("d.detail_view(p, 'Front', (150, 150), radius=3)"), "'Detail B'");
  EXPECT_EQ(s.text("d.section_view(p, 'Front', [(140, 152), (160, 152)], at=(300, 60))"), "'Section C'");
  before = fileBytes(s.drawing);
  // A three-number point is refused; these refusals are also checked against the saved bytes.
  EXPECT_EQ(s.raised("d.section_view(p, 'Front', [(140, 150, 1), (160, 150)])"),
            "Error: A cutting line is points (x, y) on the sheet, in mm.");
  const std::string boundary =
      "Error: A detail's boundary is a circle (radius=) or a rectangle (size=(w, h)): give one of them.";
  // A detail needs exactly one of radius and size: passing both or neither gives the same message.
  EXPECT_EQ(s.raised("d.detail_view(p, 'Front', (150, 150), radius=3, size=(4, 4))"), boundary);
  EXPECT_EQ(s.raised("d.detail_view(p, 'Front', (150, 150))"), boundary);
  EXPECT_EQ(s.raised("d.auxiliary_view(p, 'Front', [(145, 145)])"),
            "Error: An auxiliary view's edge is two points (x, y) on the sheet, in mm.");
  EXPECT_EQ(fileBytes(s.drawing), before);
  EXPECT_EQ(s.text("d.auxiliary_view(p, 'Front', [(145, 145), (155, 155)], at=(60, 60))"), "'Auxiliary'");
  // Only labelled views have a label; sections report a "full" section, while the detail has no
  // section key.
  EXPECT_EQ(s.text("[(v['label'], v.get('section')) for v in q.drawing_views(p) if 'label' in v]"),
            "[('X', 'full'), ('A', 'full'), ('B', None), ('C', 'full')]");
  // Views are listed in the order they were added.
  EXPECT_EQ(s.text("[v['name'] for v in q.drawing_views(p)]"),
            "['Front', 'Side', 'Section X', 'Section A', 'Detail B', 'Section C', 'Auxiliary']");
}

TEST(ScriptDrawingViews, ChangingAndMovingAView) {
  ViewsScript s;
  s.run("q.new_drawing(p)\nd.add_view(p)");
  const std::string before = fileBytes(s.drawing);
  // Each malformed crop, break or scale below is refused without saving.
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', crop=True)"),
            "Error: crop is a dict {center, radius | size}, or False to take the crop away.");
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', crop={'radius': 3})"),
            "Error: A crop needs its center=(x, y) on the sheet.");
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', crop={'center': (150, 150)})"),
            "Error: A crop is a circle (radius) or a rectangle (size=(w, h)).");
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', breaks=[((140, 150),)])"),
            "Error: A break is (from, to) or (from, to, gap): two points on the sheet and the gap in mm.");
  // A bare number where a break-out is expected fails argument conversion, so only the exception
  // type comes back.
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', break_outs=[5])"), "TypeError");
  EXPECT_EQ(s.raised("d.change_view(p, 'Front', scale=-1)"), "Error: A view's scale is more than nothing.");
  EXPECT_EQ(fileBytes(s.drawing), before);

  // Crop and scale change in one call.
  s.run("d.change_view(p, 'Front', crop={'center': (150, 150), 'radius': 4}, scale=2)");
  EXPECT_EQ(s.text("[(v['cropped'], v['scale']) for v in q.drawing_views(p)]"), "[(True, 2.0)]");
  s.run("d.change_view(p, 'Front', crop=False)");
  EXPECT_EQ(s.text("q.drawing_views(p)[0]['cropped']"), "False");
  // A rectangular crop and one break are set together; clearing the breaks afterwards leaves the
  // crop in place.
  s.run("d.change_view(p, 'Front', crop={'center': (150, 150), 'size': (16, 16)}, breaks=[((144, 150), (156, 150))])");
  EXPECT_EQ(s.text("[(v['cropped'], v['breaks']) for v in q.drawing_views(p)]"), "[(True, 1)]");
  s.run("d.change_view(p, 'Front', breaks=[])");
  EXPECT_EQ(s.text("[(v['cropped'], v['breaks']) for v in q.drawing_views(p)]"), "[(True, 0)]");

  // The bad position is reported even though the drawing file does not exist, so the argument is
  // checked before the file is read.
  EXPECT_EQ(s.raised("q.move_view(folder + '/missing.kxcad', 'Front', (1, 2, 3))"),
            "Error: at is (x, y) on the sheet, in millimetres");
  s.run("q.move_view(p, 'Front', (100, 120))");
  EXPECT_EQ(s.text("q.drawing_views(p)[0]['at']"), "(100.0, 120.0)");
}

TEST(ScriptDrawingViews, UpdatesSaveOnlyWhenAViewChanged) {
  ViewsScript s;
  s.run("q.new_drawing(p)");
  std::string before = fileBytes(s.drawing);
  // A drawing with no views has nothing to update through either entry point, and the file is not
  // rewritten.
  EXPECT_EQ(s.text("q.update_drawing(p)"), "{'updated': [], 'left': [], 'failed': []}");
  EXPECT_EQ(s.text("d.update_drawing(p)"), "{'updated': [], 'left': [], 'failed': []}");
  EXPECT_EQ(fileBytes(s.drawing), before);

  s.run("d.add_view(p)");
  // Right after placing, the view matches the design, so nothing is updated.
  EXPECT_EQ(s.text("d.update_drawing(p)"), "{'updated': [], 'left': [], 'failed': []}");
  (void)s.cube(20);
  EXPECT_EQ(s.text("d.update_drawing(p)"), "{'updated': ['Front'], 'left': [], 'failed': []}");
  EXPECT_EQ(s.text("q.drawing_views(p)[0]['size']"), "(20.0, 20.0)");
  // everything=True updates views that did not change as well.
  EXPECT_EQ(s.text("d.update_drawing(p, everything=True)['updated']"), "['Front']");
  EXPECT_EQ(s.text("[v['state'] for v in q.drawing_status(p)]"), "['unlinked']");

  // A closed design refuses both updating and placing views.
  s.ref->design = nullptr;
  EXPECT_EQ(s.raised("d.update_drawing(p)"), "Error: The design is closed.");
  EXPECT_EQ(s.raised("d.add_view(p)"), "Error: The design is closed.");
}

TEST(ScriptDrawingViews, APdfIsWrittenWithoutSavingTheDrawing) {
  ViewsScript s;
  s.run("q.new_drawing(p, ['A4', 'A3'])\nd.add_view(p)");
  const std::string before = fileBytes(s.drawing);
  // Only Sheet2 is written; the PDF check looks at the leading bytes, and the drawing's own bytes
  // stay unchanged.
  s.run("q.export_pdf(p, folder + '/a.pdf', ['Sheet2'])");
  EXPECT_EQ(fileBytes(s.folder.path() / "a.pdf").rfind("%PDF", 0), 0u);
  EXPECT_EQ(fileBytes(s.drawing), before);
}

}  // namespace
}  // namespace torv::kest::script
