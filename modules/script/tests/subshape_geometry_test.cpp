/*
 * Checks the geometry dictionaries that name wrappers give for faces, edges and vertices. It
 * covers which keys come back and in what order, and their values in the design's units. It also
 * covers the errors once the subshape is gone or the design is closed.
 */
#include <cmath>
#include <string>
#include <vector>

#include <pybind11/embed.h>

#include "readers_one_fixtures.hpp"
#include "torv/geom/boolean.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::failure;
using testing::ReadersOneDesign;

// Keys come back in the dictionary's own order, so the tests compare the order as well as the set.
std::vector<std::string> readersOneKeys(const py::dict& d) {
  std::vector<std::string> keys;
  for (auto [key, value] : d) keys.push_back(py::str(key));
  return keys;
}

// Reads a 3-tuple into a vector; a value of any other shape fails in the cast.
math::Vector3 readersOneVector(const py::handle& tuple) {
  auto t = tuple.cast<py::tuple>();
  return {t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>()};
}

TEST(ReadersOneGeometry, EveryFaceOfACubeIsAPlaneFacingOut) {
  ReadersOneDesign d;
  auto body = d.cube(10);
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    // The middle argument picks faces here; 1 gives edges and 2 vertices, as the keys checked in
    // the later test show.
    auto g = d.name(body, 0, face).geometry();
    EXPECT_EQ(readersOneKeys(g), (std::vector<std::string>{"surface", "area", "centroid", "origin", "normal"}));
    EXPECT_EQ(g["surface"].cast<std::string>(), "plane");
    EXPECT_EQ(g["area"].cast<double>(), 100.0);
    const auto normal = readersOneVector(g["normal"]);
    const auto origin = readersOneVector(g["origin"]);
    const auto centroid = readersOneVector(g["centroid"]);
    EXPECT_DOUBLE_EQ(normal.length(), 1.0);
    // Out of the cube: from its centre through the face's centre.
    const math::Vector3 out = centroid - math::Vector3{5, 5, 5};
    EXPECT_DOUBLE_EQ(math::dot(out, normal), 5.0);
    // The origin lies in the face's plane.
    EXPECT_NEAR(math::dot(origin - centroid, normal), 0.0, 1e-12);
  }
}

TEST(ReadersOneGeometry, AHoleInCentimetresAndItsCircularEdge) {
  ReadersOneDesign cm("cm");
  auto block = testing::readersOneOk(geom::makeBox(geom::Frame{}, 20, 20, 10));
  // A radius-5 cylinder from z = −1 to 11 passes right through the 10-thick block, leaving one
  // cylindrical wall.
  auto pin = testing::readersOneOk(geom::makeCylinder(geom::Frame{{10, 10, -1}}, 5, 12));
  auto body = cm.addBody(testing::readersOneOk(geom::subtract(block, {pin}, {})).body, "Holed");
  model::FaceQuery wall;
  wall.surface = geom::SurfaceKind::cylinder;
  auto walls = cm.design.findFaces(body, wall);
  ASSERT_EQ(walls.size(), 1u);
  auto g = PyName{cm.ref, walls[0]}.geometry();
  EXPECT_EQ(readersOneKeys(g),
            (std::vector<std::string>{"surface", "area", "centroid", "origin", "axis", "radius", "inward"}));
  // The 5 mm radius reads as 0.5 in a centimetre design.
  EXPECT_EQ(g["radius"].cast<double>(), 0.5);
  EXPECT_TRUE(g["inward"].cast<bool>());

  model::EdgeQuery rim;
  rim.curve = geom::CurveKind::circle;
  auto rims = cm.design.findEdges(body, rim);
  ASSERT_FALSE(rims.empty());
  auto e = PyName{cm.ref, rims[0]}.geometry();
  EXPECT_EQ(readersOneKeys(e), (std::vector<std::string>{"curve", "length", "closed", "start", "end", "middle",
                                                         "axis", "center", "radius", "convexity"}));
  EXPECT_TRUE(e["closed"].cast<bool>());
  EXPECT_EQ(e["radius"].cast<double>(), 0.5);
  // The rim of a 0.5 cm circle is π cm long, compared after the same rounding to 15 digits.
  EXPECT_EQ(e["length"].cast<double>(), params::roundTo15Digits(M_PI));  // 2π·0.5 cm, to 15 digits
  // The rim's centre x of 10 mm reads as 1.0 cm.
  EXPECT_EQ(e["center"].cast<py::tuple>()[0].cast<double>(), 1.0);
}

TEST(ReadersOneGeometry, AStraightEdgeAVertexAndANameFoundNowhere) {
  ReadersOneDesign d;
  auto body = d.cube(10);
  auto e = d.name(body, 1, 0).geometry();
  // A line edge gives a direction where a circle gives axis, centre and radius.
  EXPECT_EQ(readersOneKeys(e), (std::vector<std::string>{"curve", "length", "closed", "start", "end", "middle",
                                                         "direction", "convexity"}));
  EXPECT_EQ(e["curve"].cast<std::string>(), "line");
  EXPECT_EQ(e["length"].cast<double>(), 10.0);
  EXPECT_FALSE(e["closed"].cast<bool>());
  EXPECT_EQ(e["convexity"].cast<std::string>(), "convex");

  auto v = d.name(body, 2, 0).geometry();
  EXPECT_EQ(readersOneKeys(v), std::vector<std::string>{"point"});

  auto gone = d.name(body, 1, 0);
  // Described before the shape is emptied, because the message names the subshape as it was.
  const auto described = d.design.describeSubshape(gone.name);
  // Emptying the body leaves the name pointing at nothing.
  d.design.bodies.front().shape = geom::Body{};
  EXPECT_EQ(failure([&] { return gone.geometry(); }), "Error: " + described + " is not on any body now.");
  d.ref->design = nullptr;
  EXPECT_EQ(failure([&] { return gone.geometry(); }), "Error: The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
