/*
 * Tests how a Derive record is written into and read from a design package. The record goes into
 * the "derived" member in design.json, one "derived/<feature>/<index>.brep" entry holds each taken
 * body, and the link goes into refs.json rather than design.json. The Derived fixture attaches a
 * hand-built DerivedData to a "part" feature. Tests pack it with packedDesign and inspect the
 * entries, or rebuild the package with a changed design.json through withFeature and unpack it
 * into a fresh Design. Loose forms must load with defaults. Malformed records must fail with
 * core::code::damaged and leave the target design as it was.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "design_file_fixtures.hpp"
#include "torv/model/derived_data.hpp"

// What Derive features took from other designs, through whole files: the
// "derived" member, the "derived/" shapes and the link in refs.json.
namespace torv::kest::model {
namespace {

using namespace testing;

// A feature that took two bodies (the second empty unless asked), a sketch
// on the XZ plane and a parameter from another design.
struct Derived {
  // Uses sharedRegistry and a "part" feature. The record is attached by hand, so no compute is
  // needed here.
  Design d{sharedRegistry()};
  BodyId plate;
  FeatureId take;
  std::shared_ptr<DerivedData> data = std::make_shared<DerivedData>();

  // The second body defaults to an empty shape. Tests that need it readable pass box(3).
  explicit Derived(geom::Body second = geom::Body()) {
    plate = ok(d.addBody(d.root, box(10), "Plate"));
    take = ok(d.addFeature("part", d.root, {}, "Take"));
    // A relative path, written as is into refs.json.
    data->link = ExternalLink{"../parts/bracket.kxdesign", "0123456789abcdef0123456789abcdef", "s-1"};
    // Two bodies are chosen by name, all sketches are taken, and one parameter is chosen.
    data->chosen.allBodies = false;
    data->chosen.bodies = {"Pin", "Cap"};
    data->chosen.allSketches = true;
    data->chosen.parameters = {"len"};
    data->bodies.push_back(taken("pin-1", "Pin", box(2)));
    // Pin gets one rim list with "r1" and one empty list. Cap gets none, so its "rims" key is left
    // out on write.
    data->bodies[0].rims = {{"r1"}, {}};
    data->bodies.push_back(taken("cap-1", "Cap", std::move(second)));
    sketch::Sketch s;
    (void)ok(s.insertEntity({900, sketch::Line{{0, 0}, {10, 0}}, false, false}));
    // In order: name, plane 1, and a placement with origin {1,2}, angle 0.5 and flipped true. Then
    // the geometry holding entity 900, made 77, and the entity pairs {4,900} and {5,0}.
    data->sketches.push_back(DerivedData::TakenSketch{"Outline", 1, SketchPlacement{{1, 2}, 0.5, true},
                                                      std::make_shared<const sketch::Sketch>(std::move(s)),
                                                      FeatureId(77), {{4, 900}, {5, 0}}});
    // The parameter's made is 0. It is written as 0 and loads, whereas a sketch's made of 0 is
    // refused.
    data->parameters.push_back(DerivedData::TakenParameter{"len", params::kLength, "20 mm", 0});
    d.feature(take)->derived = data;
  }

  // Names the faces with prefix "t". An empty shape gets no face names.
  static DerivedData::TakenBody taken(std::string source, std::string name, geom::Body shape) {
    DerivedData::TakenBody b{std::move(source), std::move(name), std::move(shape), {}, {}};
    b.naming = namingByIndex("t", b.body).faces;
    return b;
  }
  // The package entry for the taken body at index i. With take 3 and i 1 it is "derived/3/1.brep".
  std::string entry(int i) const { return "derived/" + std::to_string(take.value) + "/" + std::to_string(i) + ".brep"; }
};

// Reads the first feature record, which here is Take.
FileJson derivedMember(const Bytes& file) { return entryJson(file, "design.json")["features"][0]["derived"]; }

// Keys in the order the parsed object yields them. The order test depends on FileJson keeping
// write order.
std::vector<std::string> memberKeys(const FileJson& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The package with design.json's feature record changed.
Bytes withFeature(const Derived& t, const std::function<void(FileJson&)>& change) {
  const Bytes file = packedDesign(t.d);
  FileJson document = entryJson(file, "design.json");
  change(document["features"][0]);
  std::vector<std::pair<std::string, std::string>> entries{{"manifest.json", entryText(file, "manifest.json")},
                                                           {"design.json", dumped(document)},
                                                           {"refs.json", entryText(file, "refs.json")}};
  const auto shapes = givenShapes(t.d);
  // givenShapes returns a result, which ok unwraps. The bytes become entry text.
  for (const auto& [name, bytes] : ok(shapes)) entries.emplace_back(name, std::string(bytes.begin(), bytes.end()));
  return packageOf(entries);
}

TEST(DerivedFile, TheMemberIsWrittenInItsOrder) {
  Derived t;
  const FileJson derived = derivedMember(packedDesign(t.d));
  // The link is absent here, and chosen is written in full, including the default allParameters
  // false and an empty sketches list.
  EXPECT_EQ(memberKeys(derived), (std::vector<std::string>{"chosen", "bodies", "sketches", "parameters"}));
  EXPECT_EQ(derived["chosen"].dump(), R"({"allBodies":false,"bodies":["Pin","Cap"],"allSketches":true,"sketches":[],)"
                                      R"("allParameters":false,"parameters":["len"]})");
  EXPECT_EQ(memberKeys(derived["bodies"][0]), (std::vector<std::string>{"source", "name", "naming", "rims"}));
  // Cap's empty rims are not written.
  EXPECT_EQ(memberKeys(derived["bodies"][1]), (std::vector<std::string>{"source", "name", "naming"}));
  EXPECT_EQ(derived["bodies"][0]["rims"].dump(), R"([["r1"],[]])");
  const FileJson& sketch = derived["sketches"][0];
  EXPECT_EQ(memberKeys(sketch), (std::vector<std::string>{"name", "plane", "made", "geometry", "entities"}));
  EXPECT_EQ(sketch["plane"], 1);
  EXPECT_EQ(sketch["made"], 77);
  EXPECT_EQ(sketch["geometry"]["flipped"], true);
  // Entity pairs are written as two-element arrays.
  EXPECT_EQ(sketch["entities"].dump(), "[[4,900],[5,0]]");
  EXPECT_EQ(derived["parameters"][0].dump(), R"({"name":"len","dimension":{"length":1},"value":"20 mm","made":0})");
  EXPECT_FALSE(derived.contains("link"));
}

// Even the empty Cap gets a shape entry. The list of shapes starts with the base Plate, then the
// taken bodies in order.
TEST(DerivedFile, EveryTakenBodyHasItsEntryEvenAnEmptyOne) {
  Derived t;
  const Bytes file = packedDesign(t.d);
  ZipReader zip(file);
  EXPECT_TRUE(zip.readEntry(t.entry(0)));
  EXPECT_TRUE(zip.readEntry(t.entry(1)));
  std::vector<std::string> names;
  for (const auto& [name, body] : givenShapeList(t.d)) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"base/" + std::to_string(t.plate.value) + ".brep", t.entry(0), t.entry(1)}));
}

// refs.json holds the link with the feature id, path, design and stamp. After loading, found is
// empty and the link is neither resolved nor out of date, until it is looked up.
TEST(DerivedFile, ARecordComesBackWithItsLinkFromRefs) {
  Derived t(box(3));
  const Bytes file = packedDesign(t.d);
  EXPECT_EQ(entryText(file, "refs.json"),
            "{\n  \"format\": 1,\n  \"links\": [\n    {\n      \"feature\": " + std::to_string(t.take.value) +
                ",\n      \"path\": \"../parts/bracket.kxdesign\",\n      \"design\": "
                "\"0123456789abcdef0123456789abcdef\",\n      \"stamp\": \"s-1\"\n    }\n  ]\n}\n");
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, file));
  EXPECT_TRUE(report.notes.empty());
  const DerivedData& back = *loaded.feature(t.take)->derived;
  EXPECT_EQ(back.link.path, t.data->link.path);
  EXPECT_EQ(back.link.design, t.data->link.design);
  EXPECT_EQ(back.link.stamp, t.data->link.stamp);
  EXPECT_TRUE(back.link.found.empty());
  EXPECT_FALSE(back.link.resolved || back.link.outOfDate);
  EXPECT_EQ(back.chosen.bodies, t.data->chosen.bodies);
  EXPECT_TRUE(back.chosen.allSketches);
  ASSERT_EQ(back.bodies.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back.bodies[i].source, t.data->bodies[i].source);
    EXPECT_EQ(back.bodies[i].naming, t.data->bodies[i].naming);
    EXPECT_EQ(back.bodies[i].rims, t.data->bodies[i].rims);
    // Both boxes come back as real shapes with six faces.
    EXPECT_EQ(back.bodies[i].body.faceCount(), 6);
  }
  ASSERT_EQ(back.sketches.size(), 1u);
  EXPECT_EQ(back.sketches[0].placement, t.data->sketches[0].placement);
  EXPECT_EQ(back.sketches[0].entities, t.data->sketches[0].entities);
  EXPECT_EQ(back.sketches[0].made, FeatureId(77));
  ASSERT_TRUE(back.sketches[0].geometry && back.sketches[0].geometry->findEntity(900));
  ASSERT_EQ(back.parameters.size(), 1u);
  EXPECT_EQ(back.parameters[0].dimension, params::kLength);
  EXPECT_EQ(back.parameters[0].value, "20 mm");
  // Packing the loaded design again gives the same recipe and the same refs.json text.
  EXPECT_EQ(recipeText(loaded), recipeText(t.d));
  EXPECT_EQ(entryText(packedDesign(loaded), "refs.json"), entryText(file, "refs.json"));
}

// With the cache written, the empty Cap entry cannot be read. The load reports one note, does not
// use the cache, and drops Cap from the record.
TEST(DerivedFile, AnEmptyTakenBodyDoesNotSurviveALoad) {
  Derived t;
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, packedDesign(t.d, SaveOptions{.writeCache = true})));
  EXPECT_EQ(report.notes, (std::vector<std::string>{
                              "A body \"Take\" took (\"Cap\") could not be read from the file; update it from its source."}));
  EXPECT_FALSE(report.cacheUsed);
  ASSERT_EQ(loaded.feature(t.take)->derived->bodies.size(), 1u);
  EXPECT_EQ(loaded.feature(t.take)->derived->bodies[0].name, "Pin");
}

// The package is rebuilt without Pin's entry, so only Cap loads. Writing it again stores Cap at
// index 0, and index 1 is gone.
TEST(DerivedFile, AMissingFirstShapeLeavesTheSecondFirst) {
  Derived t(box(3));
  const Bytes file = packedDesign(t.d);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"manifest.json", "design.json", "refs.json"}) entries.emplace_back(name, entryText(file, name));
  for (const std::string& name : {"base/" + std::to_string(t.plate.value) + ".brep", t.entry(1)})
    entries.emplace_back(name, entryText(file, name));
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, packageOf(entries)));
  ASSERT_EQ(report.notes.size(), 1u);
  ASSERT_EQ(loaded.feature(t.take)->derived->bodies.size(), 1u);
  EXPECT_EQ(loaded.feature(t.take)->derived->bodies[0].name, "Cap");
  const Bytes again = packedDesign(loaded);
  ZipReader zip(again);
  EXPECT_TRUE(zip.readEntry(t.entry(0)));
  EXPECT_FALSE(zip.readEntry(t.entry(1)));
}

// Each case loosens one part of the record and checks the value loaded in its place. A missing
// plane gives 0, an empty dimension object gives a plain number, and missing rims give none.
TEST(DerivedFile, LooseFormsAreTaken) {
  Derived t(box(3));
  const struct {
    std::function<void(FileJson&)> change;
    std::function<void(const DerivedData&)> check;
    const char* what;
  } cases[] = {
      {[](FileJson& f) { f["derived"]["sketches"][0].erase("plane"); },
       [](const DerivedData& d) { EXPECT_EQ(d.sketches[0].plane, 0); }, "a sketch without a plane"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["entities"] = FileJson::array(); },
       [](const DerivedData& d) { EXPECT_TRUE(d.sketches[0].entities.empty()); }, "no entities"},
      {[](FileJson& f) { f["derived"]["parameters"][0]["dimension"] = FileJson::parse(R"({"length": 1, "time": -2})"); },
       [](const DerivedData& d) { EXPECT_EQ(d.parameters[0].dimension, (params::Dimension{1, 0, 0, -2})); },
       "a dimension of length and time"},
      {[](FileJson& f) { f["derived"]["parameters"][0]["dimension"] = FileJson::object(); },
       [](const DerivedData& d) { EXPECT_TRUE(d.parameters[0].dimension.isNumber()); }, "a plain number"},
      {[](FileJson& f) { f["derived"]["bodies"][0].erase("rims"); },
       [](const DerivedData& d) { EXPECT_TRUE(d.bodies[0].rims.empty()); }, "no rims"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Design loaded(sharedRegistry());
    (void)ok(DesignFile::unpack(loaded, withFeature(t, c.change)));
    c.check(*loaded.feature(t.take)->derived);
  }
}

// Each case spoils one field and expects the exact message, with the feature's name where the code
// gives it. A plane of 3 or -1 is outside the origin planes. A plane of 1.5, "XY" or 101 is
// expected to fail with the dimension-power message.
TEST(DerivedFile, MalformedRecordsAreRefusedNamingTheFeature) {
  Derived t(box(3));
  const char* const tooSmall = "a dimension's powers must be small whole numbers";
  const std::vector<std::pair<std::function<void(FileJson&)>, std::string>> cases = {
      {[](FileJson& f) { f["derived"] = 4; }, "\"Take\": \"derived\" must be an object"},
      {[](FileJson& f) { f["derived"].erase("chosen"); }, "\"Take\" has no \"chosen\""},
      {[](FileJson& f) { f["derived"]["chosen"]["bodies"][1] = 3; }, "\"Take\": what is chosen is named by text"},
      {[](FileJson& f) { f["derived"]["chosen"]["allBodies"] = "yes"; }, "\"Take\": \"allBodies\" must be true or false"},
      {[](FileJson& f) { f["derived"]["bodies"][0]["naming"][0] = "t#0"; }, "\"Take\": names must be lists of tags"},
      {[](FileJson& f) { f["derived"]["bodies"][0]["rims"][0] = FileJson::array({1}); },
       "\"Take\": names must be lists of tags"},
      {[](FileJson& f) { f["derived"]["bodies"][1]["naming"].erase(0); },
       "\"Take\": the names of \"Cap\" do not fit its shape"},
      {[](FileJson& f) { f["derived"]["bodies"][0].erase("source"); }, "\"Take\" has no \"source\""},
      {[](FileJson& f) { f["derived"]["sketches"][0]["name"] = 5; }, "\"Take\": \"name\" must be text"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["plane"] = 3; }, "\"Take\": a sketch taken lies on an origin plane"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["plane"] = -1; }, "\"Take\": a sketch taken lies on an origin plane"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["plane"] = 1.5; }, tooSmall},
      {[](FileJson& f) { f["derived"]["sketches"][0]["plane"] = "XY"; }, tooSmall},
      {[](FileJson& f) { f["derived"]["sketches"][0]["plane"] = 101; }, tooSmall},
      {[](FileJson& f) { f["derived"]["sketches"][0]["made"] = 0; }, "\"Take\": \"made\" must be an id"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["entities"] = FileJson::parse("[[4, 9], [5]]"); },
       "\"Take\": entities are pairs of ids"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["entities"][0][1] = -2; }, "\"Take\" must be an id"},
      {[](FileJson& f) { f["derived"]["sketches"][0]["geometry"]["angle"] = "x"; },
       "\"Take\": a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {[](FileJson& f) { f["derived"]["parameters"][0]["made"] = -1; }, "\"Take\" must be an id"},
      {[](FileJson& f) { f["derived"]["parameters"][0]["dimension"] = 1; }, "\"Take\": \"dimension\" must be an object"},
      {[](FileJson& f) { f["derived"]["parameters"][0]["value"] = 20; }, "\"Take\": \"value\" must be text"},
  };
  for (const auto& [spoil, says] : cases) {
    SCOPED_TRACE(says);
    Design loaded(sharedRegistry());
    // The design gets history first, so the check afterwards also covers that a failed load leaves
    // its history untouched.
    withHistory(loaded);
    const Before before(loaded);
    expectRefusal(DesignFile::unpack(loaded, withFeature(t, spoil)), core::code::damaged,
                  "The file cannot be opened: " + says + ".");
    // A failed unpack must leave the target design exactly as it was before.
    EXPECT_EQ(Before(loaded), before);
  }
}

}  // namespace
}  // namespace torv::kest::model
