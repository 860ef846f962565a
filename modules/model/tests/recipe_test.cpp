/*
 * Checks that a design survives being packed to a file and unpacked again, and that a spoiled
 * design.json is refused with a message naming what is wrong. recipeOf packs a design and parses
 * its manifest.json and design.json entries back into JSON. A test then edits that JSON, and
 * loadInto repacks it with the source design's shapes and unpacks it into a fresh Design. ok()
 * unwraps a successful result, and expectRefusal checks an error's code and text. Expected ids
 * such as 9, 19 and 20 come from what fillDesign builds.
 */
#include <gtest/gtest.h>

#include "design_file_fixtures.hpp"

namespace torv::kest::model {
namespace {

using namespace testing;

// The two JSON entries of one packed design, held by value so a test can edit them freely before
// loading.
struct Recipe {
  FileJson manifest;
  FileJson document;
};

// Packs the design once and reads both entries from that same package, so the manifest and the
// document always belong to the same save.
Recipe recipeOf(const Design& d) {
  const Bytes file = packedDesign(d);
  return {entryJson(file, "manifest.json"), entryJson(file, "design.json")};
}

// Loads the recipe, with the source design's given shapes, into a new design.
core::Result<LoadReport> loadInto(Design& d, const Design& source, const Recipe& r) {
  // Only the JSON comes from r; the shape entries still come from source. A test can therefore
  // spoil design.json alone and still have real geometry to load.
  return DesignFile::unpack(d, repacked(source, r.manifest, r.document));
}

// Linear search on each element's "id". When nothing matches, a non-fatal test failure is recorded
// and the first element is returned, so the caller still gets a reference to work with.
FileJson& elementWithId(FileJson& list, std::uint64_t id) {
  for (FileJson& e : list)
    if (e["id"] == id) return e;
  ADD_FAILURE() << "no element with id " << id;
  return list[0];
}

// fillDesign's parameters already hold ids 9 and 10, and the new parameter takes id 22. The dump()
// comparisons check exact text, so they test member order as well as content.
TEST(Recipe, SettingsPropertiesAndParametersAreWrittenInTheirOrder) {
  Design d(sharedRegistry());
  fillDesign(d);
  const std::uint64_t load =
      ok(d.parameters.add(params::Parameter::user, "load", params::Dimension{1, 0, 1, -2}, "5 N", ""));
  (void)ok(d.parameters.setUnit(load, params::unitBySymbol("N")));
  const FileJson document = recipeOf(d).document;
  EXPECT_EQ(document["settings"].dump(),
            R"({"length":"mm","angle":"deg","mass":"kg","time":"s","precision":3,"materialLibrary":"",)"
            R"("drawingStandard":"iso"})");
  EXPECT_EQ(document["properties"].dump(),
            R"({"author":"Ann","partNumber":"P-7","description":"A bracket","custom":{"a":"1","b":"2"}})");
  EXPECT_EQ(document["parameters"][0].dump(),
            R"({"id":9,"name":"width","kind":"user","dimension":{"length":1},"expression":"20 mm",)"
            R"("comment":"outer","favourite":true})");
  // Dimension {1, 0, 1, -2} is written as {"length":1,"mass":1,"time":-2}: the zero power is left
  // out. count's empty dimension is written as {}.
  EXPECT_EQ(document["parameters"][1].dump(),
            R"({"id":10,"name":"count","kind":"model","dimension":{},"expression":"width / 5 mm"})");
  EXPECT_EQ(document["parameters"][2].dump(),
            R"({"id":22,"name":"load","kind":"user","dimension":{"length":1,"mass":1,"time":-2},"expression":"5 N",)"
            R"("unit":"N"})");
  // The expected key list is not alphabetical, so FileJson keeps insertion order here. The loop
  // therefore checks the order in which the writer emits the top-level members.
  std::vector<std::string> keys;
  for (auto it = document.begin(); it != document.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "nextId", "root", "settings", "properties", "parameters",
                                            "components", "occurrences", "bodies", "materials", "features"}));
}

