/*
 * Tests how a design's timeline of features passes through the design.json entry of its packed
 * file. Each test either unpacks a packed design into a fresh Design and compares the two, or
 * edits design.json as JSON, repacks it and unpacks that. A feature whose type the registry lacks
 * is kept as the text it was read from and written back unchanged, except that its "frozen" member
 * is written last from the feature. A malformed record ends the load with a damaged-code refusal
 * that names the feature and leaves the target design as it was.
 */
#include <gtest/gtest.h>

#include "design_file_fixtures.hpp"
#include "torv/model/feature_json.hpp"
#include "torv/model/frozen_result.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// A sketch, then a part feature that names a given body.
struct Timeline {
  // Members initialise in declaration order, so the design exists before the constructor adds to
  // it.
  Design d{sharedRegistry()};
  BodyId plate;
  FeatureId sketch, part;

  Timeline() {
    // The body is added first so its id can be named in the part feature's "bodies" input.
    plate = ok(d.addBody(d.root, box(10), "Plate"));
    // The first origin entry of the first component serves as the sketch's plane.
    sketch = ok(d.addSketch(d.root, d.components[0].origin[0], "Sketch1"));
    // "Boss" is the name the refusal messages below expect for this feature.
    part = ok(d.addFeature("part", d.root, {{"bodies", std::vector<std::uint64_t>{plate.value}}}, "Boss"));
  }
};

// Packs the design afresh on every call, so the parsed document reflects the design as it is at
// that moment.
FileJson documentOf(const Design& d) { return entryJson(packedDesign(d), "design.json"); }

// The design's package with its design.json replaced.
Bytes withDocument(const Design& d, const FileJson& document) {
  // The manifest comes from a fresh pack of the same design, so design.json is the only entry that
  // differs.
  return repacked(d, entryJson(packedDesign(d), "manifest.json"), document);
}

// The feature record of an unknown type, in the order the file gives it.
const char* const kOdd =
    R"({"id":30,"type":"zzz","name":"Odd","component":1,"suppressed":true,"inputs":[7,{"b":"é"}],"extra":null})";

TEST(TimelineFile, FeaturesComeBackInOrderWithTheirRecords) {
  Timeline t;
  const FileJson document = documentOf(t.d);
  ASSERT_EQ(document["features"].size(), 2u);
  const Feature& part = *t.d.feature(t.part);
  // The second record must be exactly what featureToJson writes for the part with the registry's
  // "part" type.
  EXPECT_EQ(document["features"][1], featureToJson(part, *sharedRegistry().find("part")));
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, packedDesign(t.d)));
  EXPECT_TRUE(report.notes.empty());
  ASSERT_EQ(loaded.features.size(), 2u);
  EXPECT_EQ(loaded.features[0].id, t.sketch);
  EXPECT_EQ(loaded.features[1].name, "Boss");
  EXPECT_EQ(loaded.kindOf(t.part.value), ObjectKind::feature);
  EXPECT_EQ(recipeText(loaded), recipeText(t.d));
  // The id counter is carried through the file, so ids issued after loading cannot collide with
  // loaded ones.
  EXPECT_EQ(loaded.ids.value, t.d.ids.value);
}

TEST(TimelineFile, AnUnknownTypeIsKeptAsTheTextItWas) {
  Design d(sharedRegistry());
  FileJson document = documentOf(d);
  document["features"].push_back(FileJson::parse(kOdd));
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, withDocument(d, document)));
  EXPECT_EQ(report.notes, std::vector<std::string>{
                              "\"Odd\" is a \"zzz\" feature, which this program cannot compute. It is kept as it is."});
  ASSERT_EQ(loaded.features.size(), 1u);
  const Feature& odd = loaded.features[0];
  // The stored text matches kOdd byte for byte, including key order and the non-ASCII character.
  EXPECT_EQ(odd.rawJson, kOdd);
  // The record says suppressed true, yet the loaded feature is not suppressed.
  EXPECT_FALSE(odd.suppressed);
  EXPECT_EQ(loaded.kindOf(30), ObjectKind::feature);
  // The counter ends one past the unknown feature's id 30.
  EXPECT_EQ(loaded.ids.value, 31u);
  // Indent -1 with ASCII escaping off keeps "é" as it is, so the dump can be compared with kOdd.
  EXPECT_EQ(documentOf(loaded)["features"][0].dump(-1, ' ', false), kOdd);

  // Edits are not written: the stored text stands for the feature.
  EXPECT_TRUE(ok(loaded.renameFeature(FeatureId(30), "Renamed")));
  // Both calls still report a change; only the in-memory feature is affected.
  EXPECT_TRUE(loaded.setFeatureSuppressed(FeatureId(30), false));
  EXPECT_EQ(documentOf(loaded)["features"][0].dump(-1, ' ', false), kOdd);
}

