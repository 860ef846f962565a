/*
 * Tests the query_subshapes, measure and run_command tools, along with the splitList and
 * regionNumber helpers. query_subshapes picks faces, edges or vertices of a named body by filters
 * and gives each match a session handle ("s1", "s2", ...). Those handles are then accepted by
 * measure and by run_command inputs. The session's handle table and counter are shared state: they
 * grow with each successful query and are cleared by new_design. Refusals are checked by their
 * exact text, or by a prefix where the message goes on, and the tests also check that a refusal
 * hands out no handle and adds no feature.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp_two_fixtures.hpp"
#include "torv/mcp/command_line_features.hpp"
#include "torv/mcp/subshape_query.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpOk;
using testing::mcpRefusal;
using testing::mcpTwoBox;
using testing::mcpTwoJson;
using testing::mcpTwoSketchedPlate;

TEST(McpTwoQuery, FindsTheTopFaceAndHandsOutFreshHandlesEachTime) {
  McpSession session(nullptr);
  mcpTwoBox(*session.design, 10, 20, 30, "Block");
  // The normal {0, 0, 2} is not of unit length, yet it still matches the +Z face, so only its
  // direction counts.
  const Json args{{"body", "Block"}, {"kind", "face"}, {"normal", {0, 0, 2}}};
  const Json first = mcpTwoJson(session, "query_subshapes", args);
  ASSERT_EQ(first.at("found").size(), 1u);
  const Json& top = first.at("found")[0];
  EXPECT_EQ(top.at("handle"), "s1");
  EXPECT_EQ(top.at("body"), "Block");
  EXPECT_EQ(top.at("measured").at("what"), "a flat face");
  // Top of a 10 x 20 x 30 box: area 10 x 20 = 200, point at the face's middle (5, 10, 30), and the
  // reported direction is normalised to (0, 0, 1).
  EXPECT_EQ(top.at("measured").at("area"), 200.0);
  EXPECT_EQ(top.at("measured").at("point").dump(), "[5.0,10.0,30.0]");
  EXPECT_EQ(top.at("measured").at("direction").dump(), "[0.0,0.0,1.0]");
  EXPECT_EQ(first.at("units").at("length"), "mm");

  // The same face again: a new handle, and the old one still names it.
  EXPECT_EQ(mcpTwoJson(session, "query_subshapes", args).at("found")[0].at("handle"), "s2");
  // Zero distance between s1 and s2 shows the older handle still resolves to the same face.
  EXPECT_EQ(mcpTwoJson(session, "measure", {{"a", "s1"}, {"b", "s2"}}).at("distance"), 0.0);

  // A zero direction finds nothing and hands out nothing.
  EXPECT_EQ(mcpTwoJson(session, "query_subshapes", {{"body", "Block"}, {"kind", "face"}, {"normal", {0, 0, 0}}})
                .at("found"),
            Json::array());
  // The vertex handle is s3, not s4, so the empty zero-normal query before it did not advance the
  // counter.
  EXPECT_EQ(mcpTwoJson(session, "query_subshapes", {{"body", "Block"}, {"kind", "vertex"}, {"nearest", {0, 0, 0}}})
                .at("found")[0]
                .at("handle"),
            "s3");

  // Another design: handles start again and the old ones are gone.
  (void)mcpCall(session, "new_design");
  // new_design empties the handle table and restarts numbering at 1.
  EXPECT_TRUE(session.handles.empty());
  EXPECT_EQ(session.nextHandle, 1);
}

TEST(McpTwoQuery, EdgesByCurveLengthAndNearestPoint) {
  McpSession session(nullptr);
  mcpTwoBox(*session.design, 10, 20, 30, "Block");
  const Json all = mcpTwoJson(session, "query_subshapes", {{"body", "Block"}, {"kind", "edge"}, {"curve", "line"}});
  // All 12 edges of a box are straight lines.
  EXPECT_EQ(all.at("found").size(), 12u);
  // Length 30 keeps the four vertical edges, and the nearest point then picks the one at x = 10, y
  // = 20, whose reported point is its midpoint.
  const Json tall = mcpTwoJson(session, "query_subshapes",
                               {{"body", "Block"}, {"kind", "edge"}, {"length", 30}, {"nearest", {10, 20, 15}}});
  ASSERT_EQ(tall.at("found").size(), 1u);
  EXPECT_EQ(tall.at("found")[0].at("measured").at("point").dump(), "[10.0,20.0,15.0]");
  EXPECT_EQ(tall.at("found")[0].at("measured").at("length"), 30.0);
}

TEST(McpTwoQuery, BodyIsFoundByIdAndTheLaterOfTwoMatchesWins) {
  McpSession session(nullptr);
  const model::BodyId first = mcpTwoBox(*session.design, 10, 10, 10, "First");
  // A body named like the first one's id comes later in the walk.
  mcpTwoBox(*session.design, 10, 10, 50, std::to_string(first.value));
  // The lookup text matches the first box by id and the second by name; the answer's top face at z
  // = 50 belongs to the second box, the later match.
  const Json found = mcpTwoJson(session, "query_subshapes",
                                {{"body", std::to_string(first.value)}, {"kind", "face"}, {"normal", {0, 0, 1}}});
  EXPECT_EQ(found.at("found")[0].at("measured").at("point").dump(), "[5.0,5.0,50.0]");
}

TEST(McpTwoQuery, Refusals) {
  McpSession session(nullptr);
  mcpTwoBox(*session.design, 10, 20, 30, "Block");
  mcpTwoSketchedPlate(*session.design);
  model::Design inches(model::featureRegistry());
  const struct {
    Json args;
    std::string says;
  } cases[] = {
      {{{"body", "Block"}, {"kind", "solid"}}, "kind is face, edge or vertex."},
      {{{"body", "Block"}}, "kind is face, edge or vertex."},
      {{{"body", "Block"}, {"kind", "face"}, {"surface", "flat"}},
       R"("flat" is no surface: plane, cylinder, cone, sphere, torus or other.)"},
      {{{"body", "Block"}, {"kind", "edge"}, {"curve", "arc"}}, R"("arc" is no curve: line, circle, ellipse or other.)"},
      {{{"body", "Block"}, {"kind", "edge"}, {"convexity", "sharp"}},
       R"("sharp" is no convexity: convex, concave or smooth.)"},
      {{{"body", "Nope"}, {"kind", "face"}}, R"(There is no body "Nope".)"},
      {{{"body", ""}, {"kind", "face"}}, R"(There is no body "".)"},
      {{{"body", "Block"}, {"feature", "Nope"}, {"kind", "face"}}, R"(There is no feature "Nope".)"},
      {{{"body", "Block"}, {"kind", "face"}, {"normal", {0, 0}}}, "normal is three numbers, [x, y, z]."},
      {{{"body", "Block"}, {"kind", "face"}, {"radius", "2"}}, "radius is a number."},
      {{{"body", 7}, {"kind", "face"}}, R"("body" must be text.)"},
  };
  // Messages here are compared whole; an empty body name is refused like an unknown one, and a
  // numeric body is refused as not text.
  for (const auto& c : cases) {
    EXPECT_EQ(mcpRefusal(session, "query_subshapes", c.args), c.says) << c.args.dump();
    // The counter stays at 1 after every refusal, so no handle is ever issued by a refused query.
    EXPECT_EQ(session.nextHandle, 1);
  }
  // What belongs to another kind is not read at all.
  EXPECT_NO_THROW((void)mcpCall(session, "query_subshapes",
                                {{"body", "Block"}, {"kind", "edge"}, {"surface", "flat"}}));
}

TEST(McpTwoQuery, AHugeRadiusInAnInchDesignIsRefusedNotOverflowed) {
  McpSession session(nullptr);
  testing::mcpUseInches(*session.design);
  mcpTwoBox(*session.design, 10, 20, 30, "Block");
  // In an inch design the radius is in inches; 1e308 would overflow once scaled, and it gets the
  // same refusal as a value that is not a number.
  EXPECT_EQ(mcpRefusal(session, "query_subshapes", {{"body", "Block"}, {"kind", "face"}, {"radius", 1e308}}),
            "radius is a number.");
}

TEST(McpTwoQuery, AnEmptyBodyIsNotThereNow) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  (void)mcpCall(session, "run_command", {{"line", "extrude profile=Sketch1 distance=5"}});
  const Json listed = mcpTwoJson(session, "list_components");
  // The extrude named the body, so its name is read back from list_components.
  const std::string body = listed.at("components")[0].at("bodies")[0].at("name");
  ASSERT_TRUE(session.design->setFeatureSuppressed(featureIdByName(*session.design, "Extrude1"), true));
  regenerateAlways(*session.design);
  // Once Extrude1 is suppressed and the design regenerated, the body is still known but has no
  // shape, and the refusal says so rather than calling it unknown.
  EXPECT_EQ(mcpRefusal(session, "query_subshapes", {{"body", body}, {"kind", "face"}}),
            "The body \"" + body + "\" is not there now (what makes it is suppressed or in error).");
}

TEST(McpTwoMeasure, OriginElementsAndRefusals) {
  McpSession session(nullptr);
  const Json plane = mcpTwoJson(session, "measure", {{"a", "xy"}});
  EXPECT_EQ(plane.at("a").dump(), R"({"what":"a plane","point":[0.0,0.0,0.0],"direction":[0.0,0.0,1.0]})");
  // With only "a" given, the answer has no "b", distance or angle.
  EXPECT_FALSE(plane.contains("b"));
  EXPECT_FALSE(plane.contains("distance"));
  EXPECT_FALSE(plane.contains("angle"));

  const Json axes = mcpTwoJson(session, "measure", {{"a", "x"}, {"b", "y"}});
  // The x and y axes cross at the origin, so their distance is 0 and the angle between them is 90.
  EXPECT_EQ(axes.at("distance"), 0.0);
  EXPECT_EQ(axes.at("angle"), 90.0);
  EXPECT_EQ(axes.at("b").at("what"), "an axis");

  mcpTwoSketchedPlate(*session.design);
  (void)mcpCall(session, "run_command", {{"line", "extrude profile=Sketch1 distance=5"}});
  // A feature's name resolves as a reference, but an extrude is not among the kinds that can be
  // measured, so the call is refused with this text.
  EXPECT_EQ(mcpRefusal(session, "measure", {{"a", "Extrude1"}}),
            "Only faces, edges, corners, planes, axes and points can be measured");
  const std::string none =
      " is no handle from query_subshapes, no origin element (xy, xz, yz, x, y, z, point) and no feature's name.";
  // A missing "a" is read as the empty text and refused as naming nothing.
  EXPECT_EQ(mcpRefusal(session, "measure", Json::object()), "\"\"" + none);
  // No query has run yet, so "s1" names nothing; "a" is checked before "b", so the bad "b" is not
  // what is reported.
  EXPECT_EQ(mcpRefusal(session, "measure", {{"a", "s1"}, {"b", 3}}), "\"s1\"" + none);
  EXPECT_EQ(mcpRefusal(session, "measure", {{"a", "xy"}, {"b", 3}}), R"("b" must be text.)");
  // Origin element names are case-sensitive.
  EXPECT_EQ(mcpRefusal(session, "measure", {{"a", "XY"}}), "\"XY\"" + none);
}

TEST(McpTwoMeasure, ParallelFacesInInches) {
  McpSession session(nullptr);
  testing::mcpUseInches(*session.design);
  mcpTwoBox(*session.design, 10, 10, 10, "Cube");
  (void)mcpCall(session, "query_subshapes", {{"body", "Cube"}, {"kind", "face"}, {"normal", {0, 0, 1}}});
  (void)mcpCall(session, "query_subshapes", {{"body", "Cube"}, {"kind", "face"}, {"normal", {0, 0, -1}}});
  const Json out = mcpTwoJson(session, "measure", {{"a", "s1"}, {"b", "s2"}});
  // s1 is the top face and s2 the bottom; 10 mm apart is 10 / 25.4 = 0.3937... in, and their
  // opposite normals give 180 degrees.
  EXPECT_EQ(out.at("distance"), 0.393700787401575);
  EXPECT_EQ(out.at("angle"), 180.0);
  EXPECT_EQ(out.at("units").at("length"), "in");
}

TEST(McpTwoCommand, ExtrudesAProfileAndOneUndoTakesItAway) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  // The feature word is matched regardless of case, and "#0" picks the sketch's first closed
  // region. The quoted distance is an expression, width / 4 = 20 / 4 = 5 mm.
  const std::string text = mcpCall(session, "run_command", {{"line", "EXTRUDE profile=Sketch1#0 distance=\"width / 4\""}});
  EXPECT_EQ(text.substr(0, text.find('\n')), "Made Extrude1 (Extrude), ok");
  // The first line of the answer reports the feature and its health; the rest is JSON describing
  // the result.
  EXPECT_EQ(Json::parse(text.substr(text.find('\n') + 1)).at("bodies").at("count"), 1);
  // A 20 x 10 plate extruded 5 mm gives 1000.
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("volume"), 1000.0);
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: Extrude");
  // Undo removed only the extrude, so the sketch is left.
  EXPECT_EQ(session.design->features.size(), 1u);
}

TEST(McpTwoCommand, FeedsHandlesNamesAndFlags) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  (void)mcpCall(session, "run_command",
                {{"line", "extrude profile=Sketch1 distance=5 distance=8 flipped=no name=Boss"}});
  const model::Feature* boss = session.design->feature(featureIdByName(*session.design, "Boss"));
  ASSERT_NE(boss, nullptr);
  // distance is given twice and the later 8 wins, giving 20 x 10 x 8 = 1600; flipped=no is read as
  // false.
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("volume"), 1600.0);
  const std::string body = mcpTwoJson(session, "list_components").at("components")[0].at("bodies")[0].at("name");
  (void)mcpCall(session, "query_subshapes",
                {{"body", body}, {"feature", "Boss"}, {"kind", "edge"}, {"length", 8}, {"nearest", {20, 10, 8}}});
  // The fillet's edges input takes the handle s1, which the query before it issued for the
  // vertical edge at (20, 10).
  const std::string made = mcpCall(session, "run_command", {{"line", "fillet edges=s1 radius=1"}});
  EXPECT_EQ(made.substr(0, made.find('\n')), "Made Fillet1 (Fillet), ok");
  EXPECT_EQ(session.design->features.back().name, "Fillet1");
  EXPECT_EQ(session.design->features.back().health, model::FeatureHealth::ok);
  // Origin element names are not accepted where a handle from query_subshapes is needed.
  EXPECT_EQ(mcpRefusal(session, "run_command", {{"line", "fillet edges=xy radius=1"}}),
            R"("xy" is no handle: find faces and edges with query_subshapes first.)");
}

TEST(McpTwoCommand, AFailingFeatureStaysAndIsReportedAsAnError) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  const Json result = callTool(session, "run_command", {{"line", "extrude profile=Sketch1 distance=0"}});
  ASSERT_TRUE(result.contains("isError"));
  const std::string text = result.at("content")[0].at("text");
  EXPECT_EQ(text.rfind("Made Extrude1 (Extrude), error: ", 0), 0u) << text;
  // The extrude that failed with distance 0 is kept next to the sketch, so there are two features,
  // and the answer carries isError.
  EXPECT_EQ(session.design->features.size(), 2u);
}

TEST(McpTwoCommand, Refusals) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  (void)mcpOk(session.design->addSketch(session.design->root, session.design->findComponent(session.design->root)->origin[1],
                                        "Empty"));
  // Region numbers are refused when they are not digits, are negative, or do not fit 32 bits:
  // 4294967296 is 2^32.
  const std::string region = ": a region is Sketch#number.";
  const struct {
    std::string line;
    std::string says;
  } cases[] = {
      {"", R"(The line is empty: give a feature type and its inputs, as "extrude profile=Sketch1 distance=20".)"},
      {" \t ", R"(The line is empty: give a feature type and its inputs, as "extrude profile=Sketch1 distance=20".)"},
      {"blob x=1", R"("blob" is no feature type (feature_types lists them).)"},
      {"extrude distance", R"("distance" is not key=value.)"},
      {"extrude =5", R"("=5" is not key=value.)"},
      {"extrude profile=Sketch1#x", "\"Sketch1#x\"" + region},
      {"extrude profile=Sketch1#-1", "\"Sketch1#-1\"" + region},
      {"extrude profile=Sketch1#-18446744073709551615", "\"Sketch1#-18446744073709551615\"" + region},
      {"extrude profile=Sketch1#18446744073709551617", "\"Sketch1#18446744073709551617\"" + region},
      {"extrude profile=Sketch1#4294967296", "\"Sketch1#4294967296\"" + region},
      {"extrude profile=Nope", R"(There is no sketch "Nope".)"},
      {"extrude profile=Empty", R"(The sketch "Empty" has no closed region.)"},
      {"Extrude height=3", R"(Extrude has no input "height": its inputs are )"},
      {"extrude component=Nope", R"(There is no component "Nope".)"},
      {"extrude flipped=maybe", "flipped is true or false."},
      {"extrude profile=\"Sketch1", "A quotation mark is not closed."},
  };
  // Only a prefix is compared, since some messages go on, for example with the list of inputs.
  for (const auto& c : cases) {
    const std::string said = mcpRefusal(session, "run_command", {{"line", c.line}});
    EXPECT_EQ(said.substr(0, c.says.size()), c.says) << c.line;
  }
  // None of the refused lines added a feature: the two are Sketch1 and Empty.
  EXPECT_EQ(session.design->features.size(), 2u);
}

TEST(McpTwoCommand, ListsAndRegionNumbers) {
  // Items are split on commas, whitespace is dropped even inside an item ("c\n d" gives "cd"), and
  // empty items are left out.
  EXPECT_EQ(splitList(" a , b\t,,c\n d,"), (std::vector<std::string>{"a", "b", "cd"}));
  EXPECT_TRUE(splitList(" , ").empty());
  const struct {
    std::string text;
    std::optional<std::uint32_t> number;
  } cases[] = {{"2", 2u},       {"2x", 2u},          {" +7", 7u},   {"4294967295", 4294967295u},
               {"x", {}},       {"", {}},            {"-0", {}},    {"4294967296", {}},
               {"+", {}},       {"18446744073709551617", {}}};
  // Spaces and a plus sign may lead, and reading stops at the first non-digit ("2x" gives 2). A
  // minus sign, no digits, or a value above 4294967295 gives nothing.
  for (const auto& c : cases) EXPECT_EQ(regionNumber(c.text), c.number) << c.text;
}

TEST(McpTwoCommand, AThousandsOfWordsLineIsReadToTheEnd) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  std::string line = "extrude profile=Sketch1";
  // The last repetition, i = 4999, gives 4999 % 9 + 1 = 5.
  for (int i = 0; i < 5000; ++i) line += " distance=" + std::to_string(i % 9 + 1);
  (void)mcpCall(session, "run_command", {{"line", line}});
  // The last distance given, 5, is the one kept.
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("volume"), 1000.0);
  std::string bad = line + " nope";
  // A bad word after five thousand good ones is still found, so parsing reaches the end of the
  // line.
  EXPECT_EQ(mcpRefusal(session, "run_command", {{"line", bad}}), R"("nope" is not key=value.)");
}

}  // namespace
}  // namespace torv::kest::headless
