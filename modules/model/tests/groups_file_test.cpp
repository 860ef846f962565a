/*
 * Tests how design.json carries the timeline marker and feature groups through whole packed files.
 * Grouped builds a design with a parameter, three features, a collapsed group of the last two, and
 * the marker rolled back to the second. groupedDocument reads the design.json entry out of the
 * packed bytes. withGroupedDocument packs an edited copy back beside the unchanged manifest, so
 * design.json is the only thing that differs. The tests check the key order and the exact JSON,
 * check that "marker" and "collapsed" may be left out, and check that each malformed document is
 * refused with a message naming the group while the target design stays as it was.
 */
#include <gtest/gtest.h>

#include <functional>

#include "design_file_fixtures.hpp"

// design.json's timeline marker and feature groups, through whole files.
namespace torv::kest::model {
namespace {

using namespace testing;

// Three features in a row, the last two grouped and the timeline rolled
// back to the second.
struct Grouped {
  // Every design in this file is built on the same shared registry, so the files it packs can be
  // unpacked into a fresh Design.
  Design d{sharedRegistry()};
  FeatureId first, second, third;
  // The ids are kept as raw numbers because the JSON stores them that way. The parameter id is
  // reused by a refusal case as a clashing group id.
  std::uint64_t group = 0, parameter = 0;

  Grouped() {
    // The parameter takes its id from the same counter as groups. The "used twice" case depends on
    // that: it reuses this id as a group id.
    parameter = ok(d.parameters.add(params::Parameter::user, "p", params::kLength, "1 mm", ""));
    first = ok(d.addFeature("part", d.root, {}, "F1"));
    second = ok(d.addFeature("part", d.root, {}, "F2"));
    third = ok(d.addFeature("part", d.root, {}, "F3"));
    // The members are given in reverse order. The expected JSON lists second before third, which
    // shows they are stored in timeline order.
    group = ok(d.addGroup({third, second}, "G"));
    EXPECT_TRUE(d.setGroupCollapsed(group, true));
    (void)ok(d.rollTo(second));
  }
};

// Packs the whole design and returns only its design.json entry as JSON.
FileJson groupedDocument(const Design& d) { return entryJson(packedDesign(d), "design.json"); }

Bytes withGroupedDocument(const Design& d, const FileJson& document) {
  // The manifest comes from a fresh pack of the same design, so only the edited document changes
  // what unpack sees.
  return repacked(d, entryJson(packedDesign(d), "manifest.json"), document);
}

TEST(GroupsFile, TheMarkerAndGroupsFollowTheFeatures) {
  Grouped g;
  const FileJson document = groupedDocument(g.d);
  std::vector<std::string> keys;
  // Keys are collected in iteration order. The check below needs the three group-related keys to
  // come last, after "features".
  for (auto it = document.begin(); it != document.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(std::vector<std::string>(keys.end() - 3, keys.end()),
            (std::vector<std::string>{"features", "marker", "groups"}));
  EXPECT_EQ(document["marker"], g.second.value);
  // The exact dump fixes the field order: id, name, features and collapsed. It also lists the
  // members in timeline order, second then third.
  EXPECT_EQ(document["groups"].dump(), "[{\"id\":" + std::to_string(g.group) + ",\"name\":\"G\",\"features\":[" +
                                           std::to_string(g.second.value) + "," + std::to_string(g.third.value) +
                                           "],\"collapsed\":true}]");
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, packedDesign(g.d)));
  EXPECT_EQ(recipeText(loaded), recipeText(g.d));
  EXPECT_EQ(loaded.marker, g.second);
  // With the marker at the second feature (index 1), the first stays active while the second and
  // third are rolled back.
  EXPECT_FALSE(loaded.isRolledBack(g.first));
  EXPECT_TRUE(loaded.isRolledBack(g.third));
  ASSERT_EQ(loaded.groups.size(), 1u);
  EXPECT_TRUE(loaded.groups[0].collapsed);
  EXPECT_EQ(loaded.groups[0].features, (std::vector<FeatureId>{g.second, g.third}));
}

TEST(GroupsFile, AMarkerAtTheFirstFeatureRollsEverythingBack) {
  Grouped g;
  FileJson document = groupedDocument(g.d);
  // Putting the marker at the first feature (index 0) rolls back every feature, which the next
  // lines check.
  document["marker"] = g.first.value;
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, withGroupedDocument(g.d, document)));
  EXPECT_EQ(loaded.rollbackIndex(), 0u);
  for (FeatureId f : {g.first, g.second, g.third}) EXPECT_TRUE(loaded.isRolledBack(f));
  // The marker survives a second round trip, so re-packing writes it back unchanged.
  EXPECT_EQ(groupedDocument(loaded)["marker"], g.first.value);

  // Both keys are optional. With no marker nothing is rolled back, and with no "collapsed" the
  // group is read as not collapsed.
  document.erase("marker");
  document["groups"][0].erase("collapsed");
  (void)ok(DesignFile::unpack(loaded, withGroupedDocument(g.d, document)));
  EXPECT_FALSE(loaded.marker);
  EXPECT_FALSE(loaded.isRolledBack(g.third));
  const FileJson again = groupedDocument(loaded);
  EXPECT_FALSE(again.contains("marker"));
  // A group that is not collapsed is written without the key, so false never appears in the file.
  EXPECT_FALSE(again["groups"][0].contains("collapsed"));
}

