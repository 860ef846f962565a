/*
 * Covers the eight dimension-style variables whose values name records in other tables (text
 * style, arrowhead blocks and linetypes) and the rules for comparing, resolving and storing them.
 * A fixed field table gives each variable its group code, target table and DimStyle member, and
 * comparison and resolution look variables up there. Drawing::setStringVariable and DimStyleTable
 * store resolved values in the text override map and keep only those that differ from the current
 * style. The last test checks isAlongZAxis from the plan view module.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "torv/engine/dim_style_references.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/plan_view.hpp"

namespace torv::engine {
namespace {

TEST(DimStyleReferences, TheTableNamesEightVariablesInOrder) {
  const auto fields = dimStyleReferenceFields();
  ASSERT_EQ(fields.size(), 8u);
  const char* names[] = {"DIMTXSTY", "DIMLDRBLK", "DIMBLK", "DIMBLK1", "DIMBLK2", "DIMLTYPE", "DIMLTEX1", "DIMLTEX2"};
  // Group codes run from 340 to 347 in table order.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].name, names[i]);
    EXPECT_EQ(fields[i].groupCode, 340 + static_cast<int>(i));
  }
  EXPECT_EQ(fields[0].table, "STYLE");
  EXPECT_EQ(fields[3].member, "arrowBlock1");
  EXPECT_EQ(fields[7].table, "LTYPE");
  EXPECT_TRUE(isDimStyleReferenceVariable("DIMBLK"));
  // Variable names match case-sensitively, so "dimblk" is not found.
  EXPECT_FALSE(isDimStyleReferenceVariable("dimblk"));
  EXPECT_FALSE(isDimStyleReferenceVariable("DIMSCALE"));
  EXPECT_EQ(findReferenceField("DIMLTEX1"), &fields[6]);
}

// Built-in names match without regard to case and allow at most one leading underscore. The empty
// name counts as built in, while a second underscore, an unknown name or extra words do not.
TEST(DimStyleReferences, BuiltInArrowheadsTakeOneUnderscoreAndAnyCase) {
  const struct {
    const char* name;
    bool builtIn;
  } cases[] = {{"", true},         {"CLOSEDFILLED", true}, {"_dot", true},    {"Open", true},
               {"_OPEN", true},    {"none", true},         {"__OPEN", false}, {"MyArrow", false},
               {"_MyArrow", false}, {"OPEN 30", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isBuiltInArrowhead(c.name), c.builtIn);
  }
}

// Arrowheads compare as built-ins, and "" matches ClosedFilled. For DIMTXSTY, "" matches BYBLOCK
// and other names compare without case. Linetypes compare without case, but ByLayer differs from
// "". DIMSCALE is outside the table, and "a" and "A" differ there.
TEST(DimStyleReferences, ValuesCompareByTheVariablesRule) {
  const struct {
    const char* variable;
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"DIMBLK", "_Open", "OPEN", true},       {"DIMBLK2", "", "ClosedFilled", true},
      {"DIMLDRBLK", "__OPEN", "OPEN", false},  {"DIMTXSTY", "", "BYBLOCK", true},
      {"DIMTXSTY", "byblock", "ByBlock", true}, {"DIMTXSTY", "Notes", "NOTES", true},
      {"DIMTXSTY", "", "Notes", false},        {"DIMLTYPE", "Center", "CENTER", true},
      {"DIMLTEX2", "ByLayer", "", false},       {"DIMSCALE", "a", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + c.a + " / " + c.b);
    EXPECT_EQ(sameReferenceValue(c.variable, c.a, c.b), c.same);
  }
}

// _CLOSEDFILLED, standard and ByBlock each equal the base's values under their variables' rules,
// so only DIMBLK1 and DIMLTEX2 remain.
TEST(DimStyleReferences, OverridesBetweenStylesHoldOnlyRealDifferences) {
  DimStyle base;
  DimStyle effective = base;
  effective.arrowBlock = "_CLOSEDFILLED";  // the default, spelled another way
  effective.textStyle = "standard";
  effective.dimLineLinetype = "ByBlock";
  effective.arrowBlock1 = "_Dot";
  effective.extLine2Linetype = "Hidden";
  EXPECT_EQ(textOverridesBetween(base, effective), (DimTextMap{{"DIMBLK1", "_Dot"}, {"DIMLTEX2", "Hidden"}}));
}

// Built-ins resolve to an underscored name in the given case ("open" gives "_open"), and the
// default and "." give "". Blocks, text styles and linetypes are found without regard to case and
// answer the stored spelling, and "myarrow" and "_myarrow" both reach "_MyArrow". BYBLOCK gives
// "", bylayer gives "ByLayer", and anything unknown gives nullopt.
TEST(DimStyleReferences, ResolutionFindsRecordsOrBuiltInArrowheads) {
  Drawing d;
  ASSERT_TRUE(d.blocks.insert(Block::make("_MyArrow")));
  ASSERT_TRUE(d.blocks.insert(Block::make("Tick")));
  ASSERT_TRUE(d.linetypes.define("Dashy", "", {1, -1}, {}));
  ASSERT_TRUE(d.textStyles.add("Notes"));
  const struct {
    const char* variable;
    const char* value;
    std::optional<std::string> resolved;
  } cases[] = {
      {"DIMBLK", "open", "_open"},         {"DIMBLK", "CLOSEDFILLED", ""},   {"DIMBLK", ".", ""},
      {"DIMBLK1", "_closedfilled", ""},    {"DIMBLK2", "tick", "Tick"},      {"DIMLDRBLK", "myarrow", "_MyArrow"},
      {"DIMBLK", "_myarrow", "_MyArrow"},  {"DIMBLK", "_Dot", "_Dot"},       {"DIMBLK", "Nothing", std::nullopt},
      {"DIMBLK", "__OPEN", std::nullopt},  {"DIMTXSTY", "notes", "Notes"},   {"DIMTXSTY", "Missing", std::nullopt},
      {"DIMLTYPE", "BYBLOCK", ""},         {"DIMLTEX1", "bylayer", "ByLayer"}, {"DIMLTEX2", "DASHY", "Dashy"},
      {"DIMLTYPE", "Missing", std::nullopt}, {"DIMSCALE", "1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + c.value);
    EXPECT_EQ(resolveDimStyleReference(d, c.variable, c.value), c.resolved);
  }
}

// The value is stored resolved, both as the string variable and in the text override map, and
// modificationCount goes up.
TEST(DimStyleReferences, ReferenceVariablesAreStoredResolved) {
  Drawing d;
  d.setStringVariable("DIMBLK", "open");
  EXPECT_EQ(d.stringVariable("DIMBLK"), "_open");
  EXPECT_EQ(d.dimStyles.textOverrides, (DimTextMap{{"DIMBLK", "_open"}}));
  EXPECT_EQ(d.modificationCount, 1u);
  // Unresolvable: counted as a change, nothing stored.
  d.setStringVariable("DIMBLK", "NoSuchBlock");
  EXPECT_EQ(d.stringVariable("DIMBLK"), "_open");
  EXPECT_EQ(d.modificationCount, 2u);
  // The default spelled another way is no override.
  d.setStringVariable("DIMBLK", "ClosedFilled");
  EXPECT_TRUE(d.dimStyles.textOverrides.empty());
  EXPECT_EQ(d.stringVariable("DIMBLK"), "");
  EXPECT_FALSE(d.stringVariables.contains("DIMBLK"));
}

// STANDARD equals the current style's text style and is dropped. Once the current name points at
// no style, every override is discarded.
TEST(DimStyleReferences, TextOverridesKeepOnlyWhatDiffersFromTheCurrentStyle) {
  Drawing d;
  d.dimStyles.setTextOverrides({{"DIMBLK", "_OPEN"}, {"DIMTXSTY", "STANDARD"}, {"DIMLTYPE", "Hidden"}});
  EXPECT_EQ(d.dimStyles.textOverrides, (DimTextMap{{"DIMBLK", "_OPEN"}, {"DIMLTYPE", "Hidden"}}));
  d.dimStyles.setCurrentName("gone");
  d.dimStyles.setTextOverrides({{"DIMBLK", "_OPEN"}});
  EXPECT_TRUE(d.dimStyles.textOverrides.empty());
}

// A failed setCurrent leaves the name and both maps untouched. A successful one matches the name
// without regard to case, and after it both override maps are empty.
TEST(DimStyleReferences, SelectingTheCurrentStyleEmptiesBothOverrideMaps) {
  Drawing d;
  ASSERT_TRUE(d.dimStyles.add("Other"));
  d.setDimVariable("DIMSCALE", 4);
  d.setStringVariable("DIMBLK", "_Dot");
  ASSERT_FALSE(d.dimStyles.valueOverrides.empty());
  EXPECT_FALSE(d.dimStyles.setCurrent("missing"));
  EXPECT_EQ(d.dimStyles.currentName, "Standard");
  EXPECT_FALSE(d.dimStyles.valueOverrides.empty());
  EXPECT_FALSE(d.dimStyles.textOverrides.empty());
  EXPECT_TRUE(d.dimStyles.setCurrent("OTHER"));
  EXPECT_EQ(d.dimStyles.currentName, "Other");
  EXPECT_TRUE(d.dimStyles.setCurrent("standard"));
  EXPECT_EQ(d.dimStyles.currentName, "Standard");
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
  EXPECT_TRUE(d.dimStyles.textOverrides.empty());
}

// The cases bracket the tolerances: z of 2e-10 counts but 1e-11 does not, and a sideways 1e-12 is
// ignored but 1e-9 is not. Either sign of z counts, while the zero vector and any NaN never do.
TEST(PlanView, OnlyDirectionsAlongZAreSeenAsPlan) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    math::Vector3 direction;
    bool along;
  } cases[] = {{{0, 0, 5}, true},      {{0, 0, -0.001}, true}, {{0, 0, 2e-10}, true}, {{0, 0, 0}, false},
               {{0, 0, 1e-11}, false}, {{1e-12, 0, 1}, true},  {{1e-9, 0, 1}, false}, {{1, 0, 0}, false},
               {{0, 1, 1}, false},     {{nan, 0, 1}, false},   {{0, 0, nan}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.direction.x << " " << c.direction.y << " " << c.direction.z);
    EXPECT_EQ(isAlongZAxis(c.direction), c.along);
  }
}

}  // namespace
}  // namespace torv::engine
