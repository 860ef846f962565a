/*
 * Tests how the native format saves and loads text styles, linetypes and hatch patterns, plus the
 * current-name members. Loading matches records by name in any letter case, updates existing ones
 * in place and skips duplicates and reserved names. Saving leaves out values at or close to their
 * defaults and built-in entries that are unchanged. Members of the wrong JSON type fail the whole
 * load with the JSON library's message.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// Loads the members into a fresh drawing and returns the loader's message, which is empty on
// success.
std::string stylesLoadFailure(const Json& members) {
  Folder folder;
  Drawing d;
  return folder.load(d, members);
}

TEST(NativeTextStyles, EveryFieldSurvivesSaveAndLoadIncludingTheBigFont) {
  Folder folder;
  Drawing d;
  // Every field is set away from its default, so each must be written and read.
  TextStyle& style = *d.textStyles.add("Notes");
  style.fontFile = "romans.shx";
  style.bigFontFile = "bigfont.shx";
  style.height = 3.5;
  style.widthFactor = 0.8;
  style.obliqueAngle = 0.25;
  style.backward = true;
  style.upsideDown = true;
  style.vertical = true;
  // setCurrent is given NOTES, while the name read back is Notes, as the record spells it.
  d.textStyles.setCurrent("NOTES");
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const TextStyle* read = back.textStyles.findByName("Notes");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->fontFile, "romans.shx");
  EXPECT_EQ(read->bigFontFile, "bigfont.shx");
  EXPECT_EQ(read->height, 3.5);
  EXPECT_EQ(read->widthFactor, 0.8);
  EXPECT_EQ(read->obliqueAngle, 0.25);
  EXPECT_TRUE(read->backward && read->upsideDown && read->vertical);
  EXPECT_EQ(back.textStyles.currentName, "Notes");
}

TEST(NativeTextStyles, ValuesNearTheirDefaultsAreNotWrittenAndReadAsTheDefaults) {
  Folder folder;
  Drawing d;
  TextStyle& style = *d.textStyles.findByName("Standard");
  // 1.0005 and -0.0005 are taken as the defaults 1 and 0, and the negative height as 0, so only
  // name and fontFile are written.
  style.widthFactor = 1.0005;
  style.obliqueAngle = -0.0005;
  style.height = -2;
  const Json written = folder.save(d)["textStyles"][0];
  EXPECT_EQ(written, (Json{{"name", "Standard"}, {"fontFile", "txt.shx"}}));
  Drawing back;
  back.textStyles.findByName("Standard")->bigFontFile = "kept.shx";
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const TextStyle& read = *back.textStyles.findByName("Standard");
  EXPECT_EQ(read.widthFactor, 1.0);
  EXPECT_EQ(read.obliqueAngle, 0.0);
  EXPECT_EQ(read.height, 0.0);
  EXPECT_EQ(read.bigFontFile, "kept.shx");  // absent member: the style's own
}

TEST(NativeTextStyles, OnlyExactlyStandardOrNoNameReadsOverTheDefaultStyle) {
  Folder folder;
  Drawing d;
  TextStyle& standard = *d.textStyles.findByName("Standard");
  standard.height = 5;
  standard.backward = true;
  // STANDARD in capitals is skipped. Standard and then the nameless record both load over the
  // default style, so the nameless one is applied last. Mine is added and MINE, the same name in
  // another case, is skipped. The missing current name leaves Standard current.
  const Json styles = Json::array({{{"name", "STANDARD"}, {"fontFile", "skipped.shx"}},
                                   {{"name", "Standard"}, {"fontFile", "simplex.shx"}},
                                   {{"fontFile", "nameless.shx"}, {"vertical", true}},
                                   {{"name", "Mine"}, {"height", 1}},
                                   {{"name", "MINE"}, {"height", 2}}});
  ASSERT_EQ(folder.load(d, {{"textStyles", styles}, {"currentTextStyle", "missing"}}), "");
  ASSERT_EQ(d.textStyles.records.size(), 2u);
  // standard refers into d's own table, so it shows the loaded values: font and vertical from the
  // nameless record, with backward cleared.
  EXPECT_EQ(standard.fontFile, "nameless.shx");
  EXPECT_EQ(standard.height, 0.0);  // reset, being absent
  EXPECT_FALSE(standard.backward);
  EXPECT_TRUE(standard.vertical);
  EXPECT_EQ(d.textStyles.findByName("mine")->height, 1.0);
  EXPECT_EQ(d.textStyles.currentName, "Standard");
}

TEST(NativeLinetypes, OnlyContinuousLeftGivesAnEmptyListAndTheCurrentName) {
  Folder folder;
  Drawing d;
  // Erases every linetype but Continuous, stepping past it and otherwise taking the iterator erase
  // returns.
  for (auto it = d.linetypes.records.begin(); it != d.linetypes.records.end();)
    it = it->first == "Continuous" ? std::next(it) : d.linetypes.records.erase(it);
  const Json root = folder.save(d);
  // Continuous alone is not written, so the list is empty, yet currentLinetype is written as
  // ByLayer. With only built-in patterns, no hatchPatterns member is written.
  EXPECT_EQ(root["linetypes"], Json::array());
  EXPECT_EQ(root["currentLinetype"], "ByLayer");
  EXPECT_FALSE(root.contains("hatchPatterns"));
}

TEST(NativeLinetypes, AFreshDrawingsStandardSetSurvivesSaveAndLoad) {
  Folder folder;
  Drawing d;
  const Json root = folder.save(d);
  // One table record is not written, and each written record is marked standard. Loading restores
  // the whole table with equal patterns, descriptions and flags.
  EXPECT_EQ(root["linetypes"].size(), d.linetypes.records.size() - 1);
  for (const Json& written : root["linetypes"]) EXPECT_EQ(written["standard"], true) << written.dump();
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  ASSERT_EQ(back.linetypes.records.size(), d.linetypes.records.size());
  for (const auto& [name, linetype] : d.linetypes.records) {
    SCOPED_TRACE(name);
    const Linetype* read = back.linetypes.findByName(name);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pattern, linetype->pattern);
    EXPECT_EQ(read->description, linetype->description);
    EXPECT_EQ(read->standard, linetype->standard);
  }
}

TEST(NativeLinetypes, ComplexElementsAreWrittenWholeAndPlainOnesNotAtAll) {
  Folder folder;
  Drawing d;
  // A text element, flags 2, with style, scale, rotation, offset and text; the dash keeps every
  // default.
  LinetypeElement text;
  text.flags = 2;
  text.style = "Standard";
  text.scale = 0.5;
  text.rotation = 0.1;
  text.x = -1;
  text.y = 0.25;
  text.text = "GAS";
  LinetypeElement dash;  // flags 0
  Linetype& gas = *d.linetypes.add("Gas");
  gas.setPattern({1, -0.5, 0});
  gas.setElements({dash, text});
  d.linetypes.add("Plain")->setElements({dash, dash});
  // Given in lower case, the current name comes back as Gas.
  d.linetypes.setCurrent("gas");

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const Linetype& read = *back.linetypes.findByName("Gas");
  EXPECT_EQ(read.pattern, gas.pattern);
  // 1.5 is the sum of the absolute dash values 1, 0.5 and 0, just as Dots gives 0.5 + 0.25 + 0 =
  // 0.75 below.
  EXPECT_EQ(read.patternLength, 1.5);
  ASSERT_EQ(read.elements.size(), 2u);
  EXPECT_EQ(read.elements[0].flags, 0);
  EXPECT_EQ(read.elements[1].flags, 2);
  EXPECT_EQ(read.elements[1].style, "Standard");
  EXPECT_EQ(read.elements[1].scale, 0.5);
  EXPECT_EQ(read.elements[1].rotation, 0.1);
  EXPECT_EQ(read.elements[1].x, -1.0);
  EXPECT_EQ(read.elements[1].y, 0.25);
  EXPECT_EQ(read.elements[1].text, "GAS");
  EXPECT_TRUE(back.linetypes.findByName("Plain")->elements.empty());  // plain dashes are not kept
  EXPECT_EQ(back.linetypes.currentName, "Gas");
}

TEST(NativeLinetypes, RecordsUpdateInPlaceAndSkipTheInheritedNames) {
  Folder folder;
  Drawing d;
  LinetypeElement shape;
  shape.flags = 4;
  d.linetypes.add("Kept")->setElements({shape});
  d.linetypes.add("Cleared")->setElements({shape});
  // continuous updates the existing Continuous in place, keeping its spelling. KEPT's elements
  // member is not a list, so its elements stay, and Cleared's empty list clears them. Dots and
  // Shaped are new. ByLayer, byblock and the nameless record are skipped, so exactly two records
  // are added.
  const Json linetypes =
      Json::array({{{"name", "continuous"}, {"description", "solid"}},
                   {{"name", "Dots"}, {"pattern", {0.5, -0.25, 0}}, {"standard", true}},
                   {{"name", "KEPT"}, {"elements", "not a list"}},
                   {{"name", "Cleared"}, {"elements", Json::array()}},
                   {{"name", "Shaped"}, {"elements", Json::array({{{"flags", 4}, {"shape", 132}}})}},
                   {{"name", "ByLayer"}, {"description", "skipped"}},
                   {{"name", "byblock"}},
                   {{"description", "nameless"}}});
  const std::size_t before = d.linetypes.records.size();
  ASSERT_EQ(folder.load(d, {{"linetypes", linetypes}, {"currentLinetype", "byblock"}}), "");
  EXPECT_EQ(d.linetypes.records.size(), before + 2);
  EXPECT_EQ(d.linetypes.findByName("Continuous")->name, "Continuous");
  EXPECT_EQ(d.linetypes.findByName("Continuous")->description, "solid");
  const Linetype& dots = *d.linetypes.findByName("Dots");
  EXPECT_EQ(dots.patternLength, 0.75);
  EXPECT_TRUE(dots.standard);
  EXPECT_EQ(d.linetypes.findByName("Kept")->elements.size(), 1u);
  EXPECT_TRUE(d.linetypes.findByName("Cleared")->elements.empty());
  const LinetypeElement& read = d.linetypes.findByName("Shaped")->elements.at(0);
  EXPECT_EQ(read.shape, 132);
  // Members absent from the element read as scale 1 and an empty style.
  EXPECT_EQ(read.scale, 1.0);
  EXPECT_EQ(read.style, "");
  // byblock is accepted and spelled ByBlock; a later load naming a missing linetype leaves it
  // unchanged.
  EXPECT_EQ(d.linetypes.currentName, "ByBlock");
  ASSERT_EQ(folder.load(d, {{"currentLinetype", "missing"}}), "");
  EXPECT_EQ(d.linetypes.currentName, "ByBlock");
}

TEST(NativeHatchPatterns, AChangedBuiltInPatternIsWrittenAndReplacesTheBuiltInOne) {
  Folder folder;
  Drawing d;
  // A copy of the built-in ANSI31 with a new description is added under the same name, replacing
  // the built-in.
  HatchPattern changed = *d.hatchPatterns.find("ANSI31");
  changed.description = "cast iron";
  d.hatchPatterns.add(HatchPattern(changed));
  HatchPattern own;
  own.name = "Mine";
  own.lines.push_back({30, {1, 2}, {0.5, 3}, {1, -0.5}});
  own.lines.push_back({90, {}, {0, 2}, {}});
  d.hatchPatterns.add(HatchPattern(own));

  const Json root = folder.save(d);
  // Only the changed built-in and Mine are written, the built-in first. Mine has no description,
  // so none is written.
  ASSERT_EQ(root["hatchPatterns"].size(), 2u);
  EXPECT_EQ(root["hatchPatterns"][0]["name"], "ANSI31");
  EXPECT_EQ(root["hatchPatterns"][0]["lines"].size(), changed.lines.size());
  EXPECT_FALSE(root["hatchPatterns"][1].contains("description"));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  // find matches ansi31 in any case, and loading keeps the order of names.
  EXPECT_EQ(*back.hatchPatterns.find("ansi31"), changed);
  EXPECT_EQ(*back.hatchPatterns.find("Mine"), own);
  EXPECT_EQ(back.hatchPatterns.names(), d.hatchPatterns.names());
}

TEST(NativeHatchPatterns, LinesWithShortPairsReadAsZeroAndEmptyPatternsAreSkipped) {
  Folder folder;
  Drawing d;
  const std::size_t before = d.hatchPatterns.patterns.size();
  // Short's one-number origin reads as 0, 0, its three-number delta keeps x and y, and its
  // non-list dashes read as empty. NoLines, NotAList and the nameless record are skipped, so one
  // pattern is added.
  const Json patterns = Json::array({
      {{"name", "Short"}, {"lines", Json::array({{{"origin", {5}}, {"delta", {1, 2, 3}}, {"dashes", 4}}})}},
      {{"name", "NoLines"}, {"lines", Json::array()}},
      {{"name", "NotAList"}, {"lines", "x"}},
      {{"lines", Json::array({Json::object()})}},
  });
  ASSERT_EQ(folder.load(d, {{"hatchPatterns", patterns}}), "");
  ASSERT_EQ(d.hatchPatterns.patterns.size(), before + 1);
  const HatchPatternLine& line = d.hatchPatterns.find("Short")->lines.at(0);
  EXPECT_EQ(line.angle, 0.0);
  EXPECT_EQ(line.origin.x, 0.0);
  EXPECT_EQ(line.origin.y, 0.0);
  EXPECT_EQ(line.delta.x, 1.0);
  EXPECT_EQ(line.delta.y, 2.0);
  EXPECT_TRUE(line.dashes.empty());
  ASSERT_EQ(folder.load(d, {{"hatchPatterns", {{"name", "x"}}}}), "");  // not a list: ignored
  EXPECT_EQ(d.hatchPatterns.patterns.size(), before + 1);
}

TEST(NativeStyleTables, MembersOfTheWrongTypeFailTheLoad) {
  // Each case pairs members with part of the expected message, and every message must also start
  // with the parse-error prefix. A non-list where a list is read is ignored, as earlier tests
  // show, but a number inside elements or lines fails because value() is used on it.
  const struct {
    Json members;
    const char* says;
  } cases[] = {
      {{{"textStyles", Json::array({{{"name", "A"}, {"height", "tall"}}})}}, "type must be number, but is string"},
      {{{"textStyles", Json::array({{{"name", 1}}})}}, "type must be string, but is number"},
      {{{"currentTextStyle", 3}}, "type must be string, but is number"},
      {{{"linetypes", Json::array({{{"name", "A"}, {"pattern", {"long"}}}})}}, "type must be number, but is string"},
      {{{"linetypes", Json::array({{{"name", "A"}, {"pattern", 1}}})}}, "type must be array, but is number"},
      {{{"linetypes", Json::array({{{"name", "A"}, {"elements", {1}}}})}}, "cannot use value() with number"},
      {{{"hatchPatterns", Json::array({{{"name", "A"}, {"lines", {2}}}})}}, "cannot use value() with number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members.dump());
    const std::string failure = stylesLoadFailure(c.members);
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
  }
}

TEST(IsByLayerOrByBlock, AnyLetterCaseOfTheTwoNames) {
  // Both names match in any letter case. The empty string, a longer name, another linetype and a
  // spaced form do not.
  for (const char* name : {"ByLayer", "BYLAYER", "byblock", "ByBlock"}) EXPECT_TRUE(isByLayerOrByBlock(name)) << name;
  for (const char* name : {"", "ByLayers", "Continuous", "By Block"}) EXPECT_FALSE(isByLayerOrByBlock(name)) << name;
}

}  // namespace
}  // namespace torv::engine
