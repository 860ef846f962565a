/*
 * Tests the Design export, render and import bindings by running scripts in a temporary working
 * folder. ExchangeScope builds a 10 mm cube, clears history and makes the folder the working
 * folder, so relative paths in a script land there and `file` can read them back. Refusal tests
 * check the message and that the folder is still empty; export tests also check that no undo step
 * was added. A closed-design test shows that argument words are checked before the design is
 * looked at.
 */
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "joints_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::ReadersOneDesign;
using testing::scriptJointsRaised;
using testing::TempFolder;
using testing::WorkingFolder;
using testing::xactRun;

// Shared by every extension refusal, for paths with no usable extension or an unknown one.
constexpr const char* kExtensionMessage =
    "A design is exported as .step, .stp, .igs, .iges, .stl, .3mf, .dwg, .dxf, or .png / .jpg (a picture): name the "
    "file so.";

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 10 mm cube in the root of a design in `unit`, and a folder the scripts
// work in.
struct ExchangeScope : ReadersOneDesign {
  TempFolder folder;
  WorkingFolder working;

  // The folder name gets an "exchange-" prefix; `unit` sets the design unit, which render section
  // words are read in.
  explicit ExchangeScope(const char* name, const char* unit = "mm")
      : ReadersOneDesign(unit), folder(std::string("exchange-") + name), working(folder.path()) {
    (void)cube(10);
    // Clearing history after building the cube lets tests expect an empty undo list when exports
    // add no step.
    design.clearHistory();
  }
  testing::XactRun run(const std::string& script) { return xactRun(design, script); }
  [[nodiscard]] std::string file(const std::string& name) const { return fileText(folder.path() / name); }
};

TEST(ScriptExchangeBindings, ExportWritesByTheLastExtensionInLowerCase) {
  struct Case {
    const char* path;
    const char* output;
    std::string starts;  // the written file's first bytes
  };
  // Only the last extension counts, in any case: x.tar.stp is STEP. The printed value is the body
  // count for STEP, the triangle count for STL and 3MF, and 0 for pictures; an empty start skips
  // the byte check.
  const Case cases[] = {
      {"x.tar.stp", "1", "ISO-10303-21"},
      {"x.STEP", "1", "ISO-10303-21"},
      {"x.stl", "12", ""},
      {"x.3mf", "12", "PK"},
      {"x.png", "0", "\x89PNG"},
      {"x.JPG", "0", "\xFF\xD8"},
  };
  for (const auto& c : cases) {
    ExchangeScope s("by-extension");
    const auto run = s.run(std::string("print(d.export('") + c.path + "'))\n");
    EXPECT_TRUE(run.ok) << c.path << ": " << run.error;
    EXPECT_EQ(run.output, std::string(c.output) + "\n") << c.path;
    EXPECT_EQ(s.file(c.path).substr(0, c.starts.size()), c.starts) << c.path;
    EXPECT_TRUE(s.design.undoNames().empty()) << c.path;
  }
  ExchangeScope s("stl-size");
  ASSERT_TRUE(s.run("d.export('x.stl')\n").ok);
  // A binary STL has an 84-byte header and count, then 50 bytes per triangle: 84 + 50 * 12 = 684
  // for the cube's twelve triangles.
  EXPECT_EQ(s.file("x.stl").size(), 84u + 50u * 12u);  // binary, twelve triangles
}

