/*
 * Tests how layers, layer filters and layer states are written to and read from the native file
 * through the tables_test Folder fixture. Layers from the file merge into the drawing's own table
 * by name, ignoring case. Named layer states and their masks replace same-named states whole. The
 * last test checks that the drawing's layer-state setters bump modificationCount only when
 * something actually changes.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

TEST(NativeLayers, TheFilesLayerZeroUpdatesTheDrawingsOwn) {
  Folder folder;
  Drawing d;
  const Json layers = Json::array({{{"name", "0"}, {"color", {{"method", "RGB"}, {"r", 10}, {"g", 20}, {"b", 30}}}}});
  // The file's layer "0" updates the existing record, so the table still holds one layer.
  ASSERT_EQ(folder.load(d, {{"layers", layers}}), "");
  ASSERT_EQ(d.layers.records.size(), 1u);
  const Layer& zero = *d.layers.findByName("0");
  EXPECT_EQ(zero.color, Color::fromRgb(10, 20, 30));
  EXPECT_EQ(zero.linetype, "Continuous");  // absent members keep the layer's values
}

TEST(NativeLayers, AnExistingLayerKeepsItsLetterCaseAndNamelessOnesAreSkipped) {
  Folder folder;
  Drawing d;
  d.layers.add("Walls");
  // "WALLS" merges into the existing "Walls", and layers with no name or an empty name are
  // skipped.
  const Json layers = Json::array({{{"name", "WALLS"}, {"on", false}}, {{"on", false}}, {{"name", ""}}});
  ASSERT_EQ(folder.load(d, {{"layers", layers}, {"currentLayer", "walls"}}), "");
  ASSERT_EQ(d.layers.records.size(), 2u);
  // The first record in table order is "0".
  EXPECT_EQ(d.layers.records.begin()->second->name, "0");
  EXPECT_FALSE(d.layers.findByName("Walls")->on);
  // Looking up in lower case returns the stored key spelled "Walls", so the table's key is the
  // spelling first added.
  EXPECT_EQ(d.layers.records.find("walls")->first, "Walls");
  EXPECT_EQ(d.layers.currentName, "Walls");
  // Layer "0" is still on, so the nameless record with on false did not fall through to it.
  EXPECT_TRUE(d.layers.findByName("0")->on);
}

TEST(NativeLayers, LayerTransparencyIsClampedButAStatesIsKept) {
  Folder folder;
  const struct {
    int written;
    int layer;
  } cases[] = {{120, 90}, {-5, 0}, {45, 45}, {90, 90}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    Drawing d;
    const Json file = {{"layers", Json::array({{{"name", "A"}, {"transparency", c.written}}})},
                       {"layerStates", {{"S", {{"A", {{"transparency", c.written}}}}}}}};
    ASSERT_EQ(folder.load(d, file), "");
    EXPECT_EQ(d.layers.findByName("A")->transparency, c.layer);
    EXPECT_EQ(d.layerStates.at("S").at("A").transparency, c.written);
  }
}

TEST(NativeLayers, EveryLayerFieldSurvivesSaveAndLoad) {
  Folder folder;
  Drawing d;
  Layer& layer = *d.layers.add("Hidden");
  layer.color = Color::fromRgb(1, 2, 3);
  layer.lineweight = 35;
  layer.transparency = 40;
  layer.on = false;
  layer.frozen = true;
  layer.locked = true;
  layer.plottable = false;
  layer.description = "behind the walls";
  layer.material = "Brick";
  // A lower-case linetype is kept as written through the round trip.
  layer.linetype = "continuous";
  layer.plotStyleName = "Thick";
  // setCurrent resolves "hidden" to the stored "Hidden", which is what gets saved as currentLayer.
  d.layers.setCurrent("hidden");
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const Layer* read = back.layers.findByName("Hidden");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->color, layer.color);
  EXPECT_EQ(read->lineweight, 35);
  EXPECT_EQ(read->transparency, 40);
  EXPECT_FALSE(read->on);
  EXPECT_TRUE(read->frozen);
  EXPECT_TRUE(read->locked);
  EXPECT_FALSE(read->plottable);
  EXPECT_EQ(read->description, "behind the walls");
  EXPECT_EQ(read->material, "Brick");
  EXPECT_EQ(read->linetype, "continuous");
  EXPECT_EQ(read->plotStyleName, "Thick");
  EXPECT_EQ(back.layers.currentName, "Hidden");
}

TEST(NativeLayers, DefaultMembersAreLeftOutOnlyInTheirExactSpelling) {
  Folder folder;
  Drawing d;
  // "continuous" differs from the default "Continuous" only in case. It is still written, so a
  // default is omitted only when it matches exactly.
  d.layers.add("Lower")->linetype = "continuous";
  d.layers.add("NoStyle")->plotStyleName = "";
  const Json root = folder.save(d);
  ASSERT_TRUE(root.is_object());
  // Layers are written in table order: "0", then "Lower", then "NoStyle".
  ASSERT_EQ(root["layers"].size(), 3u);
  const Json& lower = root["layers"][1];
  const Json& noStyle = root["layers"][2];
  const Json& zero = root["layers"][0];
  EXPECT_EQ(lower["linetype"], "continuous");
  EXPECT_FALSE(noStyle.contains("plotStyleName"));
  for (const char* absent : {"linetype", "plotStyleName", "description", "material"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(zero.contains(absent));
  }
  EXPECT_EQ(root["currentLayer"], "0");
  // With no filters, states or masks, none of these three members is written.
  EXPECT_FALSE(root.contains("layerFilters"));
  EXPECT_FALSE(root.contains("layerStates"));
  EXPECT_FALSE(root.contains("layerStateMasks"));
}

TEST(NativeLayers, AMaterialOfAnotherTypeIsIgnoredWhileOtherWrongTypesFail) {
  Folder folder;
  Drawing d;
  // A material of another type is skipped and left empty, unlike the wrong types below, which end
  // the load with the JSON library's type message.
  ASSERT_EQ(folder.load(d, {{"layers", Json::array({{{"name", "A"}, {"material", 5}}})}}), "");
  EXPECT_EQ(d.layers.findByName("A")->material, "");
  const struct {
    Json layer;
    const char* says;
  } cases[] = {
      {{{"name", 5}}, "type must be string, but is number"},
      {{{"name", "B"}, {"on", 1}}, "type must be boolean, but is number"},
      {{{"name", "B"}, {"lineweight", "thin"}}, "type must be number, but is string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Drawing other;
    const std::string failure = folder.load(other, {{"layers", Json::array({c.layer})}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
  }
}

TEST(NativeLayerFilters, GroupAndPropertyFiltersSurviveSaveAndLoad) {
  Folder folder;
  Drawing d;
  LayerFilter& group = *d.layerFilters.add("Walls", true);
  group.setParent("Building");
  group.setMembers({"A", "B"});
  // A group filter does not write its name pattern, so this value is lost on reload.
  group.namePattern = "not written";
  LayerFilter& property = *d.layerFilters.add("Red", false);
  property.setExpression("NAME==\"*\" AND COLOR==\"1\"");
  property.setNamePattern("R*");
  property.onFilter = 1;
  property.frozenFilter = 2;
  property.lockedFilter = 1;
  property.colorFilter = 0;
  d.layerFilters.add("Empty group", true);

  const Json root = folder.save(d);
  const Json& filters = root["layerFilters"];
  // Filters are written in name order: "Empty group", "Red", "Walls".
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0], (Json{{"name", "Empty group"}, {"type", "group"}, {"members", Json::array()}}));
  // colorFilter 0 is still written for a property filter, so zero counts as a condition.
  EXPECT_EQ(filters[1]["colorFilter"], 0);
  EXPECT_FALSE(filters[2].contains("namePattern"));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  const LayerFilter* walls = back.layerFilters.find("walls");
  const LayerFilter* red = back.layerFilters.find("Red");
  ASSERT_TRUE(walls && red);
  EXPECT_EQ(walls->kind, LayerFilter::Kind::Group);
  EXPECT_EQ(walls->parent, "Building");  // names no filter and is kept so
  EXPECT_EQ(walls->members, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(walls->namePattern, "");
  EXPECT_EQ(red->kind, LayerFilter::Kind::Property);
  EXPECT_EQ(red->expression, property.expression);
  EXPECT_EQ(red->namePattern, "R*");
  EXPECT_EQ(red->onFilter, 1);
  EXPECT_EQ(red->frozenFilter, 2);
  EXPECT_EQ(red->lockedFilter, 1);
  EXPECT_EQ(red->colorFilter, 0);
}

// A property filter's colour is left out when it has no condition. A name that differs only in
// case is refused.
TEST(NativeLayerFilters, ANoConditionColourIsNotWrittenAndATakenNameIsSkipped) {
  Folder folder;
  Drawing d;
  d.layerFilters.add("All", false);
  EXPECT_FALSE(folder.save(d)["layerFilters"][0].contains("colorFilter"));
  EXPECT_EQ(d.layerFilters.add("ALL", true), nullptr);

  Drawing read;
  // "MINE" repeats "Mine" regardless of case and is skipped, and the nameless filter is skipped
  // too. A filter without a type is read as a property filter. A group filter ignores the
  // colorFilter it is given and reads -1.
  const Json filters = Json::array({{{"name", "Mine"}, {"colorFilter", 3}},
                                    {{"name", "MINE"}, {"type", "group"}},
                                    {{"type", "group"}},
                                    {{"name", "G"}, {"type", "group"}, {"colorFilter", 4}}});
  ASSERT_EQ(folder.load(read, {{"layerFilters", filters}}), "");
  ASSERT_EQ(read.layerFilters.filters.size(), 2u);
  EXPECT_EQ(read.layerFilters.find("mine")->kind, LayerFilter::Kind::Property);
  EXPECT_EQ(read.layerFilters.find("mine")->colorFilter, 3);
  EXPECT_EQ(read.layerFilters.find("G")->colorFilter, -1);
}

TEST(NativeLayerFilters, GroupMembersThatAreNoListOfNamesFailTheLoad) {
  Folder folder;
  // A plain string, or an array holding a number, as group members ends the load rather than being
  // skipped.
  for (const Json& members : {Json("A"), Json::array({"A", 2})}) {
    SCOPED_TRACE(members.dump());
    Drawing d;
    const Json filters = Json::array({{{"name", "G"}, {"type", "group"}, {"members", members}}});
    const std::string failure = folder.load(d, {{"layerFilters", filters}});
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
  }
}

TEST(NativeLayerStates, StatesAndMasksSurviveSaveAndLoad) {
  Folder folder;
  Drawing d;
  LayerProperties saved;
  saved.on = false;
  saved.frozen = true;
  saved.locked = true;
  saved.plottable = false;
  saved.color = Color::fromIndex(3);
  saved.lineweight = 50;
  // 120 is above a layer's clamp range and must come back unchanged from a layer state.
  saved.transparency = 120;
  saved.linetype = "Dashed";
  saved.description = "night";
  // An empty plot style is written for a layer state, whereas a layer leaves an empty
  // plotStyleName out.
  saved.plotStyle = "";
  d.setLayerStateLayer("Night", "Walls", saved);
  d.setLayerStateMask("Night", 5);
  d.addLayerState("Empty");

  const Json root = folder.save(d);
  // A state without layers is still written, as an empty object.
  EXPECT_EQ(root["layerStates"]["Empty"], Json::object());
  EXPECT_EQ(root["layerStates"]["Night"]["Walls"]["plotStyle"], "");
  EXPECT_EQ(root["layerStateMasks"], (Json{{"Night", 5}}));

  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  ASSERT_EQ(back.layerStates.size(), 2u);
  EXPECT_TRUE(back.layerStates.at("Empty").empty());
  const LayerProperties& read = back.layerStates.at("Night").at("Walls");
  EXPECT_FALSE(read.on);
  EXPECT_TRUE(read.frozen);
  EXPECT_TRUE(read.locked);
  EXPECT_FALSE(read.plottable);
  EXPECT_EQ(read.color, Color::fromIndex(3));
  EXPECT_EQ(read.lineweight, 50);
  EXPECT_EQ(read.transparency, 120);
  EXPECT_EQ(read.linetype, "Dashed");
  EXPECT_EQ(read.description, "night");
  EXPECT_EQ(read.plotStyle, "");
  EXPECT_EQ(back.layerStateMask("Night"), 5);
  // A state with no stored mask reports kAllLayerProperties.
  EXPECT_EQ(back.layerStateMask("Empty"), Drawing::kAllLayerProperties);
}

TEST(NativeLayerStates, AStateReadFromTheFileReplacesTheOneOfItsName) {
  Folder folder;
  Drawing d;
  d.setLayerStateLayer("S", "Old", LayerProperties{});
  d.setLayerStateMask("S", 9);
  // The state "S" from the file replaces the old state whole: layer "Old" is gone and its mask of
  // 9 is reset.
  const Json file = {{"layerStates", {{"S", {{"New", Json::object()}}}}}};
  ASSERT_EQ(folder.load(d, file), "");
  ASSERT_EQ(d.layerStates.at("S").size(), 1u);
  const LayerProperties& read = d.layerStates.at("S").at("New");
  // Members missing from the state's layer take the LayerProperties defaults: on, plot style
  // "Normal", linetype "Continuous".
  EXPECT_TRUE(read.on);
  EXPECT_EQ(read.plotStyle, "Normal");
  EXPECT_EQ(read.linetype, "Continuous");
  EXPECT_EQ(d.layerStateMask("S"), Drawing::kAllLayerProperties);
}

TEST(NativeLayerStates, OnlyNonNegativeIntegerMasksBesideStatesAreRead) {
  Folder folder;
  const struct {
    Json file;
    std::int32_t mask;
  } cases[] = {
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", 7}}}}, 7},
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", 0}}}}, 0},
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", -7}}}}, 2047},
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", 7.0}}}}, 2047},
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", "7"}}}}, 2047},
      {{{"layerStates", {{"S", Json::object()}}}, {"layerStateMasks", {{"S", 2047}}}}, 2047},
      {{{"layerStateMasks", {{"S", 7}}}}, 2047},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.dump());
    Drawing d;
    ASSERT_EQ(folder.load(d, c.file), "");
    EXPECT_EQ(d.layerStateMask("S"), c.mask);
    // A mask equal to 2047 is not kept in the map, so 2047 is the all-properties default.
    EXPECT_EQ(d.layerStateMasks.count("S"), c.mask == 2047 ? 0u : 1u);
  }
}

TEST(LayerStateStore, ChangesCountOnlyWhenSomethingChanged) {
  Drawing d;
  // Returns how many times the given change bumped modificationCount.
  const auto counted = [&d](auto change) {
    const std::uint64_t before = d.modificationCount;
    change();
    return d.modificationCount - before;
  };
  EXPECT_EQ(counted([&] { d.addLayerState("S"); }), 1u);
  EXPECT_EQ(counted([&] { d.addLayerState("S"); }), 0u);
  // Setting the default mask on a state that has none changes nothing and counts nothing.
  EXPECT_EQ(counted([&] { d.setLayerStateMask("S", 2047); }), 0u);
  EXPECT_EQ(counted([&] { d.setLayerStateMask("S", 3); }), 1u);
  EXPECT_EQ(counted([&] { d.setLayerStateMask("S", 3); }), 0u);
  EXPECT_EQ(counted([&] { d.setLayerStateLayer("S", "A", LayerProperties{}); }), 1u);
  // Storing a layer's properties counts each time, even when the values are identical.
  EXPECT_EQ(counted([&] { d.setLayerStateLayer("S", "A", LayerProperties{}); }), 1u);
  EXPECT_EQ(d.layerStateNames(), std::vector<std::string>{"S"});
  EXPECT_EQ(counted([&] { EXPECT_TRUE(d.removeLayerState("S")); }), 1u);
  // Removing a state also removes its mask.
  EXPECT_EQ(d.layerStateMasks.count("S"), 0u);
  EXPECT_EQ(counted([&] { EXPECT_FALSE(d.removeLayerState("S")); }), 0u);
  d.setLayerStateMask("T", 4);
  // Setting a stored mask back to 2047 erases its entry, and that counts as a change.
  EXPECT_EQ(counted([&] { d.setLayerStateMask("T", 2047); }), 1u);
  EXPECT_EQ(d.layerStateMasks.count("T"), 0u);
}

}  // namespace
}  // namespace torv::engine
