/*
 * Tests the drawing command, which reads a drawing and writes it either as a PDF of some or all of
 * its sheets or as a DXF. Helpers build inputs in a temporary folder: a bare DXF that opens with
 * two default sheets, and a saved drawing whose shaded view links to a design stored beside it.
 * Each test runs the command and checks the exit code, the exact message and the bytes written. A
 * sorted folder listing shows that no stray or temporary file was left. The refusals fix the order
 * of checks: the words first, then opening the drawing, then the kind of output, then writing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/placed_view.hpp"
#include "torv/drawing/view_services.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design_file.hpp"

namespace torv::kest::headless::testing {
namespace {

namespace fs = std::filesystem;

// A DXF with entities only: it opens with the two default sheets, Layout1
// and Layout2.
std::string cliDrawingDxf(const TempFolder& folder, const std::string& name = "sheets.dxf") {
  const std::string path = folder.file(name);
  // The smallest group-code stream: one empty ENTITIES section and EOF, with no tables or layouts,
  // so the reader supplies its default sheets.
  std::ofstream(path) << "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n";
  return path;
}

std::string cliDrawingRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary so PDF bytes arrive unchanged; a missing file gives an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> cliDrawingNames(const TempFolder& folder) {
  std::vector<std::string> names;
  // The folder's path is found as the parent of a file path inside it. The listing is sorted so
  // comparisons do not depend on directory order.
  for (const auto& entry : fs::directory_iterator(fs::path(folder.file("x")).parent_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CliDrawing, WritesEveryOrTheNamedSheetsAsPdfPages) {
  TempFolder folder;
  const std::string source = cliDrawingDxf(folder);
  const struct {
    std::vector<std::string> sheets;
    const char* output;
    const char* line;
    const char* count;
  } cases[] = {
      {{}, "all.PDF", " pages to ", "/Count 2 "},
      {{"Layout2"}, "one.pdf", " page to ", "/Count 1 "},
      {{"Layout2", "Layout1"}, "two.pdf", " pages to ", "/Count 2 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    // "all.PDF" has an upper-case extension and is still written as a PDF.
    const std::string output = folder.file(c.output);
    std::vector<std::string> args{"drawing", source, "--output", output};
    // Each named sheet adds a "--sheet" pair, so the sheets keep the order given.
    for (const std::string& sheet : c.sheets) args.insert(args.end(), {"--sheet", sheet});
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // With no --sheet every sheet is written, which is 2 for the default DXF. {"Layout2"} gives
    // "1" with " page", and {"Layout2", "Layout1"} gives "2" with " pages".
    const std::string pages = c.sheets.empty() ? "2" : std::to_string(c.sheets.size());
    EXPECT_EQ(r.out, "Wrote " + pages + c.line + output + "\n");
    const std::string pdf = cliDrawingRead(output);
    // rfind from position 0 only matches at the start, so this checks that the file begins with
    // the PDF header.
    EXPECT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
    // The page tree's /Count gives the number of pages; the trailing space keeps "/Count 2" from
    // matching a longer number.
    EXPECT_NE(pdf.find(c.count), std::string::npos);
    // The title is the output's name without its extension.
    const std::string stem = fs::path(c.output).stem().string();
    // For "all.PDF" the stem is "all", so the title must read "/Title (all)".
    EXPECT_NE(pdf.find("/Title (" + stem + ")"), std::string::npos);
  }
}

// A drawing plan.kxcad with one shaded front view of part.kxdesign, a
// block saved beside it.
std::string cliDrawingShaded(const TempFolder& folder) {
  DesignBench b;
  (void)ok(b.d.addBody(b.d.root, ok(geom::makeBox(geom::Frame{}, 10, 5, 2)), "Block"));
  const std::string design = b.saved(folder);
  // The link takes the design's identifier and stamp as read back from the saved file, together
  // with its bare file name.
  const auto stamp = ok(model::readDesignStamp(design));
  drawing::ViewLink link;
  // A bare name, which the command resolves against the drawing's folder, as the following test
  // shows.
  link.design = "part.kxdesign";
  link.designId = stamp.design;
  link.stamp = stamp.stamp;
  link.definition = R"({"toEye": [0, -1, 0], "up": [0, 0, 1], "style": "shaded"})";
  auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"Sheet1", "A4", false}});
  EXPECT_FALSE(core::isError(made));
  // An empty path is returned so the test fails on the EXPECT above instead of using a bad value.
  if (core::isError(made)) return {};
  drawing::DrawingFile& file = core::valueOf(made);
  const auto definition = drawing::definitionFromJson(link.definition);
  EXPECT_TRUE(definition.has_value());
  // Placed with its curves: a view without any has nothing to shade.
  if (definition) {
    // Curves come from the in-memory design; the command later repaints the shading from the saved
    // file.
    auto curves = drawing::computeView(b.d, *definition);
    EXPECT_FALSE(core::isError(curves));
    if (!core::isError(curves))
      (void)ok(drawing::placeView(file, "Sheet1", "Front", *definition, std::move(core::valueOf(curves)), {100, 100},
                                  link));
  }
  const std::string path = folder.file("plan.kxcad");
  (void)ok(file.save(path));
  return path;
}

TEST(CliDrawing, ShadedViewsArePaintedFromTheDesignFilesBesideTheDrawing) {
  TempFolder folder;
  const std::string source = cliDrawingShaded(folder);
  const std::string shaded = folder.file("shaded.pdf");
  Ran r = runCli({"drawing", source, "--output", shaded});
  ASSERT_EQ(r.code, 0) << r.err;
  // An image object in the PDF is the painted shading.
  EXPECT_NE(cliDrawingRead(shaded).find("/Subtype /Image"), std::string::npos);

  // Without the design the view keeps its line work and the PDF is still
  // written.
  fs::remove(folder.file("part.kxdesign"));
  // With the design file removed, the command still exits 0 and writes one page, but without an
  // image object.
  const std::string bare = folder.file("bare.pdf");
  r = runCli({"drawing", source, "--output", bare});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote 1 page to " + bare + "\n");
  EXPECT_EQ(cliDrawingRead(bare).find("/Subtype /Image"), std::string::npos);
}

TEST(CliDrawing, TheOutputWordIsReportedAsGiven) {
  TempFolder folder;
  const std::string source = cliDrawingDxf(folder);
  const fs::path before = fs::current_path();
  // Relative words are resolved against the working folder, which is restored straight after the
  // run and before the checks.
  fs::current_path(fs::path(source).parent_path());
  const Ran r = runCli({"drawing", "sheets.dxf", "--output", "./out.pdf", "--sheet", "Layout1"});
  fs::current_path(before);
  EXPECT_EQ(r.code, 0) << r.err;
  // The message echoes "./out.pdf" as typed, not a resolved path.
  EXPECT_EQ(r.out, "Wrote 1 page to ./out.pdf\n");
  EXPECT_TRUE(fs::is_regular_file(folder.file("out.pdf")));
}

TEST(CliDrawing, AFailedPdfLeavesTheTargetAsItWas) {
  TempFolder folder;
  const std::string source = cliDrawingDxf(folder);
  const std::string output = folder.file("out.pdf");
  std::ofstream(output) << "old";
  // Layout1 exists but Nope does not, so the whole write fails instead of producing a one-page
  // PDF.
  const Ran r = runCli({"drawing", source, "--output", output, "--sheet", "Layout1", "--sheet", "Nope"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "The PDF could not be written: the drawing has no sheet \"Nope\".\n");
  EXPECT_EQ(cliDrawingRead(output), "old");
  // The old file keeps its contents, and the listing shows no temporary file was left beside it.
  EXPECT_EQ(cliDrawingNames(folder), (std::vector<std::string>{"out.pdf", "sheets.dxf"}));
}

// The command writes the DXF through the drawing's own save, which replaces
// the target; a save that fails is passed on with nothing written.
TEST(CliDrawing, ADxfOutputGoesThroughTheDrawingsSave) {
  TempFolder folder;
  // A sheet with an empty name in A3. After the DXF is written it reads back as "Sheet1" sized
  // "ISO A3".
  auto made = drawing::DrawingFile::create(drawing::Standard::iso, {{"", "A3", true}});
  ASSERT_FALSE(core::isError(made));
  const std::string source = folder.file("sheets.kxcad");
  ASSERT_FALSE(core::isError(std::get<drawing::DrawingFile>(made).save(source)));
  const std::string output = folder.file("sheets.dxf");
  std::ofstream(output) << "old";
  // A DXF output carries the whole drawing, so --sheet is accepted and ignored.
  const Ran r = runCli({"drawing", source, "--output", output, "--sheet", "Ignored"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The DXF message has no page count, unlike the PDF one.
  EXPECT_EQ(r.out, "Wrote " + output + "\n");
  EXPECT_EQ(r.err, "");
  // The old "sheets.dxf" was replaced in place, with no extra file beside it.
  EXPECT_EQ(cliDrawingNames(folder), (std::vector<std::string>{"sheets.dxf", "sheets.kxcad"}));
  auto opened = drawing::DrawingFile::open(output);
  ASSERT_FALSE(core::isError(opened)) << core::errorOf(opened).message;
  const auto sheets = core::valueOf(opened).sheets();
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].name, "Sheet1");
  EXPECT_EQ(sheets[0].size, "ISO A3");

  // The "absent" folder is never created, so the drawing's save cannot write there.
  const std::string nowhere = folder.file("absent") + "/sheets.dxf";
  const Ran failed = runCli({"drawing", source, "--output", nowhere});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  // The save's own message is passed on after the command's prefix.
  EXPECT_EQ(failed.err, "The DXF could not be written: sheets.dxf: it cannot be written beside " + nowhere + ".\n");
  EXPECT_EQ(cliDrawingNames(folder), (std::vector<std::string>{"sheets.dxf", "sheets.kxcad"}));
}

TEST(CliDrawing, OnlyPdfAndDxfAreWrittenAndNothingElseIs) {
  TempFolder folder;
  const std::string source = cliDrawingDxf(folder, "s.dxf");
  // The extension is compared without regard to case ("c.DWG"), and a name with no extension is
  // refused the same way.
  for (const char* output : {"c.dwg", "c.DWG", "c.dwt", "c.png", "c"}) {
    SCOPED_TRACE(output);
    const Ran r = runCli({"drawing", source, "--output", folder.file(output)});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "A drawing is written as .pdf or .dxf (the DWG is the drawing itself).\n");
    // The listing stays at the source alone, so nothing was written for any refused output.
    EXPECT_EQ(cliDrawingNames(folder), std::vector<std::string>{"s.dxf"});
  }
}

TEST(CliDrawing, AnUnreadableDrawingIsReportedBeforeTheOutputsKind) {
  TempFolder folder;
  const std::string missing = folder.file("absent.dxf");
  const std::string notes = folder.file("notes.txt");
  std::ofstream(notes) << "hello";
  const struct {
    std::string source;
    std::string says;
  } cases[] = {
      {missing, "The drawing cannot be opened: " + missing + " cannot be found.\n"},
      {notes, "The drawing cannot be opened: notes.txt: a drawing is a .dwg, .dxf, .dwt or .kxcad file.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // The output "c.dwg" would itself be refused, so getting the opening error shows the drawing
    // is judged first.
    const Ran r = runCli({"drawing", c.source, "--output", folder.file("c.dwg")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.says);
  }
  // Only the notes file remains: a missing or wrongly named source writes nothing.
  EXPECT_EQ(cliDrawingNames(folder), std::vector<std::string>{"notes.txt"});
}

TEST(CliDrawing, WordsAreCheckedBeforeTheDrawingIsOpened) {
  const std::string usage =
      "Usage: quorvane-cli drawing <drawing.dwg|dxf|kxcad> --output <file.pdf|file.dxf> [--sheet <name>]...\n";
  // The first case lacks --output, the second lacks a source and the third has two. Each gets the
  // usage line, and "absent.dwg" is never reported missing, so the words are judged before any
  // file is opened.
  const std::vector<std::string> cases[] = {
      {"drawing", "absent.dwg", "--sheet", "A"},
      {"drawing", "--output", "a.pdf"},
      {"drawing", "a.dxf", "b.dxf", "--output", "a.pdf"},
  };
  for (const auto& args : cases) {
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, usage);
  }
}

}  // namespace
}  // namespace torv::kest::headless::testing
