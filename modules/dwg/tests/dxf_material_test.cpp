/*
 * Tests parseDxfMaterial, which fills a default Material from DXF groups made with makeDxfGroup.
 * The cases show that groups are taken in a fixed order of parts: once a group from a later part
 * has been read, groups for earlier parts are ignored. They also show that a map matrix keeps only
 * sixteen 43 values.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "torv/dwg/dxf_material.hpp"

namespace kdraw {
namespace {

std::vector<DxfGroup> materialGroups(std::initializer_list<std::pair<int, const char*>> pairs) {
  std::vector<DxfGroup> groups;
  for (const auto& [code, text] : pairs) groups.push_back(makeDxfGroup(code, text));
  return groups;
}

// Starts from a default Material, so groups that are absent leave the defaults that the tests
// compare with.
Material parsedMaterial(const std::vector<DxfGroup>& groups) {
  Material material;
  parseDxfMaterial(material, groups);
  return material;
}

TEST(DxfMaterial, DiffuseMapTakesSixteenMatrixValues) {
  auto groups = materialGroups({{1, "Steel"}, {2, "brushed"}, {70, "1"}, {40, "0.5"}, {90, "-1023410177"},
                                {42, "0.75"}, {72, "2"}, {3, "steel.png"}, {73, "1"}, {74, "2"}, {75, "4"}});
  // Seventeen 43 groups are added, and the matrix holds the first sixteen.
  for (int i = 0; i < 17; ++i) groups.push_back(makeDxfGroup(43, std::to_string(i + 1)));
  const Material m = parsedMaterial(groups);
  EXPECT_EQ(m.name, "Steel");
  EXPECT_EQ(m.description, "brushed");
  EXPECT_EQ(m.ambientColorMethod, 1);
  EXPECT_EQ(m.ambientFactor, 0.5);
  // Code 90 text is a signed 32-bit number: -1023410177 read as unsigned is 0xC2FFFFFF.
  EXPECT_EQ(m.ambientColor, 0xC2FFFFFFu);
  EXPECT_EQ(m.diffuseMap.blendFactor, 0.75);
  EXPECT_EQ(m.diffuseMap.source, 2);
  EXPECT_EQ(m.diffuseMap.fileName, "steel.png");
  EXPECT_EQ(m.diffuseMap.projection, 1);
  EXPECT_EQ(m.diffuseMap.tiling, 2);
  EXPECT_EQ(m.diffuseMap.autoTransform, 4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.diffuseMap.matrix[i], i + 1.0);
}

TEST(DxfMaterial, EarlierMapGroupsAfterALaterMapAreIgnored) {
  // 46 belongs to the specular map, so the 42 after it is ignored and diffuse keeps 1.0, while 4
  // still sets the specular file.
  const Material m = parsedMaterial(materialGroups({{46, "0.25"}, {42, "0.5"}, {4, "spec.png"}}));
  EXPECT_EQ(m.specularMap.blendFactor, 0.25);
  EXPECT_EQ(m.specularMap.fileName, "spec.png");
  EXPECT_EQ(m.diffuseMap.blendFactor, 1.0);
}

TEST(DxfMaterial, LateGroupsEndTheEarlyOnes) {
  // After 93, the second 1, the 90 and the 3 are ignored: the name stays First and ambientColor
  // keeps 0xC2000000.
  const Material m = parsedMaterial(materialGroups(
      {{1, "First"}, {93, "2"}, {1, "Second"}, {90, "5"}, {3, "late.png"}, {94, "63"}, {282, "1"}, {468, "0.5"},
       {148, "0.25"}, {149, "0.125"}}));
  EXPECT_EQ(m.name, "First");
  EXPECT_EQ(m.illuminationModel, 2);
  EXPECT_EQ(m.ambientColor, 0xC2000000u);
  EXPECT_EQ(m.diffuseMap.fileName, "");
  EXPECT_EQ(m.channelFlags, 63);
  EXPECT_EQ(m.mode, 1);
  EXPECT_EQ(m.reflectivity, 0.5);
  EXPECT_EQ(m.translucence, 0.25);
  EXPECT_EQ(m.selfIllumination, 0.125);
}

TEST(DxfMaterial, RefractionIndexAfterBumpMapEndsTheBumpMap) {
  // After 145, the bump groups 143, 8 and 144 no longer apply: blend stays 0.5, the file stays
  // empty and matrix[0] keeps 1.0, while 146 sets the refraction map's blend.
  const Material m = parsedMaterial(materialGroups({{143, "0.5"}, {145, "1.5"}, {143, "0.25"}, {179, "2"},
                                                    {8, "bump.png"}, {270, "3"}, {271, "3"}, {272, "3"},
                                                    {144, "9"}, {146, "0.75"}}));
  EXPECT_EQ(m.refractionIndex, 1.5);
  EXPECT_EQ(m.bumpMap.blendFactor, 0.5);
  EXPECT_EQ(m.bumpMap.source, 1);
  EXPECT_EQ(m.bumpMap.fileName, "");
  EXPECT_EQ(m.bumpMap.projection, 2);
  EXPECT_EQ(m.bumpMap.matrix[0], 1.0);
  EXPECT_EQ(m.refractionMap.blendFactor, 0.75);
}

TEST(DxfMaterial, OtherCodesAndBadNumbers) {
  // 62 and 420 are not read as material colours, and text that is no number leaves diffuseFactor
  // and diffuseColorMethod at 0.
  const Material m = parsedMaterial(materialGroups({{62, "5"}, {420, "255"}, {41, "abc"}, {71, "x1"}}));
  const Material defaults;
  EXPECT_EQ(m.diffuseFactor, 0.0);
  EXPECT_EQ(m.diffuseColorMethod, 0);
  EXPECT_EQ(m.ambientColor, defaults.ambientColor);
  EXPECT_EQ(m.diffuseColor, defaults.diffuseColor);
  EXPECT_EQ(m.name, defaults.name);
}

}  // namespace
}  // namespace kdraw
