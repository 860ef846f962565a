/*
 * Checks that features turn into JSON and back through featureToJson and featureFromJson, against
 * one registry that is built on first use and shared by every test. The helpers read text into a
 * Feature, failing the test if reading is refused, and write features back in compact form so
 * whole records can be compared as strings. The tests cover the order of members and when a member
 * is left out, and how each kind of input is written and read. They also cover work-geometry
 * frames, the sketch feature's frame, projections and patterns, and the exact refusal message for
 * each malformed record, always under the damaged code.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "json_fixtures.hpp"
#include "torv/model/feature_json.hpp"

namespace torv::kest::model {
namespace {

using testing::compact;
using testing::dq;
using testing::expectRefusal;
using testing::ok;
using testing::parsed;

// A plain type with one input of each kind, work geometry of the three
// kinds, and the sketch.
const FeatureRegistry& recordRegistry() {
  // The lambda runs once, on the first call, under the language's rule for function-local statics;
  // every later call gets the same registry, so the types added here are seen by all tests in the
  // file.
  static const FeatureRegistry registry = [] {
    FeatureRegistry r;
    FeatureType part;
    part.key = "part";
    part.label = "Part";
    // One input of each kind: value, object, subshape, choice, flag and profile. Distance, mode
    // and flip are not marked optional, yet a record that gives none of them still reads, as
    // partText() alone shows.
    part.inputs = {
        valueInput("distance", "Distance", params::kLength, "10 mm"),
        objectInput("bodies", "Bodies", {ObjectKind::body}).asOptional().asMany(),
        subshapeInput("edges", "Edges", {SubshapeKind::face, SubshapeKind::edge}).asOptional().asMany(),
        choiceInput("mode", "Mode", {{"join", "Join"}, {"cut", "Cut"}}, ""),
        flagInput("flip", "Flip", false),
        profileInput("profiles", "Profiles").asOptional().asMany(),
    };
    // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a lambda that
    // returns a value; a failed add shows as a test failure and the type is then absent.
    EXPECT_FALSE(core::isError(r.add(part)));
    // The three work types declare no inputs and differ only in objectKind, which is what
    // featureToJson uses to choose the plane, axis or point member.
    for (auto [key, kind] : {std::pair{"work_plane", ObjectKind::planeFeature},
                             std::pair{"work_axis", ObjectKind::axisFeature},
                             std::pair{"work_point", ObjectKind::pointFeature}}) {
      FeatureType work;
      work.key = key;
      work.label = "Work";
      work.objectKind = kind;
      EXPECT_FALSE(core::isError(r.add(work)));
    }
    EXPECT_FALSE(core::isError(r.add(sketchFeatureType())));
    return r;
  }();
  return registry;
}

// Dereferences the result of find() unchecked, so it is only for features whose type this registry
// holds.
const FeatureType& typeOf(const Feature& f) { return *recordRegistry().find(f.type); }

// ok() unwraps a successful read and fails the test on a refusal, so callers get a plain Feature.
Feature readRecord(const std::string& text) { return ok(featureFromJson(parsed(text), recordRegistry())); }

// Reads and then writes back, so a test can check that a record survives the round trip unchanged
// after compact().
std::string rewritten(const std::string& text) {
  const Feature f = readRecord(text);
  return compact(featureToJson(f, typeOf(f)));
}

// A feature object of the type "part" named "P", with more members after
// the required ones.
std::string partText(const std::string& more = "") {
  // With more empty no trailing comma is added, so partText() gives the smallest record that
  // reads: id, type, name and component only.
  return dq("{'id':7,'type':'part','name':'P','component':1" + (more.empty() ? "" : "," + more) + "}");
}

// Sets every member a record can carry, plus an input "stale" that the type "part" does not
// declare, which writing has to drop.
Feature everyInputFeature() {
  Feature f;
  f.id = FeatureId(7);
  f.type = "part";
  f.name = "P";
  f.component = ComponentId(1);
  f.suppressed = true;
  f.visible = false;
  f.skipped = {"a", "b"};
  SubshapeName edge;
  // Kind 1 is written as the "edge" member, as the expected text below shows; kind 2 is read from
  // "vertex" in later tests.
  edge.kind = 1;
  edge.body = BodyId(3);
  edge.tags = {{"f2:top"}};
  f.inputs["distance"] = std::uint64_t{31};
  f.inputs["bodies"] = std::vector<std::uint64_t>{3, 3, 2};
  f.inputs["edges"] = std::vector<SubshapeName>{edge};
  f.inputs["mode"] = std::string("cut");
  f.inputs["flip"] = true;
  // One profile on sketch 5 with two sides, each an entity id paired with a flag, and (0.5, 0.5)
  // as its inside point.
  f.inputs["profiles"] = std::vector<ProfileRef>{{FeatureId(5), {{{2, false}, {4, true}}, {0.5, 0.5}}}};
  f.inputs["stale"] = std::uint64_t{9};
  f.outputs = {3};
  return f;
}

TEST(FeatureJson, MembersAreWrittenInTheirOrderAndReadBack) {
  const Feature f = everyInputFeature();
  const std::string text = compact(featureToJson(f, typeOf(f)));
  // Members come in the order id, type, name, component, suppressed, visible, skipped, inputs,
  // outputs. Inputs follow the type's declared order rather than the map's, a value input is
  // written as {"parameter": id}, and "stale" does not appear.
  EXPECT_EQ(text, dq("{'id':7,'type':'part','name':'P','component':1,'suppressed':true,'visible':false,"
                     "'skipped':['a','b'],'inputs':{'distance':{'parameter':31},'bodies':[3,3,2],"
                     "'edges':[{'edge':[['f2:top']],'body':3}],'mode':'cut','flip':true,"
                     "'profiles':[{'sketch':5,'sides':[[2,false],[4,true]],'inside':[0.5,0.5]}]},'outputs':[3]}"));
  const Feature back = readRecord(text);
  EXPECT_EQ(back.id, f.id);
  EXPECT_EQ(back.component, f.component);
  EXPECT_TRUE(back.suppressed);
  EXPECT_FALSE(back.visible);
  EXPECT_EQ(back.outputs, f.outputs);
  // Six rather than seven, because "stale" was never written and so cannot come back.
  EXPECT_EQ(back.inputs.size(), 6u);
  EXPECT_EQ(back.inputValue("stale"), nullptr);
  // Variant index 3 holds subshape names and index 2 object ids; a later test reads choice text at
  // index 4, and index 0 is the unset state.
  EXPECT_EQ(std::get<3>(*back.inputValue("edges")), std::get<3>(*f.inputValue("edges")));
  EXPECT_EQ(std::get<2>(*back.inputValue("bodies")), (std::vector<std::uint64_t>{3, 3, 2}));
  EXPECT_EQ(compact(featureToJson(back, typeOf(back))), text);
  // Computed state is not stored: health comes back as notComputed, and sketch and frame stay
  // empty for a type that writes neither.
  EXPECT_EQ(back.health, FeatureHealth::notComputed);
  EXPECT_FALSE(back.sketch);
  EXPECT_FALSE(back.frame);
}

TEST(FeatureJson, AFeatureOfATypeTheRegistryLacksIsRefused) {
  // An empty type string in EachFaultHasItsMessage gets this same unknown-type message, not the
  // no-type one.
  expectRefusal(featureFromJson(parsed(dq("{'id':7,'type':'gear','name':'G','component':1}")), recordRegistry()),
                core::code::damaged, "feature 7 is of a type this program does not know: \"gear\"");
}

TEST(FeatureJson, AnIdMustBeAWholeNumberAboveZero) {
  // Each of these is refused: a whole number written as a float (3.0), zero, a negative, a string
  // of digits and null.
  for (const char* id : {"3.0", "0", "-4", "'7'", "null"}) {
    SCOPED_TRACE(id);
    expectRefusal(featureFromJson(parsed(dq(std::string("{'id':") + id + ",'type':'part','name':'P','component':1}")),
                                  recordRegistry()),
                  core::code::damaged, "a feature has no id");
  }
  // JSON made in code holds the id as a signed number.
  testing::Json built = parsed(partText());
  built["id"] = 8;
  // The signed 8 is accepted just like an id read from text.
  EXPECT_EQ(ok(featureFromJson(built, recordRegistry())).id, FeatureId(8));
}

TEST(FeatureJson, SkippedNamesAreSortedWithoutRepeats) {
  // Reading sorts the names and drops the repeat, so ['b','a','a'] becomes ['a','b'].
  EXPECT_EQ(readRecord(partText("'skipped':['b','a','a']")).skipped, (std::vector<std::string>{"a", "b"}));
  // Shows what is always written: suppressed even when false, every declared input (as null when
  // unset) and an empty outputs list. Visible is left out because it is true.
  EXPECT_EQ(rewritten(partText("'skipped':['b','a','a']")),
            dq("{'id':7,'type':'part','name':'P','component':1,'suppressed':false,'skipped':['a','b'],"
               "'inputs':{'distance':null,'bodies':null,'edges':null,'mode':null,'flip':null,'profiles':null},"
               "'outputs':[]}"));
  // By byte value: upper case before lower case, and bytes above 127 last.
  EXPECT_EQ(readRecord(partText("'skipped':['\xc3\xa9','b','B']")).skipped,
            (std::vector<std::string>{"B", "b", "\xc3\xa9"}));
}

TEST(FeatureJson, EmptyListsAndNullAreUnsetAndWrittenAsNull) {
  // Both [] and null read as index 0, the unset state, but the input stays in the map. An input
  // never given, such as mode, is nullptr instead, and both are written as null.
  for (const char* bodies : {"[]", "null"}) {
    SCOPED_TRACE(bodies);
    const Feature f = readRecord(partText(std::string("'inputs':{'bodies':") + bodies + ",'edges':[],'profiles':[]}"));
    ASSERT_NE(f.inputValue("bodies"), nullptr);
    EXPECT_EQ(f.inputValue("bodies")->index(), 0u);
    EXPECT_EQ(f.inputValue("edges")->index(), 0u);
    EXPECT_EQ(f.inputValue("profiles")->index(), 0u);
    EXPECT_EQ(f.inputValue("mode"), nullptr);
    const testing::Json written = featureToJson(f, typeOf(f));
    EXPECT_TRUE(written["inputs"]["bodies"].is_null());
    EXPECT_TRUE(written["inputs"]["mode"].is_null());
  }
  // An edit may leave an empty list: written as [], it reads back unset.
  Feature edited = readRecord(partText());
  // Set directly rather than read, an empty vector is not index 0, so featureToJson writes it as
  // [] rather than null.
  edited.inputs["bodies"] = std::vector<std::uint64_t>{};
  const testing::Json written = featureToJson(edited, typeOf(edited));
  EXPECT_EQ(compact(written["inputs"]["bodies"]), "[]");
  EXPECT_EQ(ok(featureFromJson(written, recordRegistry())).inputValue("bodies")->index(), 0u);
}

TEST(FeatureJson, AVisibleFeatureIsWrittenWithoutVisible) {
  const std::string plain = rewritten(partText());
  // Visible is written only when false, so leaving it out and giving true produce the same text.
  EXPECT_EQ(plain.find("visible"), std::string::npos);
  EXPECT_EQ(rewritten(partText("'visible':true")), plain);
  EXPECT_TRUE(readRecord(partText("'visible':true")).visible);
  EXPECT_FALSE(readRecord(partText("'visible':false")).visible);
}

TEST(FeatureJson, AChoiceHoldsAnyText) {
  // Mode's options are join and cut, yet 'sideways' reads, because reading does not check the text
  // against the options.
  const Feature f = readRecord(partText("'inputs':{'mode':'sideways'}"));
  EXPECT_EQ(std::get<4>(*f.inputValue("mode")), "sideways");
}

TEST(FeatureJson, WorkGeometryIsWrittenByItsTypesObjectKind) {
  const FacePlane frame{{1, 2, 3}, {0, 0, 1}, {0, 1, 0}};
  const struct {
    const char* type;
    const char* member;
  } cases[] = {
      {"work_plane", "'plane':{'origin':[1.0,2.0,3.0],'normal':[0.0,0.0,1.0],'x':[0.0,1.0,0.0]}"},
      {"work_axis", "'axis':{'origin':[1.0,2.0,3.0],'direction':[0.0,0.0,1.0]}"},
      {"work_point", "'point':[1.0,2.0,3.0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Feature f;
    f.id = FeatureId(4);
    f.type = c.type;
    f.name = "W";
    f.component = ComponentId(1);
    f.frame = frame;
    f.outputs = {5};
    // The type's objectKind chooses the member. A plane writes origin, normal and x; an axis
    // writes origin and the normal as its direction; a point writes only the origin. Whole numbers
    // come out with .0, and inputs is {} because the work types declare none.
    const std::string text = compact(featureToJson(f, typeOf(f)));
    EXPECT_EQ(text, dq(std::string("{'id':4,'type':'") + c.type +
                       "','name':'W','component':1,'suppressed':false,'inputs':{}," + c.member + ",'outputs':[5]}"));
    // Reading each form back and writing it again gives the same text.
    EXPECT_EQ(rewritten(text), text);
  }
}

TEST(FeatureJson, WorkFramesFillTheSlotsTheyDoNotGive) {
  // A "part" record may carry frame members too, and when all three are given the axis is used:
  // its origin (1,2,3) and direction (0,1,0) become origin and normal, the point and plane are
  // ignored, and x falls back to (1,0,0).
  const Feature axis = readRecord(
      partText("'point':[9,9,9],'axis':{'origin':[1,2,3],'direction':[0,1,0]},'plane':{'origin':[0,0,0],"
               "'normal':[1,0,0],'x':[0,0,1]}"));
  EXPECT_EQ(*axis.frame, (FacePlane{{1, 2, 3}, {0, 1, 0}, {1, 0, 0}}));
  // A point alone fills normal with (0,0,1) and x with (1,0,0).
  const Feature point = readRecord(partText("'point':[4,5,6]"));
  EXPECT_EQ(*point.frame, (FacePlane{{4, 5, 6}, {0, 0, 1}, {1, 0, 0}}));
  // A plane gives all three slots itself, so nothing is filled in.
  const Feature plane = readRecord(partText("'plane':{'origin':[0,0,0],'normal':[1,0,0],'x':[0,0,1]}"));
  EXPECT_EQ(*plane.frame, (FacePlane{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}));
}

// The sketch feature's own members, around a sketch of lines, a circle and
// a spline.
std::string sketchFeatureText(const std::string& extras) {
  // Entities 21 to 25 are the ids that projections and patterns may refer to: 21 to 23 are lines,
  // 24 a circle and 25 a spline of three points. The extras are spliced into the sketch object
  // after entities.
  return dq("{'id':20,'type':'sketch','name':'S','component':1,'suppressed':false,"
            "'inputs':{'plane':[2],'face':null},"
            "'sketch':{'origin':[0.0,0.0],'angle':0.0,'flipped':false,'entities':["
            "{'id':21,'type':'line','start':[1.0,0.0],'end':[2.0,0.0]},"
            "{'id':22,'type':'line','start':[1.0,1.0],'end':[2.0,1.0],'reference':true},"
            "{'id':23,'type':'line','start':[-1.0,0.0],'end':[-2.0,0.0],'reference':true},"
            "{'id':24,'type':'circle','center':[0.0,0.0],'radius':1.0},"
            "{'id':25,'type':'spline','fit':false,'points':[[0.0,0.0],[1.0,2.0],[2.0,0.0]]}]" +
            extras + "},'outputs':[]}");
}

// Holds one projection from each source (an edge with body and near, a section, an entity, a
// vertex) and four patterns: rectangular with and without a second direction, and circular about
// the circle's center and about the spline's node 1. Each made group is as long as its sources
// list.
const char* const kSketchExtras =
    ",'face_plane':{'origin':[0.0,0.0,5.0],'normal':[0.0,0.0,1.0],'x':[1.0,0.0,0.0]},"
    "'projections':[{'edge':[['f3:side'],['f3:top']],'body':8,'near':[1.0,2.0,3.0],'made':[22]},"
    "{'section':9,'made':[]},{'entity':44,'made':[23]},{'vertex':[['a']],'made':[21]}],"
    "'patterns':[{'kind':'rectangular','sources':[21],'count':30,'spacing':31,'direction':[1.0,0.0],"
    "'count2':32,'spacing2':33,'direction2':[0.0,1.0],'made':[[22]]},"
    "{'kind':'circular','sources':[21],'count':34,'about':[24,'center'],'angle':35,'made':[[23]]},"
    "{'kind':'rectangular','sources':[21,22],'count':36,'spacing':37,'direction':[0.0,-1.0],'made':[]},"
    "{'kind':'circular','sources':[21],'count':38,'about':[25,'node',1],'angle':39,'made':[]}]";

TEST(FeatureJson, ASketchFeatureKeepsItsFramePatternsAndProjections) {
  const std::string text = sketchFeatureText(kSketchExtras);
  const Feature f = readRecord(text);
  ASSERT_TRUE(f.sketch);
  EXPECT_EQ(f.sketch->entities.size(), 5u);
  // The sketch's face_plane becomes the feature's frame.
  EXPECT_EQ(*f.frame, (FacePlane{{0, 0, 5}, {0, 0, 1}, {1, 0, 0}}));
  ASSERT_EQ(f.projections.size(), 4u);
  EXPECT_EQ(f.projections[0].kind, ProjectionKind::subshape);
  EXPECT_EQ(f.projections[0].name.kind, 1);
  EXPECT_EQ(f.projections[0].name.body, BodyId(8));
  EXPECT_EQ(f.projections[0].name.near, (math::Vector3{1, 2, 3}));
  EXPECT_EQ(f.projections[1].kind, ProjectionKind::section);
  EXPECT_EQ(f.projections[1].body, BodyId(9));
  EXPECT_EQ(f.projections[2].entity, 44u);
  EXPECT_EQ(f.projections[3].name.kind, 2);
  ASSERT_EQ(f.patterns.size(), 4u);
  EXPECT_EQ(f.patterns[0].count2, 32u);
  // "circular" reads as kind 1, and about [24,'center'] with no index reads as index 0.
  EXPECT_EQ(f.patterns[1].kind, 1);
  EXPECT_EQ(f.patterns[1].about, (sketch::PointRef{24, sketch::PointRole::center, 0}));
  // The second rectangular pattern gives no count2, which reads as 0 and is then not written,
  // since the round trip below matches the text exactly.
  EXPECT_EQ(f.patterns[2].count2, 0u);
  EXPECT_EQ(f.patterns[3].about, (sketch::PointRef{25, sketch::PointRole::node, 1}));
  EXPECT_EQ(compact(featureToJson(f, typeOf(f))), text);
}

TEST(FeatureJson, ASketchWithoutExtrasHasNoneWritten) {
  const std::string text = sketchFeatureText("");
  // With no face_plane, projections or patterns, none of those members is written back.
  EXPECT_EQ(rewritten(text), text);
  // The projection source is chosen section first, then entity, then edge.
  const Feature f = readRecord(sketchFeatureText(
      ",'projections':[{'vertex':[['v']],'entity':3,'section':4,'made':[]},{'vertex':[['v']],'edge':[['e']],'made':[]}]"));
  // The first entry also names an entity and a vertex, but its section is the one used.
  EXPECT_EQ(f.projections[0].kind, ProjectionKind::section);
  // Edge is used over vertex: kind 1, with the edge's tags.
  EXPECT_EQ(f.projections[1].name.kind, 1);
  EXPECT_EQ(f.projections[1].name.tags, (std::vector<TagList>{{"e"}}));
}

// Checks run in a fixed order and the first failure is reported: id, then type, then name. Until
// the name is known, messages cite the id; after that, they cite the quoted name.
TEST(FeatureJson, EachFaultHasItsMessage) {
  const std::string p = "\"P\"";
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {"[]", "a feature must be a JSON object"},
      {dq("{'type':'part','name':'P','component':1}"), "a feature has no id"},
      {dq("{'id':7,'name':'P','component':1}"), "feature 7 has no type"},
      {dq("{'id':7,'type':3,'name':'P','component':1}"), "feature 7 has no type"},
      {dq("{'id':7,'type':'','name':'P','component':1}"), "feature 7 is of a type this program does not know: \"\""},
      {dq("{'id':7,'type':'part','component':1}"), "feature 7 has no name"},
      {dq("{'id':7,'type':'part','name':'','component':1}"), "feature 7 has no name"},
      {dq("{'id':7,'type':'part','name':5,'component':1}"), "feature 7 has no name"},
      {dq("{'id':7,'type':'part','name':'P'}"), p + " does not say which component it belongs to"},
      {dq("{'id':7,'type':'part','name':'P','component':0}"), p + " does not say which component it belongs to"},
      {partText("'visible':1,'suppressed':1"), p + ": \"visible\" must be true or false"},
      {partText("'suppressed':'no'"), p + ": \"suppressed\" must be true or false"},
      {partText("'skipped':'a'"), p + ": \"skipped\" must be a list of instance names"},
      {partText("'skipped':['']"), p + ": \"skipped\" must be a list of instance names"},
      {partText("'skipped':[1]"), p + ": \"skipped\" must be a list of instance names"},
      {partText("'outputs':[0]"), p + ": \"outputs\" must be a list of ids"},
      {partText("'outputs':{}"), p + ": \"outputs\" must be a list of ids"},
      {partText("'plane':{'origin':[0,0,0],'normal':[0,0,1]}"),
       p + ": a work plane's \"plane\" must have \"origin\", \"normal\" and \"x\", three numbers each"},
      {partText("'plane':[0,0,1]"),
       p + ": a work plane's \"plane\" must have \"origin\", \"normal\" and \"x\", three numbers each"},
      {partText("'axis':{'origin':[0,0,0],'direction':[0,1]},'point':[0,0,0]"),
       p + ": a work axis's \"axis\" must have \"origin\" and \"direction\", three numbers each"},
      {partText("'point':[0,0]"), p + ": a work point's \"point\" must be three numbers"},
      {partText("'sketch':{}"), p + ": a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {partText("'sketch':{'origin':[0,0],'angle':0,'flipped':false,'entities':[],'face_plane':{}}"),
       p + ": a sketch's \"face_plane\" must have \"origin\", \"normal\" and \"x\", three numbers each"},
      {partText("'inputs':[]"), p + ": \"inputs\" must be an object"},
      {partText("'inputs':{'distance':5,'depth':null}"), p + ": Part has no input \"depth\""},
      {partText("'inputs':{'distance':5}"), p + ": Distance must name its parameter, as {\"parameter\": 17}"},
      {partText("'inputs':{'distance':{'parameter':0}}"),
       p + ": Distance must name its parameter, as {\"parameter\": 17}"},
      {partText("'inputs':{'distance':{'value':3}}"), p + ": Distance must name its parameter, as {\"parameter\": 17}"},
      {partText("'inputs':{'bodies':[3,0]}"), p + ": Bodies must be a list of ids"},
      {partText("'inputs':{'bodies':3}"), p + ": Bodies must be a list of ids"},
      {partText("'inputs':{'edges':{}}"), p + ": Edges must be a list of named faces, edges or vertices"},
      {partText("'inputs':{'edges':[{'colour':1,'face':[]}]}"), p + ": Edges: \"colour\" is not face, edge or vertex"},
      {partText("'inputs':{'mode':1}"), p + ": Mode must be one of its options, as text"},
      {partText("'inputs':{'flip':'yes'}"), p + ": Flip must be true or false"},
      {partText("'inputs':{'profiles':{}}"), p + ": Profiles must be a list of profiles"},
      {partText("'inputs':{'profiles':[{'sketch':5,'sides':[],'inside':[0,0]}]}"),
       p + ": Profiles: a profile must be {\"sketch\": id, \"sides\": [[entity id, true or false], ...], \"inside\": "
           "[x, y]}"},
  };
  // Some cases fix the order of checks. With visible and suppressed both bad, visible is reported.
  // A bad axis is reported although a valid point follows. The unknown input depth is reported
  // although the bad distance comes first. An entry that begins with colour is named by that key,
  // unlike the entry in the next test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectRefusal(featureFromJson(parsed(c.text), recordRegistry()), core::code::damaged, c.says);
  }
}

TEST(FeatureJson, SubshapeEntriesOfTheWrongFormAreRefused) {
  // Each entry breaks one rule: not an object, an unknown key after the kind, two kinds, a body
  // with no kind, no kind at all, a body that is negative or not whole, a near of two numbers, a
  // tag that is not text, and tags that are not a list of lists.
  const char* entries[] = {
      "5",
      "{'face':[],'colour':1}",
      "{'face':[],'edge':[]}",
      "{'body':1}",
      "{}",
      "{'face':[],'body':-1}",
      "{'face':[],'body':2.5}",
      "{'face':[],'near':[0,0]}",
      "{'face':[[1]]}",
      "{'face':['a']}",
  };
  for (const char* entry : entries) {
    SCOPED_TRACE(entry);
    expectRefusal(featureFromJson(parsed(partText(std::string("'inputs':{'edges':[") + entry + "]}")), recordRegistry()),
                  core::code::damaged,
                  "\"P\": Edges: each entry must be {\"face\" | \"edge\" | \"vertex\": [[tags], ...]} with an optional "
                  "\"body\" and \"near\"");
  }
  // A valid entry may give near and body before its kind, and an empty vertex tag list is accepted
  // as kind 2.
  const Feature f =
      readRecord(partText("'inputs':{'edges':[{'near':[1,2,3],'body':4,'face':[['x','y']]},{'vertex':[]}]}"));
  const auto& names = std::get<3>(*f.inputValue("edges"));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].body, BodyId(4));
  EXPECT_EQ(names[0].near, (math::Vector3{1, 2, 3}));
  EXPECT_EQ(names[1].kind, 2);
}

TEST(FeatureJson, ProjectionsOfTheWrongFormAreRefused) {
  // Refused: not a list, a non-object entry, no source, no made, made naming 99 (not among
  // entities 21 to 25) or 0, section 0, a section given as text even beside a valid edge, a
  // negative entity, face (only edge and vertex are accepted), flat tags, a negative body and a
  // near of two numbers.
  const char* projections[] = {
      "{}",
      "[5]",
      "[{'made':[]}]",
      "[{'edge':[['a']]}]",
      "[{'edge':[['a']],'made':[99]}]",
      "[{'edge':[['a']],'made':[0]}]",
      "[{'section':0,'made':[]}]",
      "[{'section':'4','edge':[['a']],'made':[]}]",
      "[{'entity':-1,'made':[]}]",
      "[{'face':[['a']],'made':[]}]",
      "[{'edge':['a'],'made':[]}]",
      "[{'edge':[['a']],'body':-1,'made':[]}]",
      "[{'vertex':[['a']],'near':[0,0],'made':[]}]",
  };
  for (const char* projection : projections) {
    SCOPED_TRACE(projection);
    expectRefusal(featureFromJson(parsed(sketchFeatureText(std::string(",'projections':") + projection)),
                                  recordRegistry()),
                  core::code::damaged,
                  "\"S\": a sketch's \"projections\" must be a list of {\"edge\" | \"vertex\": [[tags], ...] or "
                  "\"section\": body id, \"made\": [entity ids]}");
  }
}

TEST(FeatureJson, PatternsOfTheWrongFormAreRefused) {
  const std::string rect = "'kind':'rectangular','count':30,'spacing':31,'direction':[1,0]";
  const std::string circ = "'kind':'circular','count':30,'angle':31";
  // Refused: not a list, a non-object entry, kind linear, no kind, empty or unknown sources, a
  // made group whose length differs from sources, unknown made ids, no made, a second direction
  // without direction2 or with count2 0, no direction, count 0, no about, about without a role, an
  // unknown role, an index on center, start on circle 24, unknown entity 99, node 7 on a
  // three-point spline, a non-whole node index, and a circular pattern without angle.
  const std::string patterns[] = {
      "{}",
      "[5]",
      "[{'kind':'linear','sources':[21],'count':30,'spacing':31,'direction':[1,0],'made':[]}]",
      "[{'sources':[21],'count':30,'spacing':31,'direction':[1,0],'made':[]}]",
      "[{" + rect + ",'sources':[],'made':[]}]",
      "[{" + rect + ",'sources':[99],'made':[]}]",
      "[{" + rect + ",'sources':[21,22],'made':[[23]]}]",
      "[{" + rect + ",'sources':[21],'made':[[99]]}]",
      "[{" + rect + ",'sources':[21]}]",
      "[{" + rect + ",'sources':[21],'made':[],'count2':32,'spacing2':33}]",
      "[{" + rect + ",'sources':[21],'made':[],'count2':0,'spacing2':33,'direction2':[0,1]}]",
      "[{'kind':'rectangular','count':30,'spacing':31,'sources':[21],'made':[]}]",
      "[{'kind':'rectangular','count':0,'spacing':31,'direction':[1,0],'sources':[21],'made':[]}]",
      "[{" + circ + ",'sources':[21],'made':[]}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[24]}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[24,'middle']}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[24,'center',3]}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[24,'start']}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[99,'point']}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[25,'node',7]}]",
      "[{" + circ + ",'sources':[21],'made':[],'about':[25,'node',1.0]}]",
      "[{'kind':'circular','count':30,'sources':[21],'made':[],'about':[24,'center']}]",
  };
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern);
    expectRefusal(
        featureFromJson(parsed(sketchFeatureText(",'patterns':" + pattern)), recordRegistry()), core::code::damaged,
        "\"S\": a sketch's \"patterns\" must each have \"kind\" (\"rectangular\" or \"circular\"), \"sources\", "
        "\"count\" and \"made\", with \"spacing\" and \"direction\" or \"about\" and \"angle\"");
  }
}

}  // namespace
}  // namespace torv::kest::model
