/*
 * Tests the script bindings that check, resolve and update a design's links to other design files,
 * and the `q` calls that pack a design with the files it uses, rename a design file and list unit
 * symbols. `boxFile` and `assemblyFile` write small part and assembly files to disk first. Scripts
 * then run through `ScriptJointsAssembly::run`, or through `testing::xactRun` after the history is
 * cleared so that `undo_names` shows only the script's own steps. Each test compares the printed
 * lines with the expected text.
 */
#include <filesystem>
#include <string>

#include <pybind11/embed.h>

#include "joints_fixtures.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/insert_component.hpp"

namespace torv::kest::script {
namespace {

using testing::ScriptJointsAssembly;
using testing::scriptJointsRaised;
using testing::TempFolder;

// A design file holding one box of `size` mm, named "Box".
std::filesystem::path boxFile(const std::filesystem::path& file, double size) {
  // Creating the parent folder lets callers pass nested paths such as "first/part.kxdesign" or
  // "parts/part.kxdesign"; nothing happens if the folder already exists.
  std::filesystem::create_directories(file.parent_path());
  model::Design part(*scriptRegistry());
  (void)testing::readersOneOk(
      part.addBody(part.root, testing::readersOneOk(geom::makeBox(geom::Frame{}, size, size, size)), "Box"));
  (void)testing::readersOneOk(model::saveDesign(part, file, model::SaveOptions{}));
  // The given path is returned so calls can nest, as the lost assembly in `PackAndGoIntoAZip` does
  // with `boxFile`.
  return file;
}

// A design file placing the design of `part` once.
std::filesystem::path assemblyFile(const std::filesystem::path& file, const std::filesystem::path& part) {
  std::filesystem::create_directories(file.parent_path());
  model::Design assembly(*scriptRegistry());
  (void)testing::readersOneOk(model::insertComponent(assembly, part, assembly.root, math::Matrix4::identity(), ""));
  (void)testing::readersOneOk(model::saveDesign(assembly, file, model::SaveOptions{}));
  return file;
}

// The `r'...'` raw literal keeps Windows backslashes in the path from being read as Python
// escapes.
std::string quotedPath(const std::filesystem::path& path) { return "r'" + path.string() + "'"; }

TEST(ScriptExternalBindings, ADesignWithoutLinks) {
  ScriptJointsAssembly a;
  // A fresh assembly has no linked components: both `check_externals` and `resolve_externals` give
  // empty lists, `update_externals` reports 0 updated and no undo step is made.
  const auto run = a.run("print(d.check_externals(), d.resolve_externals(), d.update_externals(), d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "[] [] 0 []\n");
}

TEST(ScriptExternalBindings, UpdateWaitsForTheCheckThatMarksALink) {
  TempFolder folder("external-update");
  const auto part = folder.path() / "part.kxdesign";
  // The source is kept in memory rather than written with `boxFile`, so a second body can be added
  // to the same design and saved over the same file.
  model::Design source(*scriptRegistry());
  const auto box = [] { return testing::readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)); };
  (void)testing::readersOneOk(source.addBody(source.root, box(), "Box"));
  (void)testing::readersOneOk(model::saveDesign(source, part, model::SaveOptions{}));
  ScriptJointsAssembly a;
  ASSERT_TRUE(a.run("p = c.insert(" + quotedPath(part) + ")\n").ok);
  // Clearing the history after the insert leaves only the steps of the checked script in
  // `undo_names`.
  a.design.clearHistory();
  // The same design saved again with one more body.
  (void)testing::readersOneOk(source.addBody(source.root, box(), "More"));
  (void)testing::readersOneOk(model::saveDesign(source, part, model::SaveOptions{}));
  // Trace: the first `update_externals` gives 0 and no step, because no check has yet marked the
  // link out of date. The check then reports `out_of_date` True. The second update gives 1 with
  // one "Update" step. A further check reports False, a further update gives 0, and the step count
  // stays at 1.
  const auto run = testing::xactRun(a.design,
      "c = d.root\np = c.occurrences[-1]\n"
      "print(d.update_externals(), d.undo_names)\n"
      "e = d.check_externals()[0]\n"
      "print(list(e), e['component'] == p.component, e['resolved'], e['out_of_date'], e['note'] != '')\n"
      "print(d.update_externals(), d.undo_names)\n"
      "print(d.check_externals()[0]['out_of_date'], d.update_externals(), len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "0 []\n"
            "['component', 'resolved', 'out_of_date', 'note'] True True True True\n"
            "1 ['Update']\n"
            "False 0 1\n");
}

TEST(ScriptExternalBindings, ADeriveLinkNamesItsComponent) {
  TempFolder folder("external-derive");
  const auto part = boxFile(folder.path() / "part.kxdesign", 10);
  ScriptJointsAssembly a;
  // Deriving from a file inside `o1`'s component makes a link that `check_externals` lists under
  // that component.
  const auto run = a.run(
      "f = o1.component.derive(" + quotedPath(part) + ")\n"
      "e = d.check_externals()\n"
      "print(len(e), e[0]['component'] == o1.component, e[0]['resolved'])\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "1 True True\n");
}

TEST(ScriptExternalBindings, ResolveLooksInTheSearchFolders) {
  TempFolder folder("external-resolve");
  const auto part = boxFile(folder.path() / "first" / "part.kxdesign", 10);
  ScriptJointsAssembly a;
  ASSERT_TRUE(a.run("c.insert(" + quotedPath(part) + ")\n").ok);
  std::filesystem::create_directories(folder.path() / "second");
  // Moving the file leaves the stored link path pointing nowhere, so the first check reports it
  // unresolved with a note.
  std::filesystem::rename(part, folder.path() / "second" / "part.kxdesign");
  a.design.clearHistory();
  const auto second = (folder.path() / "second").generic_string();
  // Trace: with no folders, resolving gives `by` "not found". With a list, the missing "none"
  // folder is passed over and "second" finds the file, with `by` "search path" and an empty note.
  // A single string works like a one-item list. Afterwards the check reports the link resolved,
  // and `undo_names` stays empty, so resolving adds no step. An int argument raises TypeError.
  const auto run = testing::xactRun(a.design,
      "e = d.check_externals()[0]\n"
      "print(e['resolved'], e['note'] != '')\n"
      "e = d.resolve_externals()[0]\n"
      "print(list(e), e['resolved'], e['by'], e['note'] != '')\n"
      "e = d.resolve_externals(['" + (folder.path() / "none").generic_string() + "', '" + second + "'])[0]\n"
      "print(e['resolved'], e['by'], e['found'] == '" + second + "/part.kxdesign', e['note'])\n"
      "e = d.resolve_externals('" + second + "')[0]\n"
      "print(e['by'], d.check_externals()[0]['resolved'], d.undo_names)\n" +
      scriptJointsRaised("d.resolve_externals(5)"));
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "False True\n"
            "['component', 'resolved', 'found', 'by', 'note'] False not found True\n"
            "True search path True \n"
            "search path True []\n"
            "TypeError\n");
}

TEST(ScriptExternalBindings, PackAndGoIntoAZip) {
  TempFolder folder("external-pack");
  const auto part = boxFile(folder.path() / "parts" / "part.kxdesign", 10);
  const auto assembly = assemblyFile(folder.path() / "top.kxdesign", part);
  // The lost assembly links to gone.kxdesign, which is deleted next, so packing it reports a
  // missing entry.
  const auto lost = assemblyFile(folder.path() / "lost.kxdesign", boxFile(folder.path() / "gone.kxdesign", 5));
  std::filesystem::remove(folder.path() / "gone.kxdesign");
  ScriptJointsAssembly a;
  // Each `files` entry pairs a source path with its name in the package, top first and then the
  // part. The second pack writes into a folder instead of a zip. The third call packs onto the
  // existing out.zip. Only the first line, the missing entry and the final empty undo list are
  // checked, so packing adds no undo step.
  const auto run = a.run(
      "r = q.pack_and_go(" + quotedPath(assembly) + ", " + quotedPath(folder.path() / "out.zip") + ")\n"
      "print(list(r), [(s.endswith('/parts/part.kxdesign') or s.endswith('/top.kxdesign'), n) for s, n in r['files']],"
      " r['missing'])\n"
      "print(q.pack_and_go(" + quotedPath(lost) + ", " + quotedPath(folder.path() / "lost") + ")['missing'])\n" +
      scriptJointsRaised("q.pack_and_go(" + quotedPath(assembly) + ", " + quotedPath(folder.path() / "out.zip") + ")") +
      "print(d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1),
            "['files', 'missing'] [(True, 'top.kxdesign'), (True, 'part.kxdesign')] []\n");
  // A missing entry begins with the name of the file holding the broken link, followed by text
  // that is not fixed.
  EXPECT_NE(run.output.find("['lost.kxdesign: "), std::string::npos) << run.output;
  EXPECT_TRUE(run.output.ends_with("[]\n")) << run.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "out.zip"));
  // Packing still writes the found file into the target folder even though one of its links is
  // missing.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "lost" / "lost.kxdesign"));
}

