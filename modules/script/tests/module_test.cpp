/*
 * Runs small scripts through the started host and checks the module's top level: its version and
 * docstring, its Error type, the order of classes and functions in its namespace, members that
 * refuse as not yet available, and how the current design is lent to scripts. setCurrentDesign and
 * currentDesignRef act on one shared slot, so the tests that use it clear it to nullptr before or
 * after they run.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/model/design.hpp"
#include "torv/script/design_ref.hpp"

namespace torv::kest::script {
namespace {

using testing::startedHost;

// Runs the source under the file name "s.py" with an empty third argument. The RunResult gives ok,
// the printed output and the error text.
RunResult runText(const std::string& source) { return startedHost().run(source, "s.py", {}); }

TEST(Module, SaysItsVersionAndDocAndErrorIsARuntimeError) {
  auto r = runText(
      "import quorvane as q\nprint(q.__version__)\nprint(q.__doc__)\n"
      "print(issubclass(q.Error, RuntimeError), q.Error.__module__, q.Error.__name__)\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "1.0.1\nQuorvane: parametric designs from Python.\nTrue quorvane Error\n");
}

TEST(Module, VersionTextNamesTheProduct) { EXPECT_EQ(versionText(), "Quorvane 1.0.1"); }

// vars(q) keeps the order of registration, so the joined names show the order the classes were
// added. Error is left out here because the first test checks it. Calling Body() raising TypeError
// shows the class has no constructor.
TEST(Module, ClassesComeInTheirOrderAndOnlyDesignHasAConstructor) {
  auto r = runText(
      "import quorvane as q\n"
      "names = [n for n, v in vars(q).items() if isinstance(v, type) and v.__module__ == 'quorvane' and n != 'Error']\n"
      "print(' '.join(names))\n"
      "try:\n    q.Body()\nexcept TypeError:\n    print('TypeError')\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output,
            "Shape Reference Name Parameter Parameters Body Feature JointOrigin Joint Occurrence Component "
            "SketchEntity SketchPoint SketchPattern SketchProfile SketchConstraint Sketch Transaction "
            "FeatureGroup Design\nTypeError\n");
}

// The names between Transaction and FeatureGroup are the material functions registered between
// those two classes. Everything after Design is checked as one run of names.
TEST(Module, FunctionsSitBetweenTheClassesWhereTheyBelong) {
  auto r = runText(
      "import quorvane as q\n"
      "names = [n for n in vars(q) if not n.startswith('_')]\n"
      "print(' '.join(names[names.index('Transaction') + 1:names.index('FeatureGroup')]))\n"
      "print(' '.join(names[names.index('Design') + 1:]))\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output,
            "material_libraries materials load_material_library save_material_library\n"
            "new_drawing drawing_sheets add_sheet drawing_views drawing_status update_drawing drawing_update_policy "
            "add_dimension chain_dimensions dimensions reattach_dimension remove_dimension add_centre_marks "
            "add_centreline marks move_view remove_mark hole_notes hole_tables add_note add_tolerance_frame "
            "tolerance_characteristics add_datum add_surface_texture symbols remove_symbol parts_lists balloons "
            "title_fields set_title_field add_revision revisions add_revision_tag export_pdf export_dxf "
            "write_templates view_curves "
            "pack_and_go rename_design appearances design import_stl import_iges import_step open units\n");
}

TEST(Module, ALaterMemberSaysItIsNotAvailableYet) {
  auto r = runText("import quorvane as q\nq.export_dxf('a.dwg', 'b.dxf')\n");
  EXPECT_FALSE(r.ok);
  // rfind with position 0 is a starts-with test, so the error may carry more text after this first
  // line.
  EXPECT_EQ(r.error.rfind("quorvane.Error: quorvane.export_dxf is not available yet.\n", 0), 0u) << r.error;
}

TEST(Module, DesignWithoutACurrentDesignSaysHowToGetOne) {
  // Clears the shared slot first so a design left by another test cannot answer.
  setCurrentDesign(nullptr, {});
  auto r = runText("import quorvane as q\nq.design()\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("quorvane.Error: No design is open: make one with quorvane.Design() or open one "
                          "with quorvane.open(path).",
                          0),
            0u)
      << r.error;
}

TEST(Module, DesignGivesTheCurrentDesignUntilItIsReplaced) {
  // A design built on the script registry and lent by pointer with a path. holder->owned is false,
  // so the module does not own it.
  model::Design lent(*scriptRegistry());
  setCurrentDesign(&lent, "/tmp/lent.kxdesign");
  auto holder = currentDesignRef();
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->design, &lent);
  EXPECT_EQ(holder->path, "/tmp/lent.kxdesign");
  EXPECT_FALSE(holder->owned);
  auto r = runText("import quorvane as q\nprint(type(q.design()).__name__)\n");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "Design\n");
  setCurrentDesign(nullptr, {});
  EXPECT_EQ(holder->design, nullptr);  // closed for every wrapper that still shares it
  EXPECT_FALSE(currentDesignRef());
}

TEST(Module, TheScriptRegistryIsTheCoresWithTheCatalogue) {
  auto* registry = scriptRegistry();
  // The script registry is the same object as the core feature registry, and finding "extrude"
  // shows the feature catalogue is in it.
  EXPECT_EQ(registry, &model::featureRegistry());
  EXPECT_EQ(registry, scriptRegistry());
  EXPECT_NE(registry->find("extrude"), nullptr);
}

}  // namespace
}  // namespace torv::kest::script
