/*
 * Tests the reply envelope and the argument readers. Covers null-as-absent handling, the exact
 * refusal text for each wrong kind, conversion between design units and millimetres, and
 * command-line splitting. Refusals are caught by refusalOf, so each case compares message strings.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mcp_fixtures.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;
using testing::mcpUseInches;

// Returns the ToolError message, or "(accepted)" when nothing is thrown. An unexpected acceptance
// then fails as a string mismatch instead of escaping. Exceptions of other types still propagate.
std::string refusalOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const ToolError& refusal) {
    return refusal.what();
  }
  return "(accepted)";
}

// dump is compared as text, so key order matters; ordered_json keeps content ahead of isError.
TEST(McpResults, SuccessHasOnlyContentAndErrorsEndWithTheFlag) {
  EXPECT_EQ(toolResult("done", false).dump(), R"({"content":[{"type":"text","text":"done"}]})");
  EXPECT_EQ(toolResult("no", true).dump(), R"({"content":[{"type":"text","text":"no"}],"isError":true})");
}

TEST(McpArguments, TextAndWholeNumbersTakeNullAsAbsent) {
  const Json args = Json::parse(R"({"t":"x","n":640,"nothing":null,"neg":-5})");
  EXPECT_EQ(textArgument(args, "t", "d"), "x");
  EXPECT_EQ(textArgument(args, "nothing", "d"), "d");
  EXPECT_EQ(textArgument(args, "absent", "d"), "d");
  EXPECT_EQ(wholeNumberArgument(args, "n", 1), 640);
  EXPECT_EQ(wholeNumberArgument(args, "neg", 1), -5);
  EXPECT_EQ(wholeNumberArgument(args, "nothing", 9), 9);
  EXPECT_EQ(wholeNumberArgument(args, "absent", 9), 9);
  EXPECT_EQ(boolArgument(args, "absent"), std::nullopt);
  EXPECT_EQ(boolArgument(Json::parse(R"({"b":false})"), "b"), std::optional<bool>(false));
}

// textArgument and wholeNumberArgument quote the name in their messages, while the bool, length
// and vector readers do not. Null counts as a wrong kind for the last three.
TEST(McpArguments, WrongKindsAreRefusedNamingTheArgument) {
  model::Design design(model::featureRegistry());
  const Json args = Json::parse(
      R"({"text":"true","null":null,"float":640.0,"big":4294967360,"low":-2147483649,"flag":true,
          "two":[1,2],"four":[1,2,3,4],"mixed":[1,"2",3],"huge":1e308})");
  const struct {
    std::function<void()> read;
    const char* says;
  } cases[] = {
      {[&] { (void)textArgument(args, "float", ""); }, "\"float\" must be text."},
      {[&] { (void)boolArgument(args, "text"); }, "text is true or false."},
      {[&] { (void)boolArgument(args, "null"); }, "null is true or false."},
      {[&] { (void)lengthArgument(args, "text", design); }, "text is a number."},
      {[&] { (void)lengthArgument(args, "null", design); }, "null is a number."},
      {[&] { (void)wholeNumberArgument(args, "float", 0); }, "\"float\" must be a whole number."},
      {[&] { (void)wholeNumberArgument(args, "big", 0); }, "\"big\" must be a whole number."},
      {[&] { (void)wholeNumberArgument(args, "low", 0); }, "\"low\" must be a whole number."},
      {[&] { (void)wholeNumberArgument(args, "flag", 0); }, "\"flag\" must be a whole number."},
      {[&] { (void)vectorArgument(args, "two", design); }, "two is three numbers, [x, y, z]."},
      {[&] { (void)vectorArgument(args, "four", design); }, "four is three numbers, [x, y, z]."},
      {[&] { (void)vectorArgument(args, "mixed", design); }, "mixed is three numbers, [x, y, z]."},
      {[&] { (void)vectorArgument(args, "null", design); }, "null is three numbers, [x, y, z]."},
  };
  // SCOPED_TRACE labels each failure with its expected message, so a failing case in the loop can
  // be told apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    EXPECT_EQ(refusalOf(c.read), c.says);
  }
}

// The unitsJson check below shows the length unit is then inches. Inputs are multiplied by 25.4:
// [1,0,0] gives x = 25.4, and 2 gives 50.8. pointJson divides back.
TEST(McpArguments, LengthsAndPointsAreInTheDesignsUnit) {
  model::Design design(model::featureRegistry());
  mcpUseInches(design);
  const Json args = Json::parse(R"({"v":[1,0,0],"l":2,"huge":1e308,"far":[1e308,0,0]})");
  const auto v = vectorArgument(args, "v", design);
  ASSERT_TRUE(v.has_value());
  EXPECT_DOUBLE_EQ(v->x, 25.4);
  // Exact equality is fine here: 0 times 25.4 is exactly 0.
  EXPECT_EQ(v->y, 0.0);
  EXPECT_DOUBLE_EQ(*lengthArgument(args, "l", design), 50.8);
  EXPECT_EQ(pointJson(design, {25.4, 0, 0}).dump(), "[1.0,0.0,0.0]");
  // Finite in inches, infinite in millimetres.
  EXPECT_EQ(refusalOf([&] { (void)lengthArgument(args, "huge", design); }), "huge is a number.");
  // One overflowing element refuses the whole vector.
  EXPECT_EQ(refusalOf([&] { (void)vectorArgument(args, "far", design); }), "far is three numbers, [x, y, z].");
  EXPECT_EQ(unitsJson(design).dump(), R"({"length":"in","angle":"deg","mass":"kg","time":"s"})");
}

// Cases cover quotes mid-word, mixed whitespace runs, an empty quoted word kept as "", and empty
// or blank lines that give no words.
TEST(McpCommandLine, SplitsIntoWords) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"extrude profile=Sketch1 distance=20", {"extrude", "profile=Sketch1", "distance=20"}},
      {"name=\"My part\" depth=3", {"name=My part", "depth=3"}},
      {"a\"b c\"d", {"ab cd"}},
      {"a  \t b", {"a", "b"}},
      {"x \"\" y", {"x", "", "y"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(splitCommandLine(c.line), c.words);
  }
  EXPECT_EQ(refusalOf([] { (void)splitCommandLine("x \"y"); }), "A quotation mark is not closed.");
}

}  // namespace
}  // namespace torv::kest::headless
