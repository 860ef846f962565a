/*
 * Tests script access to components linked to other design files and to derive features taken from
 * such files. `scriptJointsPartFile` writes a part with two boxes, a sketch and a user parameter.
 * Each test then inserts or derives that file into a `ScriptJointsAssembly` and compares the
 * printed output, the undo names and, where needed, the model read back in C++. The covered cases
 * are placement, reading the link's fields, updating, breaking and undoing a link, refusing to
 * insert a design into itself, opening the linked file and saving a component as a file of its
 * own.
 */
#include <filesystem>

#include <pybind11/embed.h>

#include "joints_fixtures.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design_file.hpp"

namespace torv::kest::script {
namespace {

using testing::scriptJointsRaised;
using testing::ScriptJointsAssembly;
using testing::TempFolder;

// A design file of two boxes ("Body1" and "Body2"), a sketch on the XY
// plane and a user parameter "thick", written into the folder.
std::filesystem::path scriptJointsPartFile(const TempFolder& folder, const char* name = "part.kxdesign") {
  model::Design part(*scriptRegistry());
  const auto box = [](double size) { return testing::readersOneOk(geom::makeBox(geom::Frame{}, size, size, size)); };
  (void)testing::readersOneOk(part.addBody(part.root, box(10), "Body1"));
  (void)testing::readersOneOk(part.addBody(part.root, box(5), "Body2"));
  (void)testing::readersOneOk(part.addSketch(part.root, part.findComponent(part.root)->origin[0], "Sketch1"));
  (void)testing::readersOneOk(part.parameters.add(params::Parameter::user, "thick", params::kLength, "3 mm", ""));
  const auto file = folder.path() / name;
  (void)testing::readersOneOk(model::saveDesign(part, file, model::SaveOptions{}));
  return file;
}

// The design's text for a path, quoted for a Python source.
std::string scriptJointsPathText(const std::filesystem::path& path) { return "r'" + path.string() + "'"; }

TEST(ScriptJointsExternal, InsertReadUpdateAndBreak) {
  TempFolder folder("joints-insert");
  const auto file = scriptJointsPartFile(folder);
  ScriptJointsAssembly a;
  // Trace: `c` and `o1`'s component are unlinked, so both print None and `update` refuses. `at=(0,
  // 0, 5)` puts 5.0 at `transform[11]`: with sixteen numbers row by row, index 11 is row 2, column
  // 3, the z move. `undo_names[0]` is the newest step. Undo removes "Break Link" and restores the
  // link. A two-number placement is refused, leaving 2 steps: Insert and Update.
  const auto run = a.run(
      "print(c.external, o1.component.external)\n" + scriptJointsRaised("o1.component.update()") +
      "print(len(d.undo_names))\n"
      "p = c.insert(" + scriptJointsPathText(file) + ", at=(0, 0, 5))\n"
      "print(p, p.transform[11], d.undo_names[0])\n"
      "e = p.component.external\nprint(list(e), e['resolved'], e['out_of_date'])\n"
      "p.component.update()\nprint(d.undo_names[0])\n"
      "p.component.break_link()\nprint(p.component.external, d.undo_names[0])\n"
      "d.undo()\nprint(p.component.external is not None)\n" +
      scriptJointsRaised("c.insert(" + scriptJointsPathText(file) + ", at=(1, 2))") + "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "None None\nonly another design's file is updated\n0\n"
            "<Occurrence part:1> 5.0 Insert Component\n"
            "['path', 'design', 'stamp', 'found', 'resolved', 'out_of_date'] True False\n"
            "Update part\nNone Break Link\nTrue\n"
            "A placement is (x, y, z) or sixteen numbers, row by row.\n2\n");
  // The link path stored in the model is read in C++, and the script must see exactly the same
  // text under `external['path']`.
  const auto& link = *a.design.findComponent(a.design.findOccurrence(a.design.occurrences.back().id)->component)->external;
  const auto check = testing::xactRun(a.design, "print(d.root.occurrences[-1].component.external['path'] == " +
                           scriptJointsPathText(std::filesystem::path(link.path)) + ")\n");
  EXPECT_EQ(check.output, "True\n") << check.error;
}

TEST(ScriptJointsExternal, ThisDesignIsNotPlacedInItself) {
  TempFolder folder("joints-itself");
  ScriptJointsAssembly a;
  const auto own = folder.path() / "own.kxdesign";
  // The assembly is saved first so that it has a file. Inserting that same file is then refused
  // and records no step.
  ASSERT_FALSE(core::isError(model::saveDesign(a.design, own, model::SaveOptions{})));
  const auto run = a.run(scriptJointsRaised("c.insert(" + scriptJointsPathText(own) + ")") +
                         "print(len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "\"own.kxdesign\" is this design: a design cannot be placed inside itself\n0\n");
}

TEST(ScriptJointsExternal, OpenTheLinkedFile) {
  TempFolder folder("joints-open");
  const auto file = scriptJointsPartFile(folder);
  ScriptJointsAssembly a;
  const auto run = a.run(
      scriptJointsRaised("o1.component.open_file()") +
      "p = c.insert(" + scriptJointsPathText(file) + ")\n"
      "other = p.component.open_file()\n"
      "print(type(other).__name__, other == d, sorted(b.name for b in other.root.bodies), len(d.undo_names))\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "\"Base\" is this design's own: it has no file of its own.\n"
            "Design False ['Body1', 'Body2'] 1\n");

  // A link whose file was not found shows the shapes last taken; it has
  // nothing to open.
  const auto linked = a.design.findOccurrence(a.design.occurrences.back().id)->component;
  // Setting the link path to empty makes the file unfound, and the message quotes whatever path
  // the component then stores.
  ASSERT_TRUE(model::setComponentLinkPath(a.design, linked, {}, false, false));
  const auto stored = a.design.findComponent(linked)->external->path;
  const auto missing = testing::xactRun(a.design, scriptJointsRaised("d.root.occurrences[-1].component.open_file()"));
  EXPECT_EQ(missing.output, "\"part\": its file (" + stored + ") was not found.\n") << missing.error;
}

TEST(ScriptJointsExternal, SaveAComponentAsAFileOfItsOwn) {
  TempFolder folder("joints-save");
  ScriptJointsAssembly a;
  const auto target = folder.path() / "base.kxdesign";
  const auto run = a.run("o1.component.save_as_external(" + scriptJointsPathText(target) + ")\n"
                         "print(o1.component.external['resolved'], d.undo_names)\n");
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "True ['Save as External']\n");
  EXPECT_TRUE(std::filesystem::exists(target));

