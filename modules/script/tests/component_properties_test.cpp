/*
 * Sets component properties from Python and checks the model and undo history from C++. Each
 * property set is one step with its own label that a single undo reverses. Refusals change nothing
 * and add no step. The tests also cover origin elements and their visibility, the lists of what a
 * component holds, and a library material copied in within the same step. Last come the
 * bill-of-materials rows, the mass of the block, and a CSV export that adds no step. The fixture
 * clears history after placing Bracket and its 10 mm block.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;

// The root places "Bracket", which holds a body; `root` and `bracket` are
// the components in the scope.
struct CompSkComponent : testing::ReadersOneDesign {
  model::ComponentId bracket;
  model::BodyId block;
  py::dict scope;

  CompSkComponent() {
    const auto placed =
        testing::readersOneOk(design.addComponent(design.root, "Bracket", math::Matrix4::identity()));
    bracket = design.findOccurrence(placed)->component;
    block = testing::readersOneOk(
        design.addBody(bracket, testing::readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Block"));
    design.clearHistory();
    scope["q"] = py::module_::import("quorvane");
    scope["root"] = py::cast(PyComponent{ref, design.root});
    scope["bracket"] = py::cast(PyComponent{ref, bracket});
  }
  bool holds(const std::string& expression) { return py::eval(expression, scope).cast<bool>(); }
  std::string text(const std::string& expression) { return py::eval(expression, scope).cast<std::string>(); }
  void run(const std::string& code) { py::exec(code, scope); }
  std::string raised(const std::string& code) { return testing::raisedIn(scope, code); }
  // The component is looked up again on each call, so reads after a run or an undo see the current
  // model.
  const model::Component& stored() { return *design.findComponent(bracket); }
};

TEST(CompSkComponent, EachPropertySetIsOneStepThatOneUndoTakesBack) {
  CompSkComponent d;
  struct Case {
    const char* code;
    const char* label;
    const char* check;
  };
  const Case cases[] = {
      {"bracket.name = 'Arm'", "Rename component", "bracket.name == 'Arm' and repr(bracket) == '<Component Arm>'"},
      {"bracket.part_number = 'P-1'", "Part number", "bracket.part_number == 'P-1'"},
      {"bracket.description = 'Holds'", "Description", "bracket.description == 'Holds'"},
      {"bracket.custom_properties = {'b': '2', 'a': '1'}", "Custom properties",
       "list(bracket.custom_properties.items()) == [('a', '1'), ('b', '2')]"},
      {"bracket.bom_structure = 'purchased'", "BOM structure", "bracket.bom_structure == 'purchased'"},
  };
  // Each case copies the stored component, runs the set, checks its single labelled step, and
  // undoes it. The fields must match the copy again. History is then cleared so the next case
  // again sees exactly one step.
  for (const auto& c : cases) {
    // `auto` copies the component. A reference would follow the change and make the comparison
    // after undo meaningless.
    const auto before = d.stored();
    d.run(c.code);
    EXPECT_TRUE(d.holds(c.check)) << c.code;
    EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{c.label})) << c.code;
    EXPECT_TRUE(d.design.undo()) << c.code;
    EXPECT_EQ(d.stored().name, before.name) << c.code;
    EXPECT_EQ(d.stored().properties.partNumber, before.properties.partNumber) << c.code;
    EXPECT_EQ(d.stored().properties.custom, before.properties.custom) << c.code;
    EXPECT_EQ(d.stored().bom, before.bom) << c.code;
    d.design.clearHistory();
  }
  // One field set keeps the others.
  d.run("bracket.part_number = 'P-2'\nbracket.description = 'D'");
  EXPECT_EQ(d.stored().properties.partNumber, "P-2");
  EXPECT_EQ(d.stored().properties.description, "D");
}

TEST(CompSkComponent, RefusalsChangeNothing) {
  CompSkComponent d;
  // A name of only whitespace is refused. Words are matched exactly, so 'Phantom' and 'XY' are
  // refused though 'phantom' and 'xy' are accepted.
  EXPECT_EQ(d.raised("bracket.name = ' \\t'"), "Error: a component needs a name");
  EXPECT_EQ(d.raised("bracket.bom_structure = 'Phantom'"),
            "Error: \"Phantom\" is not a BOM structure (normal, phantom, reference, purchased).");
  EXPECT_EQ(d.raised("bracket.origin('XY')"),
            "Error: \"XY\" is not an origin element (xy, xz, yz, x, y, z, point).");
  EXPECT_EQ(d.raised("bracket.show_origin('XY', False)"),
            "Error: \"XY\" is not an origin element (xy, xz, yz, x, y, z, point).");
  // After four refusals the history is still empty and the name unchanged.
  EXPECT_TRUE(d.design.undoNames().empty());
  EXPECT_EQ(d.stored().name, "Bracket");
}

TEST(CompSkComponent, OriginElementsAndTheirVisibility) {
  CompSkComponent d;
  // The origin ids are indexed in the order the error message lists them: xy 0, xz 1, yz 2, x 3, y
  // 4, z 5, point 6.
  const auto& origin = d.stored().origin;
  EXPECT_EQ(py::eval("bracket.origin('xy')", d.scope).cast<std::uint64_t>(), origin[0]);
  EXPECT_EQ(py::eval("bracket.origin('point')", d.scope).cast<std::uint64_t>(), origin[6]);
  // The earlier value is kept so the undo can be checked against it, whichever it was.
  const bool wasShown = d.stored().originVisible[5];
  d.run("bracket.show_origin('z', False)");
  EXPECT_FALSE(d.holds("bracket.origin_visible('z')"));
  EXPECT_EQ(py::eval("bracket.origin('z')", d.scope).cast<std::uint64_t>(), origin[5]);
  // Passing False is labelled "Hide". Leaving the flag out shows the element and is labelled
  // "Show". Hiding does not change the element's id.
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Hide"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_EQ(d.stored().originVisible[5], wasShown);
  d.run("bracket.show_origin('x')");
  EXPECT_EQ(d.design.undoNames().front(), "Show");
  EXPECT_TRUE(d.holds("bracket.origin_visible('x')"));
}

TEST(CompSkComponent, ListsOfWhatItHolds) {
  CompSkComponent d;
  EXPECT_TRUE(d.holds("[b.id for b in bracket.bodies] == [" + std::to_string(d.block.value) + "]"));
  EXPECT_TRUE(d.holds("len(root.occurrences) == 1 and bracket.occurrences == []"));
  EXPECT_TRUE(d.holds("bracket.features == [] and bracket.sketches == []"));
  // A sketch added from C++ on the xy origin plane shows up at once, both in bracket.sketches and
  // as bracket's one feature. The root gains nothing.
  const auto sketch = testing::readersOneOk(d.design.addSketch(d.bracket, d.stored().origin[0], "Plan"));
  EXPECT_TRUE(d.holds("[s.name for s in bracket.sketches] == ['Plan'] and len(bracket.features) == 1"));
  EXPECT_TRUE(d.holds("root.sketches == []"));
  EXPECT_EQ(py::eval("bracket.sketches[0].feature.id", d.scope).cast<std::uint64_t>(), sketch.value);
}

TEST(CompSkComponent, AComponentThatIsGoneIsRefusedBeforeAnyStep) {
  CompSkComponent d;
  // Id 987654 names no component. Reads, writes and repr all raise the same message, and nothing
  // is recorded.
  d.scope["gone"] = py::cast(PyComponent{d.ref, model::ComponentId{987654}});
  for (const char* code : {"gone.show_origin('z', False)", "gone.bom_structure = 'phantom'", "gone.name",
                           "repr(gone)"})
    EXPECT_EQ(d.raised(code), "Error: This component is no longer in the design.") << code;
  EXPECT_TRUE(d.design.undoNames().empty());
}

// The library material is copied into design.materials in the same step as the set. A single undo
// removes both the assignment and the copy.
TEST(CompSkComponent, AMaterialFromTheLibrariesIsCopiedInWithinTheSameStep) {
  CompSkComponent d;
  const auto materials = d.design.materials.size();
  d.run("bracket.material = 'Steel'");
  EXPECT_EQ(d.stored().material, "Steel");
  EXPECT_EQ(d.design.materials.size(), materials + 1);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Set material"}));
  EXPECT_TRUE(d.design.undo());
  EXPECT_EQ(d.stored().material, "");
  EXPECT_EQ(d.design.materials.size(), materials);
  // The rfind from position 0 is a prefix check. The refused name leaves the material empty.
  EXPECT_EQ(d.raised("bracket.material = 'Unobtainium'").rfind("Error: There is no material \"Unobtainium\"", 0), 0u);
  EXPECT_EQ(d.stored().material, "");
}

TEST(CompSkComponent, BillOfMaterialsRowsMassAndFile) {
  CompSkComponent d;
  d.run("bracket.material = 'Steel'\nbracket.custom_properties = {'maker': 'Acme'}\nrows = root.bom()");
  // A row's keys come in this fixed order. Bracket is placed once, so its quantity is 1.
  EXPECT_TRUE(d.holds("len(rows) == 1 and list(rows[0]) == ['item', 'level', 'component', 'name', 'part_number', "
                      "'description', 'material', 'quantity', 'mass', 'custom']"));
  EXPECT_TRUE(d.holds("rows[0]['component'] == bracket and rows[0]['quantity'] == 1 and "
                      "rows[0]['custom'] == {'maker': 'Acme'} and rows[0]['material'] == 'Steel'"));
  // 1000 mm^3 of steel at 7850 kg/m^3, in the design's mass unit.
  const auto* unit = d.design.settings.units.mass;
  const double kg = 7850e-6;
  // 1000 mm^3 is 1e-6 m^3, and 1e-6 × 7850 gives 7.85e-3 kg. With no mass unit set the value is
  // compared in kilograms.
  EXPECT_NEAR(py::eval("rows[0]['mass']", d.scope).cast<double>(), unit ? unit->fromBase(kg) : kg, 1e-12);
  const auto path = std::filesystem::temp_directory_path() / "compsk_bom_test.csv";
  d.scope["path"] = path.string();
  const auto steps = d.design.undoNames().size();
  d.run("root.export_bom(path)");
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  EXPECT_NE(header.find("Name"), std::string::npos);
  // Export writes a CSV whose header holds "Name" and adds no undo step. The temporary file is
  // removed afterwards.
  EXPECT_EQ(d.design.undoNames().size(), steps);
  std::filesystem::remove(path);
  // mass_properties reports the block's 10 × 10 × 10 volume as 1000.
  EXPECT_TRUE(d.holds("abs(bracket.mass_properties()['volume'] - 1000.0) < 1e-6"));
}

}  // namespace
}  // namespace torv::kest::script
