/*
 * Tests the readers that turn script arguments into joint origins and joint sides, and that turn a
 * side back into a Python dict. The shared fixture builds a small design: "Top" holds "Inner"
 * twice, "Apart" sits beside it, and a box body in "Inner" supplies named faces to use as picks.
 * jointOriginFrom reads a kind word, picks and an optional further object. occurrencePathTo finds
 * a component's top-down path. jointSideFrom cuts an origin's path down to what lies below a
 * holding component, and refuses origins outside it. jointSideDict reads a side back for scripts.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "joint_readers.hpp"
#include "torv/geom/primitives.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::startedHost;

// The root places "Top" once; "Top" places "Inner" twice; "Apart" is placed
// at the top beside it. The holder shares the design with the wrappers.
struct ReadersTwoAssembly {
  // The design is built against the script registry. The wrappers reach it only through ref, so
  // the fixture must outlive every wrapper made from it.
  model::Design design{*scriptRegistry()};
  Ref ref = std::make_shared<DesignRef>();
  model::OccurrenceId top, inner, innerAgain, apart;
  model::ComponentId topComponent, innerComponent, apartComponent;
  model::BodyId block;

  ReadersTwoAssembly() {
    // The host is started and the module imported before face() casts a PyName, so the wrapper
    // types are known to pybind11 by then.
    startedHost();
    py::module_::import("quorvane");
    ref->design = &design;
    top = core::valueOf(design.addComponent(design.root, "Top", math::Matrix4::identity()));
    topComponent = design.findOccurrence(top)->component;
    inner = core::valueOf(design.addComponent(topComponent, "Inner", math::Matrix4::identity()));
    innerComponent = design.findOccurrence(inner)->component;
    // The existing Inner component is placed a second time, so innerComponent has two occurrences,
    // inner and innerAgain, both under Top.
    innerAgain = core::valueOf(design.placeComponent(topComponent, innerComponent, math::Matrix4::identity()));
    apart = core::valueOf(design.addComponent(design.root, "Apart", math::Matrix4::identity()));
    apartComponent = design.findOccurrence(apart)->component;
    // The box goes into Inner's component, so every face pick the tests make lies inside Inner.
    block = core::valueOf(
        design.addBody(innerComponent, core::valueOf(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Block"));
  }
  py::object face(int index) const {
    // Subshape kind 0 is the kind the face loops in these tests use; index picks which face of the
    // block.
    return py::cast(PyName{ref, core::valueOf(design.nameSubshape(block, 0, index))});
  }
  PyJointOrigin originIn(std::vector<model::OccurrenceId> path) const {
    // Every origin it builds is a face_centre on face 0 with no further object; only the
    // occurrence path changes between calls.
    return jointOriginFrom(ref, std::move(path), "face_centre", py::make_tuple(face(0)), py::none());
  }
};

TEST(ReadersTwoJointOrigin, TakesTheWordThePicksAndTheFurtherObject) {
  ReadersTwoAssembly a;
  // Two face picks plus a component as the further object; the path is stored as given.
  auto origin = jointOriginFrom(a.ref, {a.top, a.inner}, "between_faces", py::make_tuple(a.face(0), a.face(1)),
                                py::cast(PyComponent{a.ref, a.innerComponent}));
  EXPECT_EQ(origin.ref, a.ref);
  EXPECT_EQ(origin.origin.path, (std::vector<model::OccurrenceId>{a.top, a.inner}));
  EXPECT_EQ(origin.origin.snap, model::JointOriginKind::betweenFaces);
  ASSERT_EQ(origin.origin.geometry.size(), 2u);
  EXPECT_EQ(origin.origin.geometry[1], core::valueOf(a.design.nameSubshape(a.block, 0, 1)));
  // The further object is kept as its raw id value, here the Inner component's.
  EXPECT_EQ(origin.origin.point, a.innerComponent.value);

  // With no picks and None as the further object, geometry stays empty and point reads 0.
  auto fixed = jointOriginFrom(a.ref, {}, "fixed", py::tuple(), py::none());
  EXPECT_EQ(fixed.origin.snap, model::JointOriginKind::fixed);
  EXPECT_TRUE(fixed.origin.geometry.empty());
  EXPECT_EQ(fixed.origin.point, 0u);
  // How many picks a kind takes is judged when the joint is made.
  EXPECT_EQ(jointOriginFrom(a.ref, {}, "centre", py::tuple(), py::none()).origin.snap, model::JointOriginKind::centre);
}

TEST(ReadersTwoJointOrigin, Refusals) {
  ReadersTwoAssembly a;
  const std::string picks = "Error: A joint origin is taken from faces, edges or vertices (body.face(n), "
                            "feature.end_faces[0], ...).";
  // The spelling "center" is refused, and the message lists every accepted word.
  EXPECT_EQ(failure([&] { return jointOriginFrom(a.ref, {}, "center", py::make_tuple(a.face(0)), py::none()); }),
            "Error: \"center\" is not a joint origin: centre, middle, face_centre, vertex, point, origin, "
            "between_faces or edges_crossing.");
  // Words are matched by exact case; only the opening of the message is checked here.
  EXPECT_EQ(failure([&] { return jointOriginFrom(a.ref, {}, "Fixed", py::tuple(), py::none()); }).rfind(
                "Error: \"Fixed\" is not a joint origin: ", 0),
            0u);
  // A plain tuple of numbers is not a pick.
  EXPECT_EQ(failure([&] { return jointOriginFrom(a.ref, {}, "vertex", py::make_tuple(eval("(1, 2, 3)")), py::none()); }),
            picks);
  // One non-pick among valid faces refuses the whole list.
  EXPECT_EQ(failure([&] { return jointOriginFrom(a.ref, {}, "vertex", py::make_tuple(a.face(0), 7), py::none()); }),
            picks);
  // The further object must be an object of the design; a plain string is refused.
  EXPECT_EQ(failure([&] { return jointOriginFrom(a.ref, {}, "point", py::tuple(), eval("'P'")); }),
            "Error: 'P' is not an object of the design.");
}

TEST(ReadersTwoOccurrencePath, FromTheTopDownThroughTheFirstPlaceAtEveryLevel) {
  ReadersTwoAssembly a;
  using Path = std::vector<model::OccurrenceId>;
  // The root itself is reached by an empty path.
  EXPECT_EQ(occurrencePathTo(a.design, a.design.root), Path{});
  EXPECT_EQ(occurrencePathTo(a.design, a.topComponent), Path{a.top});
  // Placed twice inside "Top": reached through its first place.
  EXPECT_EQ(occurrencePathTo(a.design, a.innerComponent), (Path{a.top, a.inner}));
  // A component that is never placed also gives an empty path, the same result as the root.
  const auto loose = a.design.newComponent("Loose");
  EXPECT_EQ(occurrencePathTo(a.design, loose), Path{});
}

TEST(ReadersTwoJointSide, IsThePathBelowTheHoldingComponent) {
  ReadersTwoAssembly a;
  // Top is reached by {top}, so that prefix is dropped from {top, innerAgain}, leaving
  // {innerAgain}; kind and geometry pass through unchanged.
  auto side = jointSideFrom(a.design, a.topComponent, a.originIn({a.top, a.innerAgain}));
  EXPECT_EQ(side.path, std::vector<model::OccurrenceId>{a.innerAgain});
  EXPECT_EQ(side.snap, model::JointOriginKind::faceCentre);
  EXPECT_EQ(side.geometry.size(), 1u);
  // The root's path is empty, so the whole origin path is kept.
  EXPECT_EQ(jointSideFrom(a.design, a.design.root, a.originIn({a.top, a.inner})).path,
            (std::vector<model::OccurrenceId>{a.top, a.inner}));
  // Inner is reached by {top, inner}, which consumes the whole origin path and leaves it empty.
  EXPECT_TRUE(jointSideFrom(a.design, a.innerComponent, a.originIn({a.top, a.inner})).path.empty());
}

TEST(ReadersTwoJointSide, AnOriginOutsideTheComponentIsRefused) {
  ReadersTwoAssembly a;
  const std::string says = "Error: That joint origin is not inside \"Apart\".";
  // Apart is reached by {apart}, which is not a prefix of {top, inner}.
  EXPECT_EQ(failure([&] { return jointSideFrom(a.design, a.apartComponent, a.originIn({a.top, a.inner})); }), says);
  // An empty origin path is refused as well, because Apart's own path {apart} is not a prefix of
  // it.
  EXPECT_EQ(failure([&] { return jointSideFrom(a.design, a.apartComponent, a.originIn({})); }), says);
  // The second place of "Inner" is not on the path the component is reached by.
  EXPECT_EQ(failure([&] { return jointSideFrom(a.design, a.innerComponent, a.originIn({a.top, a.innerAgain})); }),
            "Error: That joint origin is not inside \"Inner\".");
}

TEST(ReadersTwoJointSide, AsADictTheWordAndTheLastOccurrence) {
  ReadersTwoAssembly a;
  // The side is built by hand with no geometry; only its kind and path feed the dict.
  model::JointOrigin side;
  side.snap = model::JointOriginKind::edgesCrossing;
  side.path = {a.top, a.inner};
  auto d = jointSideDict(a.ref, side);
  // The keys come in a fixed order: the kind word, then the occurrence.
  EXPECT_EQ(py::repr(d.attr("keys")()).cast<std::string>(), "dict_keys(['snap', 'occurrence'])");
  EXPECT_EQ(d["snap"].cast<std::string>(), "edges_crossing");
  const auto& occurrence = d["occurrence"].cast<const PyOccurrence&>();
  // The occurrence is the last entry of the path, inner, not the first, top.
  EXPECT_EQ(occurrence.id, a.inner);
  EXPECT_EQ(occurrence.ref, a.ref);

  side.path.clear();
  // Kind value 42 reads back as "origin", and an empty path gives None for the occurrence.
  side.snap = static_cast<model::JointOriginKind>(42);
  d = jointSideDict(a.ref, side);
  EXPECT_EQ(d["snap"].cast<std::string>(), "origin");
  EXPECT_TRUE(d["occurrence"].is_none());
}

}  // namespace
}  // namespace torv::kest::script