TEST(TimelineFile, AnUnknownTypesFrozenMemberIsWrittenLastFromTheFeature) {
  Design d(sharedRegistry());
  FileJson document = documentOf(d);
  FileJson odd = FileJson::parse(kOdd);
  // This object is read into the feature's frozen result, which is why its application can be
  // checked below.
  odd["frozen"] = FileJson::parse(R"({"application": "Q 0.9", "kernel": "7.5", "writes": [], "created": []})");
  odd["after"] = 1;
  document["features"].push_back(odd);
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, withDocument(d, document)));
  EXPECT_TRUE(report.notes.empty());
  ASSERT_TRUE(loaded.features[0].frozen);
  EXPECT_EQ(loaded.features[0].frozen->application, "Q 0.9");
  const FileJson written = documentOf(loaded)["features"][0];
  std::vector<std::string> keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
  // "frozen" comes out last even though it was set before "after" in the record that was read.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "name", "component", "suppressed", "inputs", "extra",
                                            "after", "frozen"}));
  EXPECT_EQ(written["frozen"], odd["frozen"]);

  // Unfrozen, the member goes; a text that is not an object gives the four basic members.
  loaded.features[0].frozen.reset();
  // With the frozen result gone, no "frozen" key is written.
  EXPECT_FALSE(documentOf(loaded)["features"][0].contains("frozen"));
  // A stored text that is a JSON array, not an object.
  loaded.features[0].rawJson = "[1]";
  // Only id, type, name and component are written from the feature's own fields; "suppressed" is
  // not among them.
  EXPECT_EQ(documentOf(loaded)["features"][0].dump(), R"({"id":30,"type":"zzz","name":"Odd","component":1})");
}

TEST(TimelineFile, BodiesOfFeaturesNotInTheFileAreLeftOut) {
  Design d(sharedRegistry());
  FileJson document = documentOf(d);
  document["features"].push_back(FileJson::parse(kOdd));
  // Each tuple is a body id, its name, and the id of the feature that made it: 30 is in the file
  // and 77 is not.
  for (auto [id, name, by] : {std::tuple{40, "A", 30}, std::tuple{41, "B", 77}}) {
    FileJson body = FileJson::object();
    body["id"] = id;
    body["name"] = name;
    body["component"] = 1;
    body["visible"] = true;
    body["createdBy"] = by;
    document["bodies"].push_back(body);
  }
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, withDocument(d, document)));
  ASSERT_EQ(report.notes.size(), 2u);
  // The second of the two notes concerns B.
  EXPECT_EQ(report.notes[1], "Body \"B\" was made by a feature that is not in the file; it is left out.");
  ASSERT_EQ(loaded.bodies.size(), 1u);
  EXPECT_EQ(loaded.bodies[0].name, "A");
  // The component lists only the body that was kept.
  EXPECT_EQ(loaded.components[0].bodies, std::vector<BodyId>{BodyId(40)});
  // B's id is not registered at all.
  EXPECT_EQ(loaded.kindOf(41), ObjectKind::none);
  // The unknown feature's result records A as created, taken from the body's createdBy.
  EXPECT_EQ(loaded.cache.at(FeatureId(30)).created, std::vector<BodyId>{BodyId(40)});
}