// With nothing added, the lists are still written, as empty arrays. "materials" is the exception
// and is left out entirely.
TEST(Recipe, AnEmptyDesignWritesItsListsEmpty) {
  Design d(sharedRegistry());
  const FileJson document = recipeOf(d).document;
  EXPECT_EQ(document["parameters"], FileJson::array());
  EXPECT_EQ(document["occurrences"], FileJson::array());
  EXPECT_EQ(document["bodies"], FileJson::array());
  EXPECT_EQ(document["features"], FileJson::array());
  EXPECT_FALSE(document.contains("materials"));
  // The empty file must also load, giving a design with no parameters.
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, packedDesign(d)));
  EXPECT_TRUE(loaded.parameters.parameters().empty());
}

// The custom properties are put into the file as b then a. After one load and one save they come
// out as a then b.
TEST(Recipe, CustomPropertiesComeBackSortedByName) {
  Design d(sharedRegistry());
  Recipe r = recipeOf(d);
  r.document["properties"]["custom"] = FileJson::parse(R"({"b": "2", "a": "1"})");
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  EXPECT_EQ(recipeOf(loaded).document["properties"]["custom"].dump(), R"({"a":"1","b":"2"})");
}

// The id counter after a load is the larger of "nextId" and one past the highest id in the file.
// The 31 parameters take ids 9 to 39 and the body takes 40. So nextId 0 gives 41, 500 gives 500,
// and 12 (too low) is raised to 41.
TEST(Recipe, TheCounterEndsPastEveryIdAndNextId) {
  Design d(sharedRegistry());
  for (int i = 0; i < 31; ++i)
    (void)ok(d.parameters.add(params::Parameter::user, "p" + std::to_string(i), params::kNumber, "1", ""));
  ASSERT_EQ(d.parameters.parameters().back().id, 39u);
  (void)ok(d.addBody(d.root, box(1), "B"));  // id 40
  Recipe r = recipeOf(d);
  for (auto [nextId, counter] : {std::pair{0, 41}, std::pair{500, 500}, std::pair{12, 41}}) {
    SCOPED_TRACE(nextId);
    r.document["nextId"] = nextId;
    Design loaded(sharedRegistry());
    (void)ok(loadInto(loaded, d, r));
    // allocateId hands out the counter's current value, so the counter always holds the next free
    // id, not the last one used.
    EXPECT_EQ(loaded.ids.value, static_cast<std::uint64_t>(counter));
    EXPECT_EQ(loaded.allocateId(ObjectKind::body), static_cast<std::uint64_t>(counter));
  }
}

// A transform is sixteen numbers stored row by row. A translation of (10, 20, 30) therefore sits
// at indices 3, 7 and 11, with 1 at index 15.
TEST(Recipe, TransformsAreWrittenRowAfterRow) {
  Design d(sharedRegistry());
  fillDesign(d);
  const std::string written = recipeText(d);
  // The raw pretty-printed text is searched, so the eight-space indent and the one-number-per-line
  // layout are part of what is checked.
  EXPECT_NE(written.find("\"transform\": [\n        1.0,\n        0.0,\n        0.0,\n        10.0,"), std::string::npos);
  const FileJson transform = recipeOf(d).document["occurrences"][0]["transform"];
  EXPECT_EQ(transform[3], 10.0);
  EXPECT_EQ(transform[7], 20.0);
  EXPECT_EQ(transform[11], 30.0);
  EXPECT_EQ(transform[15], 1.0);
  Design loaded(sharedRegistry());
  (void)ok(DesignFile::unpack(loaded, packedDesign(d)));
  EXPECT_EQ(loaded.occurrences[0].transform, math::Matrix4::translation({10, 20, 30}));
}

