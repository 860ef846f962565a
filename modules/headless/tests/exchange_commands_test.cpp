/*
 * Tests the export, render and import commands, which move a design to and from other file
 * formats. One fixture saves a 10 mm cube design. Another saves the same cube with an extra
 * feature of a type the running program lacks, so that feature stays in error once opened.
 * Refusals go through a shared helper that expects code 1, nothing on the output stream and one
 * exact error line. Successes are checked by the "Wrote" or "Read" summary and by the bytes
 * written. The tests also fix when each check happens: words and format before the design is
 * opened, options after opening but before writing, and features in error as exit code 2 only
 * after the output exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::headless::testing {
namespace {

using ExchangeJson = nlohmann::ordered_json;

// A design with one 10 mm cube, saved in the folder.
std::string exchangeCube(const TempFolder& folder) {
  DesignBench b;
  (void)ok(b.d.addBody(b.d.root, ok(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Cube"));
  // Writes cube.kxdesign into the folder and returns its path.
  return b.saved(folder, "cube.kxdesign");
}

// The cube again, saved by a program that also knows the type "zzz", which
// this one lacks: its feature stays in error.
std::string exchangeCubeInError(const TempFolder& folder) {
  model::FeatureRegistry other;
  // The other registry holds the model's own types plus "zzz". A design saved from it carries a
  // feature that the command's default registry cannot compute when it opens the file.
  model::registerModelTypes(other);
  model::FeatureType zzz;
  zzz.key = "zzz";
  zzz.label = "Zzz";
  zzz.compute = [](model::RegenContext&) -> core::Result<bool> { return true; };
  EXPECT_FALSE(core::isError(other.add(zzz)));
  model::Design d(other);
  (void)ok(d.addBody(d.root, ok(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Cube"));
  (void)ok(d.addFeature("zzz", d.root, {}, "Odd"));
  const std::string path = folder.file("odd.kxdesign");
  // Saved with the registry that knows "zzz"; the commands later open it with their own registry.
  saveDesignFile(d, path);
  return path;
}

std::string exchangeBytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height from a PNG's header.
std::pair<std::uint32_t, std::uint32_t> exchangePngSize(const std::string& path) {
  const std::string bytes = exchangeBytesOf(path);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, so width and
  // height are big-endian 32-bit values at offsets 16 and 20. Data shorter than 24 bytes gives {0,
  // 0}.
  if (bytes.size() < 24) return {0, 0};
  const auto at = [&](std::size_t i) {
    // Each char goes through uint8_t first so that a byte above 127 is not sign-extended before
    // the shift.
    return std::uint32_t(std::uint8_t(bytes[i])) << 24 | std::uint32_t(std::uint8_t(bytes[i + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[i + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[i + 3]));
  };
  return {at(16), at(20)};
}

struct ExchangeCase {
  std::vector<std::string> args;
  std::string says;
};

void expectRefusals(const std::vector<ExchangeCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Ran r = runCli(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    // The helper adds the newline, so the cases give each message without it.
    EXPECT_EQ(r.err, c.says + "\n");
  }
}

// The design named does not exist: each refusal must come before it is opened.
TEST(ExportCommand, TheFormatIsJudgedBeforeTheDesignIsOpened) {
  const std::string say = "Say which format: --format step, iges, stl, 3mf, png, jpg, dxf or dwg, or name the output so.";
  // "out" has no extension and "out." an empty one, so both ask for a format. "a.XYZ" and "OBJ"
  // are quoted in lower case, and --format overrides the ".step" extension. DXF and DWG are known
  // names but refused with a shorter format list. A missing --output or a missing design gives the
  // usage line.
  expectRefusals({
      {{"export", "missing.kxdesign", "--output", "out"}, say},
      {{"export", "missing.kxdesign", "--output", "out."}, say},
      {{"export", "missing.kxdesign", "--output", "a.XYZ"},
       "\"xyz\" cannot be exported yet. Formats: step, iges, stl, 3mf, png, jpg, dxf, dwg."},
      {{"export", "missing.kxdesign", "--output", "a.step", "--format", "OBJ"},
       "\"obj\" cannot be exported yet. Formats: step, iges, stl, 3mf, png, jpg, dxf, dwg."},
      {{"export", "missing.kxdesign", "--output", "a.dxf"},
       "Exporting a design to DXF is not available yet. Formats: step, iges, stl, 3mf, png, jpg."},
      {{"export", "missing.kxdesign", "--output", "drawing", "--format", "DWG"},
       "Exporting a design to DWG is not available yet. Formats: step, iges, stl, 3mf, png, jpg."},
      {{"export", "missing.kxdesign"},
       "Usage: quorvane-cli export <design> --output <file> [--format step|iges|stl|3mf|png|jpg|dxf|dwg]"},
      {{"export", "--output", "a.step"},
       "Usage: quorvane-cli export <design> --output <file> [--format step|iges|stl|3mf|png|jpg|dxf|dwg]"},
  });
}

TEST(ExportCommand, OptionsAreReadAfterOpeningAndBeforeWriting) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  // Empty text, a letter, an overflowing "1e999" and "nan" all get the same message, so a number
  // has to parse and be finite.
  const std::string numbers = "--deviation and --angle take numbers (millimetres, degrees).";
  expectRefusals({
      {{"export", cube, "--output", folder.file("a.step"), "--schema", "ap209"},
       "\"ap209\" is not a STEP schema: ap203, ap214 or ap242."},
      {{"export", cube, "--output", folder.file("a.stl"), "--angle", "x"}, numbers},
      {{"export", cube, "--output", folder.file("a.stl"), "--deviation", ""}, numbers},
      {{"export", cube, "--output", folder.file("a.3mf"), "--deviation", "1e999"}, numbers},
      {{"export", cube, "--output", folder.file("a.3mf"), "--angle", "nan"}, numbers},
  });
  // None of the outputs exists, so each refusal came before any writing.
  for (const char* name : {"a.step", "a.stl", "a.3mf"}) EXPECT_FALSE(std::filesystem::exists(folder.file(name)));
}

TEST(ExportCommand, EachFormatWritesItsFileAndSaysWhatItHolds) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  const struct {
    std::vector<std::string> extra;
    std::string output;
    std::string line;  // after "Wrote " + the output word
  } cases[] = {
      {{}, "part.STP", " (1 body)"},
      {{"--schema", "AP242", "--units", "in"}, "part.step", " (1 body)"},
      {{}, "part.igs", " (1 body, B-rep solids, in mm)"},
      {{"--faces", "--units", "cm"}, "part.iges", " (1 body, trimmed surfaces, in cm)"},
      {{"--ascii", "--deviation", " 0.05mm", "--angle", "+15"}, "part.stl", " (12 triangles)"},
      {{}, "part.3mf", " (1 body, 12 triangles)"},
      {{"--format", "step"}, "noextension", " (1 body)"},
  };
  // Extensions match in any case (".STP"), and --format stands in for a missing one. A deviation
  // with a leading blank and unit (" 0.05mm") and an angle of "+15" are accepted. The cube's 6
  // faces split into 2 triangles each, hence 12 triangles.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    std::vector<std::string> args{"export", cube, "--output", folder.file(c.output)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "Wrote " + folder.file(c.output) + c.line + "\n");
  }
  // The file starts with the ISO 10303-21 header, and the schema asked in upper case appears as
  // "AP242" in the second file.
  EXPECT_EQ(exchangeBytesOf(folder.file("part.STP")).rfind("ISO-10303-21;", 0), 0u);
  EXPECT_NE(exchangeBytesOf(folder.file("part.step")).find("AP242"), std::string::npos);
  // An ASCII STL begins with "solid", which --ascii asks for.
  EXPECT_EQ(exchangeBytesOf(folder.file("part.stl")).rfind("solid", 0), 0u);  // --ascii
}

TEST(ExportCommand, PerComponentAndPerBodyWriteFolders) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  // --per-component picks STEP before the extension is looked at.
  const Ran step = runCli({"export", cube, "--output", folder.file("part.stl"), "--per-component"});
  // The ".stl" name still gets STEP and becomes a folder holding one file for the one component.
  EXPECT_EQ(step.code, 0) << step.err;
  EXPECT_EQ(step.out, "Wrote 1 file to " + folder.file("part.stl") + " (1 body)\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("part.stl")));

  // --per-body writes a folder as well, reported with a triangle total instead of a file count.
  const Ran stl = runCli({"export", cube, "--output", folder.file("bodies"), "--per-body"});
  EXPECT_EQ(stl.code, 0) << stl.err;
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("bodies")));
  EXPECT_EQ(stl.out, "Wrote " + folder.file("bodies") + " (12 triangles)\n");
}

TEST(ExportCommand, FeaturesInErrorGiveExitTwoAfterTheFileIsWritten) {
  TempFolder folder;
  const std::string odd = exchangeCubeInError(folder);
  // The STEP file is written first; the feature in error is then listed on the error stream and
  // the code becomes 2.
  const Ran r = runCli({"export", odd, "--output", folder.file("odd.step")});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "Wrote " + folder.file("odd.step") + " (1 body)\n");
  EXPECT_NE(r.err.find("Error: Odd: "), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(folder.file("odd.step")));
}

TEST(ExportCommand, APictureFollowsTheOutputsExtension) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  // The ".JPEG" extension picks JPEG in any case, and the file starts with the JPEG start-of-image
  // marker FF D8.
  const Ran r = runCli({"export", cube, "--output", folder.file("part.JPEG"), "--size", "64x48"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote " + folder.file("part.JPEG") + "\n");
  EXPECT_EQ(exchangeBytesOf(folder.file("part.JPEG")).substr(0, 2), "\xFF\xD8");
}

TEST(RenderCommand, RefusesOptionsItCannotReadBeforeWriting) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  const std::string png = folder.file("a.png");
  // Builds the exact refusal that quotes a size back as given.
  const auto notSize = [](const std::string& v) {
    return "\"" + v + "\" is not a size: write it as <width>x<height>, for example 1200x800.";
  };
  // A size must be digits, a lower-case x, then digits with nothing after. "X", "px", a missing
  // height, a trailing blank and a width too large to hold are all refused. A quality of "0"
  // parses but fails the JPEG range, and --transparent is refused when the target is a JPEG.
  expectRefusals({
      {{"render", cube}, "Usage: quorvane-cli render <design> --output <file.png> [--view <view>] [--style <style>] "
                         "[--size <W>x<H>] [--section <plane>] [--analysis <name>]"},
      {{"render", cube, "--output", png, "--size", "1920X1080"}, notSize("1920X1080")},
      {{"render", cube, "--output", png, "--size", "1920x1080px"}, notSize("1920x1080px")},
      {{"render", cube, "--output", png, "--size", "1920"}, notSize("1920")},
      {{"render", cube, "--output", png, "--size", "640x480 "}, notSize("640x480 ")},
      {{"render", cube, "--output", png, "--size", "99999999999x10"}, notSize("99999999999x10")},
      {{"render", cube, "--output", png, "--quality", "x"}, "--quality takes a number from 1 to 100."},
      {{"render", cube, "--output", png, "--quality", "0"}, "A JPEG's quality is from 1 to 100."},
      {{"render", cube, "--output", folder.file("a.jpg"), "--transparent"},
       "A JPEG has no transparency: write the picture as a .png."},
  });
  EXPECT_FALSE(std::filesystem::exists(png));
  // The renderer judges the range, and an unknown style or view, itself.
  for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
           {"--size", "8x8"}, {"--style", "cartoon"}, {"--view", "sideways"}, {"--analysis", "Zebra"}}) {
    // These words pass the command's own parsing and are refused later by the renderer. Only code
    // 1 and a non-empty error are checked, since the wording is the renderer's.
    std::vector<std::string> args{"render", cube, "--output", png};
    args.insert(args.end(), extra.begin(), extra.end());
    const Ran r = runCli(args);
    EXPECT_EQ(r.code, 1) << extra[0];
    EXPECT_NE(r.err, "") << extra[0];
  }
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(RenderCommand, WritesThePictureAtTheSizeAsked) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  const std::string png = folder.file("a.png");
  // Blanks before either number are allowed; text after the quality is not looked at.
  const Ran r = runCli({"render", cube, "--output", png, "--size", " 64x\t48", "--quality", "95abc", "--style",
                        "wireframe", "--section", "xy@5", "--analysis", "zebra", "--transparent"});
  // " 64x\t48" shows that blanks, including a tab, are skipped before each number, and "95abc" is
  // read as 95.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote " + png + "\n");
  // The PNG header gives 64 by 48, the size asked.
  EXPECT_EQ(exchangePngSize(png), std::make_pair(64u, 48u));
}

TEST(RenderCommand, FeaturesInErrorStillGiveThePicture) {
  TempFolder folder;
  const std::string odd = exchangeCubeInError(folder);
  const std::string png = folder.file("odd.png");
  const Ran r = runCli({"render", odd, "--output", png, "--size", "32x32"});
  // The picture is still written at the size asked, and the feature in error turns the code into
  // 2.
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "Wrote " + png + "\n");
  EXPECT_NE(r.err.find("Error: Odd: "), std::string::npos) << r.err;
  EXPECT_EQ(exchangePngSize(png), std::make_pair(32u, 32u));
}

TEST(ImportCommand, ReadsWhatExportWroteAndSavesWhenAsked) {
  TempFolder folder;
  const std::string cube = exchangeCube(folder);
  const std::string step = folder.file("part.STEP");
  // The upper-case ".STEP" name is still written as STEP, ready to be read back.
  ASSERT_EQ(runCli({"export", cube, "--output", step}).code, 0);

  const Ran read = runCli({"import", step});
  EXPECT_EQ(read.code, 0) << read.err;
  // Without --output nothing is saved, and the summary gives the counts read: 1 body, 0
  // components.
  EXPECT_EQ(read.out, "Read " + step + " (1 body, 0 components)\n");

  const std::string saved = folder.file("imported.kxdesign");
  const Ran wrote = runCli({"import", step, "--output", saved, "--json"});
  EXPECT_EQ(wrote.code, 0) << wrote.err;
  // ordered_json keeps keys in the order parsed, so the list checks the order the command writes
  // them, ending with "written".
  const ExchangeJson json = ExchangeJson::parse(wrote.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"bodies", "solids", "components", "occurrences", "colored_faces",
                                            "warnings", "written"}));
  EXPECT_EQ(json["bodies"], 1);
  EXPECT_EQ(json["solids"], 1);
  EXPECT_EQ(json["written"], saved);
  // The saved design reports a volume of 1000 mm³, which is 10 × 10 × 10, so the cube's size
  // survived the round trip.
  EXPECT_NE(runCli({"massprops", saved}).out.find("Volume:    1000 millimetre^3\n"), std::string::npos);

  // The extension is compared in lower case.
  const std::string igs = folder.file("part.IGS");
  ASSERT_EQ(runCli({"export", cube, "--output", igs}).code, 0);
  // ".IGS" is matched in lower case and read as IGES.
  const Ran iges = runCli({"import", igs});
  EXPECT_EQ(iges.code, 0) << iges.err;
  EXPECT_EQ(iges.out, "Read " + igs + " (1 body, 0 components)\n");
}

TEST(ImportCommand, AnStlThatDoesNotCloseWarnsAndExitsTwo) {
  TempFolder folder;
  const std::string stl = folder.file("tri.stl");
  std::ofstream(stl) << "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                        "   vertex 0 1 0\n  endloop\n endfacet\nendsolid t\n";
  // A single facet encloses no volume, so it is read as a surface, with a warning and code 2.
  const Ran text = runCli({"import", stl});
  EXPECT_EQ(text.code, 2);
  EXPECT_EQ(text.out, "Read " + stl + " (1 triangle, a surface)\n");
  EXPECT_EQ(text.err.rfind("Warning: ", 0), 0u) << text.err;

  // With --json the warning moves into the document's "warnings" array, the error stream stays
  // empty, and "written" is empty because no --output was given.
  const Ran json = runCli({"import", stl, "--units", "in", "--json"});
  EXPECT_EQ(json.code, 2);
  EXPECT_EQ(json.err, "");  // the warnings are inside the document
  const ExchangeJson doc = ExchangeJson::parse(json.out);
  EXPECT_EQ(doc["triangles"], 1);
  EXPECT_EQ(doc["solid"], false);
  EXPECT_EQ(doc["warnings"].size(), 1u);
  EXPECT_EQ(doc["written"], "");
}

TEST(ImportCommand, RefusalsSayWhyAndWriteNothing) {
  TempFolder folder;
  const std::string saved = folder.file("x.kxdesign");
  // "plan.DXF" does not exist, so DXF and DWG are refused by extension before any file is looked
  // for.
  expectRefusals({
      {{"import"}, "Usage: quorvane-cli import <file.step|file.igs|file.stl|file.dxf|file.dwg> "
                   "[--output <design.kxdesign>] [--units <unit>] [--json]"},
      {{"import", "plan.DXF", "--output", saved}, "Importing a DXF drawing is not available yet. Files: step, iges, stl."},
      {{"import", "plan.dwg"}, "Importing a DWG drawing is not available yet. Files: step, iges, stl."},
  });
  // Anything else is read as STEP, and the STEP reader refuses it.
  const std::string text = folder.file("data.txt");
  std::ofstream(text) << "not a model\n";
  // A ".txt" file is handed to the STEP reader, whose refusal gives code 1, and the --output
  // design is not created.
  const Ran r = runCli({"import", text, "--output", saved});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(saved));
}

}  // namespace
}  // namespace torv::kest::headless::testing
