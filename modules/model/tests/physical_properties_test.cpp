/*
 * Exercises the mass-property code. propertiesOf measures a list of placed bodies, one body, or a
 * component's bodies collected with their occurrence transforms. It sums volume, area, centroid
 * and bounds, and, when every body has a density, mass, centre of mass and inertia.
 * collectPlacedBodies supplies bodies and transforms, densityOf gives each body's density from its
 * own or its component's material, and principalInertia sorts principal moments and axes. Lengths
 * are in millimetres, so a density of 7850 becomes 7850 / 1e9 per cubic millimetre, and a 10 mm
 * steel cube weighs 0.00785.
 */
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <cmath>

#include "fixtures.hpp"
#include "torv/geom/polyhedral_body.hpp"
#include "torv/model/physical_properties.hpp"

namespace torv::kest::model {
namespace {

using testing::box;
using testing::expectNear;
using testing::expectRefusal;
using testing::ok;
using testing::sharedRegistry;
using Tensor = std::array<double, 9>;

// Only the name and density are set; every other field keeps its default.
Material steelOfCube() {
  Material m;
  m.name = "Steel";
  m.density = 7850;
  return m;
}

// A 10 mm steel cube in a component Part, placed in the root by an
// occurrence moved by (100, 0, 0).
struct SteelCube {
  // The fixture's design. The cube spans 0 to 10 on each axis in Part's own coordinates, and x 100
  // to 110 in the root.
  Design d{sharedRegistry()};
  OccurrenceId placed;
  ComponentId part;
  BodyId cube;

