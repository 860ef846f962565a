/*
 * Tests reading and writing a sketch with its placement as JSON. sketchToJson writes the placement
 * members, then the entities and constraints in their stored order, and leaves out optional
 * members under fixed conditions. sketchFromJson fills the caller's sketch and placement,
 * replacing what they held, or refuses with a damaged-data message and leaves both as they were.
 * The helpers build a sketch holding every kind of entity and text around given entity and
 * constraint lists; dq turns the single quotes in these literals into JSON's double quotes, so
 * written output can be compared as text.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "json_fixtures.hpp"
#include "torv/model/sketch_json.hpp"

namespace torv::kest::model {
namespace {

using testing::compact;
using testing::dq;
using testing::expectRefusal;
using testing::ok;
using testing::parsed;

// One entity of every kind, the flags, and constraints with every optional
// member: points (a spline node among them), entities, value, option,
// driven and parameter.
sketch::Sketch everyKindSketch() {
  // Ids are given explicitly through insertEntity and insertConstraint: entities 1 to 8,
  // constraints 9 to 13.
  sketch::Sketch s;
  auto put = [&](std::uint64_t id, sketch::Entity geometry, bool construction = false, bool reference = false) {
    ok(s.insertEntity({id, std::move(geometry), construction, reference}));
  };
  // Point 1 is construction geometry and circle 3 is reference geometry; only these flags are set,
  // to show they are written only when true.
  put(1, sketch::Point{{1, 2}}, true);
  put(2, sketch::Line{{0, 0}, {10, 0}});
  put(3, sketch::Circle{{5, 5}, 2}, false, true);
  put(4, sketch::Arc{{0, 0}, 3, 0, 1.5});
  put(5, sketch::Ellipse{{1, 1}, 4, 2, 0.5});
  put(6, sketch::EllipticalArc{{0, 0}, 3, 1, 0, 0.5, 2});
  // Spline 7 is fit with parameters and spline 8 is not fit and has none.
  put(7, sketch::Spline{{{0, 0}, {1, 1}, {2, 0}}, true, {0, 0.5, 1}});
  put(8, sketch::Spline{{{0, 0}, {1, 2}, {3, 2}, {4, 0}}, false, {}});
  auto add = [&](sketch::Constraint c) { ok(s.insertConstraint(std::move(c))); };
  add({.id = 9, .kind = sketch::ConstraintKind::horizontal, .entities = {2}});
  add({.id = 10,
       .kind = sketch::ConstraintKind::distance,
       .points = {{1, sketch::PointRole::point, 0}, {2, sketch::PointRole::start, 0}},
       .value = 4.25,
       .parameter = 77});
  add({.id = 11, .kind = sketch::ConstraintKind::radius, .entities = {3}, .value = 2, .driven = true});
  add({.id = 12,
       .kind = sketch::ConstraintKind::circleDistance,
       .points = {{1, sketch::PointRole::point, 0}},
       .entities = {3},
       .value = 1,
       .option = 1});
  add({.id = 13,
       .kind = sketch::ConstraintKind::coincident,
       .points = {{1, sketch::PointRole::point, 0}, {7, sketch::PointRole::node, 1}}});
  return s;
}

// A sketch object around the given entity and constraint lists.
std::string sketchText(const std::string& entities, const std::string& constraints = "") {
  // Origin (0,0), angle 0 and not flipped; the constraints member is written only when constraint
  // text is given, so a sketch can also be tested without one.
  std::string text = "{'origin':[0,0],'angle':0,'flipped':false,'entities':[" + entities + "]";
  if (!constraints.empty()) text += ",'constraints':[" + constraints + "]";
  return dq(text + "}");
}

// Two lines, ids 2 and 4, for constraints to refer to.
const char* const kTwoLines =
    "{'id':2,'type':'line','start':[0,0],'end':[10,0]},{'id':4,'type':'line','start':[0,1],'end':[3,5]}";

TEST(SketchJson, EveryKindIsWrittenInItsOrderAndReadsBackTheSame) {
  const sketch::Sketch s = everyKindSketch();
  // Fields are the 2D origin, the angle and the flipped flag.
  const SketchPlacement placement{{3, -4}, 0.25, true};
  const testing::Json written = sketchToJson(s, placement);
  const std::string text = compact(written);
  // Placement members come first, in the order origin, angle, flipped, and whole numbers are
  // written with a decimal point, so 3 becomes 3.0.
  EXPECT_EQ(text.substr(0, text.find("\"entities\"")),
            dq("{'origin':[3.0,-4.0],'angle':0.25,'flipped':true,"));
  EXPECT_EQ(compact(written["entities"][0]), dq("{'id':1,'type':'point','at':[1.0,2.0],'construction':true}"));
  EXPECT_EQ(compact(written["entities"][2]),
            dq("{'id':3,'type':'circle','center':[5.0,5.0],'radius':2.0,'reference':true}"));
  EXPECT_EQ(compact(written["entities"][5]),
            dq("{'id':6,'type':'elliptical_arc','center':[0.0,0.0],'radius_x':3.0,'radius_y':1.0,'rotation':0.0,"
               "'start':0.5,'end':2.0}"));
  EXPECT_EQ(compact(written["entities"][6]),
            dq("{'id':7,'type':'spline','fit':true,'points':[[0.0,0.0],[1.0,1.0],[2.0,0.0]],"
               "'parameters':[0.0,0.5,1.0]}"));
  EXPECT_EQ(compact(written["constraints"][1]),
            dq("{'id':10,'type':'distance','points':[[1,'point'],[2,'start']],'value':4.25,'parameter':77}"));
  EXPECT_EQ(compact(written["constraints"][2]), dq("{'id':11,'type':'radius','entities':[3],'value':2.0,'driven':true}"));
  EXPECT_EQ(compact(written["constraints"][3]),
            dq("{'id':12,'type':'circle_distance','points':[[1,'point']],'entities':[3],'value':1.0,'option':1}"));
  // A node reference carries a third item, the node's index.
  EXPECT_EQ(compact(written["constraints"][4]), dq("{'id':13,'type':'coincident','points':[[1,'point'],[7,'node',1]]}"));

  sketch::Sketch back;
  SketchPlacement backPlacement;
  ASSERT_TRUE(ok(sketchFromJson(testing::parsed(text), back, backPlacement)));
  EXPECT_EQ(backPlacement, placement);
  ASSERT_EQ(back.entities.size(), 8u);
  ASSERT_EQ(back.constraints.size(), 5u);
  EXPECT_TRUE(back.entities[0].construction);
  EXPECT_TRUE(back.entities[2].reference);
  EXPECT_EQ(back.constraints[3].option, 1);
  EXPECT_EQ(back.constraints[4].points[1], (sketch::PointRef{7, sketch::PointRole::node, 1}));
  // Writing what was read gives back the same text.
  EXPECT_EQ(compact(sketchToJson(back, backPlacement)), text);
  // The ids read are taken: a new entity gets one past them.
  EXPECT_EQ(ok(back.addEntity(sketch::Point{{0, 0}}, false)), 14u);
}

TEST(SketchJson, AnEmptySketchHasEntitiesButNoConstraints) {
  // An empty sketch still writes its entities list but no constraints member.
  const testing::Json written = sketchToJson(sketch::Sketch{}, SketchPlacement{});
  EXPECT_EQ(compact(written), dq("{'origin':[0.0,0.0],'angle':0.0,'flipped':false,'entities':[]}"));
  // Reading into a full sketch and a set placement replaces both entirely, leaving them empty and
  // at their defaults.
  sketch::Sketch back = everyKindSketch();
  SketchPlacement placement{{1, 1}, 1, true};
  ASSERT_TRUE(ok(sketchFromJson(written, back, placement)));
  EXPECT_TRUE(back.entities.empty());
  EXPECT_TRUE(back.constraints.empty());
  EXPECT_EQ(placement, SketchPlacement{});
}

TEST(SketchJson, MembersWrittenOnlyUnderTheirConditions) {
  sketch::Sketch s;
  // Set straight into the lists: values the editing members would refuse.
  s.entities.push_back({1, sketch::Spline{{{0, 0}, {1, 1}, {2, 0}}, false, {0, 0.5, 1}}, false, false});
  s.entities.push_back({2, sketch::Line{{0, 0}, {10, 0}}, false, false});
  // A horizontal constraint with a value: the writer drops the value.
  s.constraints.push_back({.id = 3, .kind = sketch::ConstraintKind::horizontal, .entities = {2}, .value = 5});
  s.constraints.push_back({.id = 4,
                           .kind = sketch::ConstraintKind::distance,
                           .points = {{2, sketch::PointRole::start, 0}, {2, sketch::PointRole::end, 0}},
                           .value = 0,
                           .driven = true,
                           .option = -2});
  const testing::Json written = sketchToJson(s, {});
  // A spline that is not fit is written without its parameters, even if it holds some.
  EXPECT_EQ(compact(written["entities"][0]), dq("{'id':1,'type':'spline','fit':false,'points':[[0.0,0.0],[1.0,1.0],[2.0,0.0]]}"));
  EXPECT_EQ(compact(written["constraints"][0]), dq("{'id':3,'type':'horizontal','entities':[2]}"));
  // Value 0 is still written for a distance, and a nonzero option and a driven flag are written;
  // option comes before driven.
  EXPECT_EQ(compact(written["constraints"][1]),
            dq("{'id':4,'type':'distance','points':[[2,'start'],[2,'end']],'value':0.0,'option':-2,'driven':true}"));
}

TEST(SketchJson, OptionsAndNodeIndicesAreWholeNumbers) {
  const std::string lines = kTwoLines;
  const std::string angle = "{'id':9,'type':'angle','entities':[2,4],'value':0.5,'option':";
  sketch::Sketch s;
  SketchPlacement p;
  // Option 2 reads and writes back as 2.
  ASSERT_TRUE(ok(sketchFromJson(parsed(sketchText(lines, angle + "2}")), s, p)));
  EXPECT_EQ(s.constraints[0].option, 2);
  EXPECT_EQ(compact(sketchToJson(s, p)["constraints"][0]), dq("{'id':9,'type':'angle','entities':[2,4],'value':0.5,'option':2}"));
  ASSERT_TRUE(ok(sketchFromJson(parsed(sketchText(lines, angle + "0}")), s, p)));
  // Option 0 is not written.
  EXPECT_FALSE(sketchToJson(s, p)["constraints"][0].contains("option"));
  // Refused options: a decimal, a number that does not fit in 32 bits, and a string.
  for (const char* option : {"2.0}", "4294967298}", "'2'}"}) {
    SCOPED_TRACE(option);
    expectRefusal(sketchFromJson(parsed(sketchText(lines, angle + option)), s, p), core::code::damaged,
                  "sketch constraint 9: \"option\" must be a whole number");
  }
  // The reader takes node 1000000; the sketch then finds the spline has no such node.
  const std::string spline = "{'id':4,'type':'spline','fit':false,'points':[[0,0],[1,1],[2,0]]},"
                             "{'id':5,'type':'point','at':[7,7]}";
  auto atNode = [&](const char* index) {
    return sketchFromJson(
        parsed(sketchText(spline, std::string("{'id':9,'type':'coincident','points':[[5,'point'],[4,'node',") + index +
                                      "]]}")),
        s, p);
  };
  // The reader's limit is a node index of 1000000; the spline has only three points, so the sketch
  // itself refuses it with a coincident message.
  auto far = atNode("1000000");
  ASSERT_TRUE(core::isError(far));
  EXPECT_EQ(core::errorOf(far).message.rfind("sketch constraint 9: Coincident: ", 0), 0u) << core::errorOf(far).message;
  EXPECT_TRUE(ok(atNode("1")));
}

// After a valid entity 1, entity 3 has an unknown type, so the whole read is refused and both
// records stay as they were.
TEST(SketchJson, ARefusedSketchLeavesTheCallersRecordsAlone) {
  sketch::Sketch s = everyKindSketch();
  const SketchPlacement before{{1, 2}, 3, true};
  SketchPlacement placement = before;
  const std::string text = compact(sketchToJson(s, before));
  const std::string bad = sketchText("{'id':1,'type':'point','at':[0,0]},{'id':3,'type':'text','at':[0,0]}");
  expectRefusal(sketchFromJson(parsed(bad), s, placement), core::code::damaged,
                "sketch entity 3 is of a type this program does not know: \"text\"");
  EXPECT_EQ(compact(sketchToJson(s, placement)), text);
}

// Each case reads into a fresh sketch and placement and is refused as damaged with exactly this
// message.
TEST(SketchJson, EachFaultHasItsMessage) {
  const std::string point = "{'id':1,'type':'point','at':[0,0]}";
  const std::string lines = kTwoLines;
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"[]", "a sketch must be a JSON object"},
      {dq("{'angle':0,'flipped':false,'entities':[]}"),
       "a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {dq("{'origin':[0],'angle':0,'flipped':false,'entities':[]}"),
       "a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {dq("{'origin':[0,0],'angle':'0','flipped':false,'entities':[]}"),
       "a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {dq("{'origin':[0,0],'angle':0,'flipped':0,'entities':[]}"),
       "a sketch needs its \"origin\" (two numbers), \"angle\" and \"flipped\""},
      {dq("{'origin':[0,0],'angle':0,'flipped':false}"), "a sketch needs its \"entities\", a list"},
      {dq("{'origin':[0,0],'angle':0,'flipped':false,'entities':{}}"), "a sketch needs its \"entities\", a list"},
      {sketchText("7"), "a sketch entity has no id"},
      {sketchText("{'type':'point','at':[0,0]}"), "a sketch entity has no id"},
      {sketchText("{'id':0,'type':'point','at':[0,0]}"), "a sketch entity has no id"},
      {sketchText("{'id':3}"), "sketch entity 3 has no type"},
      {sketchText("{'id':3,'type':5}"), "sketch entity 3 has no type"},
      {sketchText("{'id':3,'type':'Point','at':[0,0]}"), "sketch entity 3 is of a type this program does not know: \"Point\""},
      {sketchText("{'id':3,'type':'point','at':[0]}"), "sketch entity 3: a point needs \"at\", two numbers"},
      {sketchText("{'id':3,'type':'line','start':[0,0]}"),
       "sketch entity 3: a line needs \"start\" and \"end\", two numbers each"},
      {sketchText("{'id':3,'type':'circle','center':[0,0]}"), "sketch entity 3: a circle needs \"center\" and \"radius\""},
      {sketchText("{'id':3,'type':'arc','center':[0,0],'radius':1,'start':0}"),
       "sketch entity 3: an arc needs \"center\", \"radius\", \"start\" and \"end\""},
      {sketchText("{'id':3,'type':'ellipse','center':[0,0],'radius_x':2,'radius_y':1}"),
       "sketch entity 3: an ellipse needs \"center\", \"radius_x\", \"radius_y\" and \"rotation\""},
      {sketchText("{'id':3,'type':'elliptical_arc','center':[0,0],'radius_x':2,'radius_y':1,'rotation':0,'end':1}"),
       "sketch entity 3: an elliptical arc needs \"center\", \"radius_x\", \"radius_y\", \"rotation\", \"start\" and "
       "\"end\""},
      {sketchText("{'id':3,'type':'spline','points':[[0,0],[1,1]]}"),
       "sketch entity 3: a spline needs \"fit\" (true or false) and \"points\", a list of two numbers each"},
      {sketchText("{'id':3,'type':'spline','fit':true,'points':[[0,0],[1]]}"),
       "sketch entity 3: a spline needs \"fit\" (true or false) and \"points\", a list of two numbers each"},
      {sketchText("{'id':3,'type':'spline','fit':true,'points':[[0,0],[1,1]],'parameters':[0,'1']}"),
       "sketch entity 3: a spline's \"parameters\" must be a list of numbers"},
      {sketchText("{'id':3,'type':'point','at':[0,0],'construction':1}"),
       "sketch entity 3: \"construction\" must be true or false"},
      {sketchText("{'id':3,'type':'point','at':[0,0],'reference':'yes'}"),
       "sketch entity 3: \"reference\" must be true or false"},
      {sketchText("{'id':3,'type':'circle','center':[0,0],'radius':0}"),
       "sketch entity 3: a circle's radius must be more than nothing"},
      {sketchText(point + ",{'id':5,'type':'point','at':[1,1]},{'id':5,'type':'point','at':[2,2]}"),
       "sketch entity 5: sketch entity 5 is there twice"},
      {dq("{'origin':[0,0],'angle':0,'flipped':false,'entities':[],'constraints':{}}"),
       "a sketch's \"constraints\" must be a list"},
      {sketchText(lines, "[]"), "a sketch constraint has no id"},
      {sketchText(lines, "{'id':0,'type':'horizontal'}"), "a sketch constraint has no id"},
      {sketchText(lines, "{'id':9}"), "sketch constraint 9 has no type"},
      {sketchText(lines, "{'id':9,'type':'glue'}"), "sketch constraint 9 is of a type this program does not know: \"glue\""},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':[-2]}"),
       "sketch constraint 9: \"entities\" must be a list of ids"},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':2}"),
       "sketch constraint 9: \"entities\" must be a list of ids"},
      {sketchText(lines, "{'id':9,'type':'radius','entities':[2],'value':'3'}"),
       "sketch constraint 9: \"value\" must be a number"},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':[2],'driven':1}"),
       "sketch constraint 9: \"driven\" must be true or false"},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':[2],'parameter':0}"),
       "sketch constraint 9: \"parameter\" must be a parameter's id"},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':[2],'parameter':1.5}"),
       "sketch constraint 9: \"parameter\" must be a parameter's id"},
      {sketchText(lines, "{'id':9,'type':'horizontal','entities':[2],'value':1}"),
       "sketch constraint 9: Horizontal has no value"},
      {sketchText(lines, "{'id':2,'type':'horizontal','entities':[4]}"),
       "sketch constraint 2: sketch constraint 2 is there twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    sketch::Sketch s;
    SketchPlacement p;
    expectRefusal(sketchFromJson(parsed(c.text), s, p), core::code::damaged, c.says);
  }
}

// All of these get one message: a node without an index, start with an index, node index 1000001
// (one over the reader's limit), -1 or 1.0, an unknown role, a negative id, a number as role, an
// unnested pair, a non-list, a string id and a missing role.
TEST(SketchJson, PointReferencesOfTheWrongFormAreRefused) {
  const char* points[] = {
      "[[4,'node']]",      "[[4,'start',2]]", "[[4,'node',1000001]]", "[[4,'node',-1]]", "[[4,'node',1.0]]",
      "[[4,'middle']]",    "[[-4,'start']]",  "[[4,1]]",              "[4,'start']",     "'x'",
      "[['4','start']]",   "[[4]]",
  };
  for (const char* p : points) {
    SCOPED_TRACE(p);
    sketch::Sketch s;
    SketchPlacement placement;
    expectRefusal(
        sketchFromJson(parsed(sketchText(kTwoLines, std::string("{'id':9,'type':'coincident','points':") + p + "}")), s,
                       placement),
        core::code::damaged,
        "sketch constraint 9: \"points\" must be a list of [entity id, \"point\" | \"start\" | \"end\" | \"center\"] "
        "or [entity id, \"node\", which]");
  }
}

}  // namespace
}  // namespace torv::kest::model