TEST(ScriptExchangeBindings, ExportOfIgesCountsBodies) {
  ExchangeScope s("iges");
  const auto run = s.run("print(d.export('x.Igs'))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "1\n");
  const auto text = s.file("x.Igs");
  ASSERT_GT(text.size(), 73u);
  EXPECT_EQ(text[72], 'S');  // the start section of a fixed-column file
}

TEST(ScriptExchangeBindings, ExportRefusals) {
  // A bare ".png" or "pictures/.stl" has no name before the dot and is refused like a missing
  // extension; .dxf and .dwg are known but not yet written.
  const std::pair<const char*, std::string> cases[] = {
      {"noext", kExtensionMessage},
      {".png", kExtensionMessage},
      {"pictures/.stl", kExtensionMessage},
      {"x.bmp", kExtensionMessage},
      {"x.dxf", "Design.export to .dxf is not available yet."},
      {"x.DWG", "Design.export to .dwg is not available yet."},
  };
  for (const auto& [path, message] : cases) {
    ExchangeScope s("refusals");
    const auto run = s.run(scriptJointsRaised(std::string("d.export('") + path + "')"));
    EXPECT_TRUE(run.ok) << path << ": " << run.error;
    EXPECT_EQ(run.output, message + "\n") << path;
    // No refusal leaves a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(s.folder.path())) << path;
  }
}

TEST(ScriptExchangeBindings, WordsAreCheckedBeforeTheDesign) {
  ExchangeScope s("closed");
  pybind11::object design = pybind11::cast(PyDesign{s.ref});
  s.ref->design = nullptr;
  const auto raised = [&](const char* member, pybind11::tuple args, pybind11::dict kwargs = {}) {
    return testing::classesOneRaised([&] { return design.attr(member)(*args, **kwargs); });
  };
  // With the design closed, a bad extension still gets its own message, while a good one reaches
  // the closed-design check.
  EXPECT_EQ(raised("export", pybind11::make_tuple("noext")), kExtensionMessage);
  EXPECT_EQ(raised("export", pybind11::make_tuple("x.step")), "The design is closed.");
  using namespace pybind11::literals;
  // Schema and scope words are case-sensitive and are checked before the design.
  EXPECT_EQ(raised("export_step", pybind11::make_tuple("x.step"), pybind11::dict("schema"_a = "AP214")),
            "\"AP214\" is not a STEP schema: ap203, ap214 or ap242.");
  EXPECT_EQ(raised("export_step", pybind11::make_tuple("x.step")), "The design is closed.");
  EXPECT_EQ(raised("export_stl", pybind11::make_tuple("x.stl"), pybind11::dict("scope"_a = "Body")),
            "\"Body\" is not what an STL export holds: whole, body or component.");
  EXPECT_EQ(raised("triangle_count", pybind11::make_tuple("Body")),
            "\"Body\" is not what an STL export holds: whole, body or component.");
  // A face given as a number is refused by type before the design is looked at.
  EXPECT_EQ(raised("export_face_dxf", pybind11::make_tuple(5, "x.dxf")), "face is a face of a body (a name), not 5.");
  for (const char* member : {"export_iges", "export_3mf", "render"})
    EXPECT_EQ(raised(member, pybind11::make_tuple("x")), "The design is closed.") << member;
  EXPECT_EQ(raised("triangle_count", pybind11::make_tuple()), "The design is closed.");
  EXPECT_EQ(raised("import_step", pybind11::make_tuple("x.step")), "The design is closed.");
}

TEST(ScriptExchangeBindings, ExportDictsAndFilesWithSlashes) {
  ExchangeScope s("dicts");
  // Exports return dicts of counts; a body-scoped STL to "parts" writes one text file per body,
  // named after the body.
  const auto run = s.run(
      "r = d.export_step('a.step', schema='ap242', units='in')\n"
      "print(r)\n"
      "print(d.export_iges('a.igs', brep=False))\n"
      "print(d.export_3mf('a.3mf', angle=10))\n"
      "r = d.export_stl('parts', scope='body', binary=False)\n"
      "print(r['triangles'], r['bodies'], r['files'])\n"
      "print(d.triangle_count(scope='body') == r['triangles'], d.triangle_count(deviation=0.001) >= 12)\n"
      "r = d.export_stl('whole.stl')\n"
      "print(list(r), r['files'][0].endswith('/whole.stl') or r['files'][0] == 'whole.stl')\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "{'bodies': 1, 'assemblies': 0, 'colored_faces': 0, 'files': ['a.step']}\n"
            "{'bodies': 1, 'colored_faces': 0}\n"
            "{'triangles': 12, 'bodies': 1}\n"
            "12 1 ['parts/Cube.stl']\n"
            "True True\n"
            "['triangles', 'bodies', 'files'] True\n");
  // binary=False writes ASCII STL, so the text "solid" appears.
  EXPECT_NE(s.file("parts/Cube.stl").find("solid"), std::string::npos);
  EXPECT_TRUE(s.design.undoNames().empty());
}

TEST(ScriptExchangeBindings, RenderRefusalsInOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"section=((0, 0, 0), (0, 0, 0))", "The section's normal has no direction."},
      {"section=5", "A section is a word (\"xy@5\") or (a point of its plane, its normal)."},
      {"section=(1,)", "A section is a word (\"xy@5\") or (a point of its plane, its normal)."},
      {"section=((0, 0), (0, 0, 1))", "A point of the section's plane is three numbers: (x, y, z)."},
      {"section=((0, 0, 0), [0, 1])", "The section's normal is three numbers: (x, y, z)."},
      {"exploded=99, style='bogus', section=5", "There is no such exploded view."},
      {"direction=[1, 2]", "A direction is three numbers: (x, y, z)."},
      {"analysis='Draft'", nullptr},
      {"style='bogus'", nullptr},
      {"width=1 << 40", nullptr},
      {"transparent=True, path='p.jpg'", "A JPEG has no transparency: write the picture as a .png."},
      {"path='p.bmp'", "A picture is written as .png, .jpg or .jpeg: name the file so."},
      {"exploded=-1", "TypeError"},
  };
  for (const auto& [arguments, message] : cases) {
    ExchangeScope s("render-refusals");
    std::string call = std::string("d.render(") + arguments + ")";
    // Without a path argument the call is given 'p.png' as its path.
    if (call.find("path=") == std::string::npos) call = std::string("d.render('p.png', ") + arguments + ")";
    const auto run = s.run(scriptJointsRaised(call));
    EXPECT_TRUE(run.ok) << arguments << ": " << run.error;
    if (message)
      EXPECT_EQ(run.output, std::string(message) + "\n") << arguments;
    else
      EXPECT_NE(run.output, "no error\n") << arguments;  // the picture's own refusal
    // Every refusal leaves the folder empty, so no partial picture is written.
    EXPECT_TRUE(std::filesystem::is_empty(s.folder.path())) << arguments;
  }
}

