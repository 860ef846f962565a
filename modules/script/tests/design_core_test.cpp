/*
 * Runs scripts against a design to check Design members: saving, units, saved views, listings, the
 * closed state and timeline edits. Most tests start from ClassesOneDesign and pass a body to
 * designCoreRunOk, which prepends the attempt helper. They compare the printed output, then read
 * the C++ design to see what was stored and which undo steps were added. Refused calls are checked
 * to add no undo steps.
 */
#include <nlohmann/json.hpp>
#include <pybind11/embed.h>

#include "design_core_fixtures.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature_types_json.hpp"

namespace torv::kest::script {
namespace {

using testing::ClassesOneDesign;
using testing::ReadersOneDesign;
using testing::designCoreRun;
using testing::designCoreRunOk;
using testing::kDesignCoreTry;

// A design made in the script has no path, so save() and save('') are refused alike. Saving to
// argv[1] sets the path and keeps the identifier. A later save() with no argument writes to that
// path, and the C++ load confirms it by reading back the changed author.
TEST(DesignCoreDocument, ANewDesignSavesOnlyWithAPath) {
  testing::TempFolder folder("design-core-save");
  const auto file = folder.path() / "made.kxdesign";
  const auto run = designCoreRun(nullptr,
                                 std::string(kDesignCoreTry) +
                                     "import sys\n"
                                     "n = q.Design()\n"
                                     "print(n.path, repr(n))\n"
                                     "attempt(lambda: n.save())\n"
                                     "attempt(lambda: n.save(''))\n"
                                     "before = n.identifier\n"
                                     "n.save(sys.argv[1])\n"
                                     "print(n.path == sys.argv[1], n.identifier == before)\n"
                                     "n.author = 'again'\n"
                                     "n.save()\n"
                                     "print(n.identifier)\n",
                                 {core::platform::pathText(file)});
  ASSERT_TRUE(run.ok) << run.error;
  const auto lines = run.output;
  // 10 is the length of "True True\n", so this keeps the output up to and including that line.
  EXPECT_EQ(lines.substr(0, lines.rfind("True True\n") + 10),
            "None <Design Design: 0 features>\n"
            "The design has no file yet: give save() a path.\n"
            "The design has no file yet: give save() a path.\n"
            "True True\n");
  model::Design read(*scriptRegistry());
  ASSERT_FALSE(core::isError(model::loadDesign(read, file, model::ResolveOptions{})));
  EXPECT_EQ(read.author, "again");
  // What follows that line is the identifier printed after the second save, and it must match the
  // file's.
  EXPECT_EQ(lines.substr(lines.rfind("True True\n") + 10), read.identifier + "\n");
}

// The target folder does not exist, so the save fails: the output must not start with ok, and the
// path stays None.
TEST(DesignCoreDocument, AFailedSaveKeepsThePath) {
  ClassesOneDesign d;
  testing::TempFolder folder("design-core-failed-save");
  const auto target = core::platform::pathText(folder.path() / "no-such-folder" / "a.kxdesign");
  const auto out = designCoreRunOk(d.design, "attempt(lambda: d.save(r'" + target + "'))\nprint(d.path)\n");
  EXPECT_NE(out.find("None\n"), std::string::npos) << out;
  EXPECT_NE(out.rfind("ok\n", 0), 0u) << out;
}

// Each row starts from a fresh design and checks the refusal, the default units still printed, and
// the unchanged undo names and length symbol. A float precision fails in the binding layer as
// RuntimeError, not in the 0 to 12 range check.
TEST(DesignCoreUnits, RefusalsChangeNothing) {
  struct Row {
    const char* call;
    const char* message;
  };
  const Row rows[] = {
      {"d.set_units(length='furlong')", "\"furlong\" is not a unit."},
      {"d.set_units(length='deg')", "deg is not a unit of length"},
      {"d.set_units(mass='mm')", "mm is not a unit of mass"},
      {"d.set_units(precision=13)", "the display precision must be from 0 to 12 decimals"},
      {"d.set_units(precision=-1)", "the display precision must be from 0 to 12 decimals"},
      {"d.set_units(precision=2.0)", "RuntimeError"},
  };
  for (const auto& row : rows) {
    ClassesOneDesign d;
    const auto names = d.design.undoNames();
    EXPECT_EQ(designCoreRunOk(d.design, std::string("attempt(lambda: ") + row.call + ")\nprint(d.units)\n"),
              std::string(row.message) +
                  "\n{'length': 'mm', 'angle': 'deg', 'mass': 'kg', 'time': 's', 'precision': 3}\n")
        << row.call;
    EXPECT_EQ(d.design.undoNames(), names) << row.call;
    EXPECT_EQ(d.design.settings.units.length->symbol, "mm");
  }
}

// Switching to inches is one undo step, Change units, that undo and redo move over. The
// parameter's stored value is the same number afterwards.
TEST(DesignCoreUnits, ALengthUnitChangesOnlyHowValuesShow) {
  ClassesOneDesign d;
  const auto wall = d.design.parameters.findById(d.wall)->value.value;
  EXPECT_EQ(designCoreRunOk(d.design,
                            "d.set_units(length='in')\nprint(d.units, d.undo_names[0])\n"
                            "d.undo()\nprint(d.units['length'])\nd.redo()\nprint(d.units['length'])\n"),
            "{'length': 'in', 'angle': 'deg', 'mass': 'kg', 'time': 's', 'precision': 3} Change units\nmm\nin\n");
  EXPECT_EQ(d.design.settings.units.length->symbol, "in");
  EXPECT_EQ(d.design.parameters.findById(d.wall)->value.value, wall);
}

// Views are given in the design's unit and stored in millimetres: a target of (1, 2, 3) in is kept
// as 25.4, 50.8, 76.2. Front, given only an eye of (0, -10, 0), reads back with eye (0, -1, 0), up
// (0, 0, 1), target at the origin and height 100, stored as 2540 mm.
TEST(DesignCoreViews, KeptInMillimetresReadInTheDesignsUnit) {
  ClassesOneDesign d;
  EXPECT_EQ(designCoreRunOk(d.design,
                            "d.set_units(length='in')\n"
                            "d.save_view('V', (1, 0, 0), target=(1, 2, 3))\n"
                            "print(d.view('V')['target'], d.undo_names[0])\n"
                            "d.save_view('Front', (0, -10, 0))\n"
                            "print(d.view('Front'))\n"
                            "attempt(lambda: d.save_view('V', (1, 0, 0), centre=(1, 2, 3)))\n"
                            "attempt(lambda: d.save_view('V', (1, 0, 0), centre=5))\n"
                            "attempt(lambda: d.view('nope'))\n"
                            "attempt(lambda: d.save_view('V', (0, 0, 0)))\n"
                            "attempt(lambda: d.save_view('V', (1, 0, 0), height=0))\n"
                            "attempt(lambda: d.save_view('V', (1, 0)))\n"
                            "attempt(lambda: d.save_view('V', (1, 0, 0), up='xyz'))\n"
                            "attempt(lambda: d.save_view('', (1, 0, 0)))\n"),
            "(1.0, 2.0, 3.0) Save view\n"
            "{'name': 'Front', 'eye': (0.0, -1.0, 0.0), 'up': (0.0, 0.0, 1.0), 'target': (0.0, 0.0, 0.0), "
            "'centre': (0.0, 0.0), 'height': 100.0, 'perspective': False}\n"
            "centre is two numbers: (x, y).\n"
            "centre is two numbers: (x, y).\n"
            "The design has no view \"nope\".\n"
            "View \"V\": it looks from nowhere\n"
            "View \"V\": what it shows has no size\n"
            "eye is three numbers: (x, y, z).\n"
            "up is three numbers: (x, y, z).\n"
            "A view needs a name\n");
  const auto* v = d.design.findView("V");
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->target.x, 25.4, 1e-9);
  EXPECT_NEAR(v->target.y, 50.8, 1e-9);
  EXPECT_NEAR(v->target.z, 76.2, 1e-9);
  EXPECT_NEAR(d.design.findView("Front")->height, 2540, 1e-9);
  EXPECT_EQ(d.design.undoNames().size(), 3u);  // units and two views
}

// The expected text is built from the C++ design: the features in its order, with the trailing ",
// " cut off, one body, and only the root component. feature_types must be as long as the
// registry's JSON listing. After roll_before on Extrude1, the marker and the last listed feature
// are both Extrude1.
TEST(DesignCoreListings, WalkTheDesignInItsOrder) {
  ClassesOneDesign d;
  const auto root = d.design.findComponent(d.design.root)->name;
  std::string features;
  for (const auto& f : d.design.features) features += "'" + f.name + "', ";
  const auto types = model::featureTypesJson(*d.design.registry).size();
  EXPECT_EQ(designCoreRunOk(d.design,
                            "print(repr(d))\n"
                            "print([f.name for f in d.features], [b.name for b in d.bodies])\n"
                            "print([c.name for c in d.components], d.errors, d.marker, d.joints)\n"
                            "print(d.cross_references, d.freezable)\n"
                            "t = d.feature_types\n"
                            "print(type(t).__name__, len(t), all(isinstance(x, dict) for x in t))\n"
                            "d.roll_before(d.feature('Extrude1'))\n"
                            "print(d.marker.name, d.features[-1].name)\n"),
            "<Design " + root + ": " + std::to_string(d.design.features.size()) + " features>\n[" +
                features.substr(0, features.size() - 2) + "] ['Body1']\n['" + root +
                "'] [] None []\n[] []\nlist " + std::to_string(types) + " True\nExtrude1 Extrude1\n");
}

// The wrapper is made while the holder points at the design. Clearing that pointer closes it for
// the wrapper too, so each property and call raises the same message.
TEST(DesignCoreListings, EveryMemberRaisesOnAClosedDesign) {
  ClassesOneDesign d;
  pybind11::dict scope;
  scope["d"] = pybind11::cast(PyDesign{d.ref});
  d.ref->design = nullptr;
  for (const char* call : {"d.path", "d.units", "d.components", "d.bodies", "d.features", "d.errors", "d.marker",
                           "d.joints", "d.cross_references", "d.freezable", "d.feature_types", "repr(d)",
                           "d.view('V')", "d.save('x')", "d.save_view('V', (1, 0, 0))", "d.parameters",
                           "d.mass_properties()", "d.define_material('M')", "d.measure(1)"}) {
    EXPECT_EQ(testing::classesOneRaised([&] { return pybind11::eval(call, scope); }), "The design is closed.")
        << call;
  }
}

}  // namespace
}  // namespace torv::kest::script

