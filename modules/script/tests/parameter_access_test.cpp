/*
 * Tests parameter wrappers and the parameter_access helpers through ScriptFeaturesScope, which
 * holds a design in a chosen length unit, a Python scope, and helpers that run or evaluate script
 * text there. Each accepted setter adds one named undo step and a refused one adds none. undoNames
 * lists the most recent step first. addUserParameter and removeUserParameter are called either
 * directly or through edited with a label, which runs them against the ref's design.
 */
#include "script_features_fixture.hpp"

#include "edit_step.hpp"
#include "parameter_access.hpp"

// Parameters read in the design's units, their setters as edit steps, the
// lookups by name and the edits behind adding and removing one.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

// A user parameter "width" of 25 mm and "half" reading it, as `p` and `h`.
struct ScriptFeaturesParameters : ScriptFeaturesScope {
  // History is cleared so that adding width and half leaves no undo steps behind.
  explicit ScriptFeaturesParameters(const char* unit = "mm") : ScriptFeaturesScope(unit) {
    auto width = testing::readersOneOk(design.parameters.add(params::Parameter::user, "width", params::kLength,
                                                             "25 mm", ""));
    auto half = testing::readersOneOk(design.parameters.add(params::Parameter::user, "half", params::kLength,
                                                            "width / 2", ""));
    scope["p"] = py::cast(PyParameter{ref, width});
    scope["h"] = py::cast(PyParameter{ref, half});
    design.clearHistory();
  }
};

TEST(ScriptFeaturesParameters, ValueFollowsTheShownUnit) {
  ScriptFeaturesParameters t("in");
  // In an inch design, 25 mm reads as 25 / 25.4 = 0.984251968503937. Once the unit is set to mm,
  // it reads 25.
  EXPECT_EQ(t.eval("p.value").cast<double>(), 0.984251968503937);
  EXPECT_TRUE(t.holds("p.unit is None"));
  t.run("p.unit = 'mm'");
  EXPECT_EQ(t.eval("p.value").cast<double>(), 25.0);
  EXPECT_EQ(t.text("p.unit"), "mm");
  EXPECT_EQ(t.text("p.text"), "25 mm");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Edit width"});
  t.run("p.unit = None");
  EXPECT_TRUE(t.holds("p.unit is None"));
}

TEST(ScriptFeaturesParameters, ExpressionTakesTextOrANumber) {
  ScriptFeaturesParameters t;
  // A bare number is read in the design's unit of a length, and the table
  // keeps the unit it was read in with it.
  t.run("p.expression = 10");
  EXPECT_EQ(t.text("p.expression"), "10 mm");
  // half reads width / 2, so 10 mm gives 5.
  EXPECT_EQ(t.eval("h.value").cast<double>(), 5.0);
  t.run("p.expression = 2.5");
  EXPECT_EQ(t.text("p.expression"), "2.5 mm");
  t.run("p.expression = '3 cm'");
  EXPECT_EQ(t.eval("p.value").cast<double>(), 30.0);
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Edit width", "Edit width", "Edit width"}));
  // Pointing width at half while half reads width makes a cycle, and it is refused.
  EXPECT_NE(t.raised("p.expression = 'half'"), "");  // a cycle
  // A list is neither text nor a number. The expression keeps "3 cm" and no step is added.
  EXPECT_EQ(t.raised("p.expression = [1]"), "RuntimeError");
  EXPECT_EQ(t.text("p.expression"), "3 cm");
  EXPECT_EQ(t.undoNames().size(), 3u);
}

TEST(ScriptFeaturesParameters, ANumberStaysAsWrittenWhereNoUnitIsNeeded) {
  ScriptFeaturesParameters t;
  // A plain number parameter takes a bare 10 without any unit.
  auto count = testing::readersOneOk(t.design.parameters.add(params::Parameter::user, "count", params::kNumber, "3", ""));
  t.scope["n"] = py::cast(PyParameter{t.ref, count});
  t.run("n.expression = 10");
  EXPECT_EQ(t.text("n.expression"), "10");
  EXPECT_EQ(t.eval("n.value").cast<double>(), 10.0);
}

TEST(ScriptFeaturesParameters, UnitRefusals) {
  ScriptFeaturesParameters t;
  EXPECT_EQ(t.raised("p.unit = 'furlong'"), "Error: \"furlong\" is not a unit.");
  // The unit name is checked first, then whether it measures the same quantity as the parameter.
  EXPECT_EQ(t.raised("p.unit = 'deg'"), "Error: \"width\" is a length and cannot be shown in deg (an angle)");
  EXPECT_TRUE(t.holds("p.unit is None"));
  EXPECT_TRUE(t.undoNames().empty());
}

