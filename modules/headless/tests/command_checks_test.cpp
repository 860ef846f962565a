/*
 * Tests the word checks for the run, mcp and drawing commands, and drawingOutputKind. Words are
 * parsed with parseOptions as the CLI parses them, and each check's Failure text is compared with
 * the expected text. An expected empty text means the check must pass.
 */
#include <gtest/gtest.h>

#include "command_checks.hpp"
#include "torv/headless/failure.hpp"
#include "torv/headless/options.hpp"

namespace torv::kest::headless {
namespace {

// The text of the Failure the check throws; empty when it passes.
template <class Check>
std::string checksRefusal(Check check) {
  // Only Failure is caught; any other exception escapes the helper and fails the test.
  try {
    check();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

Options checksOptions(const std::vector<std::string>& words) {
  // A placeholder word sits at index 0 and first = 1 skips it, so the words are parsed the way
  // they are after a command name.
  std::vector<std::string> args{"command"};
  args.insert(args.end(), words.begin(), words.end());
  return parseOptions(args, 1);
}

TEST(CommandChecks, RunNeedsOneScriptAndAPlaceToSave) {
  const std::string usage =
      "Usage: quorvane-cli run <script.py> [--design <file>] [--save] [--output <file>] [-- <arguments>...]";
  const std::string save = "--save needs --design (the file to save to), or use --output <file>.";
  const struct {
    std::vector<std::string> words;
    std::string says;
  } cases[] = {
      {{}, usage},
      {{"a.py", "b.py"}, usage},
      {{"--save"}, usage},  // the words are counted first
      {{"s.py", "--save"}, save},
      {{"s.py", "--save", "--", "--design", "d.kxdesign"}, save},  // after "--" a word is the script's
      {{"s.py", "--save", "--design", "d.kxdesign"}, ""},
      {{"s.py", "--save", "--output", "o.kxdesign"}, ""},
      {{"s.py", "--", "x", "y"}, ""},
  };
  for (const auto& c : cases) {
    // The expected text labels each case, so a failure shows which case it came from.
    SCOPED_TRACE(c.says);
    const Options options = checksOptions(c.words);
    EXPECT_EQ(checksRefusal([&] { checkRunWords(options); }), c.says);
  }
}

TEST(CommandChecks, McpTakesNoWordsAndIgnoresOptions) {
  EXPECT_EQ(checksRefusal([] { checkMcpWords(checksOptions({"x"})); }), "Usage: quorvane-cli mcp");
  // Option words are not counted, so only a positional word is refused.
  EXPECT_EQ(checksRefusal([] { checkMcpWords(checksOptions({"--design", "d.kxdesign"})); }), "");
}

TEST(CommandChecks, ADrawingIsWrittenAsPdfOrDxfOnly) {
  const std::string usage =
      "Usage: quorvane-cli drawing <drawing.dwg|dxf|kxcad> --output <file.pdf|file.dxf> [--sheet <name>]...";
  EXPECT_EQ(checksRefusal([] { checkDrawingWords(checksOptions({"sheets.dwg", "--sheet", "A"})); }), usage);
  EXPECT_EQ(checksRefusal([] { checkDrawingWords(checksOptions({"--output", "a.pdf"})); }), usage);
  EXPECT_EQ(checksRefusal([] { checkDrawingWords(checksOptions({"s.dxf", "--output", "c.dwg"})); }), "");

  // The extension is matched without regard to case and returned in lower case; a dot inside a
  // folder name is not taken as the extension.
  EXPECT_EQ(drawingOutputKind("all.PDF"), ".pdf");
  EXPECT_EQ(drawingOutputKind("dir.v2/sheets.Dxf"), ".dxf");
  const std::string wrong = "A drawing is written as .pdf or .dxf (the DWG is the drawing itself).";
  // These are refused: a .dwg, a name with no extension, one whose last extension is .txt, and a
  // path ending in a slash.
  for (const char* output : {"c.dwg", "c", "c.pdf.txt", "folder.pdf/"})
    EXPECT_EQ(checksRefusal([&] { (void)drawingOutputKind(output); }), wrong) << output;
}

}  // namespace
}  // namespace torv::kest::headless