TEST(ScriptExchangeBindings, RenderSectionWordsCountInTheDesignUnit) {
  ExchangeScope inches("render-inches", "in");
  ASSERT_TRUE(inches.run("d.render('a.png', width=64, height=48, section='xy@0.2')\n"
                         "d.render('b.png', width=64, height=48, section='xy@5')\n"
                         "d.render('c.png', width=64, height=48, section=((0, 0, 0.2), (0, 0, 1)))\n")
                  .ok);
  ExchangeScope millimetres("render-millimetres");
  ASSERT_TRUE(millimetres.run("d.render('a.png', width=64, height=48, section='xy@5.08')\n"
                              "d.render('b.png', width=64, height=48)\n")
                  .ok);
  // 0.2 in is 5.08 mm; 5 in is above the 10 mm cube, which is then whole.
  EXPECT_EQ(inches.file("a.png"), millimetres.file("a.png"));
  EXPECT_EQ(inches.file("c.png"), millimetres.file("a.png"));
  EXPECT_EQ(inches.file("b.png"), millimetres.file("b.png"));
  EXPECT_NE(millimetres.file("a.png"), millimetres.file("b.png"));
}

TEST(ScriptExchangeBindings, RenderShowsAnExplodedView) {
  testing::ScriptJointsAssembly a;
  TempFolder folder("exchange-render-exploded");
  WorkingFolder working(folder.path());
  const auto run = a.run(
      "v = c.add_exploded_view('Apart')\n"
      "d.explode(v, o2, (0, 0, 40))\n"
      "d.render('plain.png', width=64, height=48)\n"
      "d.render('zero.png', width=64, height=48, exploded=0)\n"
      "d.render('apart.png', width=64, height=48, exploded=v)\n");
  ASSERT_TRUE(run.ok) << run.error;
  // exploded=0 renders like no exploded view, while the view made in the script changes the
  // picture.
  EXPECT_EQ(fileText(folder.path() / "plain.png"), fileText(folder.path() / "zero.png"));
  EXPECT_NE(fileText(folder.path() / "plain.png"), fileText(folder.path() / "apart.png"));
}