TEST(Recipe, OccurrenceLooksAndFlexiblePlaces) {
  Design d(sharedRegistry());
  fillDesign(d);
  Occurrence& o = d.occurrences[0];
  // A default look writes no "look" member. Changing only the opacity writes only {"opacity":0.5}.
  EXPECT_FALSE(recipeOf(d).document["occurrences"][0].contains("look"));
  o.look.opacity = 0.5;
  EXPECT_EQ(recipeOf(d).document["occurrences"][0]["look"].dump(), R"({"opacity":0.5})");
  // Making the occurrence flexible writes "flexible": true and an empty "inner" list.
  ASSERT_TRUE(d.setFlexible(o.id, true));
  FileJson written = recipeOf(d).document["occurrences"][0];
  EXPECT_EQ(written["flexible"], true);
  EXPECT_EQ(written["inner"], FileJson::array());

  // Inner places without "flexible" are read, then left out of the next save.
  Recipe r = recipeOf(d);
  // The element is edited in place, so the changes below land in r.document.
  FileJson& element = r.document["occurrences"][0];
  element.erase("flexible");
  element["inner"] = FileJson::parse(R"([{"occurrence": 77, "transform": [1,0,0,5, 0,1,0,0, 0,0,1,0, 0,0,0,1]}])");
  // This look is read back with rgb 0. On the next save, opacity 1 is not written again.
  element["look"] = FileJson::parse(R"({"rgb": 16777216, "opacity": 1})");
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  const Occurrence& read = loaded.occurrences[0];
  // The inner place is read even though "flexible" is gone, with its occurrence id 77 and its
  // translation (5, 0, 0).
  EXPECT_FALSE(read.flexible);
  ASSERT_EQ(read.inner.size(), 1u);
  EXPECT_EQ(read.inner[0].occurrence.value, 77u);
  EXPECT_EQ(read.inner[0].transform, math::Matrix4::translation({5, 0, 0}));
  EXPECT_EQ(read.look.rgb, 0u);
  FileJson again = recipeOf(loaded).document["occurrences"][0];
  EXPECT_FALSE(again.contains("inner"));
  EXPECT_EQ(again["look"].dump(), R"({"rgb":0})");
  // Clearing flexibility empties the inner places.
  ASSERT_TRUE(loaded.setFlexible(read.id, false));
  EXPECT_TRUE(loaded.occurrences[0].inner.empty());
}

// Occurrence names are given as "<component>:<n>" in the order the occurrences appear in the file.
// Swapping the two entries makes the second-placed occurrence "Bracket:1", and it also reorders
// the root's occurrence list.
TEST(Recipe, OccurrencesAreNamedByTheirComponentInFileOrder) {
  Design d(sharedRegistry());
  const OccurrenceId first = ok(d.addComponent(d.root, "Bracket", {}));
  const ComponentId bracket = d.findOccurrence(first)->component;
  const OccurrenceId second = ok(d.placeComponent(d.root, bracket, math::Matrix4::translation({1, 0, 0})));
  Recipe r = recipeOf(d);
  std::swap(r.document["occurrences"][0], r.document["occurrences"][1]);
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  EXPECT_EQ(loaded.findOccurrence(second)->name, "Bracket:1");
  EXPECT_EQ(loaded.findOccurrence(first)->name, "Bracket:2");
  EXPECT_EQ(loaded.findComponent(d.root)->occurrences, (std::vector<OccurrenceId>{second, first}));
  // Loading also rebuilds the id-to-kind table for occurrences, components and origin ids. Index 4
  // of a component's origin is an origin axis.
  EXPECT_EQ(loaded.kindOf(first.value), ObjectKind::occurrence);
  EXPECT_EQ(loaded.kindOf(bracket.value), ObjectKind::component);
  EXPECT_EQ(loaded.kindOf(loaded.findComponent(bracket)->origin[4]), ObjectKind::originAxis);
}

