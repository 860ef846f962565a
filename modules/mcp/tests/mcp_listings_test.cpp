/*
 * Checks the JSON that describes sketches, features and parameters. It covers sketchJson's key
 * order, degrees of freedom, open ends and profiles, the conversion of lengths and angles into the
 * design's units, and dimensions with their parameters. It also checks the list_features and
 * list_parameters tools reached through mcpCall. Sketches are built directly on a Design with
 * mcpSketch, and the tool tests use the Design owned by an McpSession so that tool calls see the
 * same data.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <numbers>

#include "mcp_fixtures.hpp"
#include "torv/mcp/design_listings.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpOk;
using testing::mcpUseInches;

// A sketch on the root's XY plane holding what `draw` adds.
model::FeatureId mcpSketch(model::Design& design, const std::function<void(sketch::Sketch&)>& draw) {
  // The sketch plane is the root component's first origin entry; the lone-line test shows that its
  // normal is +Z.
  const model::FeatureId id = mcpOk(design.addSketch(design.root, design.findComponent(design.root)->origin[0], ""));
  (void)mcpOk(design.editSketch(id, [&](sketch::Sketch& s) -> core::Result<bool> {
    draw(s);
    return true;
  }));
  return id;
}

// Precondition: id names a feature of design, because the pointer is dereferenced without a check.
const model::Feature& featureOf(const model::Design& design, model::FeatureId id) {
  return *design.feature(id);
}

TEST(McpSketch, ALoneLineHasTwoOpenEndsAndNoProfile) {
  model::Design design(model::featureRegistry());
  std::uint64_t line = 0;
  const auto id = mcpSketch(design, [&](sketch::Sketch& s) { line = mcpOk(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false)); });
  const Json out = sketchJson(design, featureOf(design, id));
  std::vector<std::string> keys;
  // ordered_json keeps insertion order, so items() gives the exact key order of the output.
  for (const auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"units", "frame", "degrees_of_freedom", "fully_constrained", "entities",
                                            "constraints", "profiles", "open_ends"}));
  EXPECT_EQ(out.at("frame").at("normal").dump(), "[0.0,0.0,1.0]");
  // Two free endpoints with two coordinates each give 4.
  EXPECT_EQ(out.at("degrees_of_freedom"), 4);
  // An open line bounds no region, so there are no profiles.
  EXPECT_EQ(out.at("profiles"), Json::array());
  const Json& ends = out.at("open_ends");
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].at("entity"), line);
  EXPECT_EQ(ends[0].at("point"), "start");
  EXPECT_EQ(ends[0].at("at").dump(), "[0.0,0.0]");
  EXPECT_EQ(ends[1].at("point"), "end");
  EXPECT_EQ(ends[1].at("at").dump(), "[10.0,0.0]");
  EXPECT_EQ(out.at("entities")[0].dump(),
            R"({"id":)" + std::to_string(line) +
                R"(,"type":"line","fully_constrained":false,"start":[0.0,0.0],"end":[10.0,0.0],"construction":false})");
}

TEST(McpSketch, AnEmptySketchIsFullyConstrained) {
  model::Design design(model::featureRegistry());
  const auto id = mcpSketch(design, [](sketch::Sketch&) {});
  const Json out = sketchJson(design, featureOf(design, id));
  // With no entities nothing is free, so 0 degrees of freedom counts as fully constrained.
  EXPECT_EQ(out.at("degrees_of_freedom"), 0);
  EXPECT_EQ(out.at("fully_constrained"), true);
  for (const char* list : {"entities", "constraints", "profiles", "open_ends"}) EXPECT_EQ(out.at(list), Json::array());
}

TEST(McpSketch, GeometryIsInTheDesignsUnits) {
  model::Design design(model::featureRegistry());
  mcpUseInches(design);
  const auto id = mcpSketch(design, [](sketch::Sketch& s) {
    (void)mcpOk(s.addEntity(sketch::Circle{{25.4, 0}, 12.7}, false));
    (void)mcpOk(s.addEntity(sketch::Arc{{0, 0}, 25.4, 0, std::numbers::pi / 2}, true));
  });
  const Json out = sketchJson(design, featureOf(design, id));
  EXPECT_EQ(out.at("units").dump(), R"({"length":"in","angle":"deg"})");
  const Json& circle = out.at("entities")[0];
  // Model lengths are in millimetres: 25.4 mm reads as 1.0 in, and the radius 12.7 reads as 0.5.
  EXPECT_EQ(circle.at("center").dump(), "[1.0,0.0]");
  EXPECT_EQ(circle.at("radius"), 0.5);
  const Json& arc = out.at("entities")[1];
  // Arc angles are given in radians and listed in degrees, so pi/2 becomes 90. Start and end are
  // the centre plus the radius at those angles: (1,0) and (0,1).
  EXPECT_EQ(arc.at("start_angle"), 0.0);
  EXPECT_EQ(arc.at("end_angle"), 90.0);
  EXPECT_EQ(arc.at("start").dump(), "[1.0,0.0]");
  EXPECT_EQ(arc.at("end").dump(), "[0.0,1.0]");
  EXPECT_EQ(arc.at("construction"), true);
  // The circle bounds one region; the construction arc takes no part.
  ASSERT_EQ(out.at("profiles").size(), 1u);
  // Area is in square inches, so a radius of 0.5 in gives pi*0.25; EXPECT_NEAR absorbs the
  // rounding of pi.
  EXPECT_NEAR(out.at("profiles")[0].at("area").get<double>(), std::numbers::pi * 0.25, 1e-9);
  EXPECT_EQ(out.at("profiles")[0].at("holes"), Json::array());
}

TEST(McpSketch, DimensionsCarryValueShownAndParameter) {
  model::Design design(model::featureRegistry());
  std::uint64_t line = 0;
  const auto id = mcpSketch(design, [&](sketch::Sketch& s) { line = mcpOk(s.addEntity(sketch::Line{{0, 0}, {10, 0}}, false)); });
  sketch::Constraint horizontal;
  horizontal.kind = sketch::ConstraintKind::horizontal;
  horizontal.entities = {line};
  (void)mcpOk(design.addSketchConstraint(id, horizontal));
  sketch::Constraint length;
  length.kind = sketch::ConstraintKind::distance;
  length.points = {{line, sketch::PointRole::start, 0}, {line, sketch::PointRole::end, 0}};
  (void)mcpOk(design.addSketchDimension(id, length, "12 mm", false));
  // The dimension was added as the text 12 mm with false as its last argument, and its listing
  // then has no driven key.
  const Json constraints = sketchJson(design, featureOf(design, id)).at("constraints");
  ASSERT_EQ(constraints.size(), 2u);
  // The constraint id is read back from the output, because the test has no other way to know it.
  EXPECT_EQ(constraints[0].dump(), R"({"id":)" + constraints[0].at("id").dump() +
                                       R"(,"type":"horizontal","entities":[)" + std::to_string(line) + "]}");
  const Json& d = constraints[1];
  EXPECT_EQ(d.at("type"), "distance");
  EXPECT_EQ(d.at("points").dump(), R"([{"entity":)" + std::to_string(line) + R"(,"point":"start"},{"entity":)" +
                                       std::to_string(line) + R"(,"point":"end"}])");
  EXPECT_EQ(d.at("value"), 12.0);
  // shown is the value formatted to three decimals with its unit.
  EXPECT_EQ(d.at("shown"), "12.000 mm");
  EXPECT_FALSE(d.contains("driven"));
  // Adding the dimension created a parameter named d1 whose expression is the text as given.
  EXPECT_EQ(d.at("parameter").dump(), R"({"name":"d1","expression":"12 mm"})");
}

TEST(McpListings, FeaturesListTheSketchWithItsDescription) {
  McpSession session(nullptr);
  model::Design& design = *session.design;
  const auto id = mcpSketch(design, [](sketch::Sketch& s) { (void)mcpOk(s.addEntity(sketch::Line{{0, 0}, {5, 0}}, false)); });
  const Json answer = Json::parse(mcpCall(session, "list_features"));
  // The answer has a single top-level key, features.
  ASSERT_EQ(answer.size(), 1u);
  const Json& f = answer.at("features").at(0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : f.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "component", "component_id", "suppressed", "health",
                                            "message", "inputs", "bodies", "sketch"}));
  EXPECT_EQ(f.at("id"), id.value);
  // The root component's name is Design.
  EXPECT_EQ(f.at("component"), "Design");
  // A sketch feature carries its sketch description, and the lone line's two open ends appear
  // there.
  EXPECT_EQ(f.at("sketch").at("open_ends").size(), 2u);
  EXPECT_EQ(f.at("bodies"), Json::array());
}

TEST(McpListings, ParametersAreInTheDesignsUnits) {
  McpSession session(nullptr);
  model::Design& design = *session.design;
  mcpUseInches(design);
  (void)mcpOk(design.parameters.add(params::Parameter::user, "width", params::kLength, "50.8 mm", ""));
  (void)mcpOk(design.parameters.add(params::Parameter::user, "depth", params::kLength, "width * 2", "why"));
  const Json answer = Json::parse(mcpCall(session, "list_parameters"));
  EXPECT_EQ(answer.begin().key(), "units");
  const Json& width = answer.at("parameters").at(0);
  EXPECT_EQ(width.size(), 7u);
  EXPECT_EQ(width.at("kind"), "user");
  EXPECT_EQ(width.at("expression"), "50.8 mm");
  // 50.8 mm is 2.0 in. number is the value in the unit, while expression keeps the text as typed.
  EXPECT_EQ(width.at("number"), 2.0);
  EXPECT_EQ(width.at("unit"), "in");
  const Json& depth = answer.at("parameters").at(1);
  // depth has one field more than width, and the two differ in that only depth's comment is
  // non-empty.
  EXPECT_EQ(depth.size(), 8u);
  // width * 2 is 101.6 mm, shown as 4 in.
  EXPECT_EQ(depth.at("value"), "4 in");
  EXPECT_EQ(depth.at("comment"), "why");
}

TEST(McpListings, DistinctIdsKeepFirstSeenOrder) {
  std::vector<sketch::LoopPiece> pieces(4);
  pieces[0].entity = 7;
  pieces[1].entity = 3;
  pieces[2].entity = 7;
  pieces[3].entity = 5;
  // Duplicates are dropped and first occurrences fix the order, so 7,3,7,5 gives 7,3,5.
  EXPECT_EQ(distinctIds(pieces).dump(), "[7,3,5]");
  EXPECT_EQ(distinctIds({}).dump(), "[]");
  // vectorJson divides each of the first three values by the last one: 25.4/25.4 = 1 and
  // -50.8/25.4 = -2.
  EXPECT_EQ(vectorJson(25.4, 0, -50.8, 25.4).dump(), "[1.0,0.0,-2.0]");
}

}  // namespace
}  // namespace torv::kest::headless