// Each refusal ends the whole load and leaves the design as it was.
TEST(TimelineFile, RefusalsNameTheFeature) {
  Timeline t;
  const std::string part = std::to_string(t.part.value), sketch = std::to_string(t.sketch.value);
  const struct {
    // Each case receives the features array and the sketch's id, so it can produce a duplicate id.
    void (*spoil)(FileJson& features, std::uint64_t id);
    std::string says;
  } cases[] = {
      {[](FileJson& f, std::uint64_t) { f[1].erase("type"); }, "feature " + part + " has no type"},
      {[](FileJson& f, std::uint64_t id) { f[1]["id"] = id; }, "feature \"Boss\": id " + sketch + " is used twice"},
      {[](FileJson& f, std::uint64_t) { f[1]["id"] = 1; }, "feature \"Boss\": id 1 is used twice"},
      {[](FileJson& f, std::uint64_t id) { f.push_back(FileJson::parse(kOdd)); f[2]["id"] = id; },
       "a feature: id " + sketch + " is used twice"},
      {[](FileJson& f, std::uint64_t) { f.push_back(FileJson::parse(R"({"type": "zzz", "name": "Odd"})")); },
       "a feature has no \"id\""},
      {[](FileJson& f, std::uint64_t) { f.push_back(FileJson::parse(R"({"id": 30, "type": "zzz", "name": 3})")); },
       "feature 30: \"name\" must be text"},
      {[](FileJson& f, std::uint64_t) { f[1]["component"] = 99; },
       "\"Boss\" belongs to a component that is not in the file"},
      {[](FileJson& f, std::uint64_t) { f[1]["id"] = std::uint64_t{1} << 62; },
       "feature \"Boss\": \"id\" must be an id below 4611686018427387904"},
      {[](FileJson& f, std::uint64_t) { f[1]["derived"] = FileJson::object(); },
       "\"Boss\" has no \"chosen\""},
      {[](FileJson& f, std::uint64_t) { f[1]["inputs"].erase("mode"); f[1]["inputs"]["distance"] = nullptr; },
       "\"Boss\": Distance is missing"},
      {[](FileJson& f, std::uint64_t) { f[1]["frozen"] = 3; }, "\"Boss\": \"frozen\" must be an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    FileJson document = documentOf(t.d);
    c.spoil(document["features"], t.sketch.value);
    Design loaded(sharedRegistry());
    // The target is filled and given history first, so a refusal that partly wrote into it would
    // show up in the comparison.
    fillDesign(loaded);
    withHistory(loaded);
    const Before before(loaded);
    // Every message carries the same prefix and a closing full stop around the case's text.
    expectRefusal(DesignFile::unpack(loaded, withDocument(t.d, document)), core::code::damaged,
                  "The file cannot be opened: " + c.says + ".");
    // The design, including its history, must match the snapshot taken before the load.
    EXPECT_EQ(Before(loaded), before);
  }
}

// The record is kept as text, which the JSON library writes recursively:
// one nested beyond any this program writes is refused, not written.
TEST(TimelineFile, AnUnknownTypeNestedTooDeeplyIsRefused) {
  Design d(sharedRegistry());
  FileJson document = documentOf(d);
  FileJson odd = FileJson::parse(kOdd);
  // A placeholder string that is swapped for the deep array in the dumped text below.
  odd["inputs"] = "deep";
  document["features"].push_back(odd);
  std::string text = dumped(document);
  // 100000 opening brackets followed by 100000 closing ones: an array nested 100000 levels deep.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // 6 is the length of "deep" with its quotes.
  text.replace(text.find("\"deep\""), 6, deep);
  // design.json is packed as raw text, so the deep nesting reaches the loader without being built
  // as FileJson.
  const Bytes file =
      packageOf({{"manifest.json", entryText(packedDesign(d), "manifest.json")}, {"design.json", text}});
  Design loaded(sharedRegistry());
  expectRefusal(DesignFile::unpack(loaded, file), core::code::damaged,
                "The file cannot be opened: \"Odd\" is nested too deeply.");
}

TEST(TimelineFile, AnUnknownTypesComponentIsNotLookedUp) {
  Design d(sharedRegistry());
  FileJson document = documentOf(d);
  FileJson odd = FileJson::parse(kOdd);
  // Component 99 is refused for "Boss" in the refusal cases above, but is accepted here.
  odd["component"] = 99;
  document["features"].push_back(odd);
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, withDocument(d, document)));
  // The unknown feature keeps the component id exactly as the file gave it.
  EXPECT_EQ(loaded.features[0].component, ComponentId(99));
}

}  // namespace
}  // namespace torv::kest::model