TEST(Recipe, AGivenBodyWithoutItsShapeLoadsEmptyWithANote) {
  Design d(sharedRegistry());
  const BodyId b = ok(d.addBody(d.root, box(3), "B"));
  Recipe r = recipeOf(d);
  // Only the two JSON entries are packaged, so the given body's shape entry is absent from the
  // file.
  const Bytes withoutShape = packageOf({{"manifest.json", dumped(r.manifest)}, {"design.json", dumped(r.document)}});
  Design loaded(sharedRegistry());
  const LoadReport report = ok(DesignFile::unpack(loaded, withoutShape));
  EXPECT_EQ(report.notes,
            std::vector<std::string>{"The shape of body \"B\" could not be read from the file; the body is empty."});
  ASSERT_NE(loaded.findBody(b), nullptr);
  // The body is still loaded, with an empty shape, and the missing shape is reported as a note
  // rather than as a refusal.
  EXPECT_TRUE(loaded.findBody(b)->shape.isEmpty());
  // Saved again, it has no shape to write, so the note comes back.
  EXPECT_TRUE(givenShapeList(loaded).empty());
  Design again(sharedRegistry());
  EXPECT_EQ(ok(DesignFile::unpack(again, packedDesign(loaded))).notes, report.notes);

  // An entry under base/<id>.brep whose content cannot be read as a shape gives the same note as a
  // missing entry.
  const Bytes damaged = packageOf({{"manifest.json", dumped(r.manifest)}, {"design.json", dumped(r.document)},
                                   {"base/" + std::to_string(b.value) + ".brep", "TORVBREP and nothing more"}});
  EXPECT_EQ(ok(DesignFile::unpack(again, damaged)).notes, report.notes);
}

// "naming" needs one tag list per face: box(3) has six faces, so six lists load and are written
// back unchanged. Five lists are refused. With no "naming" at all, faces get the tags "b<body
// id>#<face index>".
TEST(Recipe, GivenNamesMustFitTheShape) {
  Design d(sharedRegistry());
  const BodyId b = ok(d.addBody(d.root, box(3), "B"));
  Recipe r = recipeOf(d);
  FileJson& body = r.document["bodies"][0];
  body["naming"] = FileJson::parse(R"([["f0"], ["f1"], ["f2"], ["f3"], ["f4"], ["f5", "x"]])");
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  EXPECT_EQ(loaded.findBody(b)->naming.faces[5], (TagList{"f5", "x"}));
  EXPECT_EQ(recipeOf(loaded).document["bodies"][0]["naming"], body["naming"]);

  // Erasing index 5 leaves five lists for six faces.
  body["naming"].erase(5);
  expectRefusal(loadInto(loaded, d, r), core::code::damaged,
                "The file cannot be opened: body \"B\": \"naming\" does not fit its shape.");
  body.erase("naming");
  (void)ok(loadInto(loaded, d, r));
  EXPECT_EQ(loaded.findBody(b)->naming.faces[0], (TagList{"b" + std::to_string(b.value) + "#0"}));
}

// bodies[1] is Pin. Removing its "given" and pointing "createdBy" at id 4242, which no feature
// has, makes it a made body with no maker.
TEST(Recipe, AMadeBodyWhoseFeatureIsMissingIsDroppedWithANote) {
  Design d(sharedRegistry());
  fillDesign(d);
  Recipe r = recipeOf(d);
  FileJson& pin = r.document["bodies"][1];
  pin.erase("given");
  pin["createdBy"] = 4242;
  Design loaded(sharedRegistry());
  const LoadReport report = ok(loadInto(loaded, d, r));
  EXPECT_EQ(report.notes, std::vector<std::string>{
                              "Body \"Pin\" was made by a feature that is not in the file; it is left out."});
  // Only Plate remains. Bracket lists no bodies, and Pin's id is not known to the loaded design at
  // all.
  ASSERT_EQ(loaded.bodies.size(), 1u);
  const Component* bracket = loaded.findComponent(ComponentId(r.document["components"][1]["id"].get<std::uint64_t>()));
  ASSERT_NE(bracket, nullptr);
  EXPECT_TRUE(bracket->bodies.empty());
  EXPECT_EQ(loaded.kindOf(pin["id"].get<std::uint64_t>()), ObjectKind::none);
}

