/*
 * Exercises rasterize, which turns a Scene3D of pieces into a RasterImage of 0xAARRGGBB pixels
 * under a RasterView and RasterSettings. Each piece holds shared geometry (meshes, polygon faces,
 * edge and curve polylines), a colour, an edge colour and an opacity. Most tests use the fixtures'
 * topView, where one millimetre is one pixel and screen (x, y) is model (x, height - y), so
 * expected pixels can be read off by column and row. The cases cover background and size handling,
 * supersampling and its sample cap, coverage, depth order, transparency and the lines each shading
 * mode draws. They also cover edge and silhouette options, hidden-edge dashes, bad input, near
 * clipping and perspective.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "raster_limits.hpp"
#include "torv/render/rasterizer.hpp"

namespace torv::render {
namespace {

using test::flatSettings;
using test::geometryOf;
using test::pieceOf;
using test::pixelAt;
using test::screenRectangle;
using test::topView;

// Alpha sits in the top byte; a shift of 16, 8 or 0 picks red, green or blue.
std::uint32_t alphaOf(std::uint32_t pixel) { return pixel >> 24; }
int channel(std::uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// An opaque background fills every pixel as 0xFF followed by its colour, while a transparent one
// leaves every pixel zero.
TEST(Rasterize, AnEmptySceneIsTheBackgroundOrTransparent) {
  RasterSettings s;
  s.background = 0x123456;
  const RasterImage image = rasterize({}, topView(10, 5), 10, 5, s);
  ASSERT_EQ(image.width, 10);
  ASSERT_EQ(image.height, 5);
  ASSERT_EQ(image.pixels.size(), 50u);
  for (std::uint32_t p : image.pixels) EXPECT_EQ(p, 0xFF123456u);
  s.transparentBackground = true;
  for (std::uint32_t p : rasterize({}, topView(10, 5), 10, 5, s).pixels) EXPECT_EQ(p, 0x00000000u);
}

TEST(Rasterize, SizesBelowOneCountAsOne) {
  // A width of 0 and a height of -3 both become 1, giving a single pixel.
  const RasterImage image = rasterize({}, topView(10, 5), 0, -3, RasterSettings{});
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 1);
  EXPECT_EQ(image.pixels.size(), 1u);
}

// Alpha of the top-left pixel when a quarter-pixel-wide strip covers its left side.
std::uint32_t stripAlpha(int supersampling) {
  Scene3D scene;
  // The strip runs from x 0 to 0.25 down the full height, so only samples left of 0.25 in pixel
  // (0, 0) are covered; the alpha is their share of 255.
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(0, 0, 0.25, 4, 4)}), 0x000000));
  RasterSettings s = flatSettings();
  s.supersampling = supersampling;
  s.transparentBackground = true;
  return alphaOf(pixelAt(rasterize(scene, topView(4, 4), 4, 4, s), 0, 0));
}

TEST(Rasterize, SupersamplingIsClampedToOneToFour) {
  // An n x n grid of samples: 4 gives 4 of 16 covered, 255 / 4 ≈ 64, and 9 is clamped to 4. At 3
  // one column of three gives 85, while 1 and 0 keep a single centre sample that misses the strip.
  EXPECT_EQ(stripAlpha(4), 64u);  // one column of four: 4/16 of 255
  EXPECT_EQ(stripAlpha(9), 64u);
  EXPECT_EQ(stripAlpha(3), 85u);  // one column of three
  EXPECT_EQ(stripAlpha(1), 0u);
  EXPECT_EQ(stripAlpha(0), 0u);
}

TEST(Rasterize, SamplesAreCappedNearOneGigabyte) {
  const struct {
    std::int32_t width, height, asked, used;
  } cases[] = {
      {8192, 8192, 2, 1}, {4096, 4096, 2, 2}, {4097, 4096, 2, 1}, {4096, 4096, 4, 2},
      {100, 100, 9, 4},   {100, 100, 0, 1},   {2147483647, 2147483647, 4, 1},
  };
  // The expected values fit a cap of 4096 x 4096 x 2 x 2 = 2^26 samples: 4097 x 4096 at 2 falls to
  // 1, 4096 x 4096 at 4 drops to 2, and 100 x 100 keeps the clamped 4. The largest int sizes still
  // give 1.
  for (const auto& c : cases)
    EXPECT_EQ(detail::samplesPerPixel(c.width, c.height, c.asked), c.used) << c.width << " x " << c.height;
}

TEST(Rasterize, ALitSquareFacingTheViewerFromTheTop) {
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(2, 2, 8, 8, 10)}), 0xAEB8C6));
  RasterSettings s;
  s.shading = 2;
  // Default lighting facing the viewer scales each channel by about 0.955, so 0xAE = 174 becomes
  // 166, 184 becomes 176 and 198 becomes 189; the uncovered corner shows the default white
  // background.
  const RasterImage image = rasterize(scene, topView(10, 10), 10, 10, s);
  const std::uint32_t p = pixelAt(image, 5, 5);
  EXPECT_EQ(alphaOf(p), 255u);
  EXPECT_NEAR(channel(p, 16), 166, 1);
  EXPECT_NEAR(channel(p, 8), 176, 1);
  EXPECT_NEAR(channel(p, 0), 189, 1);
  EXPECT_EQ(pixelAt(image, 0, 0), 0xFFFFFFFFu);
}

TEST(Rasterize, ASquareCoversExactlyItsPixels) {
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(2, 1, 5, 3, 6)}), 0x336699));
  // A pixel counts as covered when its centre (col + 0.5, row + 0.5) lies inside, so x 2..5 covers
  // columns 2 to 4 and y 1..3 covers rows 1 and 2.
  const RasterImage image = rasterize(scene, topView(8, 6), 8, 6, flatSettings());
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 8; ++col) {
      const bool inside = col >= 2 && col < 5 && row >= 1 && row < 3;
      EXPECT_EQ(pixelAt(image, col, row), inside ? 0xFF336699u : 0xFFFFFFFFu) << col << ", " << row;
    }
}

TEST(Rasterize, CoveredSamplesGiveAlphaAndTheirOwnColour) {
  // Three of the four samples of pixel (0, 0) lie in this triangle.
  SceneMesh m;
  // The legs are 1.2 long, and the 2 x 2 samples sit at 0.25 and 0.75. Samples with x + y below
  // 1.2 are in; only (0.75, 0.75) at 1.5 is out, so alpha is 255 x 3 / 4 = 191 = 0xBF.
  m.positions = {test::onScreen(0, 0, 4), test::onScreen(0, 1.2, 4), test::onScreen(1.2, 0, 4)};
  m.indices = {0, 1, 2};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({m}), 0x336699));
  RasterSettings s = flatSettings();
  s.supersampling = 2;
  s.transparentBackground = true;
  EXPECT_EQ(pixelAt(rasterize(scene, topView(4, 4), 4, 4, s), 0, 0), 0xBF336699u);
  s.transparentBackground = false;
  // Without a transparent background the white sample counts: (3 x 0x33 + 255) / 4.
  const std::uint32_t mixed = pixelAt(rasterize(scene, topView(4, 4), 4, 4, s), 0, 0);
  EXPECT_EQ(alphaOf(mixed), 255u);
  EXPECT_EQ(channel(mixed, 16), 102);
}

TEST(Rasterize, TheNearerSurfaceWinsWhateverTheOrder) {
  const auto nearRed = pieceOf(geometryOf({screenRectangle(0, 0, 4, 4, 4, 2)}), 0xFF0000);
  const auto farBlue = pieceOf(geometryOf({screenRectangle(0, 0, 4, 4, 4, 1)}), 0x0000FF);
  for (bool nearFirst : {true, false}) {
    Scene3D scene;
    // In the top view a larger z is nearer the viewer, so red at 2 must cover blue at 1 in either
    // list order.
    scene.pieces = nearFirst ? std::vector{nearRed, farBlue} : std::vector{farBlue, nearRed};
    EXPECT_EQ(pixelAt(rasterize(scene, topView(4, 4), 4, 4, flatSettings()), 1, 1), 0xFFFF0000u);
  }
}

TEST(Rasterize, TransparentSurfacesBlendFarthestFirstAndNeverThroughOpaqueOnes) {
  // The second case blends nearest-last: white half with red gives (255, 128, 128), then half blue
  // gives (128, 64, 191) = 0x8040BF.
  const auto geometryAt = [](double z) { return geometryOf({screenRectangle(0, 0, 4, 4, 4, z)}); };
  const struct {
    std::vector<ScenePiece> pieces;
    std::uint32_t expected;
  } cases[] = {
      // Half blue over opaque red.
      {{pieceOf(geometryAt(0), 0xFF0000), pieceOf(geometryAt(1), 0x0000FF, 0.5)}, 0xFF800080},
      // Half blue listed first but nearer: white, then half red, then half blue.
      {{pieceOf(geometryAt(1), 0x0000FF, 0.5), pieceOf(geometryAt(0), 0xFF0000, 0.5)}, 0xFF8040BF},
      // Half blue behind opaque red leaves no trace.
      {{pieceOf(geometryAt(0), 0x0000FF, 0.5), pieceOf(geometryAt(1), 0xFF0000)}, 0xFFFF0000},
      // Opacity 0: no surface.
      {{pieceOf(geometryAt(0), 0xFF0000, 0)}, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    Scene3D scene;
    scene.pieces = c.pieces;
    EXPECT_EQ(pixelAt(rasterize(scene, topView(4, 4), 4, 4, flatSettings()), 1, 1), c.expected);
  }
}

TEST(Rasterize, SettingsOpacityScalesSurfacesOnly) {
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(0, 0, 4, 4, 4)}, {{test::onScreen(0, 2.5, 4), test::onScreen(4, 2.5, 4)}}),
                                 0x000000, 1, 0xFF0000));
  RasterSettings s = flatSettings();
  // Settings opacity 0 removes the black surface, leaving pixel (1, 0) white, while the red edge
  // at screen y 2.5 still colours row 2.
  s.opacity = 0;
  s.edges = true;
  const RasterImage image = rasterize(scene, topView(4, 4), 4, 4, s);
  EXPECT_EQ(pixelAt(image, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pixelAt(image, 1, 2), 0xFFFF0000u);
}

// A square at height 1 with an edge polyline along its row 1 and a curve
// along row 3; the piece's colours: surfaces black, edges red.
Scene3D squareWithLines(double opacity = 1) {
  auto g = std::make_shared<SceneGeometry>();
  // The edge runs along screen y 1.5 (row 1) and the curve along 3.5 (row 3), both at the square's
  // own height 1.
  g->meshes = {screenRectangle(0, 0, 6, 6, 6, 1)};
  g->edges = {{test::onScreen(0, 1.5, 6, 1), test::onScreen(6, 1.5, 6, 1)}};
  g->curves = {{test::onScreen(0, 3.5, 6, 1), test::onScreen(6, 3.5, 6, 1)}};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(g, 0x000000, opacity, 0xFF0000));
  return scene;
}

TEST(Rasterize, WhichLinesShowByShadingAndEdgesSwitch) {
  const struct {
    std::uint8_t shading;
    bool edges;
    std::uint32_t surface, edge, curve;
  } cases[] = {
      {0, false, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000},  // wireframe: edges whatever the switch
      {3, false, 0xFF000000, 0xFF000000, 0xFFFF0000},
      {3, true, 0xFF000000, 0xFFFF0000, 0xFFFF0000},
      {1, true, 0xFFFFFFFF, 0xFFFF0000, 0xFFFF0000},
      // Lit: edges take the surface colour darkened (black stays black); curves keep theirs.
      {2, true, 0xFF000000, 0xFF000000, 0xFFFF0000},
  };
  for (const auto& c : cases) {
    RasterSettings s = flatSettings();
    s.shading = c.shading;
    s.edges = c.edges;
    const RasterImage image = rasterize(squareWithLines(), topView(6, 6), 6, 6, s);
    SCOPED_TRACE(int(c.shading));
    // Lighting changes the surface pixel in mode 2, so (2, 5) is only compared for the other
    // modes; the cases show mode 0 and mode 1 leaving the surface unfilled.
    if (c.shading != 2) {
      EXPECT_EQ(pixelAt(image, 2, 5), c.surface);
    }
    EXPECT_EQ(pixelAt(image, 2, 1), c.edge);
    EXPECT_EQ(pixelAt(image, 2, 3), c.curve);
  }
}

TEST(Rasterize, APieceWithoutSurfaceOpacityStillShowsItsLines) {
  RasterSettings s = flatSettings();
  s.edges = true;
  // The piece has opacity 0, so the surface row 5 stays background white.
  const RasterImage image = rasterize(squareWithLines(0), topView(6, 6), 6, 6, s);
  EXPECT_EQ(pixelAt(image, 2, 5), 0xFFFFFFFFu);
  // Lines at the piece's opacity 0 blend in nothing, but they are drawn.
  RasterSettings t = s;
  t.transparentBackground = true;
  // On a transparent background the edge row comes out fully opaque, while the bare surface row
  // stays fully transparent.
  EXPECT_EQ(alphaOf(pixelAt(rasterize(squareWithLines(0), topView(6, 6), 6, 6, t), 2, 1)), 255u);
  EXPECT_EQ(alphaOf(pixelAt(rasterize(squareWithLines(0), topView(6, 6), 6, 6, t), 2, 5)), 0u);
}

TEST(Rasterize, EdgeOverridesAndDarkening) {
  RasterSettings s = flatSettings();
  s.edges = true;
  s.overrideEdgeColor = true;
  s.edgeColor = 0x00FF00;
  const RasterImage overridden = rasterize(squareWithLines(), topView(6, 6), 6, 6, s);
  // The override replaces the piece's red edge colour with green.
  EXPECT_EQ(pixelAt(overridden, 2, 1), 0xFF00FF00u);
  EXPECT_EQ(pixelAt(overridden, 2, 3), 0xFFFF0000u);  // curves take no override

  // A grey piece, because black would stay black under darkening.
  Scene3D grey = squareWithLines();
  grey.pieces[0].color = 0x808080;
  RasterSettings lit;
  lit.supersampling = 1;
  lit.edges = true;
  lit.edgeDarkening = 0.5;
  // 128 / 255 x 0.5 x 255 = 64.
  EXPECT_EQ(pixelAt(rasterize(grey, topView(6, 6), 6, 6, lit), 2, 1), 0xFF404040u);
}

TEST(Rasterize, EdgesBehindSurfacesShowOnlyOnTop) {
  // A line at height 0 under an opaque square at height 1.
  auto g = std::make_shared<SceneGeometry>();
  g->edges = {{test::onScreen(0, 2.5, 6, 0), test::onScreen(6, 2.5, 6, 0)}};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(0, 0, 3, 6, 6, 1)}), 0x000000));
  scene.pieces.push_back(pieceOf(g, 0x000000, 1, 0xFF0000));
  RasterSettings s = flatSettings();
  s.edges = true;
  const RasterImage below = rasterize(scene, topView(6, 6), 6, 6, s);
  // Column 1 lies under the square spanning x 0..3, so the line is hidden there; column 4 is past
  // the square, so the line shows.
  EXPECT_EQ(pixelAt(below, 1, 2), 0xFF000000u);
  EXPECT_EQ(pixelAt(below, 4, 2), 0xFFFF0000u);
  s.edgesOnTop = true;
  // With edgesOnTop the line wins over the nearer surface.
  EXPECT_EQ(pixelAt(rasterize(scene, topView(6, 6), 6, 6, s), 1, 2), 0xFFFF0000u);
}

TEST(Rasterize, HiddenEdgesAreDashedBehindSurfacesAndSolidOverTheBackground) {
  // A background-coloured square covers columns 0..19; the line runs under it
  // and on over the empty columns 20..39.
  auto line = std::make_shared<SceneGeometry>();
  line->edges = {{test::onScreen(0, 2.5, 6, 0), test::onScreen(40, 2.5, 6, 0)}};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({screenRectangle(0, 0, 20, 6, 6, 1)}), 0x000000));
  scene.pieces.push_back(pieceOf(line, 0x000000, 1, 0xFF0000));
  RasterSettings s = flatSettings();
  // Mode 1 leaves the square unfilled and white, yet it still hides the line, which is drawn in
  // the hidden colour under it.
  s.shading = 1;
  s.edges = true;
  s.hiddenEdges = true;
  s.overrideHiddenColor = true;
  s.hiddenColor = 0x0000FF;
  const RasterImage image = rasterize(scene, topView(40, 6), 40, 6, s);
  std::string row;
  for (int col = 0; col < 40; ++col) {
    // Each column of row 2 is marked h for the hidden blue, v for the visible red, and . for
    // anything else.
    const std::uint32_t p = pixelAt(image, col, 2);
    row += p == 0xFF0000FFu ? 'h' : p == 0xFFFF0000u ? 'v' : '.';
  }
  // Pattern 2: 6 on, 4 off, from the line's start.
  EXPECT_EQ(row, "hhhhhhh...hhhhhhh...vvvvvvvvvvvvvvvvvvvv");
}

TEST(Rasterize, MeshNormalsOfAnotherCountAreIgnored) {
  SceneMesh tilted = screenRectangle(0, 0, 4, 4, 4);
  // Normals pointing along +x tilt the lighting away from the flat result.
  tilted.normals.assign(4, math::Vector3{1, 0, 0});
  SceneMesh tooFew = tilted;
  tooFew.normals.pop_back();
  RasterSettings s;
  s.supersampling = 1;
  const auto colourWith = [&](const SceneMesh& m) {
    Scene3D scene;
    scene.pieces.push_back(pieceOf(geometryOf({m}), 0xAEB8C6));
    return pixelAt(rasterize(scene, topView(4, 4), 4, 4, s), 1, 1);
  };
  const std::uint32_t flat = colourWith(screenRectangle(0, 0, 4, 4, 4));
  // Three normals for four positions do not match the count, so they are ignored and the colour is
  // that of the plain rectangle.
  EXPECT_EQ(colourWith(tooFew), flat);
  EXPECT_NE(colourWith(tilted), flat);
  // flatShading ignores matching normals too.
  s.flatShading = true;
  EXPECT_EQ(colourWith(tilted), flat);
}

TEST(Rasterize, AMeshColourReplacesThePieceColour) {
  SceneMesh m = screenRectangle(0, 0, 4, 4, 4);
  // The mesh colour only applies when hasColor is set.
  m.color = 0x00FF00;
  m.hasColor = true;
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({m}), 0xFF0000));
  EXPECT_EQ(pixelAt(rasterize(scene, topView(4, 4), 4, 4, flatSettings()), 1, 1), 0xFF00FF00u);
}

TEST(Rasterize, PolygonFacesFillWithHolesInThePieceColour) {
  auto g = std::make_shared<SceneGeometry>();
  g->faces = {{{test::onScreen(0, 0, 8), test::onScreen(8, 0, 8), test::onScreen(8, 8, 8), test::onScreen(0, 8, 8)},
               {test::onScreen(2, 2, 8), test::onScreen(6, 2, 8), test::onScreen(6, 6, 8), test::onScreen(2, 6, 8)}},
              {{test::onScreen(0, 0, 8), test::onScreen(1, 1, 8)}}};  // too few points: not drawn
  Scene3D scene;
  scene.pieces.push_back(pieceOf(g, 0x336699));
  const RasterImage image = rasterize(scene, topView(8, 8), 8, 8, flatSettings());
  // Pixel (1, 1) lies in the outer ring, while (4, 4) falls inside the hole and shows the
  // background.
  EXPECT_EQ(pixelAt(image, 1, 1), 0xFF336699u);
  EXPECT_EQ(pixelAt(image, 4, 4), 0xFFFFFFFFu);
  RasterSettings lit;
  lit.supersampling = 1;
  // Lit by Newell's normal, which faces the viewer: the same colour as a mesh.
  Scene3D meshScene;
  meshScene.pieces.push_back(pieceOf(geometryOf({screenRectangle(0, 0, 8, 8, 8)}), 0x336699));
  EXPECT_EQ(pixelAt(rasterize(scene, topView(8, 8), 8, 8, lit), 1, 1),
            pixelAt(rasterize(meshScene, topView(8, 8), 8, 8, lit), 1, 1));
}

TEST(Rasterize, NearClippingCutsASurfaceAlongTheDepthLimit) {
  // A strip whose height runs with x; the near cut at 5 keeps x <= 5.
  SceneMesh m;
  // Height equals x along the strip, so depth rises from 0 to 10 across the picture.
  m.positions = {{0, 0, 0}, {10, 0, 10}, {10, 2, 10}, {0, 2, 0}};
  m.indices = {0, 1, 2, 0, 2, 3};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({m}), 0x000000));
  RasterView view = topView(10, 2);
  view.camera.clipNear = true;
  view.camera.nearAtEye = false;
  view.camera.nearDepth = 5;
  const RasterImage image = rasterize(scene, view, 10, 2, flatSettings());
  // Column centres 0.5 to 4.5 have depth below 5 and stay; from column 5 (centre 5.5) on, the
  // surface is cut away.
  for (int col = 0; col < 10; ++col) EXPECT_EQ(pixelAt(image, col, 0), col < 5 ? 0xFF000000u : 0xFFFFFFFFu) << col;
}

TEST(Rasterize, BadIndicesAndPointsDrawNothingOfTheirTriangle) {
  SceneMesh m = screenRectangle(0, 0, 4, 4, 4);
  // Only triangle 0 2 3 is drawn. Triangle 0 1 7 names a missing position, and the trailing 0 1 is
  // not a whole triangle.
  m.indices = {0, 1, 7, 0, 2, 3, 0, 1};  // out of range, good, incomplete
  SceneMesh far = screenRectangle(0, 0, 4, 4, 4);
  // A NaN in position 1 drops the far mesh's triangle 0 1 2, while its triangle 0 2 3 draws over
  // the same upper-left half.
  far.positions[1].x = std::nan("");
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({m, far}), 0x000000));
  RasterSettings s = flatSettings();
  s.silhouettes = true;
  const RasterImage image = rasterize(scene, topView(4, 4), 4, 4, s);
  EXPECT_EQ(pixelAt(image, 0, 0), 0xFF000000u);  // triangle 0 2 3 covers the top left
  // Pixel (3, 3) lies only in triangle 0 1 2, which neither mesh draws.
  EXPECT_EQ(pixelAt(image, 3, 3), 0xFFFFFFFFu);
}

// Which pixels of an 8 x 8 picture are red.
std::string redPixels(const RasterImage& image) {
  // One line of '#' or '.' per row, so a mismatch prints as a picture.
  std::string map;
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) map += pixelAt(image, col, row) == 0xFFFF0000u ? '#' : '.';
    map += '\n';
  }
  return map;
}

TEST(Rasterize, SilhouettesOutlineACubeSeenFromTheTop) {
  SceneMesh cube = test::cubeMesh(4);
  // The shift to 2..6 puts the cube's top square, at height 4, in the middle of the 8 x 8 picture.
  for (math::Vector3& p : cube.positions) p = p + math::Vector3{2, 2, 0};
  Scene3D scene;
  scene.pieces.push_back(pieceOf(geometryOf({cube}), 0xFFFFFF));
  scene.pieces.push_back(ScenePiece{});  // no geometry: skipped
  RasterSettings s = flatSettings();
  s.shading = 1;
  s.silhouettes = true;
  s.silhouetteWidth = 1;
  s.overrideSilhouetteColor = true;
  s.silhouetteColor = 0xFF0000;
  // The top square's edges at x and y = 2 and 6 fall on columns 2 and 6 and
  // rows 6 and 2; the edge-on sides give none.
  EXPECT_EQ(redPixels(rasterize(scene, topView(8, 8), 8, 8, s)),
            "........\n"
            "........\n"
            "..#####.\n"
            "..#...#.\n"
            "..#...#.\n"
            "..#...#.\n"
            "..#####.\n"
            "........\n");
  // Wireframe mode 0 draws no silhouettes at all.
  s.shading = 0;
  EXPECT_EQ(redPixels(rasterize(scene, topView(8, 8), 8, 8, s)).find('#'), std::string::npos);
}

TEST(Rasterize, PerspectivePullsNearerPointsApart) {
  // A square of side 2 at the target seen from 10 mm: sides at +-1 mm.
  RasterView view(math::ViewCamera{}, 0, 0, 1, 10, 10);
  view.camera.perspective = true;
  view.camera.distance = 10;
  // Counts black pixels along the middle row 10; the centre at 0 and half width 10 put the square
  // in the middle of the picture.
  const auto widthAt = [&](double z) {
    SceneMesh m;
    m.positions = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
    m.indices = {0, 1, 2, 0, 2, 3};
    Scene3D scene;
    scene.pieces.push_back(pieceOf(geometryOf({m}), 0x000000));
    const RasterImage image = rasterize(scene, view, 20, 20, flatSettings());
    int covered = 0;
    for (int col = 0; col < 20; ++col) covered += pixelAt(image, col, 10) == 0xFF000000u;
    return covered;
  };
  EXPECT_EQ(widthAt(0), 2);
  EXPECT_EQ(widthAt(5), 4);     // twice as near: twice as wide
  EXPECT_EQ(widthAt(20), 0);    // behind the eye: clipped away
}

}  // namespace
}  // namespace torv::render