TEST(ScriptExchangeBindings, ImportsIntoTheDesign) {
  ExchangeScope s("imports");
  const auto run = s.run(
      "d.export('cube.step')\nd.export('cube.igs')\nd.export('cube.stl')\n"
      "r = d.import_step('cube.step')\n"
      "print(list(r), r['component'].name, r['bodies'], d.undo_names[0])\n"
      "r = d.import_iges('cube.igs', into=r['component'], heal=False)\n"
      "print(list(r), r['bodies'], d.undo_names[0])\n"
      "r = d.import_stl('cube.stl', units='cm')\n"
      "print(list(r), r['triangles'], r['solid'], r['body'].name != '', d.undo_names[0])\n" +
      scriptJointsRaised("d.import_stl('cube.stl', None)") +
      scriptJointsRaised("d.import_stl('cube.stl', into=5)") +
      scriptJointsRaised("d.import_step('missing.step')") + "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  const auto lines = run.output;
  EXPECT_EQ(lines.substr(0, lines.find("TypeError")),
            "['component', 'components', 'occurrences', 'bodies', 'colored_faces', 'warnings'] cube 1 "
            "Import cube.step\n"
            "['component', 'bodies', 'solids', 'warnings'] 1 Import cube.igs\n"
            "['component', 'body', 'triangles', 'solid', 'warnings'] 12 True True Import cube.stl\n");
  // A None path and into=5 fail argument conversion, and a missing file fails with RuntimeError.
  EXPECT_NE(lines.find("TypeError\nRuntimeError\n"), std::string::npos) << lines;
  // Only the three successful imports add steps.
  EXPECT_EQ(lines.substr(lines.size() - 2), "3\n") << lines;
  EXPECT_FALSE(s.design.needsRegen());
}

TEST(ScriptExchangeBindings, SolidsDrawingsAreNotAvailableYet) {
  ExchangeScope s("solids");
  // Face export checks the face's type before reporting that it is not available; import_solids
  // with into='root' fails with RuntimeError.
  const auto run = s.run(scriptJointsRaised("d.export_solids('x.dwg')") +
                         scriptJointsRaised("d.export_face_dxf(d.bodies[0].faces()[0], 'x.dxf')") +
                         scriptJointsRaised("d.export_face_dxf('top', 'x.dxf')") +
                         scriptJointsRaised("d.import_solids('x.dxf')") +
                         scriptJointsRaised("d.import_solids('x.dxf', into='root')"));
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "Design.export_solids is not available yet.\n"
            "Design.export_face_dxf is not available yet.\n"
            "face is a face of a body (a name), not 'top'.\n"
            "Design.import_solids is not available yet.\n"
            "RuntimeError\n");
  EXPECT_TRUE(s.design.undoNames().empty());
}

TEST(ScriptExchangeBindings, ModuleImportsMakeANewDesignBesideTheCurrentOne) {
  ExchangeScope s("new-designs");
  // A single open facet, which imports as a body with a warning.
  s.folder.write("open.stl",
                 "solid open\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 10 0 0\n"
                 "   vertex 0 10 0\n  endloop\n endfacet\nendsolid open\n");
  const auto run = s.run(
      "import warnings\n"
      "d.export('cube.step')\nd.export('cube.igs')\n"
      "for n in (q.import_step('cube.step'), q.import_iges('cube.igs', heal=False)):\n"
      "    print(type(n).__name__, n != d, len(n.bodies), n.path, q.design() == d)\n"
      "with warnings.catch_warnings(record=True) as caught:\n"
      "    warnings.simplefilter('always')\n"
      "    n = q.import_stl('open.stl', units='in')\n"
      "print(len(n.bodies), len(caught), caught[0].category.__name__ if caught else '')\n"
      "with warnings.catch_warnings(record=True) as caught:\n"
      "    warnings.simplefilter('always')\n"
      "    try:\n        q.import_step('missing.step')\n    except q.Error:\n        print('refused')\n"
      "print(len(caught), len(d.bodies), d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  // Module-level imports return a new Design with no path and leave d as the current design; the
  // open STL gives one UserWarning, and a missing STEP raises q.Error without a warning and
  // without touching d.
  EXPECT_EQ(run.output,
            "Design True 1 None True\nDesign True 1 None True\n1 1 UserWarning\nrefused\n0 1 []\n");
}

}  // namespace
}  // namespace torv::kest::script
