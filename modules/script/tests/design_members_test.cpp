/*
 * Checks the Python design wrapper through scripts and direct pybind11 calls: undo and redo, the
 * regeneration flag, equality, the objects that share its holder, and the closed state.
 * classesOneRun makes the design current only while its script runs and expects the run to
 * succeed.
 */
#include <pybind11/embed.h>

#include "classes_one_fixtures.hpp"
#include "design_opening.hpp"
#include "torv/core/platform.hpp"
#include "torv/model/design_file.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ClassesOneDesign;
using testing::classesOneRaised;
using testing::ReadersOneDesign;
using testing::startedHost;

// Runs the script with the design current; its output, or the error.
std::string classesOneRun(model::Design& design, const std::string& source) {
  setCurrentDesign(&design, {});
  auto r = startedHost().run("import quorvane as q\n" + source, "classes.py", {});
  // Cleared afterwards so the design is current only for this run.
  setCurrentDesign(nullptr, {});
  EXPECT_TRUE(r.ok) << r.error;
  return r.output;
}

// A design just built has no undo steps, so undo and redo both return False.
TEST(ClassesOneDesign, AFreshCurrentDesignHasNothingToUndo) {
  ReadersOneDesign d;
  EXPECT_EQ(classesOneRun(d.design,
                          "d = q.design()\n"
                          "print(d.undo(), d.undo_names, d.needs_regeneration, d.notes)\n"
                          "print(d.redo(), d.identifier == '" + d.design.identifier + "')\n"),
            "False [] False []\nFalse True\n");
}

// undo and redo return True when they moved a step and False when no step was left.
TEST(ClassesOneDesign, UndoAndRedoStepThroughTheHistory) {
  ReadersOneDesign d;
  const std::string plane = std::to_string(d.originPlane());
  EXPECT_EQ(classesOneRun(d.design,
                          "d = q.design()\n"
                          "d.add_feature('work_plane', method='offset', planes=" + plane + ", distance=10)\n"
                          "print(d.undo_names, d.undo(), d.undo_names, d.undo())\n"
                          "print(d.redo(), d.undo_names, d.redo())\n"),
            "['Add Work plane'] True [] False\nTrue ['Add Work plane'] False\n");
}

// The feature is added from C++ without regenerating, so the script reads needs_regeneration as
// True.
TEST(ClassesOneDesign, NeedsRegenerationFollowsTheDesign) {
  ReadersOneDesign d;
  (void)d.design.addFeature("work_plane", d.design.root,
                            {{"method", std::string("offset")},
                             {"planes", std::vector<std::uint64_t>{d.originPlane()}},
                             {"distance", std::string("5 mm")}},
                            "W");
  EXPECT_EQ(classesOneRun(d.design, "print(q.design().needs_regeneration)\n"), "True\n");
}

// Equality compares the shared holder: two q.design() calls give one holder, while two opens of
// one file give two. Comparing with None or a string gives False rather than raising, and hash
// raises TypeError.
TEST(ClassesOneDesign, EqualityIsTheSharedHolder) {
  ReadersOneDesign d;
  testing::TempFolder folder("classes-one-equality");
  auto file = folder.path() / "a.kxdesign";
  ASSERT_FALSE(core::isError(model::saveDesign(d.design, file, model::SaveOptions{})));
  const std::string path = core::platform::pathText(file);
  EXPECT_EQ(classesOneRun(d.design,
                          "d = q.design()\n"
                          "a, b = q.open(r'" + path + "'), q.open(r'" + path + "')\n"
                          "print(q.design() == q.design(), a == b, a == a, a != b)\n"
                          "print(d == None, d != None, None in [d], d in [None, 1, d], d == 'x')\n"
                          "try:\n    hash(d)\nexcept TypeError:\n    print('unhashable')\n"),
            "True False True True\nFalse True False True False\nunhashable\n");
}

// Each wrapper carries the same holder. transaction() with no name is called Script and is not yet
// open, and a name that is given is kept.
TEST(ClassesOneDesign, ParametersRootAndTransactionShareTheHolder) {
  ReadersOneDesign d;
  py::object design = py::cast(PyDesign{d.ref});
  EXPECT_EQ(design.attr("parameters").cast<PyParameters>().ref, d.ref);
  auto root = design.attr("root").cast<PyComponent>();
  EXPECT_EQ(root.ref, d.ref);
  EXPECT_EQ(root.id, d.design.root);
  auto script = design.attr("transaction")().cast<PyTransaction>();
  EXPECT_EQ(script.ref, d.ref);
  EXPECT_EQ(script.name, "Script");
  EXPECT_FALSE(script.open);
  EXPECT_EQ(design.attr("transaction")("Move").cast<PyTransaction>().name, "Move");
}

// The parameter wrapper is made before closing, and clearing the holder's design closes it as
// well.
TEST(ClassesOneDesign, EveryMemberOfAClosedDesignSaysSo) {
  ReadersOneDesign d;
  py::object design = py::cast(PyDesign{d.ref});
  py::object parameter = py::cast(PyParameter{d.ref, 1});
  d.ref->design = nullptr;
  const char* members[] = {"identifier", "notes", "parameters", "root", "needs_regeneration", "undo_names"};
  for (const char* member : members)
    EXPECT_EQ(classesOneRaised([&] { return design.attr(member); }), "The design is closed.") << member;
  const char* methods[] = {"undo", "redo", "transaction"};
  for (const char* method : methods)
    EXPECT_EQ(classesOneRaised([&] { return design.attr(method)(); }), "The design is closed.") << method;
  EXPECT_EQ(classesOneRaised([&] { return design.attr("__eq__")(design); }), "The design is closed.");
  EXPECT_EQ(classesOneRaised([&] { return parameter.attr("text"); }), "The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
