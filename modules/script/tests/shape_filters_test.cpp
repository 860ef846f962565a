/*
 * Tests how a script's filter dictionaries become the queries that pick a body's edges and faces,
 * and the faces() of a feature built on them. nameFromTable matches a text exactly against a table
 * of names and otherwise refuses, listing the table. edgeFilterFrom and faceFilterFrom refuse
 * unknown keys and ill-typed values with messages naming the filter. They leave keys given as None
 * unset and scale lengths by the design unit. The last tests build an extrude and a fillet and ask
 * for their faces by role, surface and nearest point.
 */
#include <pybind11/embed.h>

#include "feature_inputs.hpp"
#include "readers_one_fixtures.hpp"
#include "shape_filters.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::ReadersOneDesign;

py::dict readersOneFilters(const char* python) { return eval(python).cast<py::dict>(); }

TEST(ReadersOneNameTable, ExactTextsOnlyAndTheRefusalListsTheTable) {
  // The number returned is the position in the table: line, circle, ellipse, other gives "ellipse"
  // 2. Matching is case sensitive, so "Smooth" is refused.
  EXPECT_EQ(nameFromTable("ellipse", curveKinds, "An edge's curve"), 2);
  EXPECT_EQ(nameFromTable("torus", surfaceKinds, "A face's surface"), 4);
  EXPECT_EQ(failure([] { return nameFromTable("arc", curveKinds, "An edge's curve"); }),
            "Error: An edge's curve is one of: line, circle, ellipse, other (not \"arc\").");
  EXPECT_EQ(failure([] { return nameFromTable("Smooth", convexities, "An edge's convexity"); }),
            "Error: An edge's convexity is one of: convex, concave, smooth (not \"Smooth\").");
}

