#include <pybind11/embed.h>

#include "design_opening.hpp"
#include "fixtures.hpp"
#include "values.hpp"

// A real script on the sample design the build writes.
namespace torv::kest::script {
namespace {

namespace py = pybind11;

// Until Parameters and Component list their objects, the script is handed
// them by a small module of its own: the wrappers of the design's ids.
void classesOneRegisterListing() {
  py::module_ listing = py::module_::import("types").attr("ModuleType")("classes_one_listing");
  listing.attr("parameters") = py::cpp_function([](const PyDesign& d) {
    py::list found;
    for (const auto& p : designOf(d.ref).parameters.parameters()) found.append(objectToPython(d.ref, p.id));
    return found;
  });
  listing.attr("bodies") = py::cpp_function([](const PyDesign& d) {
    py::list found;
    for (const auto& b : designOf(d.ref).bodies) found.append(objectToPython(d.ref, b.id.value));
    return found;
  });
  py::module_::import("sys").attr("modules")["classes_one_listing"] = listing;
}

TEST(ClassesOneSample, AScriptReadsTheSampleDesign) {
  auto& host = testing::startedHost();
  classesOneRegisterListing();
  testing::TempFolder folder("classes-one-sample");
  auto script = folder.write("read_sample.py",
                             "import sys\n"
                             "import quorvane as q\n"
                             "import classes_one_listing as listing\n"
                             "d = q.open(sys.argv[1])\n"
                             "print(d.identifier)\n"
                             "for p in listing.parameters(d):\n"
                             "    print(p.text, p.kind, p.ok)\n"
                             "for b in listing.bodies(d):\n"
                             "    print(b.name, b.exists, b.face_count)\n");
  auto r = host.runFile(script, {QUORVANE_SAMPLE_DESIGN});
  ASSERT_TRUE(r.ok) << r.error;
  const std::string identifier = designOf(openDesignFile(QUORVANE_SAMPLE_DESIGN, py::none())).identifier;
  // The two user parameters, the outline's two dimensions that read them and
  // the plate's depth; one plate with its hole's wall.
  EXPECT_EQ(r.output, identifier + "\n"
                      "80 mm user True\n40 mm user True\n80 mm model True\n40 mm model True\n10 mm model True\n"
                      "Body1 True 7\n");
}

}  // namespace
}  // namespace torv::kest::script
