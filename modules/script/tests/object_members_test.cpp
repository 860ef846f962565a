/*
 * Tests members that the Feature, Parameter, Body, Name and Shape wrappers work out from the
 * design. ClassesOneDesign supplies a design with an extrude, its body plate, a user parameter
 * wall and a shared DesignRef. Wrappers come from d.object(id) or from casting PyBody, PyFeature
 * or PyName structs that hold the ref and an id. They read the design on every access, so a change
 * made to the design after a wrapper exists shows through that wrapper.
 */
#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include "classes_one_fixtures.hpp"
#include "torv/geom/primitives.hpp"

// What Feature, Parameter, Body, Name and Shape carry out themselves.
namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ClassesOneDesign;
using testing::classesOneRaised;

TEST(ClassesOneFeature, ReadsItsRecord) {
  ClassesOneDesign d;
  // d.object turns a raw id into the matching wrapper. The same call gives features, bodies and
  // parameters in these tests.
  py::object f = d.object(d.extrude.value);
  EXPECT_EQ(f.attr("id").cast<std::uint64_t>(), d.extrude.value);
  EXPECT_EQ(f.attr("type").cast<std::string>(), "extrude");
  EXPECT_EQ(f.attr("component").cast<PyComponent>().id, d.design.root);
  EXPECT_FALSE(f.attr("frozen").cast<bool>());
  EXPECT_EQ(py::len(f.attr("skipped")), 0u);  // no pattern
  EXPECT_EQ(f.attr("message").cast<std::string>(), "");
  EXPECT_TRUE(f.attr("ok").cast<bool>());
  EXPECT_FALSE(f.attr("rolled_back").cast<bool>());
}

// A refusal that quotes a wrapper stays readable: a feature prints its name,
// type and health.
TEST(ClassesOneFeature, ReprNamesItsTypeAndHealth) {
  ClassesOneDesign d;
  const auto text = py::repr(d.object(d.extrude.value)).cast<std::string>();
  EXPECT_EQ(text, "<Feature Extrude1 (extrude, ok)>");
}

TEST(ClassesOneFeature, OkIsComputedWithOrWithoutWarning) {
  ClassesOneDesign d;
  py::object f = d.object(d.extrude.value);
  using H = model::FeatureHealth;
  // Only ok and warning count as ok. The loop writes each health straight into the record and
  // rereads it through the same wrapper f, which shows ok is recomputed on every read.
  const std::pair<H, bool> cases[] = {{H::ok, true},          {H::warning, true}, {H::error, false},
                                      {H::suppressed, false}, {H::rolledBack, false}, {H::notComputed, false}};
  for (auto [health, ok] : cases) {
    d.design.feature(d.extrude)->health = health;
    EXPECT_EQ(f.attr("ok").cast<bool>(), ok) << static_cast<int>(health);
  }
}

TEST(ClassesOneFeature, ASuppressedFeatureIsNotOkAndItsBodyHasNoShape) {
  ClassesOneDesign d;
  ASSERT_TRUE(d.design.setFeatureSuppressed(d.extrude, true));
  (void)model::regenerate(d.design);
  py::object body = py::cast(PyBody{d.ref, d.plate()});
  EXPECT_FALSE(d.object(d.extrude.value).attr("ok").cast<bool>());
  EXPECT_FALSE(body.attr("exists").cast<bool>());
  EXPECT_EQ(body.attr("name").cast<std::string>(), "Body1");
  for (const char* count : {"face_count", "edge_count", "vertex_count"})
    EXPECT_EQ(classesOneRaised([&] { return body.attr(count); }),
              "\"Body1\" has no shape at present (its feature is suppressed or in error, or it was used up).");
}

TEST(ClassesOneFeature, RolledBackFollowsTheMarker) {
  ClassesOneDesign d;
  // Putting the marker on the extrude itself is enough for it to read as rolled back.
  d.design.marker = d.extrude;
  EXPECT_TRUE(d.object(d.extrude.value).attr("rolled_back").cast<bool>());
}

