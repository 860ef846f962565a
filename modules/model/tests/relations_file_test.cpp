/*
 * Checks that a design holding every kind of assembly relation, plus a named view, is written to
 * design.json and read back alike. RelatedDesign builds that design. relatedDocument packs it and
 * returns only the design.json entry. loadDocument packs the source again, swaps in a possibly
 * altered design.json beside the source's own manifest, and unpacks the result into a target
 * design. The tests cover the order of members, the defaults that are left out, loose input that
 * is accepted and still round-trips, and refusals whose message names the record and leaves the
 * target as it was.
 */
#include <gtest/gtest.h>

#include <functional>

#include "design_file_fixtures.hpp"
#include "torv/model/assembly_records.hpp"

// design.json's assembly relations and named views, through whole files.
namespace torv::kest::model {
namespace {

using namespace testing;

// The root places Arm and Base, each with a body; every kind of relation
// ties them, and the design keeps a named view.
struct RelatedDesign {
  // Every Design in these tests shares one registry, so designs built separately can be packed and
  // unpacked into one another.
  Design d{sharedRegistry()};
  // Arm sits at the root's origin and Base is moved 50 along Z, so the two placements differ.
  OccurrenceId armAt, baseAt;
  ComponentId arm;
  BodyId armBody;
  // Parameter ids and the joint's id, all filled in by the constructor; 0 marks a parameter slot
  // as unused.
  std::uint64_t width = 0, angle = 0, joint = 0;

  // The order matters: the joint id is taken before the joint record exists, so revolute(), the
  // motion link and the position can all refer to it.
  RelatedDesign() {
    armAt = ok(d.addComponent(d.root, "Arm", math::Matrix4{}));
    baseAt = ok(d.addComponent(d.root, "Base", math::Matrix4::translation({0, 0, 50})));
    arm = d.findOccurrence(armAt)->component;
    armBody = ok(d.addBody(arm, box(10), "Arm body"));
    // The w and a parameter ids are reused across the records: as joint values and motion bounds,
    // and as the link's and the pattern's numbers.
    width = ok(d.parameters.add(params::Parameter::model, "w", params::kLength, "1 mm", ""));
    angle = ok(d.parameters.add(params::Parameter::model, "a", params::kAngle, "0 deg", ""));
    // nextId supplies the id that revolute() copies into the joint.
    joint = d.ids.nextId();
    (void)ok(d.adoptJoint(revolute()));
    // Twelve numbers, three rows of four with the translation last in each row, so these are no
    // turn and no move.
    const RigidFrame identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Base comes first, and the round-trip test expects that order back rather than a sorted one.
    d.setContactSet({baseAt, armAt});
    (void)ok(d.adoptRigidGroup(RigidGroup{d.ids.nextId(), "G", d.root, {armAt, baseAt}, {identity, identity}}));
    (void)ok(d.adoptMotionLink(MotionLink{d.ids.nextId(), "L", d.root, joint, joint, "angle", "angle", width, angle, true}));
    (void)ok(d.adoptComponentPattern(
        ComponentPattern{d.ids.nextId(), "P", d.root, 1, {armAt}, d.components[0].origin[5], width, angle, {"2"}, {}}));
    (void)ok(d.adoptExplodedView(ExplodedView{d.ids.nextId(), "E", d.root, {ExplodeStep{armAt, {1, 2.5, -3}, false}}}));
    (void)ok(d.adoptPosition(Position{d.ids.nextId(), "S", d.root, {PositionValue{joint, "angle", "30 deg"}}}));
    // The numbers are eye, up, target, centre, height and perspective, in the same order as the
    // members of the written view; the 80 comes back as 80.0.
    NamedView front{"Front", {0, 0, 1}, {0, 1, 0}, {1, 2, 3}, {4, 5}, 80, true};
    (void)ok(d.putView(front));
  }