// One spoiled member per row of a good design.json.
TEST(Recipe, RefusalsNameWhatIsWrongAndWhere) {
  Design d(sharedRegistry());
  fillDesign(d);
  const std::uint64_t plate = d.bodies[0].id.value, occurrence = d.occurrences[0].id.value;
  using Spoil = std::function<void(FileJson&)>;
  // Each case spoils one member of a good document and pairs it with the text expected after "The
  // file cannot be opened: ". Precision 3.5 is refused here, while 3.0 is accepted in a later
  // test.
  const std::vector<std::pair<Spoil, std::string>> cases = {
      {[](FileJson& j) { j.erase("settings"); }, "design.json has no \"settings\""},
      {[](FileJson& j) { j["settings"]["length"] = "deg"; }, "settings: \"deg\" is not a unit of length"},
      {[](FileJson& j) { j["settings"]["precision"] = 3.5; }, "settings: the precision must be from 0 to 12"},
      {[](FileJson& j) { j["settings"]["precision"] = -1; }, "settings: the precision must be from 0 to 12"},
      {[](FileJson& j) { j["settings"]["precision"] = 13; }, "settings: the precision must be from 0 to 12"},
      {[](FileJson& j) { j["settings"]["drawingStandard"] = "din"; },
       "settings: the drawing standard must be iso or asme"},
      {[](FileJson& j) { j["properties"]["custom"] = FileJson::array(); }, "properties: \"custom\" must be an object"},
      {[](FileJson& j) { j["properties"]["custom"]["n"] = 3; }, "properties: custom property \"n\" must be text"},
      {[](FileJson& j) { j["components"][0]["name"] = ""; }, "a component has no name"},
      {[](FileJson& j) { j["components"][1]["origin"].erase(6); },
       "component \"Bracket\": the origin must have seven ids"},
      {[](FileJson& j) { j["components"][1]["origin"][6] = 0; }, "component \"Bracket\": an origin id is missing"},
      {[](FileJson& j) { j["components"][1]["origin"][6] = 2; }, "component \"Bracket\": id 2 is used twice"},
      {[](FileJson& j) { j["components"][1]["originVisible"] = FileJson::array({true}); },
       "component \"Bracket\": \"originVisible\" must be seven true or false"},
      {[](FileJson& j) { j["components"][1]["bom"] = "Normal"; },
       "component \"Bracket\": \"Normal\" is not a BOM structure"},
      {[](FileJson& j) { j["root"] = 99; }, "the design has no root component"},
      {[](FileJson& j) { j["occurrences"][0]["parent"] = 99; }, "occurrence 19 refers to a component that is not in the file"},
      {[](FileJson& j) { j["occurrences"][0]["component"] = 1; }, "occurrence 19 places the design inside itself"},
      {[](FileJson& j) { j["occurrences"][0]["transform"].erase(0); },
       "occurrence 19: the transform must have sixteen numbers"},
      {[](FileJson& j) { j["occurrences"][0]["transform"][2] = "x"; }, "occurrence 19: a transform entry must be a number"},
      {[](FileJson& j) { j["occurrences"][0]["inner"] = FileJson::parse(R"([{"occurrence": 3, "transform": [1]}])"); },
       "occurrence 19: an inner place must have sixteen numbers"},
      {[](FileJson& j) { j["occurrences"][0]["look"] = 1; }, "occurrence 19: \"look\" must be an object"},
      {[](FileJson& j) { j["occurrences"][0]["look"] = FileJson::parse(R"({"opacity": 1.5})"); },
       "occurrence 19: the opacity, the metalness and the roughness must be from 0 to 1"},
      {[](FileJson& j) { j["occurrences"][0]["look"] = FileJson::parse(R"({"rgb": -1})"); },
       "occurrence 19: \"rgb\" must be an id"},
      {[](FileJson& j) { j["occurrences"] = FileJson::array(); }, "component \"Bracket\" is not placed anywhere"},
      {[](FileJson& j) { j["materials"].push_back(j["materials"][0]); }, "material Steel is in the file twice"},
      {[](FileJson& j) { j["materials"][0]["density"] = -1; }, "Material \"Steel\": the density must be above zero"},
      {[](FileJson& j) { j["bodies"][0]["name"] = ""; }, "a body has no name"},
      {[](FileJson& j) { j["bodies"][0]["component"] = 99; },
       "body \"Plate\" belongs to a component that is not in the file"},
      {[](FileJson& j) { j["bodies"][0]["opacity"] = 1.5; }, "body \"Plate\": the opacity must be from 0 to 1"},
      {[](FileJson& j) { j["bodies"][0]["roughness"] = -0.1; },
       "body \"Plate\": the metalness and the roughness must be from 0 to 1"},
      {[](FileJson& j) { j["bodies"][0]["faces"][0] = 5; }, "body \"Plate\": a face's appearance is not an object"},
      {[](FileJson& j) { j["bodies"][0]["faces"][0]["face"] = FileJson::array({1}); },
       "body \"Plate\": a face's appearance: a face is named by its tags, as text"},
      {[](FileJson& j) { j["bodies"][0]["faces"][0]["face"] = FileJson::array(); },
       "body \"Plate\": a face's appearance names no face"},
      {[](FileJson& j) { j["bodies"][0]["faces"][0]["near"] = FileJson::array({1, 2}); },
       "body \"Plate\": a face's appearance: \"near\" is not a point"},
      {[](FileJson& j) { j["bodies"][0]["faces"][0]["opacity"] = 2; },
       "body \"Plate\": a face's appearance: the opacity must be from 0 to 1"},
      {[](FileJson& j) { j["bodies"][0]["naming"] = FileJson::array({"f"}); },
       "body \"Plate\": \"naming\" must be lists of tags"},
      {[](FileJson& j) { j["bodies"][0]["rims"] = FileJson::array(); }, "body \"Plate\": \"rims\" does not fit its shape"},
      {[](FileJson& j) { j["bodies"][0]["createdBy"] = 0; }, "body \"Plate\": \"createdBy\" must be an id"},
      {[](FileJson& j) { j["bodies"][1]["id"] = j["bodies"][0]["id"]; }, "a body: id 20 is used twice"},
      {[](FileJson& j) { j.erase("parameters"); }, "design.json has no \"parameters\""},
      {[](FileJson& j) { j["parameters"][0] = 4; }, "a parameter has no \"id\""},
      {[](FileJson& j) { j["parameters"][0]["id"] = 1; }, "a parameter: id 1 is used twice"},
      {[](FileJson& j) { j["parameters"][0]["kind"] = "User"; }, "parameter \"width\": the kind must be user or model"},
      {[](FileJson& j) { j["parameters"][0]["dimension"] = 1; }, "parameter \"width\": \"dimension\" must be an object"},
      {[](FileJson& j) { j["parameters"][0]["dimension"]["length"] = 1.0; },
       "a dimension's powers must be small whole numbers"},
      {[](FileJson& j) { j["parameters"][0]["unit"] = "deg"; }, "parameter \"width\": its unit does not measure what it does"},
      {[](FileJson& j) { j["parameters"][1]["name"] = "width"; },
       "parameter \"width\": there is already a parameter named \"width\""},
      {[](FileJson& j) { j["nextId"] = -2; }, "\"nextId\" must be an id"},
      {[](FileJson& j) { j.erase("features"); }, "design.json has no \"features\""},
      {[](FileJson& j) { j["features"] = FileJson::array({1}); }, "a feature must be a JSON object"},
  };
  (void)plate;
  (void)occurrence;
  // Each case starts from a fresh copy of the recipe, so the spoils never build on one another.
  for (const auto& [spoil, says] : cases) {
    SCOPED_TRACE(says);
    Recipe r = recipeOf(d);
    spoil(r.document);
    Design loaded(sharedRegistry());
    // The target already holds a filled design with history. The Before snapshot then checks that
    // a refused load leaves the target exactly as it was.
    fillDesign(loaded);
    withHistory(loaded);
    const Before before(loaded);
    expectRefusal(loadInto(loaded, d, r), core::code::damaged, "The file cannot be opened: " + says + ".");
    EXPECT_EQ(Before(loaded), before);
  }
}