TEST(ScriptFeaturesParameters, RenameRewritesReadersInOneStep) {
  ScriptFeaturesParameters t;
  // Three edits, listed newest first. The rename rewrites half's expression in its own step, and
  // the comment and favourite steps carry the new name.
  t.run("p.name = 'breadth'\np.comment = 'outside'\np.favourite = True");
  EXPECT_EQ(t.text("h.expression"), "breadth / 2");
  EXPECT_EQ(t.text("p.comment"), "outside");
  EXPECT_TRUE(t.holds("p.favourite"));
  EXPECT_EQ(t.undoNames(), (std::vector<std::string>{"Edit breadth", "Edit breadth", "Rename parameter"}));
  // A clash with an existing name is refused, and the old name stays.
  EXPECT_EQ(t.raised("p.name = 'half'"), "Error: there is already a parameter named \"half\"");
  EXPECT_EQ(t.text("p.name"), "breadth");
}

TEST(ScriptFeaturesParameters, OkAndError) {
  ScriptFeaturesParameters t;
  EXPECT_TRUE(t.holds("p.ok and p.error is None"));
  auto broken = testing::readersOneOk(
      t.design.parameters.add(params::Parameter::user, "broken", params::kLength, "1 mm", ""));
  // Writes an error straight into the record, so ok turns false and error reports that text.
  auto* record = const_cast<params::Parameter*>(t.design.parameters.findById(broken));
  record->error = "it cannot be evaluated";
  t.scope["b"] = py::cast(PyParameter{t.ref, broken});
  EXPECT_TRUE(t.holds("not b.ok and b.error == 'it cannot be evaluated'"));
}

TEST(ScriptFeaturesParameters, TheTableByName) {
  ScriptFeaturesParameters t;
  // Adds feature f, whose distance is a model parameter, so the table counts width, half and
  // distance: 3.
  t.extrude();
  EXPECT_EQ(t.keyError("d.parameters['zz']"), "KeyError: There is no parameter \"zz\".");
  EXPECT_FALSE(t.holds("'zz' in d.parameters"));
  EXPECT_TRUE(t.holds("'width' in d.parameters and d.parameters['width'] == p"));
  // The extrude's distance is a model parameter, counted too.
  EXPECT_EQ(t.eval("len(d.parameters)").cast<std::size_t>(), t.design.parameters.parameters().size());
  EXPECT_EQ(t.eval("len(d.parameters)").cast<std::size_t>(), 3u);
  EXPECT_TRUE(t.holds("f.parameter('distance').used_by == [f]"));
  EXPECT_TRUE(t.holds("p.used_by == []"));
}

TEST(ScriptFeaturesParameters, AGoneParameterStillHasAnEmptyText) {
  ScriptFeaturesParameters t;
  const auto id = t.design.parameters.findByName("half")->id;
  // Nothing reads half, so the removal goes through. The stale wrapper h then reads an empty text,
  // while name raises.
  EXPECT_TRUE(edited(t.ref, "Remove", [&](model::Design& d) { return removeUserParameter(d, id); }));
  EXPECT_EQ(t.text("h.text"), "");
  EXPECT_EQ(t.raised("h.name"), "Error: This parameter is no longer in the design.");
}

TEST(ScriptFeaturesParameters, TheEditsBehindAddAndRemove) {
  ScriptFeaturesParameters t;
  const auto id = edited(t.ref, "Add", [](model::Design& d) {
    // edited passes back the new parameter's id from addUserParameter.
    return addUserParameter(d, "depth", params::kLength, "width * 2", "how deep");
  });
  const auto* depth = t.design.parameters.findById(id);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(depth->kind, params::Parameter::user);
  EXPECT_EQ(depth->comment, "how deep");
  EXPECT_EQ(testing::failure([&] { return addUserParameter(t.design, "depth", params::kLength, "1", ""); }),
            "Error: there is already a parameter named \"depth\"");
  // Refused while something reads it.
  const auto width = t.design.parameters.findByName("width")->id;
  // half reads width, so removing width is refused with a message and width stays.
  EXPECT_NE(testing::failure([&] { return removeUserParameter(t.design, width); }), "");
  EXPECT_NE(t.design.parameters.findById(width), nullptr);
}

}  // namespace
}  // namespace torv::kest::script