  // Builds the single joint from the fixture's state. It is const, so it only reads the ids the
  // constructor set.
  Joint revolute() const {
    Joint j;
    j.id = joint;
    j.name = "J";
    j.component = d.root;
    j.type = JointType::revolute;
    // A face-centre origin needs geometry, which is the name of subshape 0 of face 0 of the arm's
    // body; ok() stops the test if naming fails.
    j.one.snap = JointOriginKind::faceCentre;
    j.one.path = {armAt};
    j.one.geometry = {ok(d.nameSubshape(armBody, 0, 0))};
    // A fixed origin carries an explicit frame; the file refuses a fixed origin without one.
    j.two.snap = JointOriginKind::fixed;
    j.two.path = {baseAt};
    // Turned a quarter about Z: its X axis is (0, 1, 0), its Y axis (-1, 0, 0).
    j.two.frame = RigidFrame{0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7};
    // Four slots, with 0 in the middle two. The file requires exactly four ids and refuses any
    // that are not in the file.
    j.values = {width, 0, 0, angle};
    // flip and suppressed are set so that both are written. Reading back turns suppressed into
    // JointHealth::suppressed.
    j.flip = true;
    j.suppressed = true;
    // In the order key, drive, locked, minimum, maximum, rest: driven by a, locked, from 0 up to
    // w, resting at 0.
    j.motions.push_back(JointMotion{"angle", angle, true, 0, width, 0});
    return j;
  }
};

// Packs the whole design and returns just its design.json entry as JSON.
FileJson relatedDocument(const Design& d) { return entryJson(packedDesign(d), "design.json"); }

// Only design.json may differ from a plain save of the source, because the manifest comes from the
// source unchanged.
core::Result<LoadReport> loadDocument(Design& into, const Design& source, const FileJson& document) {
  return DesignFile::unpack(into, repacked(source, entryJson(packedDesign(source), "manifest.json"), document));
}

// Collects the keys in iteration order. The order tests depend on that order being the order the
// writer emitted.
std::vector<std::string> keysOf(const FileJson& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Top-level keys come in a fixed order, with the relation lists and views after features.
TEST(RelationsFile, EveryRecordComesBackAndIsWrittenAgainAlike) {
  RelatedDesign source;
  const FileJson document = relatedDocument(source.d);
  EXPECT_EQ(keysOf(document),
            (std::vector<std::string>{"format", "nextId", "root", "settings", "properties", "parameters", "components",
                                      "occurrences", "bodies", "features", "contactSet", "rigidGroups", "motionLinks",
                                      "componentPatterns", "explodedViews", "positions", "joints", "views"}));
  Design loaded(sharedRegistry());
  withHistory(loaded);
  (void)ok(DesignFile::unpack(loaded, packedDesign(source.d)));
  // recipeText of source and loaded must match, so nothing is lost or reordered on the way through
  // the file.
  EXPECT_EQ(recipeText(loaded), recipeText(source.d));
  ASSERT_EQ(loaded.joints.size(), 1u);
  EXPECT_EQ(loaded.joints[0].health, JointHealth::suppressed);
  // The quarter-turned fixed frame survives exactly, not rounded or rebuilt.
  EXPECT_EQ(loaded.joints[0].two.frame, source.d.joints[0].two.frame);
  EXPECT_EQ(loaded.explodedViews[0].steps[0].move, (math::Vector3{1, 2.5, -3}));
  EXPECT_EQ(loaded.contactSet, (std::vector<OccurrenceId>{source.baseAt, source.armAt}));
  // Each relation id must be registered as an assembly relation and lie below the loaded id
  // counter.
  for (std::uint64_t id : {loaded.joints[0].id, loaded.rigidGroups[0].id, loaded.motionLinks[0].id,
                           loaded.componentPatterns[0].id, loaded.explodedViews[0].id, loaded.positions[0].id}) {
    EXPECT_EQ(loaded.kindOf(id), ObjectKind::assemblyRelation);
    EXPECT_LT(id, loaded.ids.value);
  }
}

// Each record's members are checked by name and order; some sub-records are compared as whole
// dumps.
TEST(RelationsFile, RecordsAreWrittenMemberByMemberInTheirOrder) {
  RelatedDesign source;
  const FileJson document = relatedDocument(source.d);
  const FileJson& joint = document["joints"][0];
  EXPECT_EQ(keysOf(joint), (std::vector<std::string>{"id", "name", "component", "type", "one", "two", "values", "flip",
                                                     "suppressed", "motions"}));
  EXPECT_EQ(joint["type"], "revolute");
  EXPECT_EQ(keysOf(joint["one"]), (std::vector<std::string>{"path", "snap", "geometry"}));
  // A frame is written as its translation (5, 6, 7) followed by the three axis columns: X (0, 1,
  // 0), Y (-1, 0, 0), Z (0, 0, 1). That is a transposed order from the row-major RigidFrame in
  // memory.
  EXPECT_EQ(joint["two"].dump(), R"({"path":[)" + std::to_string(source.baseAt.value) +
                                     R"(],"snap":"fixed","geometry":[],"frame":[5.0,6.0,7.0,0.0,1.0,0.0,-1.0,0.0,0.0,0.0,0.0,1.0]})");
  // Parameter ids are written as plain integers, while bounds of 0 stay as 0.
  EXPECT_EQ(joint["motions"][0].dump(), R"({"key":"angle","drive":)" + std::to_string(source.angle) +
                                            R"(,"locked":true,"minimum":0,"maximum":)" + std::to_string(source.width) +
                                            R"(,"rest":0})");
  EXPECT_EQ(keysOf(document["rigidGroups"][0]), (std::vector<std::string>{"id", "name", "component", "members", "relative"}));
  EXPECT_EQ(keysOf(document["motionLinks"][0]),
            (std::vector<std::string>{"id", "name", "component", "first", "firstKey", "second", "secondKey", "ratio",
                                      "offset", "suppressed"}));
  EXPECT_EQ(keysOf(document["componentPatterns"][0]),
            (std::vector<std::string>{"id", "name", "component", "kind", "sources", "axis", "count", "spacing", "made",
                                      "skipped"}));
  // A pattern whose ring member is nonzero is written with kind ring; the defaults test sets it to
  // 0 and gets row.
  EXPECT_EQ(document["componentPatterns"][0]["kind"], "ring");
  EXPECT_EQ(document["explodedViews"][0]["steps"][0].dump(),
            R"({"occurrence":)" + std::to_string(source.armAt.value) + R"(,"move":[1.0,2.5,-3.0],"trail":false})");
  EXPECT_EQ(document["positions"][0]["values"][0].dump(),
            R"({"joint":)" + std::to_string(source.joint) + R"(,"key":"angle","value":"30 deg"})");
  // Every number of a view is written as a double, even where the source gave an integer.
  EXPECT_EQ(document["views"][0].dump(),
            R"({"name":"Front","eye":[0.0,0.0,1.0],"up":[0.0,1.0,0.0],"target":[1.0,2.0,3.0],"centre":[4.0,5.0],)"
            R"("height":80.0,"perspective":true})");
}

// Members at their defaults are omitted. For a joint that means flip and suppressed false, no
// motions and a point of 0.
TEST(RelationsFile, FlagsAndListsAtTheirDefaultsAreLeftOut) {
  RelatedDesign source;
  Design& d = source.d;
  // Once these are cleared, the joint's members end at values.
  d.joints[0].flip = d.joints[0].suppressed = false;
  d.joints[0].motions.clear();
  d.joints[0].two.point = 0;
  d.motionLinks[0].suppressed = false;
  d.componentPatterns[0].ring = 0;
  d.componentPatterns[0].skipped.clear();
  // trail defaults to true, so only a false trail is written.
  d.explodedViews[0].steps[0].trail = true;
  // perspective defaults to false.
  d.views[0].perspective = false;
  const FileJson document = relatedDocument(d);
  EXPECT_EQ(keysOf(document["joints"][0]),
            (std::vector<std::string>{"id", "name", "component", "type", "one", "two", "values"}));
  EXPECT_FALSE(document["motionLinks"][0].contains("suppressed"));
  EXPECT_EQ(document["componentPatterns"][0]["kind"], "row");
  EXPECT_FALSE(document["componentPatterns"][0].contains("skipped"));
  EXPECT_FALSE(document["explodedViews"][0]["steps"][0].contains("trail"));
  EXPECT_FALSE(document["views"][0].contains("perspective"));

  Design bare(sharedRegistry());
  // An empty design ends at features, so an empty contact set and empty relation and view lists
  // are left out altogether.
  EXPECT_EQ(keysOf(relatedDocument(bare)).back(), "features");
}

// Each case edits a valid document into something allowed but unusual, then checks what is loaded.
TEST(RelationsFile, WhatTheFileMayLeaveLooseIsTaken) {
  RelatedDesign source;
  const std::uint64_t base = source.baseAt.value;
  // change edits the document, check inspects the loaded design, and what labels the failure
  // trace.
  const struct {
    std::function<void(FileJson&)> change;
    std::function<void(const Design&)> check;
    const char* what;
  } cases[] = {
      {[](FileJson& j) { j["joints"][0]["values"] = FileJson::array({0, 0, 0, 0}); },
       [](const Design& d) { EXPECT_EQ(d.joints[0].values, (std::array<std::uint64_t, 4>{})); }, "values of 0"},
      {[](FileJson& j) { j["joints"][0]["one"]["point"] = 0; },
       [](const Design& d) { EXPECT_EQ(d.joints[0].one.point, 0u); }, "a point of 0"},
      {[&](FileJson& j) { j["contactSet"] = FileJson::array({base, base, 999}); },
       [&](const Design& d) { EXPECT_EQ(d.contactSet, (std::vector<OccurrenceId>{OccurrenceId(base)})); },
       "a contact set with a repeat and a stranger"},
      {[](FileJson& j) { j["positions"][0]["values"][0]["joint"] = 4444; },
       [](const Design& d) { EXPECT_EQ(d.positions[0].values[0].joint, 4444u); }, "a position of an unknown joint"},
      {[](FileJson& j) { j["explodedViews"][0]["steps"] = FileJson::array(); },
       [](const Design& d) { EXPECT_TRUE(d.explodedViews[0].steps.empty()); }, "no steps"},
      {[](FileJson& j) { j["explodedViews"][0]["steps"][0]["trail"] = true; },
       [](const Design& d) { EXPECT_TRUE(d.explodedViews[0].steps[0].trail); }, "a trail"},
      {[](FileJson& j) { j["componentPatterns"][0]["skipped"] = FileJson::array(); },
       [](const Design& d) { EXPECT_TRUE(d.componentPatterns[0].skipped.empty()); }, "nothing skipped"},
      {[](FileJson& j) { j["views"][0]["eye"] = FileJson::array({0, 0, 2}); },
       [](const Design& d) { EXPECT_EQ(d.views[0].eye, (math::Vector3{0, 0, 1})); }, "a long eye"},
      {[](FileJson& j) { j.erase("joints"); j.erase("motionLinks"); j.erase("positions"); },
       [](const Design& d) { EXPECT_TRUE(d.joints.empty()); }, "no joints"},
  };
  // For each case: load the changed file, check it, then pack and load again and compare recipes,
  // so whatever the reader accepted is written back in a form it reads the same way. Repeated or
  // unknown contact-set ids are dropped, and a longer eye is shortened to unit length. Erasing
  // joints also erases the motion links, which refer to the joint and would otherwise be refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FileJson document = relatedDocument(source.d);
    c.change(document);
    Design loaded(sharedRegistry());
    (void)ok(loadDocument(loaded, source.d, document));
    c.check(loaded);
    Design again(sharedRegistry());
    (void)ok(DesignFile::unpack(again, packedDesign(loaded)));
    EXPECT_EQ(recipeText(again), recipeText(loaded));
  }
  // The shortened eye is also what is written out: (0, 0, 2) becomes [0.0,0.0,1.0].
  FileJson document = relatedDocument(source.d);
  document["views"][0]["eye"] = FileJson::array({0, 0, 2});
  Design loaded(sharedRegistry());
  (void)ok(loadDocument(loaded, source.d, document));
  EXPECT_EQ(relatedDocument(loaded)["views"][0]["eye"].dump(), "[0.0,0.0,1.0]");
}

// Each spoil breaks one thing in a valid design.json, and the refusal must name the record and the
// fault.
TEST(RelationsFile, RefusalsNameTheRecordAndWhatIsWrong) {
  RelatedDesign source;
  // The root component's name, quoted, appears in the message for a joint whose path is empty.
  const std::string root = core::quoted(source.d.findComponent(source.d.root)->name);
  using Spoil = std::function<void(FileJson&)>;
  // Each pair is a spoiling edit and the exact text the refusal must carry after its prefix.
  const std::vector<std::pair<Spoil, std::string>> cases = {
      {[](FileJson& j) { j["joints"] = FileJson::object(); }, "design.json: \"joints\" must be a list"},
      {[](FileJson& j) { j["joints"][0]["id"] = 0; }, "a joint: \"id\" must be an id"},
      {[](FileJson& j) { j["joints"][0]["id"] = 1; }, "a joint: id 1 is used twice"},
      {[](FileJson& j) { j["joints"][0]["type"] = "Revolute"; }, "joint \"J\": \"Revolute\" is not a joint type"},
      {[](FileJson& j) { j["joints"][0]["component"] = 999; }, "joint \"J\" belongs to a component that is not in the file"},
      {[](FileJson& j) { j["joints"][0]["values"].erase(3); }, "joint \"J\": \"values\" must be four parameter ids"},
      {[](FileJson& j) { j["joints"][0]["values"][1] = 999; }, "joint \"J\": a value of it is not in the file"},
      {[](FileJson& j) { j["joints"][0].erase("two"); }, "joint \"J\" has no \"two\""},
      {[](FileJson& j) { j["joints"][0]["one"]["snap"] = "corner"; }, "joint \"J\": \"corner\" is not a joint origin"},
      {[](FileJson& j) { j["joints"][0]["one"].erase("geometry"); }, "joint \"J\" has no \"geometry\""},
      {[](FileJson& j) { j["joints"][0]["one"]["geometry"][0] = 3; },
       "joint \"J\": a name must be {\"face\" | \"edge\" | \"vertex\": [[tags], ...]} with an optional \"body\" and "
       "\"near\""},
      {[](FileJson& j) { j["joints"][0]["one"]["path"][0] = -1; }, "joint \"J\": a path must be an id"},
      {[](FileJson& j) { j["joints"][0]["one"]["path"] = FileJson::array(); },
       "joint \"J\": what it is on is not a body of " + root},
      {[](FileJson& j) { j["joints"][0]["one"]["point"] = "x"; }, "joint \"J\": its point must be an id"},
      {[](FileJson& j) { j["joints"][0]["two"]["frame"].erase(0); }, "joint \"J\": a fixed frame is twelve numbers"},
      {[](FileJson& j) { j["joints"][0]["two"]["frame"][3] = "x"; }, "joint \"J\": a fixed frame must be a number"},
      {[](FileJson& j) { j["joints"][0]["two"]["frame"] = 5; }, "joint \"J\": \"frame\" must be a list"},
      {[](FileJson& j) { j["joints"][0]["two"].erase("frame"); }, "joint \"J\": a fixed joint origin needs its frame"},
      {[](FileJson& j) { j["joints"][0]["motions"][0].erase("locked"); }, "joint \"J\" has no \"locked\""},
      {[](FileJson& j) { j["joints"][0]["flip"] = 1; }, "joint \"J\": \"flip\" must be true or false"},
      {[](FileJson& j) { j["contactSet"][1] = "x"; }, "the contact set must be an id"},
      {[](FileJson& j) { j["rigidGroups"][0]["relative"][1].erase(0); },
       "rigid group \"G\": a relative place is twelve numbers"},
      {[](FileJson& j) { j["rigidGroups"][0]["members"].erase(1); j["rigidGroups"][0]["relative"].erase(1); },
       "rigid group \"G\" is not whole"},
      {[](FileJson& j) { j["rigidGroups"][0]["members"][1] = 999; },
       "rigid group \"G\" holds what is not placed in its component"},
      {[](FileJson& j) { j["motionLinks"][0]["first"] = 999; }, "motion link \"L\" refers to what is not in the file"},
      {[](FileJson& j) { j["motionLinks"][0].erase("offset"); }, "motion link \"L\" has no \"offset\""},
      {[](FileJson& j) { j["explodedViews"][0].erase("steps"); }, "exploded view \"E\" has no \"steps\""},
      {[](FileJson& j) { j["explodedViews"][0]["steps"][0]["move"] = FileJson::array({1, 2}); },
       "exploded view \"E\": a move is not three numbers"},
      {[](FileJson& j) { j["explodedViews"][0]["steps"][0]["move"] = FileJson::parse(R"([1, "2", 3])"); },
       "exploded view \"E\": a move is not three numbers"},
      {[](FileJson& j) { j["explodedViews"][0]["steps"][0]["occurrence"] = 999; },
       "exploded view \"E\" refers to what is not in the file"},
      {[](FileJson& j) { j["positions"][0]["component"] = 999; }, "position \"S\" refers to what is not in the file"},
      {[](FileJson& j) { j["positions"][0]["values"][0].erase("value"); }, "position \"S\" has no \"value\""},
      {[](FileJson& j) { j["componentPatterns"][0]["kind"] = "Ring"; },
       "component pattern \"P\" is of a kind this program does not know (Ring)"},
      {[](FileJson& j) { j["componentPatterns"][0]["axis"] = 0; }, "component pattern \"P\": \"axis\" must be an id"},
      {[](FileJson& j) { j["componentPatterns"][0]["count"] = 0; },
       "component pattern \"P\" refers to what is not in the file"},
      {[](FileJson& j) { j["componentPatterns"][0]["skipped"] = FileJson::parse(R"(["2", 3])"); },
       "component pattern \"P\": a place left out is not text"},
      {[](FileJson& j) { j["views"][0]["eye"] = FileJson::array({0, 0, 0}); }, "View \"Front\": it looks from nowhere"},
      {[](FileJson& j) { j["views"][0]["height"] = 0; }, "View \"Front\": what it shows has no size"},
      {[](FileJson& j) { j["views"][0]["height"] = -5; }, "View \"Front\": what it shows has no size"},
      {[](FileJson& j) { j["views"][0]["centre"] = FileJson::array({1, 2, 3}); },
       "view \"Front\": \"centre\" must be two numbers"},
      {[](FileJson& j) { j["views"][0]["up"] = FileJson::array({1, 2}); }, "view \"Front\": \"up\" must be three numbers"},
      {[](FileJson& j) { j["views"][0]["target"][0] = "x"; }, "view \"Front\": \"target\" must be a number"},
      {[](FileJson& j) { j["views"].push_back(j["views"][0]); }, "view \"Front\" is in the file twice"},
      {[](FileJson& j) { j["views"][0]["name"] = ""; }, "A view needs a name"},
  };
  // Every case starts from a fresh document and a fresh target with history.
  for (const auto& [spoil, says] : cases) {
    SCOPED_TRACE(says);
    FileJson document = relatedDocument(source.d);
    spoil(document);
    Design loaded(sharedRegistry());
    withHistory(loaded);
    // Snapshot of the target before loading; a refused load must leave it exactly as it was.
    const Before before(loaded);
    // Every refusal carries core::code::damaged and the message "The file cannot be opened: "
    // followed by the case text and a full stop.
    expectRefusal(loadDocument(loaded, source.d, document), core::code::damaged,
                  "The file cannot be opened: " + says + ".");
    EXPECT_EQ(Before(loaded), before);
  }
}

}  // namespace
}  // namespace torv::kest::model
