/*
 * Tests how the command-line entry point turns its words into an exit code and text on the output
 * and error streams. runCli returns the code with both streams captured, while the last test calls
 * run directly with streams of its own. Help and version answer without reading later words, and
 * every refusal goes to the error stream alone with code 1. Each run registers the feature
 * catalogue without adding it twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <streambuf>

#include "fixtures.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless::testing {
namespace {

// Counts newline characters, so a last line without one would not be counted.
std::size_t lineCount(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

TEST(Dispatch, NoWordsPrintTheHelpAndFail) {
  const Ran r = runCli({});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, helpText());
  EXPECT_EQ(r.err, "");
}

TEST(Dispatch, HelpIsThirtySevenLinesAndLaterWordsAreNotRead) {
  for (const char* word : {"help", "--help", "-h"}) {
    SCOPED_TRACE(word);
    // "--bogus" and "x" would be refused by any other command; success shows the help word stops
    // reading the rest.
    const Ran r = runCli({word, "--bogus", "x"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, helpText());
  }
  const std::string& help = helpText();
  // Help ends with a newline, so 37 newlines means 37 full lines.
  EXPECT_EQ(lineCount(help), 37u);
  EXPECT_EQ(help.substr(0, help.find('\n')), "quorvane-cli - Quorvane designs without the user interface");
  EXPECT_NE(help.find("\n  quorvane-cli features <design> [--json]\n"), std::string::npos);
  EXPECT_TRUE(help.ends_with("\nExit status: 0 done; 1 it could not be done; 2 done, but the design has\n"
                             "features in error.\n"));
}

TEST(Dispatch, VersionPrintsTheProductAndVersion) {
  EXPECT_EQ(versionText(), "Quorvane 1.0.1");
  for (const char* word : {"version", "--version"}) {
    SCOPED_TRACE(word);
    // "--bogus" after the version word is never looked at, so it causes no refusal.
    const Ran r = runCli({word, "--bogus"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Quorvane 1.0.1\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Dispatch, RefusalsGoToTheErrorStreamWithExitCodeOne) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      // The option is judged before the command word.
      {{"foo", "--bogus"}, "There is no option --bogus. Try: quorvane-cli help\n"},
      {{"Info", "x"}, "There is no command \"Info\". Try: quorvane-cli help\n"},
      {{"--info", "x"}, "There is no command \"--info\". Try: quorvane-cli help\n"},
      // The first word is always the command.
      {{"--json", "info"}, "There is no command \"--json\". Try: quorvane-cli help\n"},
      {{""}, "There is no command \"\". Try: quorvane-cli help\n"},
      {{"info", "--output"}, "--output needs a value.\n"},
      {{"info", "--Json", "d.kxdesign"}, "There is no option --Json. Try: quorvane-cli help\n"},
      // Usage is checked before anything is opened.
      {{"info", "a", "b"}, "Usage: quorvane-cli info <design> [--json]\n"},
      {{"info"}, "Usage: quorvane-cli info <design> [--json]\n"},
      {{"params", "a", "b"}, "Usage: quorvane-cli params <design> [--json]\n"},
      {{"features", "--json"}, "Usage: quorvane-cli features <design> [--json]\n"},
      {{"info", "nosuch.kxdesign"}, "The file cannot be opened: nosuch.kxdesign cannot be read.\n"},
  };
  // Each case must give code 1, its exact message on the error stream and nothing on the output
  // stream.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const Ran r = runCli(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.says);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Dispatch, EveryRunRegistersTheCatalogueAndRepeatingIsHarmless) {
  EXPECT_EQ(runCli({"version"}).code, 0);
  // The count after one run is the baseline; the second run must leave it unchanged, so
  // registration has to tolerate being repeated.
  const std::size_t types = model::featureRegistry().types().size();
  EXPECT_NE(model::featureRegistry().find("work_plane"), nullptr);
  EXPECT_NE(model::featureRegistry().find("sketch"), nullptr);
  const Ran again = runCli({"help"});
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(model::featureRegistry().types().size(), types);
}

// A stream whose every write fails, as on a closed pipe.
struct FailingBuffer : std::streambuf {
  // Returning eof from overflow makes every flush of buffered output fail, which sets badbit on
  // the stream.
  int overflow(int) override { return traits_type::eof(); }
};

TEST(Dispatch, AnUnexpectedExceptionIsReportedAsSuch) {
  FailingBuffer broken;
  std::ostream out(&broken);
  // With badbit in the exception mask, the version command's write throws std::ios_base::failure,
  // so run has to catch it as an unexpected exception rather than let it escape.
  out.exceptions(std::ios::badbit);
  std::istringstream in;
  std::ostringstream err;
  EXPECT_EQ(run({"version"}, in, out, err), 1);
  EXPECT_TRUE(err.str().starts_with("quorvane-cli failed unexpectedly: ")) << err.str();
  EXPECT_TRUE(err.str().ends_with("\n"));
  // The prefix and the final newline take 35 characters, so a size above 36 means at least two
  // characters of the exception's own text follow the prefix.
  EXPECT_GT(err.str().size(), 36u);
}

}  // namespace
}  // namespace torv::kest::headless::testing
