/*
 * Tests the C++ functions behind `add_feature` and feature input conversion. `addFeatureCall`
 * reads the type and an optional name from positional arguments and the inputs from keywords, then
 * hands them to the add step that `addFeatureOfType` also runs. `inputValueFrom` turns a Python
 * value into a stored input value by the kind its type declares for the key, and
 * `inputValueToPython` turns a stored value back. `ReadersOneDesign` supplies the design and its
 * ref, and `failure` returns the text of a raised error.
 */
#include <pybind11/embed.h>

#include "feature_inputs.hpp"
#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::ReadersOneDesign;

// Evaluates a Python tuple literal to stand in for a call's positional arguments.
py::tuple readersOneArgs(const char* python) { return eval(python).cast<py::tuple>(); }

TEST(ReadersOneAddFeature, TheCallMustStartWithTheTypeAndTheNameMustBeText) {
  ReadersOneDesign d;
  const std::string shape =
      "Error: add_feature takes the feature type first, then its inputs by name: "
      "add_feature(\"extrude\", profile=..., distance=10, name=\"Base\").";
  // The cases cover no arguments, too many positionals, a non-text type, a non-text positional
  // name, an unknown type and a non-text name keyword. None of them may add a feature or an undo
  // step.
  const struct {
    const char* args;
    const char* kwargs;
    std::string says;
  } cases[] = {
      {"()", "{}", shape},
      {"('work_plane', 'a', 'b')", "{}", shape},
      {"(5,)", "{}", shape},
      {"('work_plane', 5)", "{}", shape},
      {"('nope',)", "{}", "Error: There is no feature type \"nope\"."},
      {"('extrude',)", "{'name': 5}", "Error: A feature's name is text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(failure([&] {
                return addFeatureCall(d.ref, d.design.root, readersOneArgs(c.args), eval(c.kwargs).cast<py::dict>());
              }),
              c.says);
  }
  EXPECT_TRUE(d.design.features.empty());
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(ReadersOneAddFeature, AddsOneFeatureAsOneUndoStepNamedForItsType) {
  ReadersOneDesign d;
  py::dict inputs;
  inputs["method"] = "offset";
  inputs["planes"] = d.originPlane();
  inputs["distance"] = 10;
  inputs["name"] = "Keyword";
  // The name is given both as a positional argument and as a keyword, and the keyword "Keyword" is
  // the one kept.
  auto feature = addFeatureCall(d.ref, d.design.root, readersOneArgs("('work_plane', 'Positional')"), inputs);
  ASSERT_EQ(d.design.features.size(), 1u);
  EXPECT_EQ(feature.id, d.design.features[0].id);
  EXPECT_EQ(feature.ref, d.ref);
  EXPECT_EQ(d.design.features[0].name, "Keyword");
  // The step is named with the type's display name, "Work plane", not its key.
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Add Work plane"});
  EXPECT_FALSE(d.design.needsRegen());
}

TEST(ReadersOneAddFeature, AWrongValueOrACoreRefusalLeavesNoStep) {
  ReadersOneDesign d;
  py::dict flipped;
  flipped["method"] = "offset";
  flipped["planes"] = d.originPlane();
  flipped["distance"] = 10;
  // `flipped` is an int 1 rather than a bool, so it is refused although Python treats 1 as equal
  // to True.
  flipped["flipped"] = 1;
  EXPECT_EQ(failure([&] { return addFeatureOfType(d.ref, "work_plane", d.design.root, "", flipped); }),
            "Error: Work plane: Flipped takes True or False, not 1.");
  py::dict unknownKey;
  unknownKey["method"] = "offset";
  unknownKey["planes"] = d.originPlane();
  unknownKey["distance"] = 10;
  unknownKey["colour"] = "red";
  auto refused = failure([&] { return addFeatureOfType(d.ref, "work_plane", d.design.root, "", unknownKey); });
  EXPECT_NE(refused.find("colour"), std::string::npos) << refused;
  EXPECT_TRUE(d.design.features.empty());
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(ReadersOneAddFeature, InsideAnOpenTransactionTheChangeJoinsIt) {
  ReadersOneDesign d;
  auto outer = d.design.beginTransaction("Outer");
  py::dict inputs;
  inputs["method"] = "offset";
  inputs["planes"] = d.originPlane();
  inputs["distance"] = 10;
  (void)addFeatureOfType(d.ref, "work_plane", d.design.root, "", inputs);
  EXPECT_TRUE(d.design.needsRegen());  // the holder of the transaction settles it
  outer.commit();
  // The added feature records no step of its own; only the outer transaction's step appears.
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Outer"});
}

TEST(ReadersOneInputValue, ValuesBecomeExpressionTexts) {
  ReadersOneDesign d;
  auto parameter = testing::readersOneOk(d.design.parameters.add(0, "d", params::kLength, "4 mm", ""));
  const auto& extrude = *d.design.registry->find("extrude");
  const struct {
    py::object value;
    const char* gives;
  } cases[] = {
      {py::int_(10), "10"},
      {py::float_(2.5), "2.5"},
      {py::str("10 mm"), "10 mm"},
      {py::cast(PyParameter{d.ref, parameter}), "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gives);
    EXPECT_EQ(std::get<std::string>(inputValueFrom(extrude, "distance", c.value)), c.gives);
  }
  // True is refused for a distance even though Python's bool is a subclass of int.
  EXPECT_EQ(failure([&] { return inputValueFrom(extrude, "distance", py::bool_(true)); }),
            "Error: Extrude: Distance takes an expression (text) or a number, not True.");
  // A key the type lacks goes on as text for the core to refuse by name.
  EXPECT_EQ(std::get<std::string>(inputValueFrom(extrude, "colour", py::int_(3))), "3");
}

TEST(ReadersOneInputValue, EachKindRefusesWhatItDoesNotTake) {
  ReadersOneDesign d;
  const auto& extrude = *d.design.registry->find("extrude");
  const auto& fillet = *d.design.registry->find("fillet");
  const struct {
    const model::FeatureType& type;
    const char* key;
    const char* value;
    const char* says;
  } cases[] = {
      {extrude, "extent", "3", "Error: Extrude: Extent takes one of its options (text), not 3."},
      {extrude, "flipped", "0", "Error: Extrude: Flipped takes True or False, not 0."},
      {extrude, "profile", "[1]",
       "Error: Extrude: Profile takes profiles of a sketch (as sketch.profiles gives them), not 1."},
      {fillet, "end_at", "'e'",
       "Error: Fillet: End at takes faces, edges or vertices (as a body's face(), edge() or vertex() gives them), "
       "not 'e'."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return inputValueFrom(c.type, c.key, eval(c.value)); }), c.says);
  }
}

