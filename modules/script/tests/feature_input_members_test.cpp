/*
 * Tests reading and writing a feature's inputs from a script by the keys of its type's schema.
 * `ScriptFeaturesScope` holds a design, and `extrude()` adds an extrude named "Base" bound to `f`.
 * The scope's helpers evaluate Python and return text, values, truth or error text. The tests
 * cover indexing, `value`, the `inputs` dict, one-key and several-key sets, `clear`, `parameter`,
 * unit handling and use after removal.
 */
#include "script_features_fixture.hpp"

// A feature's inputs read and set by the keys of its type's schema.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ScriptFeaturesScope;

TEST(ScriptFeaturesInputs, AnExtrudeAddedByAScriptReadsBack) {
  ScriptFeaturesScope t;
  t.extrude();
  EXPECT_EQ(t.text("repr(f)"), "<Feature Base (extrude, ok)>");
  // The core keeps the unit a bare length was read in with the number.
  EXPECT_EQ(t.text("f['distance']"), "10 mm");
  EXPECT_EQ(t.eval("f.value('distance')").cast<double>(), 10.0);
  EXPECT_TRUE(t.holds("len(f.bodies) == 1 and f.bodies[0].name == 'Body1'"));
  EXPECT_TRUE(t.holds("f.plane is None"));
  EXPECT_TRUE(t.holds("len(f['profile']) == 1"));
}

TEST(ScriptFeaturesInputs, AWrongValueOrAnUnknownKeyAddsNoStep) {
  ScriptFeaturesScope t;
  t.extrude();
  // A value of the wrong kind is refused before anything changes, so the distance stays at 10 mm
  // and no undo step appears.
  EXPECT_EQ(t.raised("f['distance'] = True"),
            "Error: Extrude: Distance takes an expression (text) or a number, not True.");
  EXPECT_EQ(t.keyError("f['nope']"), "KeyError: Extrude has no input \"nope\".");
  EXPECT_TRUE(t.undoNames().empty());
  EXPECT_EQ(t.text("f['distance']"), "10 mm");
}

TEST(ScriptFeaturesInputs, InputsListsEveryDeclaredKeyInSchemaOrder) {
  ScriptFeaturesScope t;
  t.extrude();
  py::dict inputs = t.eval("f.inputs");
  const auto& type = *t.design.featureTypeOf(t.design.features.back().id);
  ASSERT_EQ(inputs.size(), type.inputs.size());
  std::size_t i = 0;
  // The dict keeps insertion order, so its keys must match the schema's inputs one for one in
  // order.
  for (auto [key, value] : inputs) EXPECT_EQ(key.cast<std::string>(), type.inputs[i++].key);
  EXPECT_EQ(inputs["distance"].cast<std::string>(), "10 mm");
  // An input never set, here `taper`, comes back as None.
  EXPECT_TRUE(inputs["taper"].is_none());
}

TEST(ScriptFeaturesInputs, SettingOneKeyIsAnEditStepNamedForTheFeature) {
  ScriptFeaturesScope t;
  t.extrude();
  t.run("f['distance'] = 12.5");
  EXPECT_EQ(t.text("f['distance']"), "12.5 mm");
  EXPECT_EQ(t.eval("f.value('distance')").cast<double>(), 12.5);
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Edit Base"});
  // The distance is held by a parameter of kind 'model'.
  EXPECT_TRUE(t.holds("f.parameter('distance').kind == 'model'"));
  // A key the schema lacks reaches the core, which names it.
  const auto refused = t.raised("f['colour'] = 'red'");
  EXPECT_NE(refused.find("colour"), std::string::npos) << refused;
  EXPECT_EQ(t.undoNames().size(), 1u);
}

TEST(ScriptFeaturesInputs, SetIsAllOrNothingInAscendingKeyOrder) {
  ScriptFeaturesScope t;
  t.extrude();
  // Both keys are applied in one step named after the feature, although they were given in a
  // different order.
  t.run("f.set(taper='2 deg', distance='20 mm')");
  EXPECT_EQ(t.text("f['distance']"), "20 mm");
  EXPECT_EQ(t.text("f['taper']"), "2 deg");
  EXPECT_EQ(t.undoNames(), std::vector<std::string>{"Edit Base"});
  // "distance" comes before "operation": refused at operation, distance
  // goes back too, also inside the script's own transaction.
  const auto refused = t.raised(
      "with d.transaction('Outer'):\n"
      "    try:\n"
      "        f.set(operation='sideways', distance='30 mm')\n"
      "    except q.Error:\n"
      "        pass\n");
  // The script catches the q.Error itself, so nothing escapes and the helper returns empty text,
  // yet the distance set before the refusal is gone.
  EXPECT_EQ(refused, "");
  EXPECT_EQ(t.text("f['distance']"), "20 mm");
}

TEST(ScriptFeaturesInputs, ClearAndParameterOfAnUnsetInput) {
  ScriptFeaturesScope t;
  t.extrude();
  const auto needed = t.raised("f.clear('profile')");
  EXPECT_NE(needed.find(" is needed and cannot be left unset"), std::string::npos) << needed;
  // `operation` is a real input but holds no parameter, so it gets the same message as an unknown
  // key.
  EXPECT_EQ(t.raised("f.parameter('nope')"), "Error: \"Base\" has no value \"nope\".");
  EXPECT_EQ(t.raised("f.parameter('operation')"), "Error: \"Base\" has no value \"operation\".");
}

TEST(ScriptFeaturesInputs, ValueReadsInTheDesignsUnitsAndRefusesAGoneFeature) {
  // The design's units are inches, so a distance read back as 10 means 10 in. The 40 by 20 mm
  // profile becomes 40/25.4 by 20/25.4 in, so the volume is about 1.24 × 10 ≈ 12.4 cubic inches.
  ScriptFeaturesScope t("in");
  t.extrude();
  EXPECT_EQ(t.eval("f.value('distance')").cast<double>(), 10.0);
  EXPECT_TRUE(t.holds("abs(f.bodies[0].volume - 40 * 20 / 25.4 / 25.4 * 10) < 1e-9"));
  t.run("f.remove()");
  // After removal, `value` and `inputs` refuse with different messages.
  EXPECT_EQ(t.raised("f.value('distance')"), "Error: no such feature");
  EXPECT_EQ(t.raised("f.inputs"), "Error: This feature is no longer in the design.");
}

}  // namespace
}  // namespace torv::kest::script
