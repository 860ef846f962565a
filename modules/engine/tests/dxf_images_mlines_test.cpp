/*
 * Checks the readers for IMAGE, MLINE, SECTION and LIGHT, and the packing of colours into one
 * 32-bit value. Images, sections and lights are fed pair lists built by dxfFivePairs straight into
 * readImage, readSectionObject and readLight. The multiline is checked both through buildMLine on
 * hand-filled MLineValues and through a whole ENTITIES section loaded by DxfFourLoad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxf_four_load.hpp"
#include "dxf_images_mlines.hpp"
#include "dxf_text_writer.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/image.hpp"

namespace torv::io::dxf {
namespace {

using testing::DxfFourLoad;
using testing::DxfTextWriter;

// π written as a literal, used for the expected angles in radians.
constexpr double kDxfFivePi = 3.141592653589793;

// Wraps each code and value text into a GroupCodePair, leaving the other two fields zero and
// empty.
std::vector<GroupCodePair> dxfFivePairs(std::vector<std::pair<std::int32_t, std::string>> list) {
  std::vector<GroupCodePair> pairs;
  for (auto& [code, value] : list) pairs.push_back(GroupCodePair{code, value, 0, {}});
  return pairs;
}

// Builds a 640 by 480 pixel image at (1, 2) whose pixel vectors are 0.01 long, with 2F as its 340
// handle. Extra pairs are appended after these.
std::vector<GroupCodePair> dxfFiveImage(std::vector<std::pair<std::int32_t, std::string>> extra) {
  std::vector<std::pair<std::int32_t, std::string>> list = {
      {340, "2F"}, {10, "1"}, {20, "2"}, {11, "0.01"}, {21, "0"}, {12, "0"}, {22, "0.01"}, {13, "640"}, {23, "480"}};
  list.insert(list.end(), extra.begin(), extra.end());
  return dxfFivePairs(list);
}

const engine::ImageEntity& dxfFiveAsImage(const EntityAndHandle& read) {
  return dynamic_cast<const engine::ImageEntity&>(*read.entity);
}

TEST(DxfFiveImage, PixelVectorsGiveTheSizeAndTheHandleIsReturned) {
  const EntityAndHandle read = readImage(dxfFiveImage({{281, "150"}}));
  const auto& image = dxfFiveAsImage(read);
  EXPECT_EQ(read.handle, "2F");
  // Size is pixel count times vector length: 640 × 0.01 = 6.4 and 480 × 0.01 = 4.8.
  EXPECT_NEAR(image.width, 6.4, 1e-12);
  EXPECT_NEAR(image.height, 4.8, 1e-12);
  EXPECT_EQ(image.rotation, 0);
  EXPECT_EQ(image.pixelWidth, 640);
  EXPECT_EQ(image.pixelHeight, 480);
  EXPECT_EQ(image.brightness, 100);
  EXPECT_EQ(image.contrast, 50);
  EXPECT_EQ(image.insertion, (math::Vector2{1, 2}));
}

TEST(DxfFiveImage, ClipBoundaryInDrawingCoordinates) {
  // These are the pixel corners of the whole image, since each pixel spans ±0.5 around its index.
  const std::vector<std::pair<std::int32_t, std::string>> whole = {{14, "-0.5"}, {24, "-0.5"}, {14, "639.5"}, {24, "479.5"}};
  auto clipped = whole;
  clipped.insert(clipped.end(), {{70, "7"}, {280, "1"}});
  const EntityAndHandle read = readImage(dxfFiveImage(clipped));
  const auto& image = dxfFiveAsImage(read);
  ASSERT_EQ(image.clipBoundary.size(), 2u);
  EXPECT_NEAR(image.clipBoundary[0].x, 1, 1e-9);
  // Pixel y runs downward, so pixel y -0.5 maps to the top, 2 + 4.8, and 479.5 maps to the
  // insertion y of 2. For x, (639.5 + 0.5) × 0.01 puts the right edge 6.4 past 1.
  EXPECT_NEAR(image.clipBoundary[0].y, 2 + 4.8, 1e-9);
  EXPECT_NEAR(image.clipBoundary[1].x, 1 + 6.4, 1e-9);
  EXPECT_NEAR(image.clipBoundary[1].y, 2, 1e-9);
  EXPECT_TRUE(image.clipEnabled);

  auto unclipped = whole;
  unclipped.insert(unclipped.end(), {{70, "3"}, {280, "0"}});
  // With 70 of 3 and 280 of 0, the boundary is not kept at all.
  EXPECT_TRUE(dxfFiveAsImage(readImage(dxfFiveImage(unclipped))).clipBoundary.empty());

  // A polygon boundary (71 of 2) of five points, whose last repeats the first, keeps four.
  const EntityAndHandle polygonRead = readImage(dxfFiveImage({{71, "2"}, {280, "1"}, {14, "0"}, {24, "0"}, {14, "10"},
                                                               {24, "0"}, {14, "10"}, {24, "10"}, {14, "0"}, {24, "10"},
                                                               {14, "0"}, {24, "0"}}));
  EXPECT_EQ(dxfFiveAsImage(polygonRead).clipBoundary.size(), 4u);
}

TEST(DxfFiveImage, CompactFormTakesFrameAndTransparencyFlags) {
  // There is no 340, 13 or 23, so the handle is empty and the pixel sizes are 0. The size is then
  // the vector lengths, |(3, 4)| = 5 and |(0, 2)| = 2, and the rotation is that of the first
  // vector.
  const EntityAndHandle read = readImage(dxfFivePairs({{11, "3"}, {21, "4"}, {12, "0"}, {22, "2"}, {70, "2"}}));
  const auto& image = dxfFiveAsImage(read);
  EXPECT_TRUE(read.handle.empty());
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 2);
  EXPECT_NEAR(image.rotation, std::atan2(4.0, 3.0), 1e-15);
  // 70 of 2 hides the frame and turns on transparency.
  EXPECT_FALSE(image.showFrame);
  EXPECT_TRUE(image.imageTransparency);
  EXPECT_EQ(image.pixelWidth, 0);
}

// Two vertices, three elements and a 74 present; the cases below vary the style, has74 and the
// justification.
MLineValues dxfFiveMLine() {
  MLineValues values;
  values.vertices = {{0, 0}, {10, 0}};
  values.has74 = true;
  values.firstDirection = {1, 0};
  values.firstMiter = {0, 1};
  values.elementParameters = {0, -1, -2};
  values.elementCount = 3;
  values.justification = 1;
  return values;
}

TEST(DxfFiveMLine, StyleDecidesWhetherParametersSetJustificationAndScale) {
  struct Case {
    std::string style;
    bool has74;
    std::int32_t justification;
    std::uint8_t expected;
    double scale;
  };
  // TORV_MLINE_3, standard and an empty style give justification 1 and scale 20. TORV_MLINE and
  // Other with a 74 give 0 and scale 2. Without a 74, justifications 0, 1 and 7 come out as 2, 1
  // and 0, each with scale 20.
  const std::vector<Case> cases = {
      {"TORV_MLINE_3", true, 1, 1, 20},  {"standard", true, 1, 1, 20}, {"", true, 1, 1, 20},
      {"TORV_MLINE", true, 1, 0, 2},     {"Other", true, 1, 0, 2},     {"Other", false, 0, 2, 20},
      {"Other", false, 1, 1, 20},        {"Other", false, 7, 0, 20},
  };
  for (const Case& c : cases) {
    MLineValues values = dxfFiveMLine();
    values.styleName = c.style;
    values.has74 = c.has74;
    values.justification = c.justification;
    const auto mline = buildMLine(values);
    ASSERT_NE(mline, nullptr);
    EXPECT_EQ(mline->justification, c.expected) << c.style;
    EXPECT_EQ(mline->scale, c.scale) << c.style;
  }
  // A single vertex gives no multiline.
  MLineValues single = dxfFiveMLine();
  single.vertices.resize(1);
  EXPECT_EQ(buildMLine(single), nullptr);
}

TEST(DxfFiveMLine, ReadFromTheEntitiesSection) {
  engine::Drawing drawing;
  DxfTextWriter entities;
  // The first vertex is followed by its 12 and 13 vectors and one 74, 41, 75 group per element.
  // The next two 11 points carry nothing more, yet all three become vertices.
  entities.pair(0, "MLINE").pair(2, "STANDARD").pair(40, 2.0).pair(70, 0).pair(71, 3).pair(72, 3).pair(73, 2);
  entities.pair(11, 0.0).pair(21, 0.0).pair(31, 0.0).pair(12, 1.0).pair(22, 0.0).pair(13, 0.0).pair(23, 1.0);
  entities.pair(74, 1).pair(41, 0.0).pair(75, 0).pair(74, 1).pair(41, -1.0).pair(75, 0);
  entities.pair(11, 5.0).pair(21, 0.0).pair(31, 0.0).pair(11, 5.0).pair(21, 5.0).pair(31, 0.0);
  ASSERT_EQ(DxfFourLoad(drawing, entities), "");
  ASSERT_EQ(drawing.entities().size(), 1u);
  const auto& mline = dynamic_cast<const engine::MLineEntity&>(*drawing.entities()[0]);
  EXPECT_EQ(mline.vertices, (std::vector<math::Vector2>{{0, 0}, {5, 0}, {5, 5}}));
  EXPECT_EQ(mline.justification, 0);
  EXPECT_EQ(mline.scale, 2);
  EXPECT_TRUE(mline.closed);
}

TEST(DxfFiveSection, VertexListsAndIndicatorColour) {
  std::string settings;
  // The 1 before AcDbSection and the 1 after AcDbOther are ignored, as is the 31 before any 11.
  // 11/21/31 make vertices and 12/22/32 the back line.
  const auto section = readSectionObject(
      dxfFivePairs({{1, "outside"}, {100, "AcDbSection"}, {1, "A-A"}, {31, "9"}, {11, "1"}, {21, "2"}, {31, "3"},
                    {12, "4"}, {22, "5"}, {32, "6"}, {40, "7"}, {62, "5"}, {360, "4C"}, {100, "AcDbOther"}, {1, "x"}}),
      settings);
  EXPECT_EQ(section->name, "A-A");
  EXPECT_EQ(section->vertices, (std::vector<math::Vector3>{{1, 2, 3}}));
  EXPECT_EQ(section->backLine, (std::vector<math::Vector3>{{4, 5, 6}}));
  EXPECT_EQ(section->topHeight, 7);
  // ACI 5 is packed as 0xC3000005, and the 360 handle is passed back through settings.
  EXPECT_EQ(section->indicatorColor, 0xC3000005u);
  EXPECT_EQ(settings, "4C");
  std::string none;
  // A 420 true colour of 255 wins over the 62, giving 0xC20000FF.
  EXPECT_EQ(readSectionObject(dxfFivePairs({{100, "AcDbSection"}, {420, "255"}, {62, "5"}}), none)->indicatorColor,
            0xC20000FFu);
}

TEST(DxfFiveLight, TypeAnglesColourAndDictionary) {
  std::string dictionary;
  // Only the 360 inside the {ACAD_XDICTIONARY group is the dictionary; the later 7B is not.
  const auto light = readLight(dxfFivePairs({{102, "{ACAD_XDICTIONARY"}, {360, "7A"}, {102, "}"}, {360, "7B"},
                                             {100, "AcDbLight"}, {70, "7"}, {50, "30"}, {63, "3"}, {290, "0"}}),
                               dictionary);
  EXPECT_EQ(dictionary, "7A");
  EXPECT_EQ(light->lightType, 3);
  // 50 of 30 degrees gives π/6. The falloff is not given and comes out as 50 degrees in radians.
  EXPECT_NEAR(light->hotspot, kDxfFivePi / 6, 1e-15);
  EXPECT_NEAR(light->falloff, 50 * kDxfFivePi / 180, 1e-15);
  // 63 of 3 packs as 0xC3000003 and also sets lightAci.
  EXPECT_EQ(light->lightColor, 0xC3000003u);
  EXPECT_EQ(light->lightAci, 3);
  EXPECT_FALSE(light->on);
  std::string unused;
  // A 421 true colour of 65280 packs as 0xC200FF00 and leaves lightAci at -1. A 70 of -2 gives
  // type 1.
  const auto plain = readLight(dxfFivePairs({{100, "AcDbLight"}, {70, "-2"}, {421, "65280"}}), unused);
  EXPECT_EQ(plain->lightType, 1);
  EXPECT_EQ(plain->lightColor, 0xC200FF00u);
  EXPECT_EQ(plain->lightAci, -1);
}

TEST(DxfFiveColour, PackedForms) {
  // With no true colour (-1), the values 256, 0 and 257 each get a form byte of their own and no
  // value. 300 keeps its low byte, 0x2C, under 0xC3.
  EXPECT_EQ(packedColour(-1, 256), 0xC0000000u);
  EXPECT_EQ(packedColour(-1, 0), 0xC1000000u);
  EXPECT_EQ(packedColour(-1, 257), 0xC8000000u);
  EXPECT_EQ(packedColour(-1, 300), 0xC300002Cu);
  // A true colour keeps its low 24 bits under 0xC2, and the 0x7F top byte is dropped.
  EXPECT_EQ(packedColour(0x7FABCDEF, 3), 0xC2ABCDEFu);
}

}  // namespace
}  // namespace torv::io::dxf
