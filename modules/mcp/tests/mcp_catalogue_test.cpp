/*
 * Checks toolCatalogue's output: the order of tool names, the full schema of a tool with no
 * arguments, required lists and enumerations on selected properties, quote escaping in
 * descriptions, and objectSchema's handling of an empty required list. Comparisons use dump, so
 * key order and exact text matter.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "torv/mcp/tool_catalogue.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// Searches linearly by name. A missing tool records a non-fatal failure and returns a null JSON,
// so later at() calls throw instead of the test crashing.
const Json& toolNamed(const Json& tools, const std::string& name) {
  for (const Json& tool : tools)
    if (tool.at("name") == name) return tool;
  // Static so the returned reference outlives the call.
  static const Json none;
  ADD_FAILURE() << "no tool " << name;
  return none;
}

TEST(McpCatalogue, ListsTheToolsInOrder) {
  std::vector<std::string> names;
  for (const Json& tool : toolCatalogue()) names.push_back(tool.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{
                       "design_info", "new_design", "open_design", "save_design", "export_design", "import_stl",
                       "import_dxf", "import_solids", "import_step", "list_parameters", "set_parameters",
                       "list_features", "list_components", "feature_types", "query_subshapes", "measure",
                       "mass_properties", "run_command", "run_python", "render_image", "undo", "redo"}));
}

TEST(McpCatalogue, ToolWithoutArgumentsHasEmptyPropertiesAndNoRequired) {
  EXPECT_EQ(toolNamed(toolCatalogue(), "undo").dump(),
            R"({"name":"undo","description":"Undo the last change.","inputSchema":{"type":"object","properties":{}}})");
}

// The units enumerations differ: import_dxf and import_solids also list an empty string as a
// choice, while export_design and import_stl do not.
TEST(McpCatalogue, RequiredListsAndEnumerationsAreAsOffered) {
  const Json tools = toolCatalogue();
  EXPECT_EQ(toolNamed(tools, "measure").at("inputSchema").at("required").dump(), R"(["a"])");
  EXPECT_EQ(toolNamed(tools, "query_subshapes").at("inputSchema").at("required").dump(), R"(["body","kind"])");
  EXPECT_FALSE(toolNamed(tools, "save_design").at("inputSchema").contains("required"));
  const auto unitsOf = [&](const char* tool) {
    return toolNamed(tools, tool).at("inputSchema").at("properties").at("units").dump();
  };
  EXPECT_EQ(unitsOf("import_dxf"), R"({"type":"string","enum":["","mm","cm","m","in","ft"]})");
  EXPECT_EQ(unitsOf("import_solids"), R"({"type":"string","enum":["","mm","cm","m","in","ft"]})");
  EXPECT_EQ(unitsOf("export_design"), R"({"type":"string","enum":["mm","cm","m","in","ft"]})");
  EXPECT_EQ(unitsOf("import_stl"), R"({"type":"string","enum":["mm","cm","m","in","ft"]})");
  EXPECT_EQ(toolNamed(tools, "render_image").at("inputSchema").at("properties").at("width").dump(),
            R"({"type":"integer","minimum":64,"maximum":4096})");
  EXPECT_EQ(toolNamed(tools, "import_dxf").at("inputSchema").at("properties").at("layers").dump(),
            R"({"type":"array","items":{"type":"string"}})");
}

// Searches the dumped text, where each quote inside a description appears escaped as \".
TEST(McpCatalogue, DescriptionsWithQuotesAreCarriedEscaped) {
  const Json tools = toolCatalogue();
  EXPECT_NE(toolNamed(tools, "run_command").dump().find(R"(values and choices as typed (\"height / 2\", 10,)"),
            std::string::npos);
  EXPECT_NE(toolNamed(tools, "set_parameters")
                .dump()
                .find(R"({\"width\": \"30 mm\", \"count\": 4, \"depth\": \"width / 2\"})"),
            std::string::npos);
  EXPECT_NE(toolNamed(tools, "render_image").dump().find(R"(where the eye is as \"x,y,z\". Z is up.)"),
            std::string::npos);
}

// An empty required list is left out entirely, while an empty properties object is kept.
TEST(McpCatalogue, SchemaLeavesOutAnEmptyRequiredList) {
  EXPECT_EQ(objectSchema(Json{{"a", {{"type", "string"}}}}, {}).dump(),
            R"({"type":"object","properties":{"a":{"type":"string"}}})");
  EXPECT_EQ(objectSchema(Json::object(), {"a"}).dump(), R"({"type":"object","properties":{},"required":["a"]})");
}

}  // namespace
}  // namespace torv::kest::headless
