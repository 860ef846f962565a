/*
 * Tests how a feature's frozen result, the bodies it wrote kept as stored shapes instead of being
 * computed, is saved into and read back from a packed design file. The Frozen fixture builds one
 * such feature. The tests list the shape entries the file gets, check the member's key order and
 * shape indices, and read the packed design back whole. They also drop a shape entry and spoil
 * single members of design.json to see each refusal.
 */
#include <gtest/gtest.h>

#include <memory>

#include "design_file_fixtures.hpp"
#include "torv/model/compat.hpp"
#include "torv/model/frozen_result.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// A part feature that made two bodies and is frozen to three made bodies,
// the second of them removed (an empty shape), with one replacement.
struct Frozen {
  // Every test builds its own design from the shared registry, so spoiling one cannot affect
  // another.
  Design d{sharedRegistry()};
  FeatureId part;
  BodyId plate, first, second;
  std::shared_ptr<FrozenResult> result = std::make_shared<FrozenResult>();

  Frozen() {
    // Plate is a given body, the only base shape the file stores.
    plate = ok(d.addBody(d.root, box(10), "Plate"));
    part = ok(d.addFeature("part", d.root, {}, "Boss"));
    // Bodies made by the part, added straight to the records with `part` as their creator.
    first = addBody(d, d.root, box(1), part);
    second = addBody(d, d.root, box(1), part);
    result->application = "Quorvane 0.9";
    result->kernel = "7.5.0";
    // Three writes: first becomes a 2-size box, plate becomes an empty shape, and second becomes a
    // 3-size box. Only the third gets rims.
    result->writes = {made(first, box(2)), made(plate, geom::Body()), made(second, box(3))};
    result->writes[2].naming.rims = {{"r"}};
    result->created = {first, second};
    // First stands in for body 7 at the place reached through occurrences 5 then 6.
    result->replaces = {AssemblyReplacement{first, {OccurrenceId(5), OccurrenceId(6)}, BodyId(7), {}}};
    EXPECT_TRUE(setFrozenResult(d, part, result));
  }

  static MadeBody made(BodyId id, geom::Body shape) {
    // Names faces by index with the tag "f" followed by the body id, so each write's names fit its
    // own shape.
    return MadeBody{id, shape, namingByIndex("f" + std::to_string(id.value), shape)};
  }
};

std::vector<std::string> namesOf(const std::vector<std::pair<std::string, geom::Body>>& list) {
  std::vector<std::string> names;
  for (const auto& [name, body] : list) names.push_back(name);
  return names;
}

// The part is the only feature, so features[0] is its entry.
FileJson frozenMember(const Bytes& file) { return entryJson(file, "design.json")["features"][0]["frozen"]; }

TEST(GivenShapes, BaseBodiesThenFrozenShapesWithoutEmptyOnes) {
  Frozen f;
  (void)addBody(f.d, f.d.root, geom::Body());
  const std::string part = std::to_string(f.part.value);
  // Base shapes come first, then frozen shapes numbered in write order with the empty one skipped:
  // writes[0] is 0.brep and writes[2] is 1.brep.
  EXPECT_EQ(namesOf(givenShapeList(f.d)),
            (std::vector<std::string>{"base/" + std::to_string(f.plate.value) + ".brep", "frozen/" + part + "/0.brep",
                                      "frozen/" + part + "/1.brep"}));
  // givenShapes gives the same three names, each with shape data.
  const auto saved = ok(givenShapes(f.d));
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[2].first, "frozen/" + part + "/1.brep");
  EXPECT_FALSE(saved[2].second.empty());
}

TEST(FrozenFile, TheMemberIsWrittenInItsOrder) {
  Frozen f;
  const FileJson frozen = frozenMember(packedDesign(f.d));
  std::vector<std::string> keys;
  for (auto it = frozen.begin(); it != frozen.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"application", "kernel", "writes", "created", "replaces"}));
  // "shape" holds the index of the entry in frozen/<part>/, or null for the empty shape, which has
  // no entry.
  EXPECT_EQ(frozen["writes"][0]["shape"], 0);
  EXPECT_TRUE(frozen["writes"][1]["shape"].is_null());
  EXPECT_EQ(frozen["writes"][2]["shape"], 1);
  std::vector<std::string> entry;
  for (auto it = frozen["writes"][2].begin(); it != frozen["writes"][2].end(); ++it) entry.push_back(it.key());
  // Only writes that have rims get a "rims" key.
  EXPECT_EQ(entry, (std::vector<std::string>{"body", "naming", "rims", "shape"}));
  // Each replacement is written with its made body first, then the occurrence path and the
  // original body.
  EXPECT_EQ(frozen["replaces"].dump(),
            R"([{"made":)" + std::to_string(f.first.value) + R"(,"path":[5,6],"original":7}])");
}

