/*
 * Checks the run command, which executes a Python script, optionally on a design named by
 * --design, and saves the result back with --save or to another file with --output. Scripts are
 * written into a temporary folder, and their effect on a saved design is read back through the
 * params and features commands. The tests fix the order of refusals, the text on each stream and
 * exit codes 0, 1 and 2. They also check that a failed script leaves the design's bytes as they
 * were and that no script sees the design once a run ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures.hpp"
#include "torv/model/feature_type.hpp"
#include "torv/model/regen_context.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::headless::testing {
namespace {

std::string cliRunBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the script is complete on disk
// before its path is returned.
std::string cliRunScript(const TempFolder& folder, const std::string& text, const std::string& name = "s.py") {
  const std::string path = folder.file(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A saved design with the user parameter w = 10 mm.
std::string cliRunDesign(const TempFolder& folder, const std::string& name = "d.kxdesign") {
  DesignBench b;
  (void)ok(b.d.parameters.add(params::Parameter::user, "w", params::kLength, "10 mm", ""));
  return b.saved(folder, name);
}

// The line "name\texpression\t..." that params prints for a parameter.
std::string cliRunParameterLine(const std::string& design, const std::string& name) {
  const std::string out = runCli({"params", design}).out;
  // The leading newline means a match must start at the beginning of a line, so w cannot match a
  // name that merely ends in w.
  const auto at = out.find("\n" + name + "\t");
  if (at == std::string::npos) return "";
  // The line runs from its first character to the next newline; on the last line find gives npos,
  // and substr then takes everything to the end.
  return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

std::vector<std::string> cliRunFilesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder.file(""))))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CliRun, PrintsWhatTheScriptPrintsAndExitsZero) {
  TempFolder folder;
  const Ran r = runCli({"run", cliRunScript(folder, "print('hi')\n")});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "hi\n");
  EXPECT_EQ(r.err, "");
}

TEST(CliRun, SaveWithoutATargetIsRefusedBeforeTheScriptIsRead) {
  TempFolder folder;
  // The script does not exist: the refusal comes before anything looks for it.
  const Ran r = runCli({"run", folder.file("missing.py"), "--save"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "--save needs --design (the file to save to), or use --output <file>.\n");
}

TEST(CliRun, TheScriptChangesTheDesignAndSaveWritesItBack) {
  TempFolder folder;
  const std::string design = cliRunDesign(folder);
  const std::string script = cliRunScript(folder,
      "import quorvane, cli_run_probe as probe\n"
      "quorvane.design()\n"
      "print(probe.path())\n"
      "probe.set('w', '25 mm')\n");
  const Ran r = runCli({"run", script, "--design", design, "--save"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The script's own output, the design's path from probe.path(), comes before the Saved line, and
  // the new expression then shows in params.
  EXPECT_EQ(r.out, design + "\nSaved " + design + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(cliRunParameterLine(design, "w"), "w\t25 mm\t25 mm\tuser\t");
  // Once the command is done no script sees the design any more.
  EXPECT_FALSE(script::currentDesignRef());
}

TEST(CliRun, OutputSavesElsewhereWithoutSaveAndReplacesTheFileWhole) {
  TempFolder folder;
  const std::string design = cliRunDesign(folder);
  const std::string before = cliRunBytes(design);
  const std::string target = folder.file("e.kxdesign");
  std::ofstream(target, std::ios::binary) << "an older file";
  const std::string script = cliRunScript(folder, "import cli_run_probe as probe\nprobe.set('w', '7 mm')\n");
  const Ran r = runCli({"run", script, "--design", design, "--output", target});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Saved " + target + "\n");
  // --output without --save leaves the opened design's bytes untouched and replaces the older
  // target content whole.
  EXPECT_EQ(cliRunBytes(design), before);
  EXPECT_EQ(cliRunParameterLine(target, "w"), "w\t7 mm\t7 mm\tuser\t");
  // Written beside the target and moved over it: nothing else is left behind.
  EXPECT_EQ(cliRunFilesIn(folder), (std::vector<std::string>{"d.kxdesign", "e.kxdesign", "s.py"}));
}

TEST(CliRun, WithoutADesignTheScriptGetsAnEmptyOneSavedOnlyToAnOutput) {
  TempFolder folder;
  const std::string script = cliRunScript(folder,
      "import quorvane, cli_run_probe as probe\n"
      "quorvane.design()\n"
      "print(repr(probe.path()))\n"
      "probe.add('k', '3 mm')\n");
  const Ran kept = runCli({"run", script});
  EXPECT_EQ(kept.code, 0) << kept.err;
  // Without --design the probe's path is the empty string, and with no --output nothing is
  // written, so the folder holds only the script.
  EXPECT_EQ(kept.out, "''\n");
  EXPECT_EQ(cliRunFilesIn(folder), std::vector<std::string>{"s.py"});

  const std::string target = folder.file("new.kxdesign");
  const Ran saved = runCli({"run", script, "--output", target});
  EXPECT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(saved.out, "''\nSaved " + target + "\n");
  EXPECT_EQ(cliRunParameterLine(target, "k"), "k\t3 mm\t3 mm\tuser\t");
}

TEST(CliRun, TheWordsAfterTheDashesAreTheScriptsOwn) {
  TempFolder folder;
  const std::string script = cliRunScript(folder, "import sys\nprint(sys.argv)\n");
  const Ran r = runCli({"run", script, "--", "--json", "a"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Words after -- reach sys.argv after the script path, even ones like --json that the command
  // would otherwise read.
  EXPECT_EQ(r.out, "['" + script + "', '--json', 'a']\n");
}

TEST(CliRun, AFailedScriptPrintsItsOutputThenItsErrorAndSavesNothing) {
  TempFolder folder;
  const std::string design = cliRunDesign(folder);
  const std::string before = cliRunBytes(design);
  // The first case changes w before raising, yet the design file must keep its old bytes, since a
  // failure saves nothing. A non-zero sys.exit is reported by its number, and a library refusal is
  // printed as quorvane.Error.
  const struct {
    std::string source;
    std::string out;
    std::string errStart;  // the error stream begins with this
  } cases[] = {
      {"import cli_run_probe as p\np.set('w', '1 mm')\nprint('before')\nraise ValueError('no')\n", "before\n",
       "ValueError: no"},
      {"import sys\nprint('leaving')\nsys.exit(3)\n", "leaving\n", "The script ended with exit status 3.\n"},
      {"import quorvane\nquorvane.export_dxf('a.dwg', 'b.dxf')\n", "",
       "quorvane.Error: quorvane.export_dxf is not available yet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Ran r = runCli({"run", cliRunScript(folder, c.source), "--design", design, "--save"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, c.out);
    // Only the start of the error is fixed because more text may follow; every case must end with
    // a newline.
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
    EXPECT_EQ(cliRunBytes(design), before);
    EXPECT_FALSE(script::currentDesignRef());
  }
}

TEST(CliRun, AnUnreadableScriptOrDesignIsRefused) {
  TempFolder folder;
  const std::string missing = folder.file("missing.py");
  const Ran script = runCli({"run", missing});
  EXPECT_EQ(script.code, 1);
  EXPECT_EQ(script.err, "The script " + missing + " cannot be read.\n");

  const Ran design = runCli({"run", cliRunScript(folder, "print('never')\n"), "--design", folder.file("no.kxdesign")});
  EXPECT_EQ(design.code, 1);
  // The design is opened before the script runs, so the script's print never appears.
  EXPECT_EQ(design.out, "");
  EXPECT_TRUE(design.err.starts_with("The file cannot be opened: ")) << design.err;
}

TEST(CliRun, AFailedSaveComesAfterTheScriptsOutput) {
  TempFolder folder;
  const std::string target = folder.file("no/such/folder/e.kxdesign");
  const Ran r = runCli({"run", cliRunScript(folder, "print('done')\n"), "--output", target});
  EXPECT_EQ(r.code, 1);
  // The script ran, so its output is kept, and the save failure follows on standard error with
  // code 1.
  EXPECT_EQ(r.out, "done\n");
  EXPECT_TRUE(r.err.starts_with("The design could not be saved to " + target + ": ")) << r.err;
}

TEST(CliRun, ExitWithZeroCountsAsDoneAndTheDesignIsSaved) {
  TempFolder folder;
  const std::string design = cliRunDesign(folder);
  const std::string script =
      cliRunScript(folder, "import sys, cli_run_probe as probe\nprobe.set('w', '4 mm')\nsys.exit(0)\n");
  const Ran r = runCli({"run", script, "--design", design, "--save"});
  // sys.exit(0) counts as success: the change to w is saved and the code is 0.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Saved " + design + "\n");
  EXPECT_EQ(cliRunParameterLine(design, "w"), "w\t4 mm\t4 mm\tuser\t");
}

// A process-wide type that is always refused when computed.
void cliRunRegisterFailingType() {
  model::FeatureRegistry& registry = model::featureRegistry();
  // The registry is process-wide, so the early return keeps a second call from adding the key
  // again when tests are repeated in one process.
  if (registry.find("cli_run_failing")) return;
  model::FeatureType failing;
  failing.key = "cli_run_failing";
  failing.label = "Failing";
  // compute always refuses, so any feature of this type fails whenever it is computed.
  failing.compute = [](model::RegenContext&) -> core::Result<bool> { return core::refused("Cannot be made."); };
  ASSERT_FALSE(core::isError(registry.add(failing)));
}

TEST(CliRun, AFeatureTheScriptAddedIsComputedAndItsErrorReportedAfterSaving) {
  cliRunRegisterFailingType();
  TempFolder folder;
  const std::string design = cliRunDesign(folder);
  const std::string script =
      cliRunScript(folder, "import cli_run_probe as probe\nprobe.add_feature('cli_run_failing', 'Loose')\n");
  const Ran r = runCli({"run", script, "--design", design, "--save"});
  // Code 2 means the design was saved but a feature's compute was refused; the feature stays in
  // the saved file, as the features listing shows.
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_EQ(r.out, "Saved " + design + "\n");
  EXPECT_EQ(r.err, "Error: Loose: Cannot be made.\n");
  EXPECT_NE(runCli({"features", design}).out.find("\nLoose\tcli_run_failing\t"), std::string::npos);
}

}  // namespace
}  // namespace torv::kest::headless::testing
