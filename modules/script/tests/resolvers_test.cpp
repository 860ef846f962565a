/*
 * Checks how script wrappers resolve their ids against a lent design, and how argument readers
 * turn Python values into ids and sketch entities. Lent lends a design holding a cube, a sketch
 * and a work point through a DesignRef, and raised captures the ScriptError message a call throws.
 * A cleared holder must be reported as a closed design before any id is looked at, and each
 * wrapper kind has its own message for an id that is gone. Resolution happens on each call, so a
 * wrapper finds its body again after undo. Entity arguments must belong to the same sketch through
 * the same holder.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/script/script_error.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::startedHost;

template <class T>
T ok(const core::Result<T>& r) {
  if (core::isError(r)) ADD_FAILURE() << core::errorOf(r).message;
  return std::get<0>(r);
}

// The message a call raises as a ScriptError, or "" when it raises none.
template <class F>
std::string raised(F&& call) {
  // Only ScriptError is caught; a Python error or any other exception escapes the test.
  try {
    (void)call();
  } catch (const ScriptError& e) {
    return e.what();
  }
  return "";
}

// A design lent to scripts through its own holder, with a body, a sketch
// and a feature that holds no sketch.
struct Lent {
  model::Design design{*scriptRegistry()};
  Ref ref = std::make_shared<DesignRef>();
  model::BodyId body;
  model::FeatureId sketch, notSketch;

  Lent() {
    ref->design = &design;
    auto cube = ok(geom::makeBox(geom::Frame{}, 1, 1, 1));
    body = ok(design.addBody(design.root, cube, "Cube"));
    sketch = ok(design.addSketch(design.root, design.findComponent(design.root)->origin[0], "Sketch1"));
    // A work point holds no sketch, which gives the id of a real feature that sketch and pattern
    // wrappers must refuse.
    notSketch = ok(design.addFeature("work_point", design.root, {}, ""));
  }
};

TEST(Resolvers, AClosedHolderIsReportedBeforeAnythingElse) {
  Lent lent;
  // A null design pointer is what a closed design looks like. Even ids that were never valid, such
  // as feature 999, get the closed message, so the holder is checked first.
  lent.ref->design = nullptr;
  const std::function<void()> calls[] = {
      [&] { (void)designOf(lent.ref); },
      [&] { (void)PyBody{lent.ref, lent.body}.body(); },
      [&] { (void)PySketch{lent.ref, lent.sketch}.sketch(); },
      [&] { (void)PyFeature{lent.ref, model::FeatureId(999)}.feature(); },
      [&] { (void)PyEntity{lent.ref, lent.sketch, 1}.entity(); },
      [&] { (void)PyPattern{lent.ref, lent.sketch, 0}.pattern(); },
      [&] { (void)PyReference{lent.ref, lent.notSketch, "x", 0}.reference(); },
  };
  for (const auto& call : calls) EXPECT_EQ(raised([&] { call(); return 0; }), "The design is closed.");
  // A null holder gives the same message.
  EXPECT_EQ(raised([] { return &designOf(nullptr); }), "The design is closed.");
}

TEST(Resolvers, EachKindOfGoneObjectHasItsMessage) {
  Lent lent;
  auto& r = lent.ref;
  const model::FeatureId gone(999999);
  // An entity on a gone sketch reports the entity as gone, not the sketch. A pattern on a feature
  // that is not a sketch reports the pattern as gone, while a sketch wrapper on that same feature
  // says it is not a sketch.
  const struct {
    std::function<void()> call;
    const char* says;
  } cases[] = {
      {[&] { (void)PyBody{r, model::BodyId(999999)}.body(); }, "This body is no longer in the design."},
      {[&] { (void)PyComponent{r, model::ComponentId(999999)}.component(); },
       "This component is no longer in the design."},
      {[&] { (void)PyOccurrence{r, model::OccurrenceId(999999)}.occurrence(); },
       "This occurrence is no longer in the design."},
      {[&] { (void)PyFeature{r, gone}.feature(); }, "This feature is no longer in the design."},
      {[&] { (void)PyGroup{r, 999999}.group(); }, "This group is no longer in the design."},
      {[&] { (void)PyJoint{r, 999999}.joint(); }, "This joint is no longer in the design."},
      {[&] { (void)PyParameter{r, 999999}.parameter(); }, "This parameter is no longer in the design."},
      {[&] { (void)PySketch{r, lent.notSketch}.sketch(); }, "This feature is not a sketch."},
      {[&] { (void)PySketch{r, gone}.sketch(); }, "This sketch is no longer in the design."},
      {[&] { (void)PyEntity{r, lent.sketch, 999999}.entity(); }, "This sketch entity is no longer in the design."},
      {[&] { (void)PyEntity{r, gone, 1}.entity(); }, "This sketch entity is no longer in the design."},
      {[&] { (void)PyConstraint{r, lent.sketch, 999999}.constraint(); },
       "This sketch constraint is no longer in the design."},
      {[&] { (void)PyPoint{r, lent.sketch, {.entity = 999999}}.position(); },
       "This sketch point is no longer in the design."},
      {[&] { (void)PyPattern{r, lent.sketch, 0}.pattern(); }, "This pattern is no longer in the design."},
      {[&] { (void)PyPattern{r, lent.notSketch, 0}.pattern(); }, "This pattern is no longer in the design."},
      {[&] { (void)PyReference{r, lent.notSketch, "plane", 7}.reference(); },
       "This reference is no longer among the feature's inputs."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(raised([&] { c.call(); return 0; }), c.says);
  }
}

TEST(Resolvers, ADeletedBodyResolvesAgainAfterUndo) {
  Lent lent;
  PyBody wrapper{lent.ref, lent.body};
  // Resolves to the design's own object, compared by address.
  EXPECT_EQ(&wrapper.body(), lent.design.findBody(lent.body));
  // The removal is committed in a transaction so that undo can bring the body back.
  auto change = lent.design.beginTransaction("Delete body");
  ASSERT_FALSE(core::isError(lent.design.removeBody(lent.body)));
  change.commit();
  // The wrapper keeps only the id, so the same wrapper fails now and finds the body again after
  // undo.
  EXPECT_EQ(raised([&] { return &wrapper.body(); }), "This body is no longer in the design.");
  ASSERT_TRUE(lent.design.undo());
  EXPECT_EQ(raised([&] { return &wrapper.body(); }), "");
  EXPECT_EQ(wrapper.body().name, "Cube");
}

TEST(Resolvers, ASketchWrapperFindsItsSketch) {
  Lent lent;
  PySketch wrapper{lent.ref, lent.sketch};
  EXPECT_EQ(&wrapper.sketch(), lent.design.findSketch(lent.sketch));
}

TEST(ObjectArguments, ObjectIdsComeFromWrappersOrPositiveIntegers) {
  startedHost();
  Lent lent;
  EXPECT_EQ(objectIdArg(py::cast(PyBody{lent.ref, lent.body})), lent.body.value);
  // A wrapper's id is taken without resolving it, so a feature that is not in the design still
  // yields 5.
  EXPECT_EQ(objectIdArg(py::cast(PyFeature{lent.ref, model::FeatureId(5)})), 5u);  // gone, still its id
  EXPECT_EQ(objectIdArg(py::cast(PySketch{lent.ref, lent.sketch})), lent.sketch.value);
  EXPECT_EQ(objectIdArg(py::cast(PyEntity{lent.ref, lent.sketch, 12})), 12u);
  EXPECT_EQ(objectIdArg(py::int_(7)), 7u);
  // Refused values are a bool (even though Python's bool is an int), zero, a negative number, a
  // text, a float with a whole value, and 2**70, which is beyond 64 bits. Each message shows the
  // value's repr.
  const struct {
    py::object arg;
    const char* says;
  } refused[] = {
      {py::bool_(true), "True is not an object of the design."},
      {py::int_(0), "0 is not an object of the design."},
      {py::int_(-3), "-3 is not an object of the design."},
      {py::str("lid"), "'lid' is not an object of the design."},
      {py::float_(7.0), "7.0 is not an object of the design."},
      {py::eval("2**70"), "1180591620717411303424 is not an object of the design."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(raised([&] { return objectIdArg(c.arg); }), c.says);
  }
}

TEST(ObjectArguments, EntitiesMustBeOfThisVerySketch) {
  startedHost();
  Lent lent;
  auto other = ok(lent.design.addSketch(lent.design.root, lent.design.findComponent(lent.design.root)->origin[1], "S2"));
  // The same design opened through another holder is another opening.
  auto twin = std::make_shared<DesignRef>();
  // A second holder on the same design counts as another opening, so its entities are refused as
  // being of another sketch.
  twin->design = &lent.design;
  PySketch sketch{lent.ref, lent.sketch};
  const std::string what = "Horizontal takes a line or two points";
  const struct {
    py::object arg;
    std::string says;
  } cases[] = {
      {py::int_(5), "Horizontal takes a line or two points, not 5."},
      {py::str("ab"), "Horizontal takes a line or two points, not 'ab'."},
      {py::cast(PyEntity{lent.ref, other, 1}), "That entity is of another sketch."},
      {py::cast(PyEntity{twin, lent.sketch, 1}), "That entity is of another sketch."},
      {py::cast(PyEntity{lent.ref, lent.sketch, 424242}), "This sketch entity is no longer in the design."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // A wrong type gets the caller's phrase followed by the value's repr. An entity of another
    // sketch or another holder is refused. An id missing from this very sketch gets the resolver's
    // gone message, so each entity is resolved as it is read.
    EXPECT_EQ(raised([&] { return sketch.entityArg(c.arg, what); }), c.says);
  }
  // A text is refused as a whole rather than read as characters, and a bare int gets the same
  // message as from entityArg. An empty list gives no entities, and each tuple element is checked
  // as a single argument.
  EXPECT_EQ(raised([&] { return sketch.entityListArg(py::str("ab"), what); }), cases[1].says);
  EXPECT_EQ(raised([&] { return sketch.entityListArg(py::int_(5), what); }), cases[0].says);
  EXPECT_TRUE(sketch.entityListArg(py::list(), what).empty());
  EXPECT_EQ(raised([&] { return sketch.entityListArg(py::make_tuple(cases[2].arg), what); }), cases[2].says);
}

TEST(ObjectArguments, EntityListsShareTheSketchsHolder) {
  startedHost();
  Lent lent;
  PySketch sketch{lent.ref, lent.sketch};
  auto list = entityList(sketch, {3, 1});
  ASSERT_EQ(list.size(), 2u);
  const auto& first = list[0].cast<const PyEntity&>();
  // Each element shares the sketch's holder and sketch id and keeps the ids in the order given,
  // not sorted.
  EXPECT_EQ(first.ref, lent.ref);
  EXPECT_EQ(first.sketch, lent.sketch);
  EXPECT_EQ(first.id, 3u);
  EXPECT_EQ(list[1].cast<const PyEntity&>().id, 1u);
}

TEST(ObjectArguments, AnEntityAskedForWhatItsKindLacksSaysSo) {
  sketch::EntityRecord line{.id = 1, .geometry = sketch::Line{}};
  // The message is built from the entity's kind with its article, followed by the name that was
  // asked for.
  EXPECT_EQ(raised([&] { raiseNoSuch(line, "radius"); return 0; }), "a line has no radius.");
  sketch::EntityRecord arc{.id = 2, .geometry = sketch::Arc{}};
  EXPECT_EQ(raised([&] { raiseNoSuch(arc, "axis ends"); return 0; }), "an arc has no axis ends.");
}

}  // namespace
}  // namespace torv::kest::script