TEST(ClassesOneFeature, AGoneFeatureSaysSo) {
  ClassesOneDesign d;
  // 987654 is an id the fixture never allocated, and the wrapper is built from it without a
  // lookup.
  py::object gone = py::cast(PyFeature{d.ref, model::FeatureId(987654)});
  for (const char* member : {"id", "type", "ok", "skipped", "rolled_back"})
    EXPECT_EQ(classesOneRaised([&] { return gone.attr(member); }), "This feature is no longer in the design.");
  // Hashing reads the wrapper alone, so a kept wrapper still hashes to its id.
  EXPECT_EQ(py::hash(gone), 987654);
}

TEST(ClassesOneParameter, TextKindAndState) {
  ClassesOneDesign d;
  py::object wall = d.object(d.wall);
  EXPECT_EQ(wall.attr("id").cast<std::uint64_t>(), d.wall);
  EXPECT_EQ(wall.attr("text").cast<std::string>(), "25 mm");
  EXPECT_EQ(wall.attr("kind").cast<std::string>(), "user");
  EXPECT_TRUE(wall.attr("ok").cast<bool>());
  // The extrude's distance input holds the id of a model parameter. inputValue gives an optional
  // variant, unwrapped here to that id.
  const auto distance = std::get<std::uint64_t>(*d.design.feature(d.extrude)->inputValue("distance"));
  py::object value = d.object(distance);
  EXPECT_EQ(value.attr("kind").cast<std::string>(), "model");
  EXPECT_EQ(value.attr("text").cast<std::string>(), "10 mm");
}

TEST(ClassesOneParameter, AnExpressionInErrorIsNotOk) {
  ClassesOneDesign d;
  // The parameter is loaded with an expression that names an unknown "nowhere". Loading succeeds,
  // and it is evaluateAll that records the error, making ok false.
  const auto id = d.design.allocateId(model::ObjectKind::parameter);
  ASSERT_FALSE(core::isError(
      d.design.parameters.load(id, params::Parameter::user, "broken", params::kLength, "nowhere * 2", "", false,
                               nullptr)));
  (void)d.design.parameters.evaluateAll();
  EXPECT_FALSE(d.object(id).attr("ok").cast<bool>());
}

TEST(ClassesOneEquality, WrappersOfOneObjectAreOneKey) {
  ClassesOneDesign d;
  const auto distance = std::get<std::uint64_t>(*d.design.feature(d.extrude)->inputValue("distance"));
  const std::uint64_t ids[] = {d.extrude.value, d.plate().value, d.wall};
  py::dict main = py::module_::import("__main__").attr("__dict__");
  for (auto id : ids) {
    main["a"] = d.object(id);
    main["b"] = d.object(id);
    main["other"] = d.object(distance);
    // For each id, the tuple checks equality, equal hashes, a dict collapsing a and b into one
    // key, inequality with a different id, and that comparing with None gives False or True rather
    // than raising.
    EXPECT_EQ(testing::eval("(a == b, hash(a) == hash(b), len({a: 1, b: 2}) == 1, a == other, a == None, a != None)")
                  .cast<std::vector<bool>>(),
              (std::vector<bool>{true, true, true, false, false, true}))
        << id;
    // The hash is the raw id itself; for example, the wall wrapper hashes to d.wall.
    EXPECT_EQ(testing::eval("hash(a)").cast<std::uint64_t>(), id);
  }
  main["a"] = d.object(d.plate().value);
  main["f"] = d.object(d.extrude.value);
  // Both orders are tried so that neither the body's nor the feature's __eq__ claims a match
  // across types.
  EXPECT_FALSE(testing::eval("a == f or f == a").cast<bool>());
}

TEST(ClassesOneEquality, AnotherOpeningIsAnotherObject) {
  ClassesOneDesign d;
  // A second DesignRef on the same design. Bodies with the same id but different refs compare
  // unequal.
  Ref other = std::make_shared<DesignRef>();
  other->design = &d.design;
  EXPECT_FALSE(py::cast(PyBody{d.ref, d.plate()}).equal(py::cast(PyBody{other, d.plate()})));
}

