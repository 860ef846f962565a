/*
 * Tests the analysis colouring. analysisNamed, analysisWord and analysisLabel convert between the
 * Analysis enum and its words and labels. applyAnalysis replaces each uncoloured mesh with meshes
 * painted for draft, curvature, minimum radius or zebra stripes, and leaves already coloured
 * meshes, edges and curves as they are. It builds on splitIntoBands and vertexCurvature, which are
 * also tested directly. The helpers make squares and cylinder sides, sum triangle areas so a test
 * can check that splitting keeps the surface, and read back the colour of each output mesh in
 * order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "torv/view/analysis_colouring.hpp"

namespace torv::kest::view {
namespace {

using math::Vector3;
using render::SceneGeometry;
using render::SceneMesh;

// Palette the tests expect: kGrey for flat or unflagged meshes, and in draft kRed for walls,
// kGreen for faces toward +z and kBlue for faces toward -z.
constexpr std::uint32_t kGrey = 0x9AA3AD;
constexpr std::uint32_t kBlue = 0x3B6FD4;
constexpr std::uint32_t kRed = 0xD64545;
constexpr std::uint32_t kGreen = 0x3DA35D;

// A flat unit square facing `normal`, spanned by u and v from the origin.
SceneMesh square(Vector3 u, Vector3 v, Vector3 normal) {
  // The corners run origin, u, u+v, v, split into triangles 0,1,2 and 0,2,3. The normal is stored
  // as given and is not derived from the winding, so for unit perpendicular u and v the area is
  // exactly 1.
  SceneMesh m;
  m.positions = {{0, 0, 0}, u, u + v, v};
  m.normals.assign(4, normal);
  m.indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// The side of a cylinder about z, with outward vertex normals.
SceneMesh cylinderSide(double radius, int segments) {
  // It makes segments+1 columns so the seam vertex is repeated. Each column holds two vertices, an
  // even index at z=0 and an odd one at z=3, whose normal is the unit direction, so the bend is
  // 1/radius. For example, 24 segments give 50 vertices and 48 triangles.
  SceneMesh m;
  for (int i = 0; i <= segments; ++i) {
    const double a = 2 * std::numbers::pi * i / segments;
    const Vector3 n{std::cos(a), std::sin(a), 0};
    m.positions.push_back(n * radius);
    m.positions.push_back(n * radius + Vector3{0, 0, 3});
    m.normals.push_back(n);
    m.normals.push_back(n);
  }
  for (std::uint32_t i = 0; i < std::uint32_t(segments); ++i) {
    const std::uint32_t b = 2 * i;
    // The quad between columns i and i+1 uses bottom b, b+2 and top b+1, b+3.
    m.indices.insert(m.indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
  }
  return m;
}

double area(const SceneMesh& m) {
  double sum = 0;
  // Writing the bound as t + 3 <= size skips a trailing partial triangle without unsigned
  // underflow. Each triangle adds half the length of its cross product.
  for (std::size_t t = 0; t + 3 <= m.indices.size(); t += 3) {
    const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    sum += math::cross(b - a, c - a).length() / 2;
  }
  return sum;
}

std::vector<std::uint32_t> coloursOf(const SceneGeometry& g) {
  std::vector<std::uint32_t> out;
  for (const SceneMesh& m : g.meshes) {
    // EXPECT rather than ASSERT, so an uncoloured mesh is reported but its colour value is still
    // collected.
    EXPECT_TRUE(m.hasColor);
    out.push_back(m.color);
  }
  return out;
}

SceneGeometry geometryOf(std::vector<SceneMesh> meshes) {
  SceneGeometry g;
  g.meshes = std::move(meshes);
  return g;
}

AnalysisOptions optionsFor(Analysis kind) {
  AnalysisOptions o;
  o.kind = kind;
  return o;
}

TEST(AnalysisNamed, TakesTheExactWordsOnly) {
  const struct {
    const char* word;
    Analysis kind;
    const char* label;
  } cases[] = {{"none", Analysis::none, "No Analysis"},
               {"draft", Analysis::draft, "Draft Analysis"},
               {"zebra", Analysis::zebra, "Zebra Stripes"},
               {"curvature", Analysis::curvature, "Curvature Map"},
               {"min_radius", Analysis::minRadius, "Minimum Radius"}};
  // Each case is checked both ways: the word parses to the enum, and the enum gives back the same
  // word and its label.
  for (const auto& c : cases) {
    const core::Result<Analysis> r = analysisNamed(c.word);
    ASSERT_FALSE(core::isError(r)) << c.word;
    EXPECT_EQ(core::valueOf(r), c.kind);
    EXPECT_EQ(analysisWord(c.kind), c.word);
    EXPECT_EQ(analysisLabel(c.kind), c.label);
  }
  // Only the exact lower-case words are accepted: no case folding, no trimming, no empty text, no
  // space for the underscore. The message quotes the text and then lists all five words.
  for (const std::string text : {"Draft", " draft", "", "min radius"}) {
    const core::Result<Analysis> r = analysisNamed(text);
    ASSERT_TRUE(core::isError(r)) << text;
    EXPECT_EQ(core::errorOf(r).code, core::code::refused);
    EXPECT_EQ(core::errorOf(r).message,
              "There is no analysis \"" + text + "\" (there are: none, draft, zebra, curvature, min_radius).");
  }
}

TEST(ApplyAnalysis, DraftPaintsWallsRedUpGreenDownBlue) {
  // The first square is a wall facing -y, the second faces +z and the third, with u and v swapped,
  // faces -z. Each output keeps area 1, so none of them is cut.
  const SceneGeometry g = geometryOf({square({1, 0, 0}, {0, 0, 1}, {0, -1, 0}),
                                      square({1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
                                      square({0, 1, 0}, {1, 0, 0}, {0, 0, -1})});
  const SceneGeometry out = applyAnalysis(g, optionsFor(Analysis::draft), 0);
  EXPECT_EQ(coloursOf(out), (std::vector<std::uint32_t>{kRed, kGreen, kBlue}));
  for (const SceneMesh& m : out.meshes) EXPECT_NEAR(area(m), 1.0, 1e-12);
}

TEST(ApplyAnalysis, DraftSplitsAFaceAtTheBorderAngle) {
  // Normals sweep from 0 to 6 degrees of tilt across the square: the 3 degree
  // line cuts it into a red and a green half.
  SceneMesh m = square({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // Vertices 0 and 3, on the x=0 edge, are upright, and 1 and 2, on x=1, are tilted by 6 degrees,
  // so the tilt grows along x. The area is checked only to 0.01 because the cut is found from the
  // sampled normals. The wall (red) part comes out first.
  const double a = 6 * std::numbers::pi / 180;
  const Vector3 upright{1, 0, 0}, tilted{std::cos(a), 0, std::sin(a)};
  m.normals = {upright, tilted, tilted, upright};
  const SceneGeometry out = applyAnalysis(geometryOf({m}), optionsFor(Analysis::draft), 0);
  ASSERT_EQ(coloursOf(out), (std::vector<std::uint32_t>{kRed, kGreen}));
  EXPECT_NEAR(area(out.meshes[0]) + area(out.meshes[1]), 1.0, 1e-12);
  EXPECT_NEAR(area(out.meshes[0]), 0.5, 0.01);
}

TEST(SplitIntoBands, ATriangleAcrossTwoThresholdsKeepsItsArea) {
  SceneMesh m;
  m.positions = {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}};
  m.indices = {0, 1, 2};
  // The vertex values 0, 10 and 5 cross both thresholds 2 and 7, giving three bands with colours
  // 1, 2 and 3, one more colour than thresholds. Together they cover the 4 x 3 / 2 = 6 triangle.
  // Normals are filled even though the input has none.
  const std::vector<SceneMesh> bands = splitIntoBands(m, {0, 10, 5}, {2, 7}, {1, 2, 3});
  ASSERT_EQ(bands.size(), 3u);
  double sum = 0;
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(bands[j].color, j + 1);
    EXPECT_EQ(bands[j].normals.size(), bands[j].positions.size());
    EXPECT_GT(area(bands[j]), 0);
    sum += area(bands[j]);
  }
  EXPECT_NEAR(sum, 6.0, 1e-12);
}

TEST(SplitIntoBands, MismatchedInputOrABadIndexGivesNothing) {
  SceneMesh m = square({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // The cases are a colour count that is not one more than the threshold count, fewer values than
  // vertices, and no colours at all. Each gives an empty result rather than a partial one.
  EXPECT_TRUE(splitIntoBands(m, {0, 0, 0, 0}, {1}, {1}).empty());
  EXPECT_TRUE(splitIntoBands(m, {0, 0, 0}, {1}, {1, 2}).empty());
  EXPECT_TRUE(splitIntoBands(m, {0, 0, 0, 0}, {}, {}).empty());
  // Appends a triangle that points at vertex 9 of a 4-vertex mesh.
  m.indices.push_back(0);
  m.indices.push_back(1);
  m.indices.push_back(9);
  EXPECT_TRUE(splitIntoBands(m, {0, 0, 0, 0}, {1}, {1, 2}).empty());
}

TEST(ApplyAnalysis, CurvatureOfPlanesIsAllGrey) {
  const SceneGeometry g =
      geometryOf({square({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), square({1, 0, 0}, {0, 0, 1}, {0, -1, 0})});
  // Planes have zero curvature, so every face is grey.
  EXPECT_EQ(coloursOf(applyAnalysis(g, optionsFor(Analysis::curvature), 0)),
            (std::vector<std::uint32_t>{kGrey, kGrey}));
}

TEST(ApplyAnalysis, CurvatureScaleComesFromTheGeometryWhenNotGiven) {
  const SceneGeometry g = geometryOf({cylinderSide(1.0, 32)});
  // The third argument is the curvature scale, and 0 asks for one derived from the geometry. On
  // its own terms a radius 1 cylinder shows as red.
  EXPECT_EQ(coloursOf(applyAnalysis(g, optionsFor(Analysis::curvature), 0)), (std::vector<std::uint32_t>{kRed}));
  // Against a scale ten times larger the same bend is a gentle one.
  EXPECT_EQ(coloursOf(applyAnalysis(g, optionsFor(Analysis::curvature), 10.0)),
            (std::vector<std::uint32_t>{0x35A7A1}));
}

TEST(ApplyAnalysis, MinRadiusMarksTightCylinders) {
  const AnalysisOptions o = optionsFor(Analysis::minRadius);
  // With the default radius, the 0.5 cylinder is flagged red and the 2.0 one is left grey.
  EXPECT_EQ(coloursOf(applyAnalysis(geometryOf({cylinderSide(0.5, 24)}), o, 0)), (std::vector<std::uint32_t>{kRed}));
  EXPECT_EQ(coloursOf(applyAnalysis(geometryOf({cylinderSide(2.0, 24)}), o, 0)), (std::vector<std::uint32_t>{kGrey}));
}

TEST(VertexCurvature, IsTheBendPerLengthAndZeroWithoutNormals) {
  SceneMesh m = cylinderSide(0.5, 24);
  // A radius of 0.5 gives a bend of 1/0.5 = 2 at every vertex, seam included.
  for (double k : vertexCurvature(m)) EXPECT_NEAR(k, 2.0, 1e-9);
  // Removing one normal leaves fewer normals than positions, and then every value is zero.
  m.normals.pop_back();
  for (double k : vertexCurvature(m)) EXPECT_EQ(k, 0.0);
}

TEST(ApplyAnalysis, ZebraStripeCountIsClamped) {
  // Against (0, 0, 1) the stripes are set about E = unit(0.6, 0.45, 1): a
  // triangle whose normals run from E to -E crosses every stripe.
  const Vector3 e = Vector3{0.6, 0.45, 1}.normalized();
  SceneMesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.normals = {e, -e, -e};
  m.indices = {0, 1, 2};
  const struct {
    std::int32_t asked;
    std::size_t made;
  } cases[] = {{1, 2}, {24, 24}, {1000, 400}};
  for (const auto& c : cases) {
    AnalysisOptions o = optionsFor(Analysis::zebra);
    o.stripes = c.asked;
    const std::vector<std::uint32_t> colours = coloursOf(applyAnalysis(geometryOf({m}), o, 0));
    ASSERT_EQ(colours.size(), c.made) << c.asked;
    for (std::size_t i = 0; i < colours.size(); ++i)
      EXPECT_EQ(colours[i], i % 2 == 0 ? 0x202428u : 0xF2F4F7u) << c.asked << " " << i;
  }
}

TEST(ApplyAnalysis, ColouredMeshesAndOtherListsStayAsTheyWere) {
  SceneMesh cap = square({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  cap.color = 0xC8553D;
  cap.hasColor = true;
  SceneGeometry g = geometryOf({cap, cylinderSide(0.5, 12)});
  g.edges.push_back({{0, 0, 0}, {1, 0, 0}});
  g.curves.push_back({{0, 0, 0}, {0, 1, 0}});
  // The cap already has a colour, so for every analysis it stays first and unchanged, and edges
  // and curves are copied. ASSERT_GE allows the cylinder to be split into several meshes.
  for (Analysis kind : {Analysis::draft, Analysis::zebra, Analysis::curvature, Analysis::minRadius}) {
    const SceneGeometry out = applyAnalysis(g, optionsFor(kind), 0);
    ASSERT_GE(out.meshes.size(), 2u);
    EXPECT_EQ(out.meshes[0].color, 0xC8553Du);
    EXPECT_EQ(out.meshes[0].positions, cap.positions);
    EXPECT_EQ(out.edges, g.edges);
    EXPECT_EQ(out.curves, g.curves);
  }
  // Analysis::none leaves the cylinder uncoloured, with the same indices.
  const SceneGeometry plain = applyAnalysis(g, optionsFor(Analysis::none), 0);
  ASSERT_EQ(plain.meshes.size(), 2u);
  EXPECT_FALSE(plain.meshes[1].hasColor);
  EXPECT_EQ(plain.meshes[1].indices, g.meshes[1].indices);
}

TEST(ApplyAnalysis, MeshesWithoutNormalsUseTheirTriangles) {
  SceneMesh wall = square({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
  wall.normals.clear();
  // With no vertex normals the triangle normals decide: the wall is red in draft and grey for
  // minimum radius, since a plane has no bend.
  EXPECT_EQ(coloursOf(applyAnalysis(geometryOf({wall}), optionsFor(Analysis::draft), 0)),
            (std::vector<std::uint32_t>{kRed}));
  EXPECT_EQ(coloursOf(applyAnalysis(geometryOf({wall}), optionsFor(Analysis::minRadius), 0)),
            (std::vector<std::uint32_t>{kGrey}));
}

}  // namespace
}  // namespace torv::kest::view