namespace torv::kest::script {
namespace {

// The members that change the timeline's features and groups one step each.
TEST(DesignCoreTimeline, FeatureAndGroupEditsAreLabelledSteps) {
  // Each row uses a fresh design with f bound to Extrude1. A tuple given to add_group fails as
  // TypeError, and an empty list is refused. Setting suppressed twice records two steps even
  // though the value is unchanged, and skip(3) and skip('3') record the same name. The refused
  // freeze, unfreeze and update add nothing.
  struct Row {
    const char* script;
    const char* output;
    std::vector<std::string> added;  // newest first
  };
  const Row rows[] = {
      {"g = d.add_group([d.features[0], f])\nprint(repr(g), [x.name for x in g.features])\n"
       "print([x.name for x in d.groups])\n",
       "<FeatureGroup Group1> ['Sketch1', 'Extrude1']\n['Group1']\n", {"Group"}},
      {"attempt(lambda: d.add_group([]))\nattempt(lambda: d.add_group((f,)))\n",
       "A group needs at least one feature\nTypeError\n", {}},
      {"f.suppressed = True\nf.suppressed = True\nprint(f.suppressed, d.bodies[0].exists)\n",
       "True False\n", {"Suppress Extrude1", "Suppress Extrude1"}},
      {"f.skip(3)\nf.skip('3')\nf.skip(3, skipped=False)\n", "",
       {"Put back instance 3", "Leave out instance 3", "Leave out instance 3"}},
      {"print(d.freezable, f.derived)\nattempt(lambda: d.freeze(f))\nattempt(f.unfreeze)\nattempt(f.update)\n",
       "[] None\n\"Extrude1\" cannot be frozen: only a feature that computed when its file was saved, and fails "
       "now, keeps what it made then.\n\"Extrude1\" is not frozen.\n\"Extrude1\" takes nothing from another "
       "design.\n",
       {}},
  };
  for (const auto& row : rows) {
    ClassesOneDesign d;
    EXPECT_EQ(designCoreRunOk(d.design, std::string("f = d.feature('Extrude1')\n") + row.script), row.output)
        << row.script;
    auto names = d.design.undoNames();
    EXPECT_EQ(names, row.added) << row.script;
    // No transaction may still be open once the script has ended.
    EXPECT_FALSE(d.design.inTransaction());
  }
}

}  // namespace
}  // namespace torv::kest::script