// A cycle of placements is refused, whether it runs through two components or one component places
// itself.
TEST(Recipe, AComponentPlacedInsideItselfIsRefused) {
  Design d(sharedRegistry());
  const OccurrenceId a = ok(d.addComponent(d.root, "A", {}));
  const ComponentId compA = d.findOccurrence(a)->component;
  const OccurrenceId b = ok(d.addComponent(compA, "B", {}));
  const ComponentId compB = d.findOccurrence(b)->component;
  Recipe r = recipeOf(d);
  // A third occurrence places A inside B, closing the loop A -> B -> A.
  FileJson loop = r.document["occurrences"][1];
  // A new id keeps this copy from clashing with the occurrence it was copied from.
  loop["id"] = 500;
  loop["parent"] = compB.value;
  loop["component"] = compA.value;
  r.document["occurrences"].push_back(loop);
  Design loaded(sharedRegistry());
  expectRefusal(loadInto(loaded, d, r), core::code::damaged, "The file cannot be opened: component \"B\" contains itself.");
  // Now the third occurrence places B inside B directly, and the refusal text is the same.
  r.document["occurrences"][2]["component"] = compB.value;
  expectRefusal(loadInto(loaded, d, r), core::code::damaged, "The file cannot be opened: component \"B\" contains itself.");
}

