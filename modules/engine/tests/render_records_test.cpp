/*
 * Tests converting visual styles and materials between RawGroup lists of code and text pairs and
 * their structs. It also checks their JSON form through groupsToJson and groupsFromJson, and
 * loading and saving these collections on a Drawing through the tables Folder fixture. Styles and
 * materials are parsed from groups, given defaults where needed, written back as groups and read
 * again.
 */
#include <gtest/gtest.h>

#include "json_encodings.hpp"
#include "native_tables_fixture.hpp"
#include "torv/engine/render_record_groups.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Turns a braced list of groups into a vector, so call sites can pass plain initialisers.
std::vector<RawGroup> blocksGroups(std::initializer_list<RawGroup> groups) { return groups; }

// The text of the first group of a code, empty when there is none.
std::string blocksValueOf(const Json& list, int code) {
  // Each JSON pair is [code, text]. The first pair whose code matches wins.
  for (const Json& pair : list)
    if (pair[0] == code) return pair[1].get<std::string>();
  return "";
}

// With 291 "0" the header carries 70 "58" after it, and the 177 value 3 is read as internal flags
// 2. With 291 "1" the same 177 reads as 3.
TEST(BlocksVisualStyles, TheExtendedHeaderTakesItsFlagsOneDown) {
  const auto extended = blocksGroups({{2, "S"}, {70, "1"}, {177, "3"}, {291, "0"}, {70, "58"}});
  VisualStyle style = visualStyleFromGroups(extended);
  EXPECT_EQ(style.name, "S");
  EXPECT_EQ(style.type, 1);
  EXPECT_EQ(style.internalFlags, 2);
  EXPECT_FALSE(style.flag);
  EXPECT_TRUE(style.properties.empty());
  // fillDefaults fills all 58 properties with default values, checked here at several indices.
  style.fillDefaults();
  ASSERT_EQ(style.properties.size(), 58u);
  EXPECT_EQ(style.properties[37].intValue, 50);
  EXPECT_EQ(style.properties[44].color, 0xC20000FFu);
  EXPECT_EQ(style.properties[44].colorIndex, 5);
  EXPECT_EQ(style.properties[51].flags, 0);
  EXPECT_EQ(style.properties[54].text, "strokes_ogs.tif");
  EXPECT_EQ(style.properties[6].color, 0xC0000000u);
  EXPECT_EQ(style.properties[6].kind, 2);

  // The 177 value is written back as "3", and the 58 properties survive the JSON round trip.
  const Json written = groupsToJson(visualStyleToGroups(style));
  EXPECT_EQ(blocksValueOf(written, 177), "3");
  EXPECT_EQ(visualStyleFromGroups(groupsFromJson(written)).properties.size(), 58u);

  const auto old = blocksGroups({{2, "S"}, {70, "1"}, {177, "3"}, {291, "1"}});
  EXPECT_EQ(visualStyleFromGroups(old).internalFlags, 3);
}

TEST(BlocksVisualStyles, ColourPropertiesFromIndexAndTrueColour) {
  struct Case {
    std::vector<RawGroup> colour;
    std::uint32_t packed;
  };
  const Case cases[] = {
      {{{62, "5"}, {420, "16711680"}}, 0xC2FF0000u},
      {{{62, "256"}}, 0xC0000000u},
      {{{62, "0"}}, 0xC1000000u},
      {{{62, "257"}}, 0xC8000000u},
      {{{62, "3"}}, 0xC3000003u},
      {{{62, "3"}, {420, "-1"}}, 0xC3000003u},
  };
  // Each case puts six empty properties closed by 176 "1" before the colour groups. A 420 value of
  // -1 gives the same packed colour as index 3 alone.
  for (const Case& c : cases) {
    // Properties 0 to 5 empty, then the colour property 6 closed by flags 4.
    std::vector<RawGroup> groups{{2, "S"}, {291, "0"}};
    for (int i = 0; i < 6; ++i) groups.push_back({176, "1"});
    groups.insert(groups.end(), c.colour.begin(), c.colour.end());
    groups.push_back({176, "4"});
    const VisualStyle style = visualStyleFromGroups(groups);
    ASSERT_EQ(style.properties.size(), 7u);
    EXPECT_EQ(style.properties[6].color, c.packed) << c.colour[0].value;
    EXPECT_EQ(style.properties[6].flags, 4);
    EXPECT_EQ(style.properties[0].intValue, 0);
  }
}

// The decimal 16711680 is 0xFF0000, the low 24 bits of the red colour. With index -1, the nearest
// index "1" is written ahead of it.
TEST(BlocksVisualStyles, ATrueColourWithoutIndexIsWrittenWithTheNearestOne) {
  VisualStyle style;
  style.name = "S";
  style.fillDefaults();
  style.properties[6].color = 0xC2FF0000u;
  style.properties[6].colorIndex = -1;
  const Json written = groupsToJson(visualStyleToGroups(style));
  // Header of five groups, six properties each closed by 176, then property 6.
  std::size_t at = 5;
  for (int closed = 0; closed < 6; ++at)
    if (written[at][0] == 176) ++closed;
  EXPECT_EQ(written[at], Json::array({62, "1"}));
  EXPECT_EQ(written[at + 1], Json::array({420, "16711680"}));

  // Sixty closed properties are read as only 58.
  std::vector<RawGroup> long_{{2, "S"}, {291, "0"}};
  for (int i = 0; i < 60; ++i) long_.push_back({176, "1"});
  EXPECT_EQ(visualStyleFromGroups(long_).properties.size(), 58u);
}

