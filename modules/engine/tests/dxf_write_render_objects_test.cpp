/*
 * Tests the writers of MATERIAL and VISUALSTYLE objects. Each test fills a WriterContext with
 * fixed dictionary and record handles, writes into a string stream and parses the text back into
 * code/value pairs. The helpers then pick out values by group code, or the handle that follows
 * each record's 0 group, so that key order, owner links and handle allocation can be checked.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxf_write_render_objects.hpp"
#include "dxf_writer_context.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_write_groups.hpp"

namespace torv::io::dxf {
namespace {

using RenderGroups = std::vector<std::pair<int, std::string>>;

// Reads the text as alternating code and value lines; std::stoi skips the leading spaces of padded
// codes such as "  0". A trailing code line with no value is dropped.
RenderGroups renderGroupsOf(const std::string& text) {
  RenderGroups groups;
  std::istringstream in(text);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) groups.emplace_back(std::stoi(code), value);
  return groups;
}

// Returns every value under that code, in file order, including repeats.
std::vector<std::string> renderValues(const RenderGroups& groups, int code) {
  std::vector<std::string> values;
  for (const auto& [c, value] : groups) {
    if (c == code) values.push_back(value);
  }
  return values;
}

// The handles of the records of that type, in order.
std::vector<std::string> renderHandlesOf(const RenderGroups& groups, const std::string& type) {
  std::vector<std::string> handles;
  // Assumes the handle group directly follows the 0 group that names the record type.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
    if (groups[i].first == 0 && groups[i].second == type) handles.push_back(groups[i + 1].second);
  }
  return handles;
}

// The dictionary's 3 keys come out in sorted order ("Brass" before "steel"), and each 350 points
// at that material's handle from materialOrder, so "Brass" pairs with "12". The MATERIAL records
// themselves keep the drawing's order.
TEST(DxfWriteMoreObjects, MaterialsAreListedByNameAndWrittenInOrder) {
  engine::Drawing drawing;
  drawing.materials.resize(2);
  drawing.materials[0].name = "steel";
  drawing.materials[1].name = "Brass";
  drawing.materials[1].xdata = {{1001, "ACAD"}, {1000, "a\nb"}};
  WriterContext context(drawing);
  context.namedObjectDictionary = "C";
  context.materialDictionary = "10";
  context.materialOrder = {"11", "12"};
  std::ostringstream out;
  writeMaterialObjects(out, context);
  const RenderGroups groups = renderGroupsOf(out.str());
  EXPECT_EQ(renderValues(groups, 3), (std::vector<std::string>{"Brass", "steel"}));
  EXPECT_EQ(renderValues(groups, 350), (std::vector<std::string>{"12", "11"}));
  EXPECT_EQ(renderHandlesOf(groups, "MATERIAL"), (std::vector<std::string>{"11", "12"}));
  // The newline inside the xdata string is written as "^J", so a value never spans two lines.
  EXPECT_EQ(renderValues(groups, 1000), (std::vector<std::string>{"a^Jb"}));
  // The dictionary's reactor and owner both name the named object dictionary, and each material's
  // reactor and owner both name the material dictionary: 2 + 2 × 2 groups.
  EXPECT_EQ(renderValues(groups, 330), (std::vector<std::string>{"C", "C", "10", "10", "10", "10"}));
}

TEST(DxfWriteMoreObjects, StoredMaterialRecordsGetAnExtensionDictionary) {
  engine::Drawing drawing;
  drawing.materials.resize(1);
  drawing.materials[0].name = "Glass";
  drawing.materials[0].extension = {{"FIRST", {{1, "one"}}}, {"SECOND", {{70, "2"}}}};
  WriterContext context(drawing);
  context.namedObjectDictionary = "C";
  context.materialDictionary = "10";
  context.materialOrder = {"11"};
  // Handles for the extension objects are taken from nextHandle, starting at 0x20.
  context.nextHandle = 0x20;
  std::ostringstream out;
  writeMaterialObjects(out, context);
  const RenderGroups groups = renderGroupsOf(out.str());
  // The dictionary's handle is drawn before its records'.
  EXPECT_EQ(renderValues(groups, 360), (std::vector<std::string>{"20", "21", "22"}));
  // Handle 10 is the material dictionary and 20 is the material's extension dictionary.
  EXPECT_EQ(renderHandlesOf(groups, "DICTIONARY"), (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(renderHandlesOf(groups, "XRECORD"), (std::vector<std::string>{"21", "22"}));
  EXPECT_EQ(renderValues(groups, 3), (std::vector<std::string>{"Glass", "FIRST", "SECOND"}));
  // The material's name is written under code 1, ahead of the xrecord's own code-1 value.
  EXPECT_EQ(renderValues(groups, 1), (std::vector<std::string>{"Glass", "one"}));
}

TEST(DxfWriteMoreObjects, StarredVisualStylesGetNumberedKeys) {
  std::vector<engine::VisualStyle> styles(4);
  styles[0].name = "Realistic";
  styles[1].name = "*Shaded";
  styles[2].name = "conceptual";
  styles[3].name = "*Wire";
  // Names that start with "*" are renumbered in order as *A1, *A2; other names are kept as they
  // are.
  EXPECT_EQ(visualStyleDictionaryKeys(styles), (std::vector<std::string>{"Realistic", "*A1", "conceptual", "*A2"}));

  engine::Drawing drawing;
  drawing.visualStyles = styles;
  WriterContext context(drawing);
  context.namedObjectDictionary = "C";
  context.visualStyleDictionary = "30";
  context.visualStyleHandles = {"31", "32", "33", "34"};
  std::ostringstream out;
  writeVisualStyleObjects(out, context);
  const RenderGroups groups = renderGroupsOf(out.str());
  // The first 16 groups cover the dictionary header and its four entries.
  const RenderGroups head(groups.begin(), groups.begin() + 16);
  // Keys are sorted without regard to letter case ("conceptual" before "Realistic"), and each 350
  // keeps the handle of its style's position in the vector. For example, "*A2" comes from
  // styles[3] and so maps to 34.
  EXPECT_EQ(head, (RenderGroups{{0, "DICTIONARY"}, {5, "30"}, {102, "{ACAD_REACTORS"}, {330, "C"}, {102, "}"},
                                {330, "C"}, {100, "AcDbDictionary"}, {281, "1"}, {3, "*A1"}, {350, "32"},
                                {3, "*A2"}, {350, "34"}, {3, "conceptual"}, {350, "33"}, {3, "Realistic"},
                                {350, "31"}}));
  // The VISUALSTYLE records follow the vector order and not the key order.
  EXPECT_EQ(renderHandlesOf(groups, "VISUALSTYLE"), (std::vector<std::string>{"31", "32", "33", "34"}));
}

}  // namespace
}  // namespace torv::io::dxf