// A whole-valued float precision such as 3.0 is accepted, stored as the integer 3 and written back
// as 3.
TEST(Recipe, PrecisionIsAWholeNumberWrittenBackWhole) {
  Design d(sharedRegistry());
  Recipe r = recipeOf(d);
  r.document["settings"]["precision"] = 3.0;
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  EXPECT_EQ(loaded.settings.units.precision, 3);
  EXPECT_EQ(recipeOf(loaded).document["settings"]["precision"].dump(), "3");
}

// One expression cannot be parsed, and one refers to its own parameter. Both parameters still
// load, marked with an error, and their expression text is kept verbatim. With ids 30 and 31 in
// the file, the counter ends at 32.
TEST(Recipe, ExpressionsThatCannotBeReadAreKeptAsText) {
  Design d(sharedRegistry());
  Recipe r = recipeOf(d);
  r.document["parameters"] = FileJson::parse(
      R"([{"id": 30, "name": "odd", "kind": "user", "dimension": {"length": 1}, "expression": "3 +* mm"},
          {"id": 31, "name": "loop", "kind": "user", "dimension": {}, "expression": "loop + 1"}])");
  Design loaded(sharedRegistry());
  (void)ok(loadInto(loaded, d, r));
  EXPECT_TRUE(loaded.parameters.findByName("odd")->error);
  EXPECT_TRUE(loaded.parameters.findByName("loop")->error);
  EXPECT_EQ(recipeOf(loaded).document["parameters"][0]["expression"], "3 +* mm");
  EXPECT_EQ(loaded.ids.value, 32u);
}

// recipeTextWithoutNextId drops the nextId line, so allocating an id changes recipeText but not
// this text.
TEST(Recipe, TextWithoutNextIdIgnoresTheCounter) {
  Design d(sharedRegistry());
  fillDesign(d);
  const std::string before = recipeTextWithoutNextId(d);
  (void)d.allocateId(ObjectKind::body);
  EXPECT_NE(recipeText(d).find("\"nextId\""), std::string::npos);
  EXPECT_EQ(recipeTextWithoutNextId(d), before);
  EXPECT_EQ(before.find("\"nextId\""), std::string::npos);
  // The nextId line is gone, but its comma is left on a line of its own before "root", which is id
  // 1.
  EXPECT_NE(before.find("  ,\n  \"root\": 1,"), std::string::npos);
}

}  // namespace
}  // namespace torv::kest::model