  // The material is set on the component, not the body, so the cube takes it through Part.
  SteelCube() {
    placed = ok(d.addComponent(d.root, "Part", math::Matrix4::translation({100, 0, 0})));
    part = d.findOccurrence(placed)->component;
    cube = ok(d.addBody(part, box(10), "Cube"));
    EXPECT_TRUE(ok(d.putMaterial(steelOfCube())));
    d.setComponentMaterial(part, "Steel");
  }
};

// The second moment of a 10 mm cube of mass m about an axis through its centre.
double cubeMoment(double m) { return m * (100.0 + 100.0) / 12.0; }

// Compares the nine row-major entries one by one, naming the index of any that fails.
void expectTensorNear(const Tensor& got, const Tensor& want, double tolerance) {
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST(PhysicalProperties, AMovedCubeKeepsItsInertiaAboutItsCentre) {
  SteelCube w;
  // With true the call reaches bodies in placed sub-components; with false it keeps only the
  // component's own, as the CollectPlacedBodies test shows.
  const PhysicalProperties p = ok(propertiesOf(w.d, w.d.root, true));
  EXPECT_EQ(p.bodies, 1);
  EXPECT_NEAR(p.volume, 1000, 1e-9);
  EXPECT_NEAR(p.area, 600, 1e-9);
  expectNear(p.centroid, {105, 5, 5}, "centroid", 1e-9);
  expectNear(p.bounds.min, {100, 0, 0}, "bounds", 1e-6);
  expectNear(p.bounds.max, {110, 10, 10}, "bounds", 1e-6);
  ASSERT_TRUE(p.massData);
  const MassData& m = *p.massData;
  // 1000 mm³ times 7850 / 1e9 kg per mm³.
  EXPECT_NEAR(m.mass, 0.00785, 1e-15);
  expectNear(m.centreOfMass, {105, 5, 5}, "centre of mass", 1e-9);
  // m (10² + 10²) / 12 with m = 0.00785 gives 0.130833.
  const double i = cubeMoment(0.00785);
  EXPECT_NEAR(i, 0.130833, 1e-6);
  // About its own centre the tensor is unchanged by the move: i on the diagonal and zero off it,
  // as for any cube.
  expectTensorNear(m.inertia, {i, 0, 0, 0, i, 0, 0, 0, i}, 1e-9);
  // The parallel-axis terms of the centre (105, 5, 5).
  const double mass = 0.00785;
  // Each entry adds m (|c|² δ − c cᵀ): xx gets m (5² + 5²) = 50 m, xy gets −m × 105 × 5 = −525 m,
  // and yz gets −m × 5 × 5 = −25 m.
  expectTensorNear(m.inertiaAtOrigin,
                   {i + mass * 50, -mass * 525, -mass * 525, -mass * 525, i + mass * (105 * 105 + 25), -mass * 25,
                    -mass * 525, -mass * 25, i + mass * (105 * 105 + 25)},
                   1e-9);
  // Equal moments about all three axes.
  for (double moment : m.principalMoments) EXPECT_NEAR(moment, i, 1e-9);

  // Measured through its body id alone, the cube stays in its component's coordinates, without the
  // occurrence's move.
  const PhysicalProperties own = ok(propertiesOf(w.d, w.cube));  // in its own component
  expectNear(own.centroid, {5, 5, 5}, "unmoved centroid", 1e-9);
  ASSERT_TRUE(own.massData);
  expectTensorNear(own.massData->inertia, m.inertia, 1e-9);
}

TEST(PhysicalProperties, ABodyWithoutMaterialDropsTheMassButNotTheGeometry) {
  SteelCube w;
  // A 2 mm box in the root: volume 8, area 24, centroid (1, 1, 1).
  const BodyId bare = ok(w.d.addBody(w.d.root, box(2), "Bare"));
  w.d.setBodyMaterial(bare, "");  // its own empty name, not the root's
  const PhysicalProperties p = ok(propertiesOf(w.d, w.d.root, true));
  EXPECT_EQ(p.bodies, 2);
  EXPECT_NEAR(p.volume, 1008, 1e-9);
  EXPECT_NEAR(p.area, 624, 1e-9);
  // The centroid is the volume-weighted mean of the two bodies' centroids.
  expectNear(p.centroid, (8.0 * math::Vector3{1, 1, 1} + 1000.0 * math::Vector3{105, 5, 5}) / 1008, "centroid", 1e-9);
  // The bare box at the root origin pulls the bounds down to (0, 0, 0).
  expectNear(p.bounds.min, {0, 0, 0}, "bounds", 1e-6);
  // One body without a density drops the whole mass result, while the geometry totals still cover
  // both bodies.
  EXPECT_FALSE(p.massData);
  EXPECT_EQ(p.withoutMaterial, std::vector<BodyId>{bare});
}

TEST(PhysicalProperties, AComponentPlacedTwiceCountsTwiceAndIsListedOnce) {
  SteelCube w;
  (void)ok(w.d.placeComponent(w.d.root, w.part, math::Matrix4::translation({0, 50, 0})));
  // A second occurrence of the same component, moved by (0, 50, 0), so the cube is measured once
  // at each place.
  PhysicalProperties p = ok(propertiesOf(w.d, w.d.root, true));
  EXPECT_EQ(p.bodies, 2);
  EXPECT_NEAR(p.volume, 2000, 1e-9);
  ASSERT_TRUE(p.massData);
  EXPECT_NEAR(p.massData->mass, 2 * 0.00785, 1e-15);
  // The mean of the two centres (105, 5, 5) and (5, 55, 5), which carry equal mass.
  expectNear(p.massData->centreOfMass, {55, 30, 5}, "centre of mass", 1e-9);

  w.d.setComponentMaterial(w.part, "");
  p = ok(propertiesOf(w.d, w.d.root, true));
  EXPECT_EQ(p.bodies, 2);
  EXPECT_FALSE(p.massData);
  // The cube is counted at both places yet named once in the list of bodies without material.
  EXPECT_EQ(p.withoutMaterial, std::vector<BodyId>{w.cube});
}

TEST(PhysicalProperties, NothingMeasuredGivesZerosAndAnEmptyBox) {
  SteelCube w;
  // An empty list, and the root without its sub-components, which holds no body of its own.
  for (const PhysicalProperties& p : {ok(propertiesOf(w.d, std::vector<PlacedBody>{})),
                                      ok(propertiesOf(w.d, w.d.root, false))}) {
    EXPECT_EQ(p.bodies, 0);
    EXPECT_EQ(p.volume, 0);
    EXPECT_EQ(p.area, 0);
    // With nothing measured the centroid is the zero vector.
    EXPECT_EQ(p.centroid, math::Vector3{});
    EXPECT_TRUE(p.bounds.isEmpty());
    EXPECT_FALSE(p.massData);
    EXPECT_TRUE(p.withoutMaterial.empty());
  }
}

TEST(PhysicalProperties, SheetsWithAMaterialHaveMassZero) {
  SteelCube w;
  // A flat right triangle with legs 4 and 3: area 6, centroid at the mean of its corners, (4/3, 1,
  // 0).
  geom::Body sheet = ok(geom::polyhedralBody({{math::Vector3{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}}, {}));
  ASSERT_EQ(sheet.kind(), geom::Body::Kind::surface);
  const BodyId id = ok(w.d.addBody(w.part, sheet, "Sheet"));
  const PhysicalProperties p = ok(propertiesOf(w.d, id));
  EXPECT_EQ(p.volume, 0);
  EXPECT_NEAR(p.area, 6, 1e-9);
  expectNear(p.centroid, {4.0 / 3, 1, 0}, "centroid", 1e-9);
  ASSERT_TRUE(p.massData);
  // With no volume the mass is zero even with a material, and the centre of mass is the area
  // centroid.
  EXPECT_EQ(p.massData->mass, 0);
  EXPECT_EQ(p.massData->centreOfMass, p.centroid);
  EXPECT_EQ(p.massData->inertia, Tensor{});
  EXPECT_EQ(p.massData->principalMoments, (std::array<double, 3>{}));
  // With an all-zero tensor the principal axes are the coordinate axes in x, y, z order, as for
  // equal moments below.
  EXPECT_EQ(p.massData->principalAxes[0], (math::Vector3{1, 0, 0}));
  EXPECT_EQ(p.massData->principalAxes[2], (math::Vector3{0, 0, 1}));
}

TEST(PhysicalProperties, Failures) {
  SteelCube w;
  // An empty body, which the refusal reports as not there now.
  const BodyId hollow = testing::addBody(w.d, w.part, geom::Body{});
  w.d.findBody(hollow)->name = "Gone";
  // A bare straight edge, with neither volume nor area.
  const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
  const geom::Body wire(edge);
  const BodyId line = testing::addBody(w.d, w.part, wire);
  w.d.findBody(line)->name = "Line";
  // A measurable entry goes first, so each case shows that one bad entry refuses the whole list.
  const PlacedBody fine{w.cube, {}};
  const struct {
    std::vector<PlacedBody> bodies;
    int code;
    const char* says;
  } cases[] = {
      {{fine, {BodyId(9999), {}}}, core::code::notFound, "that body is not in the design"},
      {{fine, {hollow, {}}}, core::code::refused, "\"Gone\" is not there now: it has no properties"},
      {{{w.cube, math::Matrix4::scaling({1, 2, 1})}}, core::code::refused,
       "\"Cube\" cannot be placed there: a solid can only be moved, rotated, mirrored or scaled uniformly"},
      {{{line, {}}}, core::code::refused, "\"Line\" cannot be measured: mass properties need a solid or a surface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    // Each case must fail with its code and its exact text; SCOPED_TRACE names the case in any
    // failure.
    expectRefusal(propertiesOf(w.d, c.bodies), c.code, c.says);
  }
  // An unknown component is not found, whereas collectPlacedBodies returns an empty list for one.
  expectRefusal(propertiesOf(w.d, ComponentId(9999), true), core::code::notFound,
                "that component is not in the design");
}

TEST(PhysicalProperties, AUniformScaleIsMeasuredWhereItPutsTheBody) {
  SteelCube w;
  // Doubling every length makes volume and mass eight times as large.
  const PhysicalProperties p = ok(propertiesOf(w.d, {PlacedBody{w.cube, math::Matrix4::scaling(2.0)}}));
  EXPECT_NEAR(p.volume, 8000, 1e-6);
  ASSERT_TRUE(p.massData);
  EXPECT_NEAR(p.massData->mass, 8 * 0.00785, 1e-12);
}

TEST(Density, TheBodysOwnMaterialBeforeItsComponents) {
  SteelCube w;
  // The cube has no material of its own, so the density comes from Part's Steel, in kg per mm³.
  EXPECT_EQ(densityOf(w.d, w.cube), 7850 / 1e9);
  Material light;
  light.name = "Light";
  light.density = 1000;
  ASSERT_TRUE(ok(w.d.putMaterial(light)));
  // The body's own material now takes precedence over its component's.
  w.d.setBodyMaterial(w.cube, "Light");
  EXPECT_EQ(densityOf(w.d, w.cube), 1000 / 1e9);
  Material vague;
  vague.name = "Vague";
  ASSERT_TRUE(ok(w.d.putMaterial(vague)));
  w.d.setBodyMaterial(w.cube, "Vague");
  // A material whose density was never set gives no density, and the component's Steel is not used
  // instead.
  EXPECT_FALSE(densityOf(w.d, w.cube));
  w.d.setBodyMaterial(w.cube, "Unknown");  // the design does not have it
  // A name the design has no material for also gives none, again with no fallback to the
  // component.
  EXPECT_FALSE(densityOf(w.d, w.cube));
  EXPECT_FALSE(densityOf(w.d, BodyId(9999)));
}

TEST(CollectPlacedBodies, DepthFirstWithEachOccurrencesTransform) {
  // Root holds R; A (occurrences a1, a2) holds body P and places B (b) holding Q.
  Design d{sharedRegistry()};
  const BodyId r = ok(d.addBody(d.root, box(1), "R"));
  // Occurrence a1 comes first, so its bodies are collected before those of the second occurrence
  // of A.
  const OccurrenceId a1 = ok(d.addComponent(d.root, "A", math::Matrix4::translation({10, 0, 0})));
  const ComponentId a = d.findOccurrence(a1)->component;
  const OccurrenceId b = ok(d.addComponent(a, "B", math::Matrix4::translation({0, 5, 0})));
  const ComponentId bc = d.findOccurrence(b)->component;
  (void)ok(d.placeComponent(d.root, a, math::Matrix4::translation({20, 0, 0})));
  // P is added to A after B's occurrence, yet P is collected before Q: a component's own bodies
  // come before its sub-occurrences.
  const BodyId p = ok(d.addBody(a, box(1), "P"));
  const BodyId q = ok(d.addBody(bc, box(1), "Q"));
  const std::vector<PlacedBody> all = collectPlacedBodies(d, d.root, true);
  // Transforms compose down the tree: Q under a1 sits at (10, 0, 0) + (0, 5, 0).
  const std::vector<std::pair<BodyId, math::Vector3>> want = {
      {r, {0, 0, 0}}, {p, {10, 0, 0}}, {q, {10, 5, 0}}, {p, {20, 0, 0}}, {q, {20, 5, 0}}};
  ASSERT_EQ(all.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(all[i].body, want[i].first) << i;
    // Only the image of the origin is compared, which checks each transform's translation.
    expectNear(all[i].transform.transformPoint(math::Vector3{}), want[i].second, "placed at");
  }
  const std::vector<PlacedBody> inA = collectPlacedBodies(d, a, true);
  ASSERT_EQ(inA.size(), 2u);
  // Collected from A, Q carries only B's move, in A's own coordinates.
  expectNear(inA[1].transform.transformPoint(math::Vector3{}), {0, 5, 0}, "in A's coordinates");
  // Without sub-components only P, A's own body, remains.
  EXPECT_EQ(collectPlacedBodies(d, a, false).size(), 1u);
  // An unknown component yields an empty list, not an error.
  EXPECT_TRUE(collectPlacedBodies(d, ComponentId(9999), true).empty());
}

TEST(PrincipalInertia, ADiagonalTensorIsSortedAndKeepsItsAxes) {
  // Moments 3, 1, 2 on x, y, z are sorted ascending, and each axis moves with its moment.
  PrincipalInertia p = principalInertia({3, 0, 0, 0, 1, 0, 0, 0, 2});
  EXPECT_EQ(p.moments, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(p.axes[0], (math::Vector3{0, 1, 0}));
  EXPECT_EQ(p.axes[1], (math::Vector3{0, 0, 1}));
  EXPECT_EQ(p.axes[2], (math::Vector3{1, 0, 0}));
  // With all moments equal, the axes stay in x, y, z order.
  p = principalInertia({2, 0, 0, 0, 2, 0, 0, 0, 2});
  EXPECT_EQ(p.axes[0], (math::Vector3{1, 0, 0}));
  EXPECT_EQ(p.axes[1], (math::Vector3{0, 1, 0}));
  EXPECT_EQ(p.axes[2], (math::Vector3{0, 0, 1}));
}

// The tensor with moments 1, 2, 3 about the given unit axes.
Tensor tensorAbout(const std::array<math::Vector3, 3>& axes) {
  // Sums (k + 1) e eᵀ over the three axes, so each given axis is an eigenvector with moment k + 1.
  Tensor t{};
  for (int k = 0; k < 3; ++k) {
    const double e[3] = {axes[k].x, axes[k].y, axes[k].z};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[3 * i + j] += (k + 1) * e[i] * e[j];
  }
  return t;
}

TEST(PrincipalInertia, EachAxisHasItsDominantComponentPositive) {
  const double h = std::sqrt(0.5);
  // Each axis set is written in the sign principalInertia is expected to report, so matching it
  // checks the sign rule.
  const struct {
    std::array<math::Vector3, 3> axes;  // as reported, for moments 1, 2, 3
  } cases[] = {
      {{math::Vector3{-0.6, 0.8, 0}, {0.8, 0.6, 0}, {0, 0, 1}}},
      {{math::Vector3{h, -h, 0}, {h, h, 0}, {0, 0, 1}}},  // x leads on a tie
      {{math::Vector3{0, -0.6, 0.8}, {1, 0, 0}, {0, 0.8, 0.6}}},  // z beats y
  };
  for (const auto& c : cases) {
    // The tensor is rebuilt from the axes, so with distinct moments the reported axes can differ
    // only in sign or order.
    const PrincipalInertia p = principalInertia(tensorAbout(c.axes));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.moments[k], k + 1, 1e-12);
      expectNear(p.axes[k], c.axes[k], "axis", 1e-12);
    }
  }
}

}  // namespace
}  // namespace torv::kest::model
