/*
 * Runs the lock, keep and versions commands through runCli on files in a TempFolder and checks
 * exit codes, standard output and standard error. Lock files are written by hand beside the
 * design. Kept versions are read back from a .history/<design file name> folder of numbered
 * vNNNN.kxdesign copies, each with a matching vNNNN.json note.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixtures.hpp"

namespace torv::kest::headless::testing {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// file is complete before the next run.
void putContent(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(LockCommand, TellsNotLockedHeldAndStale) {
  TempFolder folder;
  const std::string design = folder.file("d.kxdesign");
  // Neither the design nor a lock file exists, and lock still exits 0.
  const Ran none = runCli({"lock", design});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "not locked\n");

  // The lock sits beside the design, named "~$", then the design's file name, then ".lock".
  const fs::path lock = folder.file("~$d.kxdesign.lock");
  putContent(lock, R"({"user": "ann", "machine": "far", "process": 1, "since": "2000-01-01T00:00:00Z"})");
  const Ran old = runCli({"lock", design});
  EXPECT_EQ(old.code, 0);
  // Fields are state, user, machine, since time and verdict. Only the since time differs between
  // the stale case and the held case.
  EXPECT_EQ(old.out, "locked\tann\tfar\t2000-01-01T00:00:00Z\tstale\n");
  EXPECT_EQ(old.err, "");

  putContent(lock, R"({"user": "ann", "machine": "far", "process": 1, "since": "2999-01-01T00:00:00Z"})");
  const Ran held = runCli({"lock", design});
  EXPECT_EQ(held.code, 0);
  EXPECT_EQ(held.out, "locked\tann\tfar\t2999-01-01T00:00:00Z\theld\n");
  // Only read: the lock file is still there as it was.
  EXPECT_EQ(contentOf(lock), R"({"user": "ann", "machine": "far", "process": 1, "since": "2999-01-01T00:00:00Z"})");
}

TEST(KeepCommand, KeepsNumberedCopiesWithANote) {
  TempFolder folder;
  DesignBench b;
  const std::string design = b.saved(folder, "d.kxdesign");
  const Ran first = runCli({"keep", design, "--comment", "first"});
  EXPECT_EQ(first.code, 0);
  EXPECT_EQ(first.out, "Kept version 1\n");
  EXPECT_EQ(runCli({"keep", design}).out, "Kept version 2\n");

  // Versions live in a subfolder of .history named after the design file, numbered with four
  // zero-padded digits.
  const fs::path history = fs::path(folder.file(".history")) / "d.kxdesign";
  EXPECT_EQ(contentOf(history / "v0001.kxdesign"), contentOf(design));
  const auto note = nlohmann::ordered_json::parse(contentOf(history / "v0001.json"));
  std::vector<std::string> keys;
  for (const auto& item : note.items()) keys.push_back(item.key());
  // ordered_json keeps keys in the order they were parsed, so this checks the note's key order.
  EXPECT_EQ(keys, (std::vector<std::string>{"number", "comment", "automatic", "time"}));
  EXPECT_EQ(note["comment"], "first");
  EXPECT_EQ(note["automatic"], false);
  // Without --comment the note still has a comment key, holding an empty string.
  EXPECT_EQ(nlohmann::ordered_json::parse(contentOf(history / "v0002.json"))["comment"], "");
}

TEST(KeepCommand, ANameWithoutASavedFileIsRefused) {
  TempFolder folder;
  const Ran r = runCli({"keep", folder.file("nosuch.kxdesign")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "There is no saved file to keep a version of: save the design first.\n");
  EXPECT_FALSE(fs::exists(folder.file(".history")));
}

TEST(VersionsCommand, ListsNothingForADesignNeverKept) {
  TempFolder folder;
  const std::string design = folder.file("d.kxdesign");
  EXPECT_EQ(runCli({"versions", design}).out, "");
  const Ran json = runCli({"versions", design, "--json"});
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(json.out, "[]\n");
}

TEST(VersionsCommand, ListsEachVersionOnOneLineAndInJson) {
  TempFolder folder;
  const std::string design = folder.file("d.kxdesign");
  putContent(design, "12345");
  // In the text listing the tab, newline and carriage return each become a space, which keeps one
  // version per line. JSON keeps them as they are.
  ASSERT_EQ(runCli({"keep", design, "--comment", "a\tb\nc\rd"}).code, 0);
  const fs::path history = fs::path(folder.file(".history")) / "d.kxdesign";
  // Written by the desktop, with a time of its own.
  putContent(history / "v0002.kxdesign", "67");
  putContent(history / "v0002.json",
             R"({"number": 2, "comment": "auto", "automatic": true, "time": "2024-03-05T14:07:09Z"})");

  const std::string kept = nlohmann::ordered_json::parse(contentOf(history / "v0001.json"))["time"];
  const Ran text = runCli({"versions", design});
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.out, "1\t" + kept + "\tkept\ta b c d\n2\t2024-03-05T14:07:09Z\tautomatic\tauto\n");

  const Ran json = runCli({"versions", design, "--json"});
  EXPECT_EQ(json.code, 0);
  // The copy's path and its size in bytes follow the note's fields: 5 for "12345", 2 for "67".
  const nlohmann::ordered_json want = nlohmann::ordered_json::array(
      {{{"number", 1}, {"time", kept}, {"automatic", false}, {"comment", "a\tb\nc\rd"},
        {"file", (history / "v0001.kxdesign").string()}, {"size", 5}},
       {{"number", 2}, {"time", "2024-03-05T14:07:09Z"}, {"automatic", true}, {"comment", "auto"},
        {"file", (history / "v0002.kxdesign").string()}, {"size", 2}}});
  EXPECT_EQ(json.out, want.dump(2) + "\n");
}

TEST(FileCommands, EachNeedsExactlyOneDesign) {
  const struct {
    const char* command;
    const char* usage;
  } cases[] = {
      {"lock", "Usage: quorvane-cli lock <design>"},
      {"versions", "Usage: quorvane-cli versions <design> [--json]"},
      {"keep", "Usage: quorvane-cli keep <design> [--comment <text>]"},
  };
  for (const auto& c : cases) {
    // The trace shows the argument count, 1 or 3, to name the failing case.
    for (const std::vector<std::string>& args : {std::vector<std::string>{c.command}, {c.command, "a", "b"}}) {
      SCOPED_TRACE(args.size());
      const Ran r = runCli(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.err, std::string(c.usage) + "\n");
    }
  }
}

}  // namespace
}  // namespace torv::kest::headless::testing
