/*
 * Tests the readers that pick what to measure and the dict a measurement becomes. The fixture
 * places a cube in the root, and a rod inside "Holder", which sits 100 mm up inside "Outer". It
 * finds named faces and edges on them to measure. measureTargetFrom reads a thing plus an optional
 * instance, given as occurrences from the top down, into a target with a placement. model::measure
 * or model::measureBetween measure targets, and measurementDict converts the result into the
 * design's length and angle units.
 */
#include <numbers>

#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "measuring_readers.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/geom/subshape.hpp"
#include "torv/script/design_ref.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::failure;
using testing::startedHost;

std::string ReadersTwoMeasureRepr(const py::handle& value) { return py::repr(value).cast<std::string>(); }

// A 10 mm cube in the root and a rod (radius 2) placed 100 mm up in
// "Holder", itself placed in "Outer" at the top.
struct ReadersTwoMeasuring {
  model::Design design{*scriptRegistry()};
  Ref ref = std::make_shared<DesignRef>();
  model::BodyId cube, rod;
  model::OccurrenceId outer, holder;

  explicit ReadersTwoMeasuring(const char* length = "mm") {
    startedHost();
    py::module_::import("quorvane");
    // Wrappers reach the design only through ref, so the fixture must outlive them.
    ref->design = &design;
    auto settings = design.settings;
    settings.units.length = params::unitBySymbol(length);
    settings.units.angle = params::unitBySymbol("deg");
    // Degrees are set so the angle reads in degrees whatever length unit is chosen.
    EXPECT_FALSE(core::isError(design.setUnits(settings)));
    cube = core::valueOf(design.addBody(design.root, box(), "Cube"));
    outer = core::valueOf(design.addComponent(design.root, "Outer", math::Matrix4::identity()));
    math::Matrix4 up = math::Matrix4::identity();
    // Row 2, column 3 of the matrix is the Z translation, so Holder's contents sit 100 up.
    up.at(2, 3) = 100;
    holder = core::valueOf(design.addComponent(design.findOccurrence(outer)->component, "Holder", up));
    // The rod is a cylinder of radius 2 and height 10, in Holder's component.
    rod = core::valueOf(design.addBody(design.findOccurrence(holder)->component,
                                       core::valueOf(geom::makeCylinder(geom::Frame{}, 2, 10)), "Rod"));
  }
  static geom::Body box() { return core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10)); }
  // Kind 0 is used for faces and kind 1 for edges in this fixture; kind 2 names a cube corner
  // below.
  py::object name(model::BodyId body, int kind, int index) const {
    return py::cast(PyName{ref, core::valueOf(design.nameSubshape(body, kind, index))});
  }
  // The cube's face whose normal is `normal`.
  py::object cubeFace(const math::Vector3& normal) const {
    const auto& shape = design.findBody(cube)->shape;
    for (int f = 0; f < shape.faceCount(); ++f)
      if (math::dot(core::valueOf(geom::faceGeometry(shape, f)).axis, normal) > 0.99) return name(cube, 0, f);
    ADD_FAILURE() << "no such face";
    return py::none();
  }
  py::object rim() const {
    const auto& shape = design.findBody(rod)->shape;
    for (int e = 0; e < shape.edgeCount(); ++e)
      if (core::valueOf(geom::edgeGeometry(shape, e)).curve == geom::CurveKind::circle) return name(rod, 1, e);
    ADD_FAILURE() << "no circular edge";
    return py::none();
  }
  py::object occurrence(model::OccurrenceId id) const { return py::cast(PyOccurrence{ref, id}); }
  // How far up the instance puts what it holds.
  double placedHeight(const py::handle& in) const { return measureTargetFrom(design, rim(), in).placement.at(2, 3); }
  py::dict measureOne(const py::handle& thing, const py::handle& in = py::none()) const {
    return measurementDict(design, core::valueOf(model::measure(design, measureTargetFrom(design, thing, in))));
  }
};

TEST(ReadersTwoMeasuring, OneFlatFaceGivesOnlyA) {
  ReadersTwoMeasuring m;
  // The top face gives its centre (5, 5, 10), area 10 x 10 and the +Z normal, and no second-object
  // keys.
  auto d = m.measureOne(m.cubeFace({0, 0, 1}));
  EXPECT_EQ(ReadersTwoMeasureRepr(d),
            "{'a': {'kind': 'face', 'what': 'a flat face', 'point': (5.0, 5.0, 10.0), 'area': 100.0, "
            "'direction': (0.0, 0.0, 1.0)}}");
}

