/*
 * Tests the set_parameters, list_components and mass_properties tools through an McpSession.
 * set_parameters is checked for setting several values in one undoable step and for turning
 * numbers into expressions in the design's length unit. It is also checked for refusing bad
 * arguments as a whole and for keeping the later of repeated keys. The component tests check the
 * body, occurrence and mass listings in a chosen unit, with a material density, with a suppressed
 * feature and on an empty design. Designs are prepared directly with the mcpTwo fixtures and read
 * back through tool calls.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp_two_fixtures.hpp"
#include "torv/mcp/component_listing.hpp"
#include "torv/model/material.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpCall;
using testing::mcpOk;
using testing::mcpRefusal;
using testing::mcpTwoBox;
using testing::mcpTwoJson;
using testing::mcpTwoSketchedPlate;

std::string mcpTwoExpression(const model::Design& design, const std::string& name) {
  // The named parameter must exist. text() gives the expression as stored, not its evaluated
  // value.
  return design.parameters.findByName(name)->expression.text();
}

void mcpTwoUseUnit(model::Design& design, const char* symbol) {
  model::DesignSettings settings = design.settings;
  settings.units.length = params::unitBySymbol(symbol);
  // ASSERT_NE returns early from this void helper when the symbol is unknown.
  ASSERT_NE(settings.units.length, nullptr);
  (void)mcpOk(design.setUnits(settings));
}

TEST(McpTwoParameters, SetsSeveralInOneUndoStep) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  (void)mcpCall(session, "run_command", {{"line", "extrude profile=Sketch1 distance=height"}});
  // The extrusion distance refers to height, so changing height also changes the solid. In values
  // a string is kept as text and a number is turned into text.
  const Json out = mcpTwoJson(session, "set_parameters", {{"values", {{"width", "30 mm"}, {"height", 12.5}}}});
  ASSERT_EQ(out.at("set").size(), 2u);
  EXPECT_EQ(out.at("set")[0].dump(), R"({"name":"width","expression":"30 mm","value":"30 mm"})");
  EXPECT_EQ(out.at("set")[1].at("name"), "height");
  // A number is given as its bare text; the table stores a bare length with
  // the design's unit, and "expression" is what is stored.
  EXPECT_EQ(out.at("set")[1].at("expression"), "12.5 mm");
  // recomputed lists the features regenerated by the change, and the extrusion must be among them.
  EXPECT_NE(std::find(out.at("recomputed").begin(), out.at("recomputed").end(), "Extrude1"), out.at("recomputed").end());
  EXPECT_EQ(out.at("errors"), Json::array());
  // The volume follows width * height * height, which is 30 * 12.5 * 12.5 after the change.
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("volume"), 30 * 12.5 * 12.5);

  // A single undo reverts both values, so they were applied as one step named Set parameters; the
  // volume returns to 20 * 10 * 10 = 2000.
  EXPECT_EQ(mcpCall(session, "undo"), "Undone: Set parameters");
  EXPECT_EQ(mcpTwoExpression(*session.design, "width"), "20 mm");
  EXPECT_EQ(mcpTwoExpression(*session.design, "height"), "10 mm");
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("volume"), 2000.0);
}

TEST(McpTwoParameters, ANumberZeroIsTheExpressionZeroInTheDesignsUnit) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  const Json out = mcpTwoJson(session, "set_parameters", {{"values", {{"height", 0}}}});
  // Zero is not treated as missing: it becomes 0 mm like any other number.
  EXPECT_EQ(out.at("set")[0].at("expression"), "0 mm");
}

TEST(McpTwoParameters, RefusalsChangeNothing) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  // This one message covers a values argument that is absent, empty, an array, or text instead of
  // an object.
  const std::string needs = R"(set_parameters needs "values": an object of parameter names and expressions.)";
  const struct {
    Json args;
    std::string says;
  } cases[] = {
      {{{"values", {{"width", "31 mm"}, {"nope", 1}}}}, R"(There is no parameter "nope".)"},
      {{{"values", Json::object()}}, needs},
      {{{"values", {1}}}, needs},
      {Json::object(), needs},
      {{{"values", "width=3"}}, needs},
      {{{"values", {{"width", true}}}}, R"(The value of "width" must be an expression (text) or a number.)"},
      {{{"values", {{"width", nullptr}}}}, R"(The value of "width" must be an expression (text) or a number.)"},
      {{{"values", {{"", "1 mm"}}}}, R"(There is no parameter "".)"},
  };
  // On a failure the dumped arguments name the case.
  for (const auto& c : cases) EXPECT_EQ(mcpRefusal(session, "set_parameters", c.args), c.says) << c.args.dump();
  // The table refuses as a whole: nothing keeps a new expression.
  const std::string said = mcpRefusal(session, "set_parameters", {{"values", {{"width", "31 mm"}, {"height", "1 +"}}}});
  // width's value is fine but height's expression does not parse, so the whole call is refused.
  EXPECT_FALSE(said.empty());
  // width keeps 20 mm, and no Set parameters step sits at the top of the undo list.
  EXPECT_EQ(mcpTwoExpression(*session.design, "width"), "20 mm");
  EXPECT_TRUE(session.design->undoNames().empty() || session.design->undoNames().front() != "Set parameters");
}

TEST(McpTwoParameters, RepeatedKeysKeepTheLaterValue) {
  McpSession session(nullptr);
  mcpTwoSketchedPlate(*session.design);
  // Parsing raw text is what lets the same key appear twice under values.
  const Json args = Json::parse(R"({"values": {"width": "1 mm", "width": "7 mm"}})");
  const Json out = mcpTwoJson(session, "set_parameters", args);
  // Only one entry is set, and it holds the later value.
  EXPECT_EQ(out.at("set").size(), 1u);
  EXPECT_EQ(mcpTwoExpression(*session.design, "width"), "7 mm");
}

TEST(McpTwoComponents, ABoxInCentimetres) {
  McpSession session(nullptr);
  mcpTwoUseUnit(*session.design, "cm");
  // Box sizes are in millimetres, so 10 x 20 x 30 mm is listed as 1 x 2 x 3 cm.
  const model::BodyId box = mcpTwoBox(*session.design, 10, 20, 30, "Box");
  model::Appearance red;
  red.rgb = 0xFF0000;
  ASSERT_TRUE(session.design->setBodyAppearance(box, red));
  const Json out = mcpTwoJson(session, "list_components");
  EXPECT_EQ(out.at("units").dump(), R"({"length":"cm","area":"cm^2","volume":"cm^3"})");
  ASSERT_EQ(out.at("components").size(), 1u);
  const Json& root = out.at("components")[0];
  EXPECT_EQ(root.at("is_root"), true);
  EXPECT_EQ(root.at("occurrences"), Json::array());
  const Json& body = root.at("bodies")[0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "exists", "visible", "material", "color", "created_by",
                                            "volume", "area", "centroid", "bounds", "faces", "edges"}));
  // Volume is 1*2*3 = 6 cm^3, and area is 2*(1*2 + 2*3 + 1*3) = 22 cm^2.
  EXPECT_EQ(body.at("volume").dump(), "6.0");
  EXPECT_EQ(body.at("area").dump(), "22.0");
  EXPECT_EQ(body.at("faces"), 6);
  EXPECT_EQ(body.at("edges"), 12);
  // The colour 0xFF0000 is listed as the integer 16711680.
  EXPECT_EQ(body.at("color"), 16711680);
  EXPECT_EQ(body.at("created_by"), nullptr);
  EXPECT_EQ(body.at("bounds").dump(), R"({"min":[0.0,0.0,0.0],"max":[1.0,2.0,3.0]})");

  const Json mass = mcpTwoJson(session, "mass_properties");
  EXPECT_EQ(mass.at("bodies"), 1);
  EXPECT_EQ(mass.at("volume").dump(), "6.0");
  // The centroid is the box centre, half of the bounds' max.
  EXPECT_EQ(mass.at("centroid").dump(), "[0.5,1.0,1.5]");
  // No material is set, so mass is null instead of left out.
  EXPECT_EQ(mass.at("mass"), nullptr);
  EXPECT_EQ(mass.at("units").at("volume"), "cm^3");
}

TEST(McpTwoComponents, MassWithADensityAndASuppressedBody) {
  McpSession session(nullptr);
  model::Material steel;
  steel.name = "Steel";
  steel.density = 7850;  // kg/m^3
  (void)mcpOk(session.design->putMaterial(steel));
  const model::BodyId box = mcpTwoBox(*session.design, 10, 10, 10, "Cube");
  ASSERT_TRUE(session.design->setBodyMaterial(box, std::string("Steel")));
  const Json body = mcpTwoJson(session, "list_components").at("components")[0].at("bodies")[0];
  EXPECT_EQ(body.at("material"), "Steel");
  // A 10 mm cube is 1e-6 m^3, and at 7850 kg/m^3 that is 0.00785.
  EXPECT_EQ(body.at("mass"), 0.00785);
  EXPECT_EQ(mcpTwoJson(session, "mass_properties").at("mass"), 0.00785);

  mcpTwoSketchedPlate(*session.design);
  (void)mcpCall(session, "run_command", {{"line", "extrude profile=Sketch1 distance=5 name=Slab"}});
  // The last feature is the Slab extrusion just added. The design is then regenerated so that the
  // listing reflects the suppression.
  ASSERT_TRUE(session.design->setFeatureSuppressed(session.design->features.back().id, true));
  regenerateAlways(*session.design);
  const Json slab = mcpTwoJson(session, "list_components").at("components")[0].at("bodies")[1];
  // The suppressed feature's body stays listed with exists false, and its measured fields are left
  // out.
  EXPECT_EQ(slab.at("exists"), false);
  EXPECT_EQ(slab.at("created_by"), "Slab");
  EXPECT_FALSE(slab.contains("volume"));
  EXPECT_FALSE(slab.contains("faces"));
}

TEST(McpTwoComponents, AnOccurrenceMovedOneInch) {
  McpSession session(nullptr);
  testing::mcpUseInches(*session.design);
  const model::OccurrenceId placed =
      mcpOk(session.design->addComponent(session.design->root, "Bracket", math::Matrix4::translation({25.4, 0, 0})));
  const Json out = mcpTwoJson(session, "list_components");
  ASSERT_EQ(out.at("components").size(), 2u);
  const Json& occurrence = out.at("components")[0].at("occurrences")[0];
  EXPECT_EQ(occurrence.at("id"), placed.value);
  EXPECT_EQ(occurrence.at("component"), "Bracket");
  // The transform is 16 numbers listed row by row; the one-inch move is the fourth number of the
  // first row, expressed in inches.
  EXPECT_EQ(occurrence.at("transform").dump(),
            "[1.0,0.0,0.0,1.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0]");
  EXPECT_EQ(out.at("components")[1].at("is_root"), false);
  // The component argument selects a component by name, and the answer repeats that name.
  EXPECT_EQ(mcpTwoJson(session, "mass_properties", {{"component", "Bracket"}}).at("component"), "Bracket");
}

TEST(McpTwoComponents, EmptyDesignAndUnknownComponent) {
  McpSession session(nullptr);
  const Json mass = mcpTwoJson(session, "mass_properties");
  EXPECT_EQ(mass.at("bodies"), 0);
  // With no bodies there are no bounds, so the key is left out.
  EXPECT_FALSE(mass.contains("bounds"));
  EXPECT_EQ(mcpRefusal(session, "mass_properties", {{"component", "Nope"}}), R"(There is no component "Nope".)");
  // A component given as a number is refused with its own message.
  EXPECT_EQ(mcpRefusal(session, "mass_properties", {{"component", 3}}), R"("component" must be text.)");
}

}  // namespace
}  // namespace torv::kest::headless
