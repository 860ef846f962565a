/*
 * Checks opening design files: q.open and openDesignFile give a new holder that owns its design
 * and records the path, the load report and its notes, and the current design is left as it was.
 * ReadersTwoSavedDesign and ReadersTwoLinkedFiles first write the files to disk. The linked case
 * moves the placed part so that only search folders can find it. The last test turns a
 * regeneration report into a dict.
 */
#include <pybind11/embed.h>

#include "design_opening.hpp"
#include "fixtures.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/insert_component.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::failure;
using testing::startedHost;
using testing::TempFolder;

// A saved design: a 10 mm cube in the root, a component placed at the top.
struct ReadersTwoSavedDesign {
  TempFolder folder{"readers-two-open"};
  std::filesystem::path file = folder.path() / "part.kxdesign";

  explicit ReadersTwoSavedDesign(bool withCache = false) {
    startedHost();
    py::module_::import("quorvane");
    model::Design design{*scriptRegistry()};
    (void)core::valueOf(design.addBody(design.root, core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Cube"));
    (void)core::valueOf(design.addComponent(design.root, "Arm", math::Matrix4::identity()));
    model::SaveOptions options;
    // With writeCache set, stored results go into the file, and the load then reports cacheUsed.
    options.writeCache = withCache;
    EXPECT_FALSE(core::isError(model::saveDesign(design, file, options)));
  }
  [[nodiscard]] std::string path() const { return core::platform::pathText(file); }
  // q.open(path) as a script calls it.
  [[nodiscard]] py::object open() const {
    // The search folders are a tuple holding only the fixture's folder.
    return py::module_::import("quorvane").attr("open")(path(), py::make_tuple(folder.path().string()));
  }
};

// The holder's design must still be open.
const model::Component& ReadersTwoRootOf(const Ref& ref) { return *ref->design->findComponent(ref->design->root); }

TEST(ReadersTwoOpening, AFileOpensIntoADesignOfItsOwn) {
  ReadersTwoSavedDesign saved;
  const auto* currentBefore = currentDesignRef().get();
  py::object wrapper = saved.open();
  const auto& opened = wrapper.cast<const PyDesign&>();
  ASSERT_TRUE(opened.ref && opened.ref->design);
  // The holder owns what it opened, so design points at the owned copy.
  EXPECT_EQ(opened.ref->design, opened.ref->owned.get());
  EXPECT_EQ(opened.ref->design->registry, scriptRegistry());
  EXPECT_EQ(opened.ref->path, saved.file);
  EXPECT_EQ(opened.ref->design->bodies.size(), 1u);
  // The one occurrence is the Arm component added to the root.
  EXPECT_EQ(opened.ref->design->occurrences.size(), 1u);
  EXPECT_FALSE(opened.ref->loadReport.cacheUsed);
  EXPECT_EQ(opened.ref->loadReport.format, 1);
  EXPECT_EQ(opened.ref->notes, opened.ref->loadReport.notes);  // nothing differs from what was stored
  EXPECT_EQ(currentDesignRef().get(), currentBefore);  // never the current design
}

TEST(ReadersTwoOpening, StoredResultsAreTakenAsTheyStand) {
  ReadersTwoSavedDesign saved(true);
  auto ref = openDesignFile(saved.path(), py::none());
  EXPECT_TRUE(ref->loadReport.cacheUsed);
  EXPECT_EQ(ref->notes, ref->loadReport.notes);
}

// Each open reads the file into its own holder, so renaming one root leaves the other's name as
// saved.
TEST(ReadersTwoOpening, TwoOpensOfOneFileAreTwoDesigns) {
  ReadersTwoSavedDesign saved;
  py::object first = saved.open();
  py::object second = saved.open();
  const auto& a = first.cast<const PyDesign&>();
  const auto& b = second.cast<const PyDesign&>();
  ASSERT_NE(a.ref, b.ref);
  ASSERT_NE(a.ref->design, b.ref->design);
  const std::string name = ReadersTwoRootOf(b.ref).name;
  EXPECT_FALSE(core::isError(a.ref->design->renameComponent(a.ref->design->root, "Changed")));
  EXPECT_EQ(ReadersTwoRootOf(a.ref).name, "Changed");
  EXPECT_EQ(ReadersTwoRootOf(b.ref).name, name);
}

TEST(ReadersTwoOpening, AMissingFileRaisesTheLoadRefusal) {
  TempFolder folder("readers-two-missing");
  // An empty working folder means the relative name points at no file. The message must start with
  // the load refusal and name the file.
  testing::WorkingFolder inside(folder.path());
  auto r = startedHost().run(
      "import quorvane as q\n"
      "try:\n    q.open('missing.kxdesign')\nexcept q.Error as e:\n    print(str(e))\n",
      "s.py", {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output.rfind("The file cannot be opened: ", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("missing.kxdesign"), std::string::npos) << r.output;
}

TEST(ReadersTwoOpening, SearchFoldersThatAreNotFoldersFailBeforeAnythingLoads) {
  ReadersTwoSavedDesign saved;
  // An integer where the folders go fails as TypeError.
  EXPECT_EQ(failure([&] { return openDesignFile(saved.path(), py::int_(5)); }), "TypeError");
}

// top.kxdesign places x.kxdesign, which then moves from "sub" to "lib".
struct ReadersTwoLinkedFiles {
  TempFolder folder{"readers-two-linked"};
  std::filesystem::path top = folder.path() / "top.kxdesign";
  std::filesystem::path lib = folder.path() / "lib";

  ReadersTwoLinkedFiles() {
    startedHost();
    py::module_::import("quorvane");
    const auto linked = folder.path() / "sub" / "x.kxdesign";
    std::filesystem::create_directories(linked.parent_path());
    std::filesystem::create_directories(lib);
    model::Design part{*scriptRegistry()};
    (void)core::valueOf(part.addBody(part.root, core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Box"));
    EXPECT_FALSE(core::isError(model::saveDesign(part, linked, {})));
    model::Design assembly{*scriptRegistry()};
    EXPECT_FALSE(core::isError(model::insertComponent(assembly, linked, assembly.root, math::Matrix4{}, "")));
    EXPECT_FALSE(core::isError(model::saveDesign(assembly, top, {})));
    // The assembly is saved while x.kxdesign is still in sub, so after this move its stored link
    // points at a file that is gone.
    std::filesystem::rename(linked, lib / "x.kxdesign");
  }
};

TEST(ReadersTwoOpening, LinkedFilesAreLookedForInTheSearchFolders) {
  ReadersTwoLinkedFiles files;
  py::exec("import pathlib", py::module_::import("__main__").attr("__dict__"));
  // Two pathlib.Path folders, one that does not exist and then lib. The link is found through the
  // search path, and no notes are left.
  const auto folders = py::eval("lambda *names: [pathlib.Path(n) for n in names]")(
      core::platform::pathText(files.folder.path() / "nothing"), core::platform::pathText(files.lib));
  auto found = openDesignFile(core::platform::pathText(files.top), folders);
  ASSERT_EQ(found->loadReport.externals.size(), 1u);
  EXPECT_EQ(found->loadReport.externals[0].by, model::LinkResolution::searchPath);
  EXPECT_TRUE(found->notes.empty());

  // Not found: the load's note is among the holder's notes.
  auto lost = openDesignFile(core::platform::pathText(files.top), py::none());
  ASSERT_EQ(lost->loadReport.externals.size(), 1u);
  EXPECT_FALSE(lost->loadReport.externals[0].resolved);
  ASSERT_EQ(lost->notes.size(), 1u);
  EXPECT_EQ(lost->notes[0], lost->loadReport.externals[0].note);
  EXPECT_NE(lost->notes[0].find("was not found"), std::string::npos);
}

// An empty report gives an empty recomputed list and zero counts. Recomputed ids become feature
// wrappers sharing the holder, and 987654, which the design lacks, is dropped, leaving one. With
// the holder closed the call raises the closed message.
TEST(ReadersTwoRegeneration, TheReportAsADict) {
  startedHost();
  py::module_::import("quorvane");
  model::Design design{*scriptRegistry()};
  auto ref = std::make_shared<DesignRef>();
  ref->design = &design;
  EXPECT_EQ(py::repr(regenerationDict(ref, model::RegenReport{})).cast<std::string>(),
            "{'recomputed': [], 'errors': 0, 'warnings': 0}");

  const auto plane = core::valueOf(design.addFeature("work_plane", design.root, {}, "Plane"));
  model::RegenReport report;
  report.recomputed = {model::FeatureId(987654), plane};  // the first is not in the design
  report.errors = 2;
  report.warnings = 3;
  auto d = regenerationDict(ref, report);
  ASSERT_EQ(py::len(d["recomputed"]), 1u);
  EXPECT_EQ(d["recomputed"][py::int_(0)].cast<const PyFeature&>().id, plane);
  EXPECT_EQ(d["recomputed"][py::int_(0)].cast<const PyFeature&>().ref, ref);
  EXPECT_EQ(d["errors"].cast<int>(), 2);
  EXPECT_EQ(d["warnings"].cast<int>(), 3);

  ref->design = nullptr;
  EXPECT_EQ(failure([&] { return regenerationDict(ref, report); }), "Error: The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