TEST(ReadersOneInputValue, SubshapesAreTakenOnceObjectsAndProfilesInOrder) {
  ReadersOneDesign d;
  auto body = d.cube();
  auto e0 = py::cast(d.name(body, 1, 0));
  auto e1 = py::cast(d.name(body, 1, 1));
  const auto& fillet = *d.design.registry->find("fillet");
  auto names = std::get<std::vector<model::SubshapeName>>(
      inputValueFrom(fillet, "end_at", py::make_tuple(e1, e0, e1)));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], e1.cast<PyName>().name);
  EXPECT_EQ(names[1], e0.cast<PyName>().name);

  auto profile = py::cast(PyProfile{d.ref, model::ProfileRef{}});
  const auto& extrude = *d.design.registry->find("extrude");
  auto profiles = std::get<std::vector<model::ProfileRef>>(
      inputValueFrom(extrude, "profile", py::make_tuple(profile, profile)));
  // Profiles are not deduplicated, so the same profile twice gives two entries.
  EXPECT_EQ(profiles.size(), 2u);

  const auto& workPlane = *d.design.registry->find("work_plane");
  auto ids = std::get<std::vector<std::uint64_t>>(
      inputValueFrom(workPlane, "planes", py::cast(PyBody{d.ref, body})));
  EXPECT_EQ(ids, std::vector<std::uint64_t>{body.value});
}

TEST(ReadersOneInputValue, StoredValuesComeBackAsPython) {
  ReadersOneDesign d;
  auto body = d.cube();
  auto parameter = testing::readersOneOk(d.design.parameters.add(0, "w", params::kLength, "3 mm * 2", ""));
  using Value = model::FeatureInputValue;
  const Value parameterValue{parameter};
  // An id that no parameter was given stands for a deleted parameter and reads back as None.
  const Value goneParameter{std::uint64_t{987654}};
  const Value flag{true};
  const Value text{std::string("offset")};
  const Value objects{std::vector<std::uint64_t>{body.value}};
  const Value names{std::vector<model::SubshapeName>{d.name(body, 0, 2).name}};

  // A null value pointer means an unset input, which reads back as None.
  EXPECT_TRUE(inputValueToPython(d.ref, nullptr).is_none());
  EXPECT_TRUE(inputValueToPython(d.ref, &goneParameter).is_none());
  // A parameter value comes back as its expression text, not as the evaluated number.
  EXPECT_EQ(inputValueToPython(d.ref, &parameterValue).cast<std::string>(), "3 mm * 2");
  EXPECT_TRUE(inputValueToPython(d.ref, &flag).is(py::bool_(true)));
  EXPECT_EQ(inputValueToPython(d.ref, &text).cast<std::string>(), "offset");
  auto bodies = inputValueToPython(d.ref, &objects).cast<py::list>();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].cast<PyBody>().id, body);
  auto wrappers = inputValueToPython(d.ref, &names).cast<py::list>();
  ASSERT_EQ(wrappers.size(), 1u);
  EXPECT_EQ(wrappers[0].cast<PyName>().name, d.name(body, 0, 2).name);
  // Once the design is closed, converting a parameter value, which needs the design to look it up,
  // raises.
  d.ref->design = nullptr;
  EXPECT_EQ(failure([&] { return inputValueToPython(d.ref, &parameterValue); }), "Error: The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