TEST(ReadersTwoMeasuring, ACircularEdgeHasLengthRadiusAndDiameter) {
  ReadersTwoMeasuring m;
  auto a = m.measureOne(m.rim())["a"].cast<py::dict>();
  EXPECT_EQ(ReadersTwoMeasureRepr(a.attr("keys")()),
            "dict_keys(['kind', 'what', 'point', 'length', 'radius', 'diameter', 'direction'])");
  EXPECT_EQ(a["what"].cast<std::string>(), "a circular edge");
  // The rim's length is the circumference 2 x pi x 2, that is 4 pi.
  EXPECT_NEAR(a["length"].cast<double>(), 4 * std::numbers::pi, 1e-9);
  EXPECT_EQ(a["radius"].cast<double>(), 2.0);
  EXPECT_EQ(a["diameter"].cast<double>(), 4.0);
}

TEST(ReadersTwoMeasuring, TwoThingsInCentimetresAndDegrees) {
  ReadersTwoMeasuring m("cm");
  const auto first = measureTargetFrom(m.design, m.cubeFace({0, 0, 1}), py::none());
  const auto second = measureTargetFrom(m.design, m.cubeFace({0, 0, -1}), py::none());
  auto d = measurementDict(m.design, core::valueOf(model::measureBetween(m.design, first, second)));
  EXPECT_EQ(ReadersTwoMeasureRepr(d.attr("keys")()),
            "dict_keys(['a', 'b', 'distance', 'point_a', 'point_b', 'delta', 'angle'])");
  // The faces are 10 mm apart, which is 1.0 cm. The area is 100 mm^2, which is 1.0 cm^2. Opposite
  // normals give 180 degrees.
  EXPECT_EQ(d["distance"].cast<double>(), 1.0);
  EXPECT_EQ(d["angle"].cast<double>(), 180.0);
  EXPECT_EQ(d["a"]["area"].cast<double>(), 1.0);
  // The delta runs from the first target to the second, so top to bottom is -1 in Z.
  EXPECT_EQ(d["delta"][py::int_(2)].cast<double>(), -1.0);

  // A corner has no direction, so there is no angle.
  const auto corner = measureTargetFrom(m.design, m.name(m.cube, 2, 0), py::none());
  d = measurementDict(m.design, core::valueOf(model::measureBetween(m.design, first, corner)));
  EXPECT_TRUE(d["angle"].is_none());
}

TEST(ReadersTwoMeasuring, AnInstanceIsItsOccurrencesFromTheTopDown) {
  ReadersTwoMeasuring m;
  const auto path = py::make_tuple(m.occurrence(m.outer), m.occurrence(m.holder));
  // Outer then Holder lifts the rim by Holder's 100. With no instance, or an empty list, it stays
  // at 0.
  EXPECT_EQ(m.placedHeight(path), 100.0);
  EXPECT_EQ(m.placedHeight(py::none()), 0.0);
  EXPECT_EQ(m.placedHeight(py::list()), 0.0);
  // One occurrence alone, and a list of one, place the same.
  const auto outerAlone = measureTargetFrom(m.design, m.rim(), m.occurrence(m.outer)).placement;
  const auto outerListed = measureTargetFrom(m.design, m.rim(), py::make_tuple(m.occurrence(m.outer))).placement;
  EXPECT_EQ(outerAlone.m, outerListed.m);
  // Any object of the design is a thing to measure.
  const auto target = measureTargetFrom(m.design, py::cast(PyBody{m.ref, m.rod}), py::none());
  // A body wrapper gives a target with no subshape name and the body's raw id as the object.
  EXPECT_FALSE(target.name);
  EXPECT_EQ(target.object, m.rod.value);
}

TEST(ReadersTwoMeasuring, Refusals) {
  ReadersTwoMeasuring m;
  const std::string instance = "Error: An instance is given by its occurrences, from the design down.";
  const std::string lead = "Error: the occurrences do not lead from the design down to one instance";
  const struct {
    const char* what;
    py::object thing, in;
    std::string says;
  } cases[] = {
      {"a body as the instance", m.rim(), py::cast(PyBody{m.ref, m.rod}), instance},
      {"a body among the occurrences", m.rim(), py::make_tuple(m.occurrence(m.outer), py::cast(PyBody{m.ref, m.rod})),
       instance},
      {"a number", m.rim(), py::int_(3), instance},
      {"below the top without its parents", m.rim(), m.occurrence(m.holder), lead},
      {"bottom up", m.rim(), py::make_tuple(m.occurrence(m.holder), m.occurrence(m.outer)), lead},
      {"a text as the thing", py::str("face"), py::none(), "Error: 'face' is not an object of the design."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Holder alone lacks its parent Outer, and the reversed order does not lead down from the top,
    // so both get the lead message. A body or a number where occurrences belong gets the instance
    // message.
    EXPECT_EQ(failure([&] { return measureTargetFrom(m.design, c.thing, c.in); }), c.says);
  }
}

}  // namespace
}  // namespace torv::kest::script
