/*
 * Exercises ScriptHost, which runs Python source or a file in the process's embedded interpreter.
 * Each run returns ok, the collected output and an error text. Both standard streams go to one
 * output and are put back after the run. The exit status or an exception decides ok and error.
 * Each run gets fresh globals and the argv, __name__ and __file__ of a main script, while imported
 * modules stay for later runs. A second host is refused and reports why.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::startedHost;
using testing::TempFolder;
using testing::WorkingFolder;
namespace py = pybind11;

// Without start() a run fails at once with a fixed message and no output.
TEST(ScriptHost, RunningBeforeAnyStartSaysPythonIsNotRunning) {
  ScriptHost unstarted;
  auto r = unstarted.run("print(1)", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "Python is not running.");
  EXPECT_EQ(r.output, "");
}

// The mark set on sys survives the second start(), so starting an already started host keeps its
// interpreter.
TEST(ScriptHost, StartingTwiceKeepsTheOneInterpreter) {
  auto& host = startedHost();
  ASSERT_TRUE(host.run("import sys\nsys.quorvane_mark = 7\n", "a.py", {}).ok);
  EXPECT_TRUE(host.start());
  auto r = host.run("import sys\nprint(sys.quorvane_mark)\n", "b.py", {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "7\n");
}

// The interpreter already belongs to the started host, so this host's start() fails, and its run
// gives lastError as its error.
TEST(ScriptHost, ASecondInterpreterIsRefusedAndItsRunsReportWhy) {
  startedHost();
  ScriptHost second;
  EXPECT_FALSE(second.start());
  EXPECT_EQ(second.lastError(), "Python could not be started: The interpreter is already running");
  auto r = second.run("print(1)", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, second.lastError());
}

TEST(ScriptHost, BothStreamsGoToOneOutputAndAreRestored) {
  auto& host = startedHost();
  py::module_ sys = py::module_::import("sys");
  py::object out = sys.attr("stdout"), err = sys.attr("stderr");
  // sys.exit(3) raises SystemExit inside the run. The host turns it into a failed result with the
  // status in the error and keeps what was printed before it.
  auto r = host.run("import sys\nprint(\"a\")\nprint(\"b\", file=sys.stderr)\nsys.exit(3)\n", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "a\nb\n");
  EXPECT_EQ(r.error, "The script ended with exit status 3.");
  EXPECT_TRUE(py::object(sys.attr("stdout")).is(out));
  EXPECT_TRUE(py::object(sys.attr("stderr")).is(err));
}

// No status, 0, False and None count as success. The other values shown fail, and each is written
// with str(), so True, 0.0 and the text appear as given.
TEST(ScriptHost, ExitStatusDecidesTheOutcome) {
  const struct {
    const char* exit;
    bool ok;
    const char* error;
  } cases[] = {
      {"sys.exit()", true, ""},
      {"sys.exit(0)", true, ""},
      {"sys.exit(False)", true, ""},
      {"sys.exit(None)", true, ""},
      {"sys.exit(1)", false, "The script ended with exit status 1."},
      {"sys.exit(True)", false, "The script ended with exit status True."},
      {"sys.exit(-2)", false, "The script ended with exit status -2."},
      {"sys.exit(\"stopped here\")", false, "The script ended with exit status stopped here."},
      {"sys.exit(0.0)", false, "The script ended with exit status 0.0."},
  };
  auto& host = startedHost();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    auto r = host.run(std::string("import sys\nprint(\"x\")\n") + c.exit + "\n", "s.py", {});
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.output, "x\n");
  }
}

TEST(ScriptHost, AnExceptionGivesTypeMessageAndFramesInnermostFirst) {
  auto& host = startedHost();
  py::module_ sys = py::module_::import("sys");
  py::object out = sys.attr("stdout");
  auto r = host.run("def f():\n    raise ValueError(\"boom\")\nprint(\"before\")\nf()\n", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "before\n");
  EXPECT_EQ(r.error.rfind("ValueError: boom\n\nAt:\n", 0), 0u) << r.error;
  auto inner = r.error.find("  s.py(2): f\n");
  auto outer = r.error.find("  s.py(4): <module>\n");
  ASSERT_NE(inner, std::string::npos) << r.error;
  ASSERT_NE(outer, std::string::npos) << r.error;
  EXPECT_LT(inner, outer);
  EXPECT_TRUE(py::object(sys.attr("stdout")).is(out));
}

// Builtins and classes defined in the script are named alone, while a library's exception keeps
// its module path, as json.decoder.JSONDecodeError does.
TEST(ScriptHost, ErrorTypesAreNamedAsPythonsTracebacksNameThem) {
  const struct {
    const char* source;
    const char* begins;
  } cases[] = {
      {"class Mine(Exception): pass\nraise Mine('m')\n", "Mine: m\n"},
      {"import json\njson.loads('x')\n", "json.decoder.JSONDecodeError: Expecting value"},
      {"raise KeyError('k')\n", "KeyError: 'k'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto r = startedHost().run(c.source, "s.py", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind(c.begins, 0), 0u) << r.error;
  }
}

// The whole source is compiled before anything runs, so the print on the first line never
// executes.
TEST(ScriptHost, ASyntaxErrorIsReportedWithoutRunningAnything) {
  auto r = startedHost().run("print(\"ran\")\nx = (\n", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("SyntaxError: ", 0), 0u) << r.error;
  EXPECT_EQ(r.output, "");
}

TEST(ScriptHost, ArgumentsNameAndFileAreThoseOfAMainScript) {
  auto r = startedHost().run("import sys\nprint(sys.argv, __name__, __file__)\n", "s.py", {"a", "b"});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "['s.py', 'a', 'b'] __main__ s.py\n");
}

TEST(ScriptHost, GlobalsAreFreshEachRunWhileImportsStay) {
  auto& host = startedHost();
  ASSERT_TRUE(host.run("import colorsys\nleft_over = 1\n", "a.py", {}).ok);
  auto r = host.run("import sys\nprint('colorsys' in sys.modules, 'left_over' in globals())\n", "b.py", {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "True False\n");
}

TEST(ScriptHost, TextIsUtf8BothWays) {
  auto r = startedHost().run("import sys\nprint(sys.argv[1], \"\xC3\xA9t\xC3\xA9\")\n", "s.py", {"\xE2\x8C\x80"});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "\xE2\x8C\x80 \xC3\xA9t\xC3\xA9\n");
}

// Bad UTF-8 in the source ends in UnicodeDecodeError in the result's error rather than an
// exception out of run().
TEST(ScriptHost, InvalidUtf8SourceFailsTheRunNotTheProgram) {
  auto r = startedHost().run("print(\"\xFF\")\n", "s.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("UnicodeDecodeError"), std::string::npos) << r.error;
}

TEST(ScriptHostFile, AMissingFileCannotBeRead) {
  auto r = startedHost().runFile("missing.py", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "The script missing.py cannot be read.");
  EXPECT_EQ(r.output, "");
}

TEST(ScriptHostFile, AFolderCannotBeRead) {
  TempFolder folder("folder-as-script");
  auto r = startedHost().runFile(folder.path(), {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "The script " + folder.path().string() + " cannot be read.");
}

TEST(ScriptHostFile, RunsTheFileUnderItsPathWithArguments) {
  TempFolder folder("run-file");
  folder.write("s.py", "import sys\ndef f():\n    raise ValueError(\"boom\")\nprint(sys.argv[1:], __name__)\nf()\n");
  WorkingFolder here(folder.path());
  auto r = startedHost().runFile("s.py", {"a", "b"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "['a', 'b'] __main__\n");
  EXPECT_NE(r.error.find("  s.py(3): f\n  s.py(5): <module>\n"), std::string::npos) << r.error;
}

// A module in the working folder must not shadow the standard library, while
// a script still imports the modules beside it, for its own run only.
TEST(ScriptHostFile, OnlyTheScriptsOwnFolderJoinsTheSearchPathForItsRun) {
  // json and wave name standard modules. Copies of them in the working folder raise if imported,
  // so the script's success shows the library versions were loaded.
  TempFolder work("shadow-work");
  work.write("json.py", "raise RuntimeError(\"the working folder shadowed the library\")\n");
  work.write("wave.py", "raise RuntimeError(\"the working folder shadowed the library\")\n");
  TempFolder scripts("shadow-scripts");
  scripts.write("helper_beside.py", "VALUE = 5\n");
  auto script = scripts.write("s.py", "import json, wave, helper_beside\nprint(helper_beside.VALUE)\n");
  WorkingFolder here(work.path());
  auto& host = startedHost();
  auto r = host.runFile(script, {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "5\n");
  // After the run, neither the scripts' folder nor the empty entry is left on sys.path.
  auto after = host.run("import sys\nprint('" + scripts.path().string() + "' in sys.path, '' in sys.path)\n",
                        "check.py", {});
  EXPECT_EQ(after.output, "False False\n") << after.error;
}

}  // namespace
}  // namespace torv::kest::script