TEST(ClassesOneBody, ReadsItsRecordAndCountsItsShape) {
  ClassesOneDesign d;
  py::object body = d.object(d.plate().value);
  EXPECT_EQ(body.attr("id").cast<std::uint64_t>(), d.plate().value);
  EXPECT_EQ(body.attr("name").cast<std::string>(), "Body1");
  EXPECT_TRUE(body.attr("visible").cast<bool>());
  EXPECT_EQ(body.attr("component").cast<PyComponent>().id, d.design.root);
  EXPECT_TRUE(body.attr("exists").cast<bool>());
  // Six faces, twelve edges and eight vertices are the counts of a box-shaped plate.
  EXPECT_EQ(body.attr("face_count").cast<int>(), 6);
  EXPECT_EQ(body.attr("edge_count").cast<int>(), 12);
  EXPECT_EQ(body.attr("vertex_count").cast<int>(), 8);
  d.design.setBodyVisible(d.plate(), false);
  EXPECT_FALSE(body.attr("visible").cast<bool>());
}

TEST(ClassesOneBody, MakerMaterialAndArgumentTypes) {
  ClassesOneDesign d;
  py::object body = d.object(d.plate().value);
  EXPECT_EQ(body.attr("created_by").cast<PyFeature>().id, d.extrude);
  // face takes its index only positionally and only as an integer, so both the keyword form and
  // 0.5 raise TypeError.
  EXPECT_EQ(classesOneRaised([&] { return body.attr("face")(py::arg("index") = 0); }), "TypeError");
  EXPECT_EQ(classesOneRaised([&] { return body.attr("face")(0.5); }), "TypeError");
  // classesOneRaised gives "" when nothing is raised. The setter stores the material on the
  // design, as the next check reads back.
  EXPECT_EQ(classesOneRaised([&] { body.attr("material") = "Steel"; return py::none(); }), "");
  EXPECT_EQ(d.design.materialOfBody(d.plate()), "Steel");
}

TEST(ClassesOneName, KindBodyAndEqualityWithoutHash) {
  ClassesOneDesign d;
  // The middle argument picks the kind: 0 is a face, 1 an edge and 2 a vertex, as the kind checks
  // below confirm.
  py::object face = py::cast(d.name(d.plate(), 0, 0));
  py::object same = py::cast(d.name(d.plate(), 0, 0));
  py::object edge = py::cast(d.name(d.plate(), 1, 0));
  EXPECT_EQ(face.attr("kind").cast<std::string>(), "face");
  EXPECT_EQ(edge.attr("kind").cast<std::string>(), "edge");
  EXPECT_EQ(py::cast(d.name(d.plate(), 2, 0)).attr("kind").cast<std::string>(), "vertex");
  EXPECT_TRUE(face.equal(same));
  EXPECT_FALSE(face.equal(edge));
  EXPECT_FALSE(face.equal(py::none()));
  // Name compares by value but has no hash, so hashing it raises TypeError.
  EXPECT_EQ(classesOneRaised([&] { return py::int_(py::hash(face)); }), "TypeError");
  EXPECT_TRUE(py::object(face.attr("body")).equal(py::cast(PyBody{d.ref, d.plate()})));
  model::SubshapeName loose = d.name(d.plate(), 0, 0).name;
  // With a default BodyId the name belongs to no body, and its body member reads None.
  loose.body = model::BodyId();
  EXPECT_TRUE(py::cast(PyName{d.ref, loose}).attr("body").is_none());
}

TEST(ClassesOneShape, VolumeInCubicMillimetres) {
  testing::startedHost();
  auto box = testing::readersOneOk(geom::makeBox(geom::Frame{}, 10, 20, 30));
  // A 10 by 20 by 30 box gives 10 × 20 × 30 = 6000 cubic millimetres.
  EXPECT_EQ(py::cast(PyShape{box}).attr("volume").cast<double>(), 6000.0);
}

}  // namespace
}  // namespace torv::kest::script