  // Saving over a file the design links to is refused, and nothing changes.
  const auto again = a.run(scriptJointsRaised("o2.component.save_as_external(" + scriptJointsPathText(target) + ")") +
                           "print(o2.component.external, len(d.undo_names))\n");
  EXPECT_TRUE(again.ok) << again.error;
  // Everything before the first colon names the component; the reason follows the colon.
  EXPECT_EQ(again.output.substr(0, again.output.find(':')), "\"Arm\" cannot be saved as a file of its own");
  EXPECT_NE(again.output.find("is this design's own file or one it links to\nNone 1\n"), std::string::npos)
      << again.output;

  // Nor is the design's own file overwritten.
  const auto own = folder.path() / "own.kxdesign";
  ASSERT_FALSE(core::isError(model::saveDesign(a.design, own, model::SaveOptions{})));
  // `setCurrentDesign` makes `q.design()` in a fresh host run return this design with its own file
  // path. It is reset afterwards so that later tests see no current design.
  setCurrentDesign(&a.design, own);
  const auto mine = testing::startedHost().run(
      "import quorvane as q\nd = q.design()\n" +
          scriptJointsRaised("d.root.occurrences[1].component.save_as_external(" + scriptJointsPathText(own) + ")"),
      "own.py", {});
  setCurrentDesign(nullptr, {});
  EXPECT_NE(mine.output.find("is this design's own file or one it links to\n"), std::string::npos) << mine.output;
  // The refused save leaves the single earlier step.
  EXPECT_EQ(a.design.undoNames().size(), 1u);
}

TEST(ScriptJointsExternal, DeriveTakesWhatIsChosen) {
  TempFolder folder("joints-derive");
  const auto file = scriptJointsPartFile(folder);
  // Each case gives the keyword arguments passed to `derive`, the body names it should take, the
  // sketch count and the text of the scale parameter.
  struct Case {
    std::string arguments;
    std::vector<std::string> bodies;
    std::size_t sketches;
    std::string scale;
  };
  // Bodies can be given as a list of names, a single name, False or True (all bodies). Scale can
  // be an int, a text or omitted, which gives "1".
  const Case cases[] = {
      {"bodies=['Body1']", {"Body1"}, 0, "1"},
      {"bodies='Body2', scale=2", {"Body2"}, 0, "2"},
      {"bodies=False, sketches=True, scale='0.5'", {}, 1, "0.5"},
      {"bodies=True", {"Body1", "Body2"}, 0, "1"},
  };
  for (const auto& c : cases) {
    // A fresh assembly for each case keeps features and undo names from building up across cases.
    ScriptJointsAssembly a;
    const auto run = a.run("f = c.derive(" + scriptJointsPathText(file) + ", " + c.arguments + ")\n"
                           "print(type(f).__name__, d.undo_names)\n");
    EXPECT_TRUE(run.ok) << c.arguments << run.error;
    EXPECT_EQ(run.output, "Feature ['Derive']\n") << c.arguments;
    // The sketches it takes come after it in the timeline.
    const model::Feature* feature = nullptr;
    // The last feature of type "derive" that carries derived data is the one checked.
    for (const auto& f : a.design.features)
      if (f.derived && f.type == "derive") feature = &f;
    ASSERT_TRUE(feature && feature->derived) << c.arguments;
    // With no name given, the feature is named after the file.
    EXPECT_EQ(feature->name, "Derived part") << c.arguments;
    std::vector<std::string> bodies;
    for (const auto& body : feature->derived->bodies) bodies.push_back(body.name);
    EXPECT_EQ(bodies, c.bodies) << c.arguments;
    EXPECT_EQ(feature->derived->sketches.size(), c.sketches) << c.arguments;
    // The scale input holds alternative 1 of the variant, a parameter id, and `parameterText`
    // reads its expression, so `scale=2` reads back as "2".
    const auto& scale = feature->inputs.at("scale");
    ASSERT_EQ(scale.index(), 1u) << c.arguments;
    EXPECT_EQ(a.parameterText(std::get<std::uint64_t>(scale)), c.scale) << c.arguments;
  }
}

}  // namespace
}  // namespace torv::kest::script