TEST(FrozenFile, AFrozenResultComesBackWhole) {
  Frozen f;
  Design loaded(sharedRegistry());
  // Reading back needs the same registry so the part's type is known. A whole result gives no
  // notes.
  const LoadReport report = ok(DesignFile::unpack(loaded, packedDesign(f.d)));
  EXPECT_TRUE(report.notes.empty());
  const Feature* part = loaded.feature(f.part);
  ASSERT_TRUE(part && part->frozen);
  const FrozenResult& back = *part->frozen;
  EXPECT_EQ(back.application, "Quorvane 0.9");
  EXPECT_EQ(back.kernel, "7.5.0");
  EXPECT_EQ(back.created, f.result->created);
  ASSERT_EQ(back.writes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.writes[i].id, f.result->writes[i].id);
    EXPECT_EQ(back.writes[i].naming, f.result->writes[i].naming);
    // Shapes are compared by face count.
    EXPECT_EQ(back.writes[i].shape.faceCount(), f.result->writes[i].shape.faceCount());
  }
  // The null shape index reads back as an empty shape.
  EXPECT_TRUE(back.writes[1].shape.isEmpty());
  ASSERT_EQ(back.replaces.size(), 1u);
  EXPECT_EQ(back.replaces[0].body, f.first);
  EXPECT_EQ(back.replaces[0].path, (std::vector<OccurrenceId>{OccurrenceId(5), OccurrenceId(6)}));
  EXPECT_EQ(back.replaces[0].replaced, BodyId(7));
  // The recipe text of the loaded design equals that of the saved one.
  EXPECT_EQ(recipeText(loaded), recipeText(f.d));
}

TEST(FrozenFile, AMissingShapeEntryDropsTheFrozenResultWithANote) {
  Frozen f;
  const Bytes file = packedDesign(f.d);
  const std::string part = std::to_string(f.part.value);
  std::vector<std::pair<std::string, std::string>> entries;
  // Every entry except frozen/<part>/1.brep, the shape of the third write.
  const std::vector<std::string> kept{"manifest.json", "design.json",
                                      "base/" + std::to_string(f.plate.value) + ".brep", "frozen/" + part + "/0.brep"};
  for (const std::string& name : kept) entries.emplace_back(name, entryText(file, name));
  Design loaded(sharedRegistry());
  // A missing shape entry does not fail the load.
  const LoadReport report = ok(DesignFile::unpack(loaded, packageOf(entries)));
  // The note quotes the feature's name, and the feature keeps no frozen result, so it is computed
  // again.
  EXPECT_EQ(report.notes, std::vector<std::string>{
                              "What \"Boss\" was frozen with could not be read from the file; it is computed again."});
  EXPECT_FALSE(loaded.feature(f.part)->frozen);
}

TEST(FrozenFile, MalformedMembersAreRefused) {
  Frozen f;
  const struct {
    void (*spoil)(FileJson& frozen);
    const char* says;
  } cases[] = {
      {[](FileJson& j) { j["writes"][0]["naming"].push_back(FileJson::array()); },
       "\"Boss\": the names of what it was frozen with do not fit its shape"},
      {[](FileJson& j) { j["writes"][0]["naming"][0] = "f"; }, "\"Boss\": names must be lists of tags"},
      {[](FileJson& j) { j["writes"][0].erase("shape"); }, "\"Boss\" has no \"shape\""},
      {[](FileJson& j) { j["writes"][0]["body"] = 0; }, "\"Boss\": \"body\" must be an id"},
      {[](FileJson& j) { j.erase("kernel"); }, "\"Boss\" has no \"kernel\""},
      {[](FileJson& j) { j.erase("created"); }, "\"Boss\" has no \"created\""},
      {[](FileJson& j) { j["created"] = FileJson::object(); }, "\"Boss\": \"created\" must be a list"},
      {[](FileJson& j) { j["created"] = FileJson::array({-1}); }, "\"Boss\" must be an id"},
      {[](FileJson& j) { j["replaces"][0]["path"] = FileJson::array(); },
       "\"Boss\": a body stands in for another without a place"},
      {[](FileJson& j) { j["replaces"][0]["path"] = FileJson::array({-1}); }, "\"Boss\" must be an id"},
      {[](FileJson& j) { j["replaces"][0]["path"] = 5; }, "\"Boss\": \"path\" must be a list"},
      {[](FileJson& j) { j["replaces"][0].erase("original"); }, "\"Boss\" has no \"original\""},
  };
  // One packed file and manifest are shared by all cases; each case spoils a fresh copy of
  // design.json and repacks it.
  const Bytes file = packedDesign(f.d);
  const FileJson manifest = entryJson(file, "manifest.json");
  for (const auto& c : cases) {
    // Each spoiled member must fail the whole load with code damaged, and the message wraps the
    // reader's text in "The file cannot be opened: " … ".".
    SCOPED_TRACE(c.says);
    FileJson document = entryJson(file, "design.json");
    c.spoil(document["features"][0]["frozen"]);
    Design loaded(sharedRegistry());
    expectRefusal(DesignFile::unpack(loaded, repacked(f.d, manifest, document)), core::code::damaged,
                  std::string("The file cannot be opened: ") + c.says + ".");
  }
}

TEST(FrozenFile, RimsOfAnyLengthAndEmptyListsAreTaken) {
  Frozen f;
  const Bytes file = packedDesign(f.d);
  FileJson document = entryJson(file, "design.json");
  FileJson& frozen = document["features"][0]["frozen"];
  // Rims lists of any count, including empty ones, are accepted.
  frozen["writes"][2]["rims"] = FileJson::parse(R"([[], ["a", "b"], [], []])");
  // An empty created list is allowed.
  frozen["created"] = FileJson::array();
  // The empty shape of writes[1] still accepts a naming of one empty tag list.
  frozen["writes"][1]["naming"] = FileJson::parse("[[]]");
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, repacked(f.d, entryJson(file, "manifest.json"), document)));
  const FrozenResult& back = *loaded.feature(f.part)->frozen;
  EXPECT_EQ(back.writes[2].naming.rims.size(), 4u);
  EXPECT_TRUE(back.created.empty());
  // That naming reads back as one face with no tags.
  EXPECT_EQ(back.writes[1].naming.faces, std::vector<TagList>{TagList{}});
}

}  // namespace
}  // namespace torv::kest::model
