/*
 * Checks the value helpers behind script arguments. `expressionArg` turns text or a number into
 * expression text, and `forEachItem` walks lists and tuples. `objectToPython` and `nameList` wrap
 * design ids and subshape names with a shared design reference. The wrappers' `featureType` and
 * `shapedBody` refuse missing or shapeless objects. Each refusal reaches the caller as the
 * module's error with a message.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::startedHost;

TEST(ExpressionArg, TextStaysAndNumbersBecomeShortestText) {
  startedHost();
  const struct {
    const char* value;
    const char* gives;
  } cases[] = {
      {"'width / 2'", "width / 2"}, {"2", "2"}, {"0.1", "0.1"}, {"0", "0"},
      {"-0.0", "0"}, {"-3", "-3"}, {"1/3", "0.3333333333333333"},
  };
  // Numbers come back as the shortest text that reads back to the same value: -0.0 gives "0", and
  // 1/3 needs all sixteen digits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(expressionArg(eval(c.value), "offset"), c.gives);
  }
  // Whatever the exponent style, the text is short and reads back exactly.
  auto small = expressionArg(eval("2.5e-7"), "offset");
  // Seven characters allows "2.5e-07" as well as "2.5e-7".
  EXPECT_LE(small.size(), 7u) << small;
  EXPECT_EQ(std::stod(small), 2.5e-7);
}

TEST(ExpressionArg, OtherValuesAreRefusedWithTheirRepr) {
  startedHost();
  const struct {
    const char* value;
    const char* says;
  } cases[] = {
      {"True", "Error: offset takes an expression (text) or a number, not True."},
      {"None", "Error: offset takes an expression (text) or a number, not None."},
      {"[1]", "Error: offset takes an expression (text) or a number, not [1]."},
      {"b'1'", "Error: offset takes an expression (text) or a number, not b'1'."},
      {"float('nan')", "Error: offset takes an expression (text) or a number, not nan."},
      {"float('-inf')", "Error: offset takes an expression (text) or a number, not -inf."},
      {"10**400", "RuntimeError"},
  };
  // Booleans are refused though Python counts them as integers, as are NaN, infinities, bytes and
  // None. A whole number too large for a double comes out as a RuntimeError rather than the
  // module's error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(failure([&] { return expressionArg(eval(c.value), "offset"); }), c.says);
  }
}

TEST(ForEachItem, ListsAndTuplesAreWalkedAnythingElseIsOneItem) {
  startedHost();
  const struct {
    const char* value;
    int calls;
  } cases[] = {{"[1, 2, 3]", 3}, {"(1, 2)", 2}, {"[]", 0}, {"'abc'", 1}, {"(x for x in (1, 2, 3))", 1}, {"5", 1}};
  // Text and generators count as one item each and are not walked; an empty list makes no call.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    int calls = 0;
    forEachItem(eval(c.value), [&](const py::handle&) { ++calls; });
    EXPECT_EQ(calls, c.calls);
  }
}

// A design with its own shared reference, for tests that call the helpers outside a script run.
struct LentDesign {
  model::Design design{*scriptRegistry()};
  Ref ref = std::make_shared<DesignRef>();
  LentDesign() {
    startedHost();
    ref->design = &design;
  }
};

TEST(ObjectToPython, EachKindGetsItsWrapperOrStaysAnInt) {
  LentDesign lent;
  auto& d = lent.design;
  auto body = core::valueOf(d.addBody(d.root, core::valueOf(geom::makeBox(geom::Frame{}, 1, 1, 1)), "Cube"));
  auto point = core::valueOf(d.addFeature("work_point", d.root, {}, ""));
  // The root origin's ids are not bodies, features or components, so they come back as plain ints,
  // like an unknown id.
  const auto& origin = d.findComponent(d.root)->origin;
  const struct {
    std::uint64_t id;
    const char* type;
  } cases[] = {
      {body.value, "Body"},     {point.value, "Feature"}, {d.root.value, "Component"},
      {origin[3], "int"},       {origin[0], "int"},       {987654321, "int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto made = objectToPython(lent.ref, c.id);
    EXPECT_EQ(py::str(py::type::of(made).attr("__name__")).cast<std::string>(), c.type);
  }
  auto wrapper = objectToPython(lent.ref, body.value).cast<const PyBody&>();
  // The wrapper holds the same reference object the caller lent.
  EXPECT_EQ(wrapper.ref, lent.ref);
  EXPECT_EQ(wrapper.id, body);
  EXPECT_EQ(objectToPython(lent.ref, origin[3]).cast<std::uint64_t>(), origin[3]);
  // Once the reference is detached, even a known id is refused.
  lent.ref->design = nullptr;
  EXPECT_EQ(failure([&] { return objectToPython(lent.ref, body.value); }), "Error: The design is closed.");
}

TEST(NameList, KeepsTheOrderAndTheHolder) {
  LentDesign lent;
  std::vector<model::SubshapeName> names(3);
  // Only the kind is set, which is enough to tell the three names apart in the list.
  for (int i = 0; i < 3; ++i) names[i].kind = i;
  auto list = nameList(lent.ref, names);
  ASSERT_EQ(list.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& name = list[i].cast<const PyName&>();
    EXPECT_EQ(name.ref, lent.ref);
    EXPECT_EQ(name.name.kind, i);
  }
  EXPECT_EQ(nameList(lent.ref, {}).size(), 0u);
}

TEST(FeatureType, AKnownFeatureGivesItsRegisteredType) {
  LentDesign lent;
  auto point = core::valueOf(lent.design.addFeature("work_point", lent.design.root, {}, ""));
  PyFeature wrapper{lent.ref, point};
  EXPECT_EQ(wrapper.featureType().key, "work_point");
  // An id not in the design is refused rather than giving a type.
  EXPECT_EQ(failure([&] { return &PyFeature{lent.ref, model::FeatureId(424242)}.featureType(); }),
            "Error: This feature is no longer in the design.");
}

TEST(ShapedBody, ABodyWithoutAShapeIsRefusedByName) {
  LentDesign lent;
  auto& d = lent.design;
  auto body = core::valueOf(d.addBody(d.root, core::valueOf(geom::makeBox(geom::Frame{}, 1, 1, 1)), "Cube"));
  PyBody wrapper{lent.ref, body};
  EXPECT_EQ(&wrapper.shapedBody(), d.findBody(body));
  // With the shape emptied, `shapedBody` refuses by the body's name, while `body()` still finds
  // the body's record.
  d.findBody(body)->shape = geom::Body();
  EXPECT_EQ(failure([&] { return &wrapper.shapedBody(); }),
            "Error: \"Cube\" has no shape at present (its feature is suppressed or in error, or it was used up).");
  EXPECT_EQ(wrapper.body().name, "Cube");
}

}  // namespace
}  // namespace torv::kest::script