// A material whose values are all defaults writes only its name group.
TEST(BlocksMaterials, OnlyValuesOtherThanANewMaterialsAreWritten) {
  Material plain;
  plain.name = "M";
  EXPECT_EQ(groupsToJson(materialToGroups(plain)), Json::array({Json::array({1, "M"})}));

  Material red = plain;
  red.ambient.value = 0xC2FF0000u;
  red.bumpMap.transform[15] = 2;
  const auto groups = materialToGroups(red);
  const Json json = groupsToJson(groups);
  // Group 90 carries the ambient colour as the decimal of its signed 32-bit value.
  EXPECT_EQ(blocksValueOf(json, 90), std::to_string(static_cast<std::int32_t>(0xC2FF0000u)));
  const Material back = materialFromGroups(groupsFromJson(json));
  EXPECT_EQ(back.ambient.value, 0xC2FF0000u);
  EXPECT_EQ(back.bumpMap.transform, red.bumpMap.transform);
}

TEST(BlocksMaterials, GroupsOfAnEarlierPhaseAreIgnored) {
  // A later 1 group cannot replace the name once group 93 has been read, but group 148 after it is
  // still taken.
  const Material late = materialFromGroups(blocksGroups({{1, "M"}, {93, "2"}, {1, "N"}, {148, "0.5"}}));
  EXPECT_EQ(late.name, "M");
  EXPECT_EQ(late.illuminationModel, 2);
  EXPECT_EQ(late.translucence, 0.5);

  // After the bump-map groups, group 42 no longer sets the diffuse blend, which stays 1.0, and
  // group 43 no longer sets the diffuse transform. Group 145 is still read.
  const Material bumpFirst = materialFromGroups(blocksGroups({{143, "0.5"}, {42, "0.2"}, {145, "2"}, {43, "9"}}));
  EXPECT_EQ(bumpFirst.bumpMap.blendFactor, 0.5);
  EXPECT_EQ(bumpFirst.diffuseMap.blendFactor, 1.0);
  EXPECT_EQ(bumpFirst.refractionIndex, 2);
  EXPECT_EQ(bumpFirst.diffuseMap.transform[0], 1);

  // Twenty 43 groups fill only the sixteen transform entries, so entry 15 holds the sixteenth
  // value, 25.
  std::vector<RawGroup> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back({43, std::to_string(i + 10)});
  const Material filled = materialFromGroups(twenty);
  EXPECT_EQ(filled.diffuseMap.transform[15], 25);
  // "2.5abc" is read as its leading number 2.5, and the material from a 44 group with text x has
  // gloss 0.
  EXPECT_EQ(materialFromGroups(blocksGroups({{44, "x"}, {140, "2.5abc"}})).opacity, 2.5);
  EXPECT_EQ(materialFromGroups(blocksGroups({{44, "x"}})).gloss, 0);
}

// Only the first material loads: the entry with empty groups and the bare number are not loaded.
// Of its extension items only the keyed object is kept, and of the styles only the list, which
// gets 58 default properties. A numeric currentMaterial leaves the name empty.
TEST(BlocksMaterials, TheRootMembersReadAndWriteBack) {
  Folder folder;
  Drawing d;
  const Json materials = Json::array(
      {Json{{"groups", Json::array({Json::array({1, "Steel"})})},
            {"xdata", Json::array({Json::array({1001, "APP"})})},
            {"extension", Json::array({Json{{"key", "K"}, {"groups", Json::array({Json::array({5, "1F"})})}}, 3})}},
       Json{{"groups", Json::array()}}, 7});
  const Json styles = Json::array({Json::array({Json::array({2, "Shaded"}), Json::array({291, "0"})}), "x"});
  ASSERT_EQ(folder.load(d, {{"materials", materials}, {"visualStyles", styles}, {"currentMaterial", 5}}), "");
  ASSERT_EQ(d.materials.size(), 1u);
  EXPECT_EQ(d.materials[0].xdata, (std::vector<RawGroup>{{1001, "APP"}}));
  ASSERT_EQ(d.materials[0].extension.size(), 1u);
  EXPECT_EQ(d.materials[0].extension[0].first, "K");
  ASSERT_EQ(d.visualStyles.size(), 1u);
  EXPECT_EQ(d.visualStyles[0].properties.size(), 58u);
  EXPECT_TRUE(d.currentMaterial.empty());

  // After setCurrentMaterial the save writes that name. The material is written with its groups,
  // xdata and the one extension that was kept.
  d.setCurrentMaterial("Steel");
  const Json saved = folder.save(d);
  const Json expected = {{"groups", materials[0]["groups"]},
                         {"xdata", materials[0]["xdata"]},
                         {"extension", Json::array({materials[0]["extension"][0]})}};
  EXPECT_EQ(saved["materials"][0], expected);
  EXPECT_EQ(saved["currentMaterial"], "Steel");

  // A material whose groups are a text instead of an array makes load return an error message.
  Drawing wrong;
  EXPECT_NE(folder.load(wrong, {{"materials", Json::array({Json{{"groups", "x"}}})}}), "");
}

}  // namespace
}  // namespace torv::engine