TEST(GroupsFile, RefusalsNameTheGroup) {
  Grouped g;
  const std::uint64_t f1 = g.first.value, f2 = g.second.value, f3 = g.third.value;
  const std::string marker = "the timeline's marker stands before a feature that is not in the file";
  // Each case pairs a change to a fresh design.json with the reason the refusal must give.
  const std::vector<std::pair<std::function<void(FileJson&)>, std::string>> cases = {
      {[](FileJson& j) { j["marker"] = 0; }, marker},
      {[](FileJson& j) { j["marker"] = 999; }, marker},
      {[](FileJson& j) { j["marker"] = "F1"; }, "\"marker\" must be an id"},
      {[](FileJson& j) { j["groups"] = 1; }, "design.json: \"groups\" must be a list"},
      {[](FileJson& j) { j["groups"][0]["features"] = FileJson::array(); },
       "group \"G\": A group needs at least one feature"},
      {[&](FileJson& j) { j["groups"][0]["features"] = FileJson::array({f1, f3}); },
       "group \"G\": The features of a group must follow one another in the timeline"},
      {[&](FileJson& j) { j["groups"][0]["features"] = FileJson::array({f2, f2}); }, "group \"G\": \"F2\" is given twice"},
      {[](FileJson& j) { j["groups"][0]["features"] = FileJson::array({0}); },
       "group \"G\": A feature of the group is not in the design"},
      {[](FileJson& j) { j["groups"][0]["features"][0] = "F2"; }, "group \"G\": a feature must be an id"},
      {[&](FileJson& j) { j["groups"][0]["id"] = g.parameter; },
       "a group: id " + std::to_string(g.parameter) + " is used twice"},
      {[](FileJson& j) { j["groups"][0]["name"] = ""; }, "a group has no name"},
      {[](FileJson& j) { j["groups"][0]["collapsed"] = 1; }, "group \"G\": \"collapsed\" must be true or false"},
      {[&](FileJson& j) {
         // A second group "H" claims the third feature, which already belongs to "G". The refusal
         // names both groups.
         j["groups"].push_back(FileJson::parse(R"({"id": 900, "name": "H", "features": [)" + std::to_string(f3) + "]}"));
       },
       "group \"H\": \"F3\" is already in the group \"G\""},
  };
  for (const auto& [spoil, says] : cases) {
    SCOPED_TRACE(says);
    FileJson document = groupedDocument(g.d);
    spoil(document);
    Design loaded(sharedRegistry());
    withHistory(loaded);
    // The state captured here must compare equal after the refused unpack, so a refusal may change
    // neither the design nor its history.
    const Before before(loaded);
    // File refusals use the damaged code and wrap the reason as "The file cannot be opened:
    // <reason>.". The direct API calls in groups_test refuse with refused instead.
    expectRefusal(DesignFile::unpack(loaded, withGroupedDocument(g.d, document)), core::code::damaged,
                  "The file cannot be opened: " + says + ".");
    EXPECT_EQ(Before(loaded), before);
  }
}

}  // namespace
}  // namespace torv::kest::model