TEST(ReadersOneEdgeFilter, RefusalsNameTheFilter) {
  ReadersOneDesign d;
  auto body = d.cube();
  py::dict oneFace;
  oneFace["between"] = py::cast(d.name(body, 0, 0));
  py::dict roleAlone;
  roleAlone["role"] = "end";
  // Each malformed filter has its own message. A non-boolean 'closed' is the one case that falls
  // to pybind11's failed cast, reported as RuntimeError.
  const struct {
    py::dict filters;
    const char* says;
  } cases[] = {
      {readersOneFilters("{'colour': 'red'}"),
       "Error: edges() has no filter \"colour\" (it has: curve, direction, radius, length, closed, free, convexity, "
       "on, between, made_by, role, of, nearest)."},
      {readersOneFilters("{'curve': 'Circle'}"),
       "Error: An edge's curve is one of: line, circle, ellipse, other (not \"Circle\")."},
      {oneFace, "Error: between takes two faces."},
      {readersOneFilters("{'on': 3}"),
       "Error: on takes names of faces or edges (as body.faces() gives them), not 3."},
      {readersOneFilters("{'made_by': 3}"), "Error: made_by takes a feature."},
      {roleAlone,
       "Error: role and of say what a face is in a feature: give made_by as well, or ask the feature "
       "(feature.edges(role=...))."},
      {readersOneFilters("{'direction': (1, 0)}"), "Error: A direction is three numbers: (x, y, z)."},
      {readersOneFilters("{'closed': 'yes'}"), "RuntimeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(failure([&] { return edgeFilterFrom(d.design, body, c.filters); }), c.says);
  }
}

TEST(ReadersOneEdgeFilter, NoneSetsNothingAndLengthsAreInTheDesignUnit) {
  ReadersOneDesign cm("cm");
  auto body = cm.cube();
  // None leaves radius unset, and an unknown key given None is not refused either.
  auto q = edgeFilterFrom(cm.design, body, readersOneFilters("{'curve': 'circle', 'radius': None, 'whatever': None}"));
  EXPECT_EQ(q.curve, geom::CurveKind::circle);
  EXPECT_FALSE(q.radius.has_value());

  auto filters = readersOneFilters("{'radius': 2, 'length': 0.5, 'nearest': (1, 2, 3), 'direction': (0, 0, 2), "
                                   "'closed': 1, 'free': False, 'convexity': 'concave', 'role': 'end'}");
  filters["made_by"] = PyFeature{cm.ref, model::FeatureId(41)};  // taken as given, not looked up
  filters["of"] = PyEntity{cm.ref, model::FeatureId(5), 7};
  // In cm, radius 2 becomes 20, length 0.5 becomes 5 and nearest's z of 3 becomes 30. closed 1
  // reads as true, and of keeps its entity's number 7 as the text "7".
  q = edgeFilterFrom(cm.design, body, filters);
  EXPECT_DOUBLE_EQ(*q.radius, 20);
  EXPECT_DOUBLE_EQ(*q.length, 5);
  EXPECT_DOUBLE_EQ(q.nearest->z, 30);
  EXPECT_DOUBLE_EQ(q.direction->z, 2);  // a direction is not a length
  EXPECT_EQ(q.closed, true);
  EXPECT_EQ(q.free, false);
  EXPECT_EQ(q.convexity, model::Convexity::concave);
  EXPECT_EQ(q.madeBy, model::FeatureId(41));
  EXPECT_EQ(q.role, "end");
  EXPECT_EQ(q.of, "7");
}

// A face name of another body enters the query as -1, so between it and a cube face no edge is
// found. on with the cube's own face finds the 4 edges around it.
TEST(ReadersOneEdgeFilter, FacesOfAnotherBodyMatchNoEdge) {
  ReadersOneDesign d;
  auto body = d.cube();
  auto other = d.addBody(testing::readersOneOk(geom::makeBox(geom::Frame{{50, 0, 0}}, 5, 5, 5)), "Other");
  py::dict on;
  on["on"] = py::cast(d.name(body, 0, 0));
  EXPECT_EQ(d.design.findEdges(body, edgeFilterFrom(d.design, body, on)).size(), 4u);
  py::dict between;
  between["between"] = py::make_tuple(py::cast(d.name(body, 0, 0)), py::cast(d.name(other, 0, 0)));
  auto q = edgeFilterFrom(d.design, body, between);
  ASSERT_EQ(q.faces.size(), 2u);
  EXPECT_EQ(q.faces[1], -1);
  EXPECT_TRUE(d.design.findEdges(body, q).empty());
}

// The same refusals hold for faces(), including role without made_by. In cm, a cylinder radius of
// 2 reaches the query as 20.
TEST(ReadersOneFaceFilter, RefusalsAndUnits) {
  ReadersOneDesign cm("cm");
  const struct {
    const char* filters;
    const char* says;
  } cases[] = {
      {"{'role': 'end'}",
       "Error: role and of say what a face is in a feature: give made_by as well, or ask the feature "
       "(feature.faces(role=...))."},
      {"{'colour': 'red'}",
       "Error: faces() has no filter \"colour\" (it has: surface, normal, axis, radius, inward, made_by, role, of, "
       "nearest)."},
      {"{'surface': 'Plane'}",
       "Error: A face's surface is one of: plane, cylinder, cone, sphere, torus, other (not \"Plane\")."},
      {"{'normal': 'up'}", "Error: A normal is three numbers: (x, y, z)."},
      {"{'axis': [1, 2]}", "Error: An axis is three numbers: (x, y, z)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filters);
    EXPECT_EQ(failure([&] { return faceFilterFrom(cm.design, readersOneFilters(c.filters)); }), c.says);
  }
  auto q = faceFilterFrom(cm.design, readersOneFilters("{'surface': 'cylinder', 'radius': 2, 'inward': True}"));
  EXPECT_EQ(q.surface, geom::SurfaceKind::cylinder);
  EXPECT_DOUBLE_EQ(*q.radius, 20);
  EXPECT_EQ(q.inward, true);
}

// A sketch of two squares apart, extruded by 10 mm.
struct ReadersOneExtruded : ReadersOneDesign {
  PyFeature extrude{};
  // The two separate squares give two profiles, so extruding them makes two boxes: 2 end faces and
  // 12 faces in all.
  ReadersOneExtruded() {
    auto s = sketch();
    (void)rectangle(s, 0, 0, 10, 10);
    (void)rectangle(s, 30, 0, 40, 10);
    py::dict inputs;
    inputs["profile"] = py::make_tuple(py::cast(PyProfile{ref, testing::readersOneOk(design.profileRefOf(s.id, 0))}),
                                       py::cast(PyProfile{ref, testing::readersOneOk(design.profileRefOf(s.id, 1))}));
    inputs["distance"] = 10;
    extrude = addFeatureOfType(ref, "extrude", design.root, "", inputs);
  }
};

// made_by is refused even as None, which elsewhere sets nothing, because a feature's faces()
// already fixes it to the feature.
TEST(ReadersOneFeatureFaces, MadeByIsTheFeatureItselfAndRolesNeedNoMore) {
  ReadersOneExtruded d;
  EXPECT_EQ(failure([&] { return d.extrude.faces("end", readersOneFilters("{'made_by': None}")); }),
            "Error: A feature's faces() are the ones it made: made_by is the feature itself.");
  auto ends = d.extrude.faces("end", py::dict());
  EXPECT_EQ(ends.size(), 2u);
  auto all = d.extrude.faces("", py::dict());
  EXPECT_EQ(all.size(), 12u);
}

// The fillet rounds one upright edge on each cube, making one cylindrical face per body, listed
// left first. With nearest, one face over both bodies is kept: (61, 11, 100) picks the right
// cube's and (-5, 0, 0) the left's.
TEST(ReadersOneFeatureFaces, TheNearestIsOneOverEveryBody) {
  ReadersOneDesign d;
  auto left = d.cube();
  auto right = d.addBody(testing::readersOneOk(geom::makeBox(geom::Frame{{50, 0, 0}}, 10, 10, 10)), "Right");
  // One upright edge of each cube, rounded by one fillet.
  auto uprightNear = [&](model::BodyId body, math::Vector3 point) {
    // Takes the first edge parallel to z nearest the point, wrapped as a name the fillet accepts.
    model::EdgeQuery q;
    q.direction = math::Vector3{0, 0, 1};
    q.nearest = point;
    return py::cast(PyName{d.ref, d.design.findEdges(body, q).at(0)});
  };
  py::dict inputs;
  inputs["edges"] = py::make_tuple(uprightNear(left, {10, 10, 5}), uprightNear(right, {60, 10, 5}));
  inputs["radius"] = 1;
  auto fillet = addFeatureOfType(d.ref, "fillet", d.design.root, "", inputs);

  const auto all = fillet.faces("", readersOneFilters("{'surface': 'cylinder'}"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].cast<PyName>().name.body, left);
  EXPECT_EQ(all[1].cast<PyName>().name.body, right);
  for (const char* point : {"(61, 11, 100)", "(-5, 0, 0)"}) {
    SCOPED_TRACE(point);
    auto filters = readersOneFilters("{'surface': 'cylinder'}");
    filters["nearest"] = eval(point);
    const auto one = fillet.faces("", filters);
    ASSERT_EQ(one.size(), 1u);
    // point[1] is the text's first digit, so '6' marks the point beside the right cube.
    EXPECT_EQ(one[0].cast<PyName>().name.body, point[1] == '6' ? right : left);
  }
}

}  // namespace
}  // namespace torv::kest::script
