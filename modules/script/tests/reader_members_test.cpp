/*
 * Checks the script wrappers that add and read features. A feature added by a script must be one
 * undo step with a readable type, and a misuse of add_feature must get a usage message. Component,
 * feature and name wrappers built in C++ must reach the same readers that scripts use.
 * readersOneRaised turns a Python exception from a call into its message, so refusals can be
 * compared as text.
 */
#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ReadersOneDesign;

// The message of the Python exception a call raises, or "" for none.
template <class F>
std::string readersOneRaised(F&& call) {
  // Only Python exceptions are caught; any other exception leaves the test.
  try {
    (void)call();
  } catch (const py::error_already_set& e) {
    return py::str(e.value());
  }
  return "";
}

TEST(ReadersOneMembers, AddFeatureFromAScriptIsOneUndoStep) {
  ReadersOneDesign d;
  // The script reaches the design through q.design(), so the design is made current before the
  // run. It is cleared right after the run and before any ASSERT can end the test.
  setCurrentDesign(&d.design, {});
  auto r = testing::startedHost().run(
      "import quorvane as q\n"
      "f = q.design().add_feature('work_plane', 'W', method='offset', planes=" + std::to_string(d.originPlane()) +
          ", distance=10)\n"
      "print(type(f).__name__, f.faces(), f.end_faces)\n"
      "try:\n    q.design().add_feature(name='X')\nexcept q.Error as e:\n    print(e)\n",
      "s.py", {});
  setCurrentDesign(nullptr, {});
  EXPECT_TRUE(r.ok) << r.error;
  // A work plane makes no faces, so both lists print empty. A call without a feature type prints
  // the usage message instead of adding anything.
  EXPECT_EQ(r.output,
            "Feature [] []\nadd_feature takes the feature type first, then its inputs by name: "
            "add_feature(\"extrude\", profile=..., distance=10, name=\"Base\").\n");
  ASSERT_EQ(d.design.features.size(), 1u);
  EXPECT_EQ(d.design.features[0].name, "W");
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Add Work plane"});
}

TEST(ReadersOneMembers, ComponentsFeaturesAndNamesReachTheReaders) {
  ReadersOneDesign d;
  auto body = d.cube(10);
  auto component = py::cast(PyComponent{d.ref, d.design.root});
  auto edge = py::cast(d.name(body, 1, 0));
  // The edge is passed as a name wrapper built by the fixture, not as a raw id.
  auto fillet = component.attr("add_feature")("fillet", py::arg("edges") = edge, py::arg("radius") = 1);
  EXPECT_EQ(py::len(fillet.attr("faces")("", py::arg("surface") = "cylinder")), 1u);
  // Passing the feature itself as made_by is refused with a message, because faces() on a feature
  // already means the faces it made.
  EXPECT_EQ(readersOneRaised([&] { return fillet.attr("faces")(py::arg("made_by") = fillet); }),
            "A feature's faces() are the ones it made: made_by is the feature itself.");
  py::object geometry = py::cast(d.name(body, 0, 0)).attr("geometry");
  EXPECT_EQ(geometry["surface"].cast<std::string>(), "plane");
  EXPECT_EQ(readersOneRaised([&] {
              // A component id that is not in the design is refused before add_feature looks at
              // its arguments.
              return py::cast(PyComponent{d.ref, model::ComponentId(999)}).attr("add_feature")("x");
            }),
            "This component is no longer in the design.");
}

}  // namespace
}  // namespace torv::kest::script
