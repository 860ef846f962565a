/*
 * Checks what a script sees of the module's classes: the order in which each class defines its
 * members, the first lines of a few docstrings, and which classes can be hashed. Every test goes
 * through startedHost so an interpreter is running, then reads a class's __dict__ or evaluates
 * Python expression text. The order checks work because a class __dict__ keeps the order in which
 * members were added, so each table has to follow the order of the bindings.
 */
#include <string>
#include <vector>

#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "fixtures.hpp"

// The surface of the classes: their members in order, signatures and
// docstrings as a script's help() shows them.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::startedHost;

// startedHost runs before the import so that an interpreter exists and the embedded module can be
// found.
py::module_ classesOneModule() {
  startedHost();
  return py::module_::import("quorvane");
}

// The names a class defines itself, in order, without those the interpreter
// and the binding library add (a class with equality and no hash gets
// __hash__ = None, one without a constructor an __init__ that refuses).
std::vector<std::string> classesOneMembers(const char* name) {
  std::vector<std::string> names;
  // Iterating the class dictionary visits the entries in the order the class defined them, which
  // is the order the expected tables record.
  py::dict members = classesOneModule().attr(name).attr("__dict__");
  for (auto [key, value] : members) {
    auto text = key.cast<std::string>();
    // A real __hash__ method is kept, as Parameter's table shows, and only the None that equality
    // without hash leaves behind is dropped. For example, Name keeps its __eq__ but loses
    // __hash__.
    if (text == "__module__" || text == "__doc__" || text == "__init__" || (text == "__hash__" && value.is_none())) continue;
    names.push_back(text);
  }
  return names;
}

// One expected row: a class name and its own member names in definition order.
struct ClassesOneTable {
  const char* name;
  std::vector<std::string> members;
};

TEST(ClassesOneSurface, MembersComeInTheirOrder) {
  const std::vector<ClassesOneTable> tables = {
      {"Shape", {"box", "cylinder", "sphere", "volume"}},
      {"Reference", {"input", "index", "kind", "what", "matches", "lost", "name", "replace", "drop", "__repr__"}},
      {"Name", {"kind", "body", "at", "tangent_chain", "loop", "count", "geometry", "__eq__", "__repr__"}},
      {"Parameter", {"id", "name", "used_by", "expression", "value", "text", "unit", "comment", "favourite", "kind",
                     "ok", "error", "__eq__", "__hash__", "__repr__"}},
      {"Parameters", {"__len__", "__iter__", "__contains__", "__getitem__", "get", "add", "remove"}},
      {"Body", {"id", "name", "component", "exists", "visible", "material", "mass", "mass_properties", "color",
                "appearance", "set_face_appearance", "face_appearances", "created_by", "volume", "area", "centroid",
                "bounds", "kind", "face_count", "edge_count", "vertex_count", "face", "edge", "vertex", "faces",
                "edges", "vertices", "remove", "__eq__", "__hash__", "__repr__"}},
      {"Feature", {"id", "name", "type", "component", "derived", "update", "suppressed", "frozen", "unfreeze",
                   "skipped", "skip", "health", "faces", "start_faces", "end_faces", "side_faces", "edges",
                   "references", "cross_references", "break_reference", "lost_references", "visible", "group",
                   "rolled_back", "depends_on", "dependants", "move_before", "move_after", "move_to_end", "message",
                   "ok", "inputs", "__getitem__", "__setitem__", "set", "clear", "value", "parameter", "bodies",
                   "plane", "cosmetics", "thread", "axis", "point", "sketch", "remove", "__eq__", "__hash__", "__repr__"}},
      {"Transaction", {"__enter__", "__exit__"}},
      {"FeatureGroup", {"name", "collapsed", "features", "remove", "__repr__"}},
  };
  // Each whole list is compared, so an added, missing or moved member fails. The streamed name
  // tells which class failed.
  for (const auto& table : tables) EXPECT_EQ(classesOneMembers(table.name), table.members) << table.name;
}

// Design's list is checked only as a prefix ending in save, plus __eq__ and __repr__ as the last
// two. Whatever sits between them can change without failing this test.
TEST(ClassesOneSurface, DesignLeavesAPlaceBetweenSaveAndEquality) {
  const std::vector<std::string> own = {
      "identifier", "path", "freezable", "freeze", "notes", "units", "set_units", "author",
      "part_number", "description", "parameters", "materials", "material", "define_material", "remove_material",
      "mass_properties", "measure", "root", "components", "bodies", "features", "groups", "add_group",
      "cross_references", "views", "view", "save_view", "remove_view", "marker", "roll_to", "roll_before",
      "roll_to_end", "feature", "errors", "feature_types", "add_feature", "transaction", "regenerate",
      "needs_regeneration", "undo", "redo", "undo_names", "save"};
  auto names = classesOneMembers("Design");
  // Asserted first so the two slices below never reach past the end. The +2 is for the two closing
  // dunders.
  ASSERT_GE(names.size(), own.size() + 2);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + own.size()), own);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"__eq__", "__repr__"}));
}

// Only the first docstring line is compared for the bound functions, because split('\n')[0] cuts
// there. The doubled backslash in the C++ literal becomes \n in the Python source.
TEST(ClassesOneSurface, SignaturesAndDocstrings) {
  startedHost();
  EXPECT_EQ(testing::eval("__import__('quorvane').Design.undo_names.__doc__").cast<std::string>(),
            "What undo would undo, most recent first.");
  EXPECT_EQ(testing::eval("__import__('quorvane').Design.transaction.__doc__.split('\\n')[0]").cast<std::string>(),
            "transaction(self: quorvane.Design, name: str = 'Script') -> quorvane.Transaction");
  EXPECT_EQ(testing::eval("__import__('quorvane').Reference.kind.__doc__").cast<std::string>(),
            "What the feature refers to: \"object\", \"profile\" or \"subshape\".");
  EXPECT_EQ(testing::eval("__import__('quorvane').Shape.box.__doc__.split('\\n')[0]").cast<std::string>(),
            "box(dx: float, dy: float, dz: float, at: object = None) -> quorvane.Shape");
  EXPECT_EQ(testing::eval("__import__('quorvane').Design.save_view.__doc__.split('\\n')[0]").cast<std::string>(),
            "save_view(self: quorvane.Design, name: str, eye: object, up: object = (0.0, 0.0, 1.0), "
            "target: object = (0.0, 0.0, 0.0), centre: object = (0.0, 0.0), height: float = 100.0, "
            "perspective: bool = False) -> None");
}

TEST(ClassesOneSurface, HashingFollowsEquality) {
  startedHost();
  // A class counts as hashed when its __hash__ is not None. The lambda splices the class name into
  // the expression text.
  auto hashed = [](const char* name) {
    return !testing::eval(("__import__('quorvane')." + std::string(name) + ".__hash__ is None").c_str()).cast<bool>();
  };
  EXPECT_TRUE(hashed("Feature"));
  EXPECT_TRUE(hashed("Body"));
  EXPECT_TRUE(hashed("Parameter"));
  // Name and Design define __eq__ without __hash__, so Python sets their __hash__ to None.
  EXPECT_FALSE(hashed("Name"));
  EXPECT_FALSE(hashed("Design"));
  EXPECT_TRUE(hashed("Reference"));  // identity, as every object
}

}  // namespace
}  // namespace torv::kest::script
