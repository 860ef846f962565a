/*
 * Builds small SAT models in text and checks the polylines extractWireframe draws from them. It
 * covers straight, elliptic and spline edges, body transforms, and isolines on cylinders, cones,
 * spheres, tori and spline faces; density sets the isoline count and density 0 draws edges only.
 * AcisWireSat writes records one by one with `add`, which returns each record's index, so later
 * records can point at earlier ones with `ref`. Calling `model()` appends the end marker and
 * parses the lines. The optional EdgeCurve vector gets one entry per drawn edge, with its kind (0
 * straight, 1 ellipse, 2 spline) and its curve data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "torv/geom/acis.hpp"
#include "torv/geom/acis_spline.hpp"
#include "torv/geom/acis_wireframe.hpp"

namespace torv::geom {
namespace {

using math::Vector3;
constexpr double acisWirePi = std::numbers::pi;

// SAT lines written record by record; every record has an attribute pointer
// and an integer as its header. One body, lump, shell, face, loop and coedge
// come first, so that edges pointing at that coedge belong to the body.
struct AcisWireSat {
  // The header's record count is 0.
  std::vector<std::string> lines{"700 0 1 0"};
  // The index the next added record will get, so `ref(count)` names the record about to be added.
  std::int64_t count = 0;

  // Records 0 to 5 are the body, lump, shell, face, loop and coedge. The coedge is its own next
  // and previous ($5 $5) and lies on loop $4. `transform` fills the body's transform pointer, and
  // $-1 means none.
  explicit AcisWireSat(const std::string& transform = "$-1") {
    add("body $-1 -1 $1 $-1 " + transform + " #");
    add("lump $-1 -1 $-1 $2 $0 #");
    add("shell $-1 -1 $-1 $-1 $3 $-1 $1 #");
    add("face $-1 -1 $-1 $4 $2 $-1 $-1 forward single #");
    add("loop $-1 -1 $-1 $5 $3 #");
    add("coedge $-1 -1 $5 $5 $-1 $-1 forward $4 $-1 #");
  }

  std::int64_t add(const std::string& record) {
    lines.push_back(record);
    return count++;
  }
  static std::string ref(std::int64_t i) { return "$" + std::to_string(i); }
  // %.17g keeps every double exact when the text is parsed back.
  static std::string number(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
  }
  // The point is added just before its vertex, and the vertex index is returned.
  std::int64_t vertex(double x, double y, double z) {
    const std::int64_t point = add("point $-1 -1 " + number(x) + " " + number(y) + " " + number(z) + " #");
    return add("vertex $-1 -1 $-1 " + ref(point) + " #");
  }
  std::int64_t edge(std::int64_t v0, std::int64_t v1, std::int64_t curve, const std::string& sense = "forward") {
    // The start vertex is at parameter 0 and the end at 1, on coedge $5. A curve of -1 writes $-1,
    // an edge with no curve.
    return add("edge $-1 -1 " + ref(v0) + " 0 " + ref(v1) + " 1 $5 " + ref(curve) + " " + sense + " #");
  }
  std::int64_t circle(double radius) {
    // A circle about the origin in the xy plane, with major axis (radius, 0, 0) and ratio 1.
    // std::to_string keeps six decimals, which is exact for the whole radii used here.
    return add("ellipse-curve $-1 -1 0 0 0 0 0 1 " + std::to_string(radius) + " 0 0 1 I I #");
  }
  // A face without loops on the surface record given.
  void looplessFace(const std::string& surface) {
    const std::int64_t s = add(surface);
    add("face $-1 -1 $-1 $-1 $2 $-1 " + ref(s) + " forward single #");
  }
  // This appends End-of-ACIS-data to `lines` each time it is called, so call it once per builder.
  acis::Model model() {
    lines.push_back("End-of-ACIS-data");
    acis::Model m;
    EXPECT_TRUE(acis::parseSat(m, lines));
    return m;
  }
};

void acisWireNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

// Bit 0 of i gives x = 2, bit 1 gives y = 3 and bit 2 gives z = 4. Joining each vertex to the one
// with a single extra bit set yields 12 edges, 4 along each axis, all on one straight-curve
// record. The six plane faces all reuse loop $4, so they add no edges of their own. The first edge
// runs from v[0] (0, 0, 0) to v[1] (2, 0, 0).
acis::Model acisWireBox() {
  AcisWireSat sat;
  std::vector<std::int64_t> v;
  for (int i = 0; i < 8; ++i) v.push_back(sat.vertex(i & 1 ? 2 : 0, i & 2 ? 3 : 0, i & 4 ? 4 : 0));
  const std::int64_t line = sat.add("straight-curve $-1 -1 0 0 0 1 0 0 I I #");
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4})
      if (!(i & bit)) sat.edge(v[i], v[i | bit], line);
  for (int i = 0; i < 6; ++i) {
    const std::int64_t plane = sat.add("plane-surface $-1 -1 0 0 0 0 0 1 1 0 0 forward_v I I I I #");
    sat.add("face $-1 -1 $-1 $4 $2 $-1 " + AcisWireSat::ref(plane) + " forward single #");
  }
  return sat.model();
}

TEST(AcisWireframe, ABoxShowsTwelveStraightEdgesAtAnyDensity) {
  const acis::Model box = acisWireBox();
  // Straight edges ignore density, and planes get no isolines, so density 4 and density 0 give the
  // same 12 lines.
  for (int density : {4, 0}) {
    std::vector<acis::EdgeCurve> edges;
    const acis::Wireframe wires = acis::extractWireframe(box, &edges, density);
    ASSERT_EQ(wires.size(), 12u);
    ASSERT_EQ(edges.size(), 12u);
    for (std::size_t i = 0; i < wires.size(); ++i) {
      ASSERT_EQ(wires[i].size(), 2u);
      const Vector3 d = wires[i][1] - wires[i][0];
      // Every box edge is parallel to exactly one axis.
      EXPECT_EQ(int(d.x != 0) + int(d.y != 0) + int(d.z != 0), 1);
      EXPECT_EQ(edges[i].kind, 0);
      EXPECT_EQ(edges[i].start, wires[i][0]);
      EXPECT_EQ(edges[i].end, wires[i][1]);
    }
    EXPECT_EQ(wires[0][0], (Vector3{0, 0, 0}));
    EXPECT_EQ(wires[0][1], (Vector3{2, 0, 0}));
  }
}

TEST(AcisWireframe, AFullCircleEdgeClosesOnItself) {
  AcisWireSat sat;
  const std::int64_t v = sat.vertex(5, 0, 0);
  sat.edge(v, v, sat.circle(5));
  std::vector<acis::EdgeCurve> edges;
  const acis::Wireframe wires = acis::extractWireframe(sat.model(), &edges, 4);
  ASSERT_EQ(wires.size(), 1u);
  // A full turn in 5-degree steps is 72 segments, so 73 points. Point 18 is 90 degrees on, at (0,
  // 5, 0).
  ASSERT_EQ(wires[0].size(), 73u);
  acisWireNear(wires[0].back(), wires[0].front());
  acisWireNear(wires[0][18], {0, 5, 0});
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].kind, 1);
  EXPECT_DOUBLE_EQ(edges[0].sweepAngle, 2 * acisWirePi);
  EXPECT_EQ(edges[0].majorAxis, (Vector3{5, 0, 0}));
  acisWireNear(edges[0].minorAxis, {0, 5, 0});
}

TEST(AcisWireframe, ArcsTakeAtMostFiveDegreesAndAtLeastFourSegments) {
  struct Case {
    double endDegrees;
    std::size_t points;
  };
  // A 90-degree arc takes 18 steps and so 19 points. A 10-degree arc would take only 2 steps and a
  // 2-degree arc 1, but the minimum of 4 segments gives 5 points for both.
  for (const Case c : {Case{90, 19}, Case{10, 5}, Case{2, 5}}) {
    AcisWireSat sat;
    const double a = c.endDegrees * acisWirePi / 180;
    sat.edge(sat.vertex(5, 0, 0), sat.vertex(5 * std::cos(a), 5 * std::sin(a), 0), sat.circle(5));
    const acis::Wireframe wires = acis::extractWireframe(sat.model(), nullptr, 4);
    ASSERT_EQ(wires.size(), 1u);
    EXPECT_EQ(wires[0].size(), c.points) << c.endDegrees;
    acisWireNear(wires[0].front(), {5, 0, 0});
    acisWireNear(wires[0].back(), {5 * std::cos(a), 5 * std::sin(a), 0});
  }
}

// Both edges run between the same vertices; the reversed one covers the
// rest of the circle, so together they close it.
TEST(AcisWireframe, AForwardAndAReversedEdgeShareOneCircle) {
  AcisWireSat sat;
  const std::int64_t a = sat.vertex(5, 0, 0);
  const std::int64_t b = sat.vertex(0, 5, 0);
  const std::int64_t circle = sat.circle(5);
  sat.edge(a, b, circle);
  sat.edge(a, b, circle, "reversed");
  std::vector<acis::EdgeCurve> edges;
  const acis::Wireframe wires = acis::extractWireframe(sat.model(), &edges, 4);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_NEAR(edges[0].startAngle, 0, 1e-12);
  EXPECT_NEAR(edges[0].sweepAngle, acisWirePi / 2, 1e-12);
  EXPECT_NEAR(edges[1].startAngle, acisWirePi / 2, 1e-12);
  // The reversed edge starts at b and sweeps 270 degrees, 54 steps. Its point 18 is 90 degrees
  // past b, at (-5, 0, 0).
  EXPECT_NEAR(edges[1].sweepAngle, 3 * acisWirePi / 2, 1e-12);
  acisWireNear(wires[1].front(), {0, 5, 0});
  acisWireNear(wires[1][18], {-5, 0, 0});
  acisWireNear(wires[1].back(), {5, 0, 0});
}

TEST(AcisWireframe, EdgesFollowTheirBodyTransform) {
  // The body points at record 6, the transform added next, which holds a translation of 10 20 30
  // and a scale of 2.
  AcisWireSat sat("$6");
  sat.add("transform $-1 -1 1 0 0 0 1 0 0 0 1 10 20 30 2 no_rotate no_reflect no_shear #");
  const std::int64_t line = sat.add("straight-curve $-1 -1 0 0 0 1 0 0 I I #");
  sat.edge(sat.vertex(1, 0, 0), sat.vertex(1, 2, 3), line);
  std::vector<acis::EdgeCurve> edges;
  const acis::Wireframe wires = acis::extractWireframe(sat.model(), &edges, 4);
  ASSERT_EQ(wires.size(), 1u);
  // Each vertex is scaled by 2 and then shifted: (1, 0, 0) becomes (12, 20, 30) and (1, 2, 3)
  // becomes (12, 24, 36). EdgeCurve ends are moved the same way.
  EXPECT_EQ(wires[0], (std::vector<Vector3>{{12, 20, 30}, {12, 24, 36}}));
  EXPECT_EQ(edges[0].end, (Vector3{12, 24, 36}));
}

TEST(AcisWireframe, CurvesThatCannotBeSampledGiveTheChordOrNothing) {
  AcisWireSat sat;
  const std::int64_t a = sat.vertex(5, 0, 0);
  const std::int64_t b = sat.vertex(0, 5, 0);
  // A spline whose data are a null spline, and an ellipse whose minor axis overflows.
  sat.edge(a, b, sat.add("intcurve-curve $-1 -1 forward { nullbs } I I #"));
  sat.edge(a, b, sat.add("ellipse-curve $-1 -1 0 0 0 0 0 1 5 0 0 1e308 I I #"));
  // Closed edges with nothing to sample are left out.
  sat.edge(a, a, sat.add("intcurve-curve $-1 -1 forward { nullbs } I I #"));
  sat.edge(a, a, -1);
  std::vector<acis::EdgeCurve> edges;
  const acis::Wireframe wires = acis::extractWireframe(sat.model(), &edges, 4);
  // Only the two open edges remain, each drawn as the straight chord between its vertices with
  // kind 0.
  ASSERT_EQ(wires.size(), 2u);
  ASSERT_EQ(edges.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(wires[i], (std::vector<Vector3>{{5, 0, 0}, {0, 5, 0}}));
    EXPECT_EQ(edges[i].kind, 0);
  }
}

// Degree 1 around a unit square, starting and ending at the origin, 10
// samples per unit of parameter; the edge runs from (0, 0.75), at 3.25, to
// (0.56, 0), at 0.56.
TEST(AcisWireframe, ASplineEdgeWrapsOnlyWhenPeriodic) {
  struct Case {
    std::string closure;
    std::size_t points;
    Vector3 front;
    Vector3 back;
  };
  for (const Case& c : {Case{"periodic", 8 + 5, {0, 0.75, 0}, {0.56, 0, 0}},
                        Case{"open", 27, {0.56, 0, 0}, {0, 0.75, 0}}}) {
    AcisWireSat sat;
    // A degree 1 spline over knots 0 to 4 through (0,0,0), (1,0,0), (1,1,0), (0,1,0) and back to
    // the origin, so parameter n sits at corner n.
    const std::int64_t curve = sat.add("intcurve-curve $-1 -1 forward { exactcur nubs 1 " + c.closure +
                                       " 5 0 1 1 1 2 1 3 1 4 1 0 0 0 1 0 0 1 1 0 0 1 0 0 0 0 } I I #");
    sat.edge(sat.vertex(0, 0.75, 0), sat.vertex(0.56, 0, 0), curve);
    std::vector<acis::EdgeCurve> edges;
    const acis::Wireframe wires = acis::extractWireframe(sat.model(), &edges, 4);
    ASSERT_EQ(wires.size(), 1u);
    const auto& line = wires[0];
    ASSERT_EQ(line.size(), c.points) << c.closure;
    acisWireNear(line.front(), c.front);
    acisWireNear(line.back(), c.back);
    // Consecutive points are more than 0.05 apart, so nothing is doubled at the seam or at the
    // ends.
    for (std::size_t i = 1; i < line.size(); ++i) EXPECT_GT(distance(line[i - 1], line[i]), 0.05) << i;
    EXPECT_EQ(edges[0].kind, 2);
    EXPECT_EQ(edges[0].points, line);
  }
}

// A face of two loops, each one closed edge on a circle of radius 5 about
// the z axis, at heights 0 and 10; without `both` the face has only the first.
acis::Model acisWireBand(const std::string& surface, bool both = true) {
  AcisWireSat sat;
  const std::int64_t s = sat.add(surface);
  const std::int64_t face = sat.count;
  const std::int64_t first = face + 1;
  const std::int64_t second = face + 3;
  sat.add("face $-1 -1 $-1 " + AcisWireSat::ref(first) + " $2 $-1 " + AcisWireSat::ref(s) + " forward single #");
  for (const std::int64_t loop : {first, second}) {
    const std::int64_t next = loop == first && both ? second : -1;
    const std::int64_t edge = face + 5 + (loop == first ? 0 : 4);
    sat.add("loop $-1 -1 " + AcisWireSat::ref(next) + " " + AcisWireSat::ref(loop + 1) + " " +
            AcisWireSat::ref(face) + " #");
    sat.add("coedge $-1 -1 " + AcisWireSat::ref(loop + 1) + " " + AcisWireSat::ref(loop + 1) + " $-1 " +
            AcisWireSat::ref(edge) + " forward " + AcisWireSat::ref(loop) + " $-1 #");
  }
  for (const double z : {0.0, 10.0}) {
    const std::int64_t edge = sat.count;
    sat.add("edge $-1 -1 " + AcisWireSat::ref(edge + 1) + " 0 " + AcisWireSat::ref(edge + 1) + " 1 " +
            AcisWireSat::ref(z == 0 ? first + 1 : second + 1) + " " + AcisWireSat::ref(edge + 3) + " forward #");
    sat.add("vertex $-1 -1 " + AcisWireSat::ref(edge) + " " + AcisWireSat::ref(edge + 2) + " #");
    sat.add("point $-1 -1 5 0 " + AcisWireSat::number(z) + " #");
    sat.add("ellipse-curve $-1 -1 0 0 " + AcisWireSat::number(z) + " 0 0 1 5 0 0 1 I I #");
  }
  return sat.model();
}

TEST(AcisWireframe, ACylinderBetweenTwoCirclesGetsLinesAtTheDensityAngles) {
  // A cylinder of radius 5 about the z axis, the surface both circles lie on.
  const acis::Model cylinder = acisWireBand("cone-surface $-1 -1 0 0 0 0 0 1 5 0 0 1 I I 0 1 5 forward I I I I #");
  const acis::Wireframe wires = acis::extractWireframe(cylinder, nullptr, 4);
  // The two circle edges come first with 73 points each. They are followed by four rulings at u =
  // 0, 90, 180 and 270 degrees, each 32 segments from z = 0 to z = 10 with point 16 at z = 5.
  ASSERT_EQ(wires.size(), 6u);
  EXPECT_EQ(wires[0].size(), 73u);
  EXPECT_EQ(wires[1].size(), 73u);
  for (int i = 0; i < 4; ++i) {
    const auto& line = wires[2 + static_cast<std::size_t>(i)];
    ASSERT_EQ(line.size(), 33u);
    const double u = acisWirePi / 2 * i;
    acisWireNear(line.front(), {5 * std::cos(u), 5 * std::sin(u), 0});
    acisWireNear(line[16], {5 * std::cos(u), 5 * std::sin(u), 5});
    acisWireNear(line.back(), {5 * std::cos(u), 5 * std::sin(u), 10});
  }
  EXPECT_EQ(acis::extractWireframe(cylinder, nullptr, 0).size(), 2u);
  // A cylinder of another radius does not fit the circles: edges only.
  const acis::Model wrong = acisWireBand("cone-surface $-1 -1 0 0 0 0 0 1 6 0 0 1 I I 0 1 6 forward I I I I #");
  EXPECT_EQ(acis::extractWireframe(wrong, nullptr, 4).size(), 2u);
}

// A cone of half angle 45 degrees whose apex is at z 5; the circle at z 0
// is its only boundary, so every line ends at the apex.
TEST(AcisWireframe, ConeLinesCrossingTheBoundaryOnceRunToTheApex) {
  const acis::Model cone =
      acisWireBand("cone-surface $-1 -1 0 0 0 0 0 1 5 0 0 1 I I -0.70710678118654757 0.70710678118654757 5 "
                   "forward I I I I #",
                   false);
  // Both circle edges are still drawn, giving 2 of the 6 lines, while only the first bounds the
  // face.
  const acis::Wireframe wires = acis::extractWireframe(cone, nullptr, 4);
  ASSERT_EQ(wires.size(), 6u);
  for (int i = 0; i < 4; ++i) {
    const auto& line = wires[2 + static_cast<std::size_t>(i)];
    ASSERT_EQ(line.size(), 33u);
    const double u = acisWirePi / 2 * i;
    acisWireNear(line.front(), {5 * std::cos(u), 5 * std::sin(u), 0});
    acisWireNear(line.back(), {0, 0, 5});
  }
}

// The sphere about (0, 0, 5) through both circles has them at latitudes of
// minus and plus 45 degrees; the
// band between them gets meridian pieces and no equator, which it does not cross.
TEST(AcisWireframe, ASphereBandGetsMeridianPiecesOnly) {
  // The sphere about (0, 0, 5) has radius √50, since (5, 0, 0) lies √(25 + 25) from its centre.
  const acis::Model band = acisWireBand("sphere-surface $-1 -1 0 0 5 " + AcisWireSat::number(std::sqrt(50.0)) + " 1 0 0 0 0 1 forward_v I I I I #");
  const acis::Wireframe wires = acis::extractWireframe(band, nullptr, 4);
  ASSERT_EQ(wires.size(), 6u);
  for (std::size_t i = 2; i < 6; ++i) {
    ASSERT_EQ(wires[i].size(), 33u);
    EXPECT_NEAR(wires[i].front().z, 0, 1e-9);
    EXPECT_NEAR(wires[i].back().z, 10, 1e-9);
  }
  acisWireNear(wires[3][16], {0, std::sqrt(50.0), 5});
}

// A flat bilinear spline patch over [0, 10] x [0, 10] bounded by its four
// sides, one loop of four straight edges.
std::vector<std::string> acisWireSplineSquare() {
  AcisWireSat sat;
  // The surface is record 6: a bilinear patch whose four control points are the square's corners
  // 10 units apart.
  const std::int64_t surface = sat.add(
      "spline-surface $-1 -1 forward { exactsur nubs 1 1 0 0 0 0 2 2 0 1 1 1 0 1 1 1 "
      "0 0 0 10 0 0 0 10 0 10 10 0 0 0 0 0 0 0 0 I I I I } I I I I #");
  // The face is 7, the loop 8, coedges 9 to 12 and edges 13 to 16. Vertex and point pairs follow
  // from 17 to 24, and the shared straight-curve is 25.
  const std::int64_t face = sat.count;
  const std::int64_t loop = face + 1;
  const std::int64_t coedge = face + 2;
  const std::int64_t edge = face + 6;
  const std::int64_t vertex = face + 10;
  const std::int64_t line = face + 18;
  sat.add("face $-1 -1 $-1 " + AcisWireSat::ref(loop) + " $2 $-1 " + AcisWireSat::ref(surface) +
          " forward single #");
  sat.add("loop $-1 -1 $-1 " + AcisWireSat::ref(coedge) + " " + AcisWireSat::ref(face) + " #");
  // Coedge i's next is i + 1 and its previous is i + 3, both taken mod 4, so the four form one
  // ring.
  for (int i = 0; i < 4; ++i)
    sat.add("coedge $-1 -1 " + AcisWireSat::ref(coedge + (i + 1) % 4) + " " + AcisWireSat::ref(coedge + (i + 3) % 4) +
            " $-1 " + AcisWireSat::ref(edge + i) + " forward " + AcisWireSat::ref(loop) + " $-1 #");
  // Edge i runs from corner i to corner i + 1, and every edge reuses the one straight-curve
  // record, taking its ends from its vertices.
  for (int i = 0; i < 4; ++i)
    sat.add("edge $-1 -1 " + AcisWireSat::ref(vertex + 2 * i) + " 0 " + AcisWireSat::ref(vertex + 2 * ((i + 1) % 4)) +
            " 1 " + AcisWireSat::ref(coedge + i) + " " + AcisWireSat::ref(line) + " forward #");
  const char* corners[] = {"0 0 0", "10 0 0", "10 10 0", "0 10 0"};
  for (int i = 0; i < 4; ++i) {
    sat.add("vertex $-1 -1 " + AcisWireSat::ref(edge + i) + " " + AcisWireSat::ref(vertex + 2 * i + 1) + " #");
    sat.add("point $-1 -1 " + std::string(corners[i]) + " #");
  }
  sat.add("straight-curve $-1 -1 0 0 0 1 0 0 I I #");
  sat.lines.push_back("End-of-ACIS-data");
  return sat.lines;
}

TEST(AcisWireframe, AnOpenSplineFaceGetsInteriorIsolinesFromBinaryDataOnly) {
  const std::vector<std::string> lines = acisWireSplineSquare();
  std::string why;
  const auto sab = acis::satToSab(lines, &why);
  ASSERT_TRUE(sab) << why;
  // The SAT lines alone give only the four edges, because the spline surface data are found only
  // in binary records. Density 1 adds no isolines either.
  EXPECT_EQ(acis::extractWireframe(std::vector<std::uint8_t>{}, lines, 4).size(), 4u);
  EXPECT_EQ(acis::extractWireframe(*sab, {}, 1).size(), 4u);
  const acis::Wireframe wires = acis::extractWireframe(*sab, {}, 4);
  // Density 4 adds three interior lines in each direction, at quarters of the patch, so 4 + 6
  // lines.
  ASSERT_EQ(wires.size(), 4u + 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& line = wires[4 + i];
    ASSERT_EQ(line.size(), 33u);
    const double at = 2.5 * double(i % 3 + 1);
    // Lines of constant u run along y at x = 2.5, 5 and 7.5, then those of constant v.
    if (i < 3) {
      acisWireNear(line.front(), {at, 0, 0});
      acisWireNear(line.back(), {at, 10, 0});
    } else {
      acisWireNear(line.front(), {0, at, 0});
      acisWireNear(line.back(), {10, at, 0});
    }
  }
}

TEST(AcisWireframe, SurfaceDataAreFoundInBinaryModelsAndInverted) {
  const std::vector<std::string> lines = acisWireSplineSquare();
  acis::Model text;
  ASSERT_TRUE(acis::parseSat(text, lines));
  acis::Model binary;
  ASSERT_TRUE(acis::parseSab(binary, *acis::satToSab(lines)));
  // The surface is record 6 and its block opens at token 3.
  ASSERT_EQ(binary.records[6].type, "spline-surface");
  // The same record and token lead to the surface block only in the binary model, and the text
  // model gives nothing.
  EXPECT_FALSE(acis::findSplineSurface(text.records, acis::subtypeTable(text), 6, 3));
  const auto found = acis::findSplineSurface(binary.records, acis::subtypeTable(binary), 6, 3);
  ASSERT_TRUE(found);
  const auto surface = acis::parseSplineSurface(binary.records[6].tokens, found->second, true);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->countU, 2u);
  EXPECT_EQ(surface->countV, 2u);
  // Parameters in [0, 1] map linearly onto the 10 by 10 square: (0.5, 0.25) is (5, 2.5, 0). (-1,
  // 2) is held to the corner (0, 10, 0).
  acisWireNear(surface->pointAt(0.5, 0.25), {5, 2.5, 0});
  acisWireNear(surface->pointAt(-1, 2), {0, 10, 0});

  const acis::SplineProjector projector(std::make_shared<const acis::SplineSurface>(*surface), 0.01);
  // With tolerance 0.01 the projector's sample grid holds 169 points.
  EXPECT_EQ(projector.grid->size(), 169u);
  // The point lies 3 above the patch, and it projects to the parameters of (2, 7, 0), namely 0.2
  // and 0.7.
  const auto [u, v] = projector.project({2, 7, 3});
  EXPECT_NEAR(u, 0.2, 1e-9);
  EXPECT_NEAR(v, 0.7, 1e-9);
  ASSERT_TRUE(projector.lastResult->has_value());
  // A copy shares `lastResult` with the original, so the copy's projection of (4, 1, 0) shows in
  // the original as u = 0.4.
  const acis::SplineProjector copy = projector;
  (void)copy.project({4, 1, 0});
  EXPECT_NEAR((*projector.lastResult)->first, 0.4, 1e-9);
}

TEST(AcisWireframe, ASphereWithoutLoopsShowsCirclesByHalfTheDensity) {
  struct Case {
    int density;
    std::size_t circles;
  };
  // The count is (density / 2 - 1) latitude circles plus density / 2 great circles: density 4
  // gives 1 + 2 and density 6 gives 2 + 3. Density 1 gives 0 / 2 = 0, so nothing is drawn.
  for (const Case c : {Case{4, 3}, Case{6, 5}, Case{1, 0}, Case{0, 0}}) {
    AcisWireSat sat;
    // The radius is written as -5, yet every point lies 5 from the centre (1, 2, 3).
    sat.looplessFace("sphere-surface $-1 -1 1 2 3 -5 1 0 0 0 0 1 forward_v I I I I #");
    const acis::Wireframe wires = acis::extractWireframe(sat.model(), nullptr, c.density);
    ASSERT_EQ(wires.size(), c.circles) << c.density;
    for (const auto& circle : wires) {
      ASSERT_EQ(circle.size(), 73u);
      for (const Vector3& p : circle) EXPECT_NEAR(distance(p, {1, 2, 3}), 5, 1e-9);
    }
  }
  AcisWireSat sat;
  sat.looplessFace("sphere-surface $-1 -1 0 0 0 5 1 0 0 0 0 1 forward_v I I I I #");
  const acis::Wireframe six = acis::extractWireframe(sat.model(), nullptr, 6);
  // Latitude circles at 60 and 120 degrees from the pole, then great circles.
  EXPECT_NEAR(six[0][0].z, 2.5, 1e-12);
  EXPECT_NEAR(six[1][0].z, -2.5, 1e-12);
  // The first great circle reaches the pole (0, 0, 5) a quarter of the way round.
  acisWireNear(six[2][18], {0, 0, 5});
}

TEST(AcisWireframe, ATorusWithoutLoopsShowsEquatorsAndTubes) {
  AcisWireSat ring;
  ring.looplessFace("torus-surface $-1 -1 0 0 0 0 0 1 10 2 1 0 0 forward_v I I I I #");
  const acis::Wireframe rings = acis::extractWireframe(ring.model(), nullptr, 4);
  // Density 4 gives the outer and inner equators, at radii 12 and 8, and four tube circles. Point
  // 18 of the first tube is its top, (10, 0, 2).
  ASSERT_EQ(rings.size(), 6u);
  for (const auto& circle : rings) EXPECT_EQ(circle.size(), 73u);
  acisWireNear(rings[0][0], {12, 0, 0});
  acisWireNear(rings[1][0], {8, 0, 0});
  acisWireNear(rings[2][18], {10, 0, 2});

  AcisWireSat spindle;
  // A major radius of 1 below the minor radius of 2 makes the tube cross the axis. Only one
  // equator is drawn, with three tube arcs or four, so 5 lines.
  spindle.looplessFace("torus-surface $-1 -1 0 0 0 0 0 1 1 2 1 0 0 forward_v I I I I #");
  const acis::Wireframe spindles = acis::extractWireframe(spindle.model(), nullptr, 4);
  ASSERT_EQ(spindles.size(), 5u);
  EXPECT_EQ(spindles[0].size(), 73u);
  // Each arc runs from axis to axis over the outside of the tube.
  acisWireNear(spindles[1].front(), {0, 0, -std::sqrt(3.0)});
  acisWireNear(spindles[1].back(), {0, 0, std::sqrt(3.0)});
  EXPECT_TRUE(acis::extractWireframe(spindle.model(), nullptr, 0).empty());
}

TEST(AcisWireframe, BytesAreTriedBeforeLinesAndNeitherGivesNothing) {
  AcisWireSat sat;
  const std::int64_t v = sat.vertex(5, 0, 0);
  sat.edge(v, v, sat.circle(5));
  std::vector<std::string> lines = sat.lines;
  lines.push_back("End-of-ACIS-data");
  const std::vector<std::uint8_t> notSab = {'A', 'C', 'I', 'S'};
  // Four bytes are not valid SAB, so the lines are used instead, just as with no bytes at all.
  EXPECT_EQ(acis::extractWireframe(notSab, lines, 4).size(), 1u);
  EXPECT_EQ(acis::extractWireframe(std::vector<std::uint8_t>{}, lines, 4).size(), 1u);
  std::string why;
  const auto sab = acis::satToSab(lines, &why);
  ASSERT_TRUE(sab) << why;
  // Once the bytes parse, they are used and the unreadable lines are ignored, giving the same
  // wireframe as the lines alone.
  EXPECT_EQ(acis::extractWireframe(*sab, {"not ACIS"}, 4), acis::extractWireframe(notSab, lines, 4));
  EXPECT_TRUE(acis::extractWireframe(std::vector<std::uint8_t>{}, {}, 4).empty());
  EXPECT_TRUE(acis::extractWireframe(notSab, {"not ACIS"}, 4).empty());
}

TEST(AcisWireframe, ArcHelpersKeepExactTurnsAndDropNonFiniteAngles) {
  // The first argument over the second is a fraction of a half turn. 2 of 4 is 90 degrees, which
  // gives exactly (0, 1), and 3 of 3 is 180 degrees, which gives exactly (-1, 0), with no rounding
  // residue.
  EXPECT_EQ(acis::halfTurnCosSin(0, 3), (std::pair<double, double>{1, 0}));
  EXPECT_EQ(acis::halfTurnCosSin(2, 4), (std::pair<double, double>{0, 1}));
  EXPECT_EQ(acis::halfTurnCosSin(3, 3), (std::pair<double, double>{-1, 0}));
  std::vector<Vector3> points;
  // A NaN sweep or an infinite start angle adds no points.
  acis::arcPoints({}, {1, 0, 0}, {0, 1, 0}, 0, std::nan(""), points);
  acis::arcPoints({}, {1, 0, 0}, {0, 1, 0}, INFINITY, 1, points);
  EXPECT_TRUE(points.empty());
  // A zero minor axis gives parameter 0. In the second case the point (1, 5, 0) is the centre plus
  // the minor axis, which is a quarter turn, π/2.
  EXPECT_DOUBLE_EQ(acis::ellipseParameter({}, {2, 0, 0}, {0, 0, 0}, {0, 3, 0}), 0);
  EXPECT_DOUBLE_EQ(acis::ellipseParameter({1, 1, 0}, {2, 0, 0}, {0, 4, 0}, {1, 5, 0}), acisWirePi / 2);
}

}  // namespace
}  // namespace torv::geom