TEST(ScriptExternalBindings, RenameRepointsTheDesignsThatUseIt) {
  TempFolder folder("external-rename");
  const auto part = boxFile(folder.path() / "part.kxdesign", 10);
  (void)assemblyFile(folder.path() / "sub" / "top.kxdesign", part);
  ScriptJointsAssembly a;
  const auto run = a.run(
      "print(q.rename_design(" + quotedPath(part) + ", " + quotedPath(folder.path() / "renamed.kxdesign") + ", " +
      quotedPath(folder.path()) + "))\n" +
      scriptJointsRaised("q.rename_design(" + quotedPath(part) + ", " +
                         quotedPath(folder.path() / "again.kxdesign") + ", " + quotedPath(folder.path()) + ")"));
  EXPECT_TRUE(run.ok) << run.error;
  const auto changed = (folder.path() / "sub" / "top.kxdesign").generic_string();
  // The first printed line lists each design rewritten to the new name, here only sub/top.kxdesign
  // in generic form.
  EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), "['" + changed + "']\n");
  EXPECT_NE(run.output.substr(run.output.find('\n') + 1), "no error\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "renamed.kxdesign"));
}

TEST(ScriptExternalBindings, UnitSymbolsInTableOrder) {
  ScriptJointsAssembly a;
  // Twenty symbols in table order: lengths, angles, masses, times and forces, with "h" last.
  const auto run = a.run("u = q.units()\nprint(len(u), u)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "20 ['mm', 'cm', 'm', 'um', 'in', 'ft', 'yd', 'mil', 'deg', 'rad', 'kg', 'g', 'lb', 'oz', 's', 'min', "
            "'N', 'kN', 'lbf', 'h']\n");
}

TEST(ScriptExternalBindings, ClosedDesign) {
  ScriptJointsAssembly a;
  // The wrapper shares `a.ref`. Setting its design to null stands for a closed design, and each of
  // the three listed members must refuse with the same message.
  pybind11::object design = pybind11::cast(PyDesign{a.ref});
  a.ref->design = nullptr;
  for (const char* member : {"check_externals", "update_externals", "resolve_externals"})
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr(member)(); }), "The design is closed.") << member;
}

}  // namespace
}  // namespace torv::kest::script
