/*
 * Tests rendering a Design to a picture and writing it out. renderImage gives a RasterImage of
 * packed pixels, writeImage chooses PNG or JPEG by the file extension, and fitView finds the scale
 * and centre that frame a scene. The PictureFiles fixture gives each test a fresh temporary
 * folder. Written files are decoded with stb_image to check sizes and pixels, while raster pixels
 * are unpacked directly. The refusal tests check the error code and exact message and that no file
 * is left behind.
 */
#include "torv/view/picture.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "torv/core/error_codes.hpp"
#include "torv/geom/primitives.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::view {
namespace {

namespace fs = std::filesystem;
using math::Vector3;
using model::Design;

using Rgba = std::array<int, 4>;

// A folder of its own for each test, removed afterwards.
class PictureFiles : public testing::Test {
 protected:
  void SetUp() override {
    // A random number in the name keeps separate runs from sharing a folder.
    folder_ = fs::temp_directory_path() / ("torv_view_" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
  }
  // remove_all also deletes any files and folders the test left.
  void TearDown() override { fs::remove_all(folder_); }
  fs::path at(const std::string& name) const { return folder_ / name; }
  fs::path folder_;
};

void addCube(Design& d, std::optional<std::uint32_t> rgb = std::nullopt) {
  // Makes a 10 mm cube at the root and sets a body colour only when rgb is given. An ASSERT
  // failure here returns from this helper only.
  const core::Result<geom::Body> box = geom::makeBox(geom::Frame{}, 10, 10, 10);
  ASSERT_FALSE(core::isError(box));
  const core::Result<model::BodyId> id = d.addBody(d.root, core::valueOf(box), "Cube");
  ASSERT_FALSE(core::isError(id));
  if (rgb) {
    model::Appearance look;
    look.rgb = rgb;
    ASSERT_TRUE(d.setBodyAppearance(core::valueOf(id), look));
  }
}

std::string bytesOf(const fs::path& path) {
  // Reads in binary mode so the PNG and JPEG bytes are not altered.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  Rgba at(int x, int y) const {
    // The data is rows of width pixels with 4 bytes each in RGBA order, so a pixel starts at (y *
    // width + x) * 4.
    const unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

Decoded decode(const std::string& bytes) {
  Decoded d;
  int channels = 0;
  // Asking for 4 channels fixes the RGBA layout whatever the file stores. If decoding fails, rgba
  // stays empty.
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                int(bytes.size()), &d.width, &d.height, &channels, 4);
  EXPECT_NE(pixels, nullptr);
  if (pixels) d.rgba.assign(pixels, pixels + std::size_t(d.width) * d.height * 4);
  stbi_image_free(pixels);
  return d;
}

Rgba pixelOf(const render::RasterImage& image, int x, int y) {
  const std::uint32_t p = image.pixels[std::size_t(y) * image.width + x];
  // The pixel is packed as 0xAARRGGBB: alpha is in the top byte and is moved last.
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

void expectNear(Rgba got, Rgba want, int within) {
  // Only red, green and blue are compared, and alpha is ignored.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], within) << "channel " << i;
}

// A square 200 x 200 top view, shaded without edges, so the centre pixel 100,100 lies on the 10 mm
// cube.
ImageOptions topShaded() {
  ImageOptions o;
  o.view = "top";
  o.style = Style::shaded;
  o.width = o.height = 200;
  return o;
}

template <class T>
void expectRefused(const core::Result<T>& r, int code, const std::string& message) {
  ASSERT_TRUE(core::isError(r)) << message;
  EXPECT_EQ(core::errorOf(r).code, code);
  EXPECT_EQ(core::errorOf(r).message, message);
}

// PNG chunk types in file order.
std::vector<std::string> chunksOf(const std::string& png) {
  std::vector<std::string> types;
  std::size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = (std::uint32_t(std::uint8_t(png[at])) << 24) |
                                 (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                                 (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint8_t(png[at + 3]);
    types.push_back(png.substr(at + 4, 4));
    at += 12 + length;
  }
  return types;
}

TEST_F(PictureFiles, ADefaultPngOfACube) {
  Design d(model::featureRegistry());
  addCube(d);
  // Empty options mean the defaults: 1200 x 800 on white.
  const core::Result<bool> written = writeImage(d, at("a.png"), {});
  ASSERT_FALSE(core::isError(written)) << core::errorOf(written).message;
  const std::string png = bytesOf(at("a.png"));
  // 33 bytes are the signature plus the 25-byte IHDR chunk, which covers bytes 24 and 25.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
  EXPECT_EQ(chunksOf(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  const Decoded image = decode(png);
  EXPECT_EQ(image.width, 1200);
  EXPECT_EQ(image.height, 800);
  EXPECT_EQ(image.at(0, 0), (Rgba{255, 255, 255, 255}));
  // No file with the .part suffix is left beside the picture.
  EXPECT_FALSE(fs::exists(at("a.png.part")));
}

TEST_F(PictureFiles, ShadedCubeFromAboveInItsColours) {
  Design grey(model::featureRegistry());
  addCube(grey);
  const core::Result<render::RasterImage> plain = renderImage(grey, topShaded());
  ASSERT_FALSE(core::isError(plain));
  // The plain cube is drawn in the default body colour as lit from above.
  expectNear(pixelOf(core::valueOf(plain), 100, 100), {166, 176, 189, 255}, 1);

  Design red(model::featureRegistry());
  addCube(red, 0xFF0000);
  const core::Result<render::RasterImage> image = renderImage(red, topShaded());
  ASSERT_FALSE(core::isError(image));
  expectNear(pixelOf(core::valueOf(image), 100, 100), {243, 0, 0, 255}, 1);
  expectNear(pixelOf(core::valueOf(image), 0, 0), {255, 255, 255, 255}, 0);

  // JPEG is lossy, so its pixels are allowed 8 levels instead of 1.
  ASSERT_FALSE(core::isError(writeImage(red, at("a.jpg"), topShaded())));
  const Decoded jpeg = decode(bytesOf(at("a.jpg")));
  ASSERT_EQ(jpeg.width, 200);
  expectNear(jpeg.at(100, 100), {243, 0, 0, 255}, 8);
  expectNear(jpeg.at(0, 0), {255, 255, 255, 255}, 8);
}

TEST_F(PictureFiles, ASectionShowsItsCapFromAbove) {
  Design d(model::featureRegistry());
  addCube(d);
  ImageOptions o = topShaded();
  // Cutting at z=5 keeps the lower half, so from above the centre shows the shaded cap colour.
  o.scene.section = Section{{0, 0, 5}, {0, 0, 1}, true, 0xC8553D};
  const core::Result<render::RasterImage> image = renderImage(d, o);
  ASSERT_FALSE(core::isError(image));
  expectNear(pixelOf(core::valueOf(image), 100, 100), {191, 81, 58, 255}, 1);
}

TEST_F(PictureFiles, SizesOutsideTheRangeAreRefusedAndWriteNothing) {
  Design d(model::featureRegistry());
  addCube(d);
  const struct {
    std::int32_t width, height;
    const char* message;
  } cases[] = {{15, 800, "An image is from 16 to 8192 pixels each way, not 15 x 800."},
               {8193, 16, "An image is from 16 to 8192 pixels each way, not 8193 x 16."},
               {100, -3, "An image is from 16 to 8192 pixels each way, not 100 x -3."}};
  for (const auto& c : cases) {
    ImageOptions o;
    o.width = c.width;
    o.height = c.height;
    expectRefused(writeImage(d, at("a.png"), o), core::code::refused, c.message);
    // No file is written for a refused size.
    EXPECT_FALSE(fs::exists(at("a.png")));
  }
  // 8192 x 16 is at the inclusive limit and renders.
  ImageOptions wide;
  wide.width = 8192;
  wide.height = 16;
  wide.style = Style::shaded;
  const core::Result<render::RasterImage> image = renderImage(d, wide);
  ASSERT_FALSE(core::isError(image));
  EXPECT_EQ(core::valueOf(image).width, 8192);
}

// These checks come before any rendering, so the folder stays empty. The quality is checked for a
// .png too. A name that is only ".png" is refused, and A.PNG shows that the extension matches in
// any case.
TEST_F(PictureFiles, FileNamesTransparencyAndQualityAreCheckedFirst) {
  Design d(model::featureRegistry());
  addCube(d);
  const std::string kName = "A picture is written as .png, .jpg or .jpeg: name the file so.";
  ImageOptions transparent;
  transparent.transparent = true;
  ImageOptions noQuality;
  noQuality.quality = 0;
  const struct {
    const char* name;
    ImageOptions options;
    const char* message;
  } cases[] = {{"a.jpeg", transparent, "A JPEG has no transparency: write the picture as a .png."},
               {"a.gif", {}, kName.c_str()},
               {"a", {}, kName.c_str()},
               {".png", {}, kName.c_str()},
               {"a.png", noQuality, "A JPEG's quality is from 1 to 100."},
               {"a.jpg", noQuality, "A JPEG's quality is from 1 to 100."}};
  for (const auto& c : cases) {
    expectRefused(writeImage(d, at(c.name), c.options), core::code::refused, c.message);
    EXPECT_TRUE(fs::is_empty(folder_)) << c.name;
  }
  ImageOptions small;
  small.width = small.height = 32;
  ASSERT_FALSE(core::isError(writeImage(d, at("A.PNG"), small)));
  EXPECT_EQ(bytesOf(at("A.PNG")).substr(1, 3), "PNG");
}

TEST_F(PictureFiles, AnEmptyDesignHasNothingToShow) {
  Design d(model::featureRegistry());
  // renderImage refuses an empty design rather than returning a blank picture.
  expectRefused(renderImage(d, {}), core::code::refused,
                "There is nothing to show: the design has no visible body and no sketch curve.");
}

TEST_F(PictureFiles, AFailedWriteNamesThePathAndKeepsTheOldFile) {
  Design d(model::featureRegistry());
  addCube(d);
  ImageOptions small;
  small.width = small.height = 32;
  const fs::path missing = at("no such folder") / "a.png";
  // A missing parent folder gives writeFailed, not refused, and the message names the full path.
  expectRefused(writeImage(d, missing, small), core::code::writeFailed,
                "The image could not be written to " + missing.string() + ".");
  // A folder in the way of the file: the write fails and the folder stays.
  fs::create_directories(at("taken.png") / "inside");
  EXPECT_TRUE(core::isError(writeImage(d, at("taken.png"), small)));
  EXPECT_TRUE(fs::is_directory(at("taken.png") / "inside"));
}

TEST(RenderImage, WireframeBodyEdgesStandOutFromTheBackground) {
  Design d(model::featureRegistry());
  addCube(d);
  const struct {
    std::uint32_t background;
    Rgba edges;
  } cases[] = {{0xFFFFFF, {0x20, 0x24, 0x2C, 255}}, {0x202020, {0xD8, 0xDE, 0xE9, 255}}};
  for (const auto& c : cases) {
    ImageOptions o;
    o.style = Style::wireframe;
    o.width = o.height = 100;
    o.background = c.background;
    const core::Result<render::RasterImage> image = renderImage(d, o);
    ASSERT_FALSE(core::isError(image));
    // The pixel farthest from the background is an edge drawn at full strength.
    const Rgba back{int(c.background >> 16), int((c.background >> 8) & 0xFF), int(c.background & 0xFF), 255};
    Rgba farthest = back;
    int most = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        const Rgba p = pixelOf(core::valueOf(image), x, y);
        // The distance is the sum of the absolute RGB differences. Dark edges on white and light
        // edges on dark both maximise it.
        const int distance = std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]);
        if (distance > most) most = distance, farthest = p;
      }
    expectNear(farthest, c.edges, 1);
  }
}

TEST(FitView, FramesTheSceneWithItsMargin) {
  render::Scene3D scene;
  auto g = std::make_shared<render::SceneGeometry>();
  // A single curve seen from above spans 20 mm in x and 10 mm in y.
  g->curves.push_back({{0, 0, 0}, {20, 10, 0}});
  scene.pieces.push_back(render::ScenePiece{1, 0, 0, 1, 1, g});
  math::ViewCamera top;
  top.eye = {0, 0, 1};
  top.up = {0, 1, 0};
  const FittedView fitted = fitView(scene, top, 200, 200, 0.1);
  // With margin 0.1 the 20 mm width fills 80% of 200 pixels, 8 pixels per mm. The centre does not
  // depend on the margin. With 0.9 the scale is 200 * 0.1 / 20 = 1.
  EXPECT_NEAR(fitted.scale, 200 * 0.8 / 20, 1e-9);
  EXPECT_NEAR(fitted.centerX - fitView(scene, top, 200, 200, 0.9).centerX, 0, 1e-12);
  EXPECT_NEAR(fitView(scene, top, 200, 200, 0.9).scale, 200 * 0.1 / 20, 1e-9);
  // An empty scene still gives a finite scale, 2.0 for 300 x 200.
  EXPECT_NEAR(fitView({}, top, 300, 200, 0.1).scale, 2.0, 1e-12);
}

}  // namespace
}  // namespace torv::kest::view
