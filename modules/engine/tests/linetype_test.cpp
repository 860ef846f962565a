/*
 * Tests the linetype table. It starts with Continuous plus 24 standard patterns, is looked up
 * without regard to letter case, and tracks a current linetype by name. Defining a linetype
 * replaces any record whose name matches in any case, and keeps the spelling it was given. Pattern
 * length is the sum of the absolute dash and gap values, recomputed whenever the pattern is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "torv/engine/linetype.hpp"

namespace torv::engine {
namespace {

TEST(LinetypeTable, ANewTableHoldsContinuousAndTheStandardSet) {
  const LinetypeTable table;
  // 25 records are Continuous plus the 24 standard names listed below.
  EXPECT_EQ(table.records.size(), 25u);
  EXPECT_EQ(table.currentName, "ByLayer");
  const Linetype* continuous = table.findByName("Continuous");
  ASSERT_NE(continuous, nullptr);
  EXPECT_EQ(continuous->description, "Solid line");
  EXPECT_TRUE(continuous->pattern.empty());
  EXPECT_EQ(continuous->patternLength, 0);
  // Continuous is present but is not marked as one of the standard set.
  EXPECT_FALSE(continuous->standard);
  const char* standard[] = {"Center",   "Center2",  "CenterX2",  "Dashed",   "Dashed2",  "DashedX2",
                            "Hidden",   "Hidden2",  "HiddenX2",  "Phantom",  "Phantom2", "PhantomX2",
                            "Dot",      "Dot2",     "DotX2",     "DashDot",  "DashDot2", "DashDotX2",
                            "Divide",   "Divide2",  "DivideX2",  "Border",   "Border2",  "BorderX2"};
  for (const char* name : standard) {
    SCOPED_TRACE(name);
    const Linetype* linetype = table.findByName(name);
    ASSERT_NE(linetype, nullptr);
    EXPECT_EQ(linetype->name, name);
    EXPECT_TRUE(linetype->standard);
    EXPECT_FALSE(linetype->pattern.empty());
    EXPECT_TRUE(linetype->elements.empty());
  }
}

TEST(LinetypeTable, StandardDefinitionsCarryTheirDashesAndLength) {
  const LinetypeTable table;
  const Linetype* phantom = table.findByName("Phantom");
  EXPECT_EQ(phantom->description, "Phantom _____ _ _ _____");
  EXPECT_EQ(phantom->pattern, (std::vector<double>{1.25, -0.25, 0.25, -0.25, 0.25, -0.25}));
  // The length sums absolute values: 1.25 + 5 × 0.25 = 2.5. A dot (0) adds nothing, so DotX2 is
  // 0.5 and BorderX2 is 1 + 0.5 + 1 + 0.5 + 0 + 0.5 = 3.5.
  EXPECT_DOUBLE_EQ(phantom->patternLength, 2.5);
  const Linetype* dotX2 = table.findByName("DotX2");
  EXPECT_EQ(dotX2->description, "Dot (2x) .  .  .  .");
  EXPECT_EQ(dotX2->pattern, (std::vector<double>{0, -0.5}));
  EXPECT_EQ(dotX2->patternLength, 0.5);
  const Linetype* borderX2 = table.findByName("BorderX2");
  EXPECT_EQ(borderX2->pattern, (std::vector<double>{1.0, -0.5, 1.0, -0.5, 0, -0.5}));
  EXPECT_EQ(borderX2->patternLength, 3.5);
}

TEST(LinetypeTable, AddingTheStandardSetAgainLeavesPresentNamesAlone) {
  LinetypeTable table;
  table.define("DASHED", "mine", {2, -1}, {});
  addStandardLinetypes(table);
  // "DASHED" replaced the existing Dashed, and the standard set skips any name that is already
  // present, so the count stays 25.
  EXPECT_EQ(table.records.size(), 25u);
  const Linetype* dashed = table.findByName("Dashed");
  EXPECT_EQ(dashed->name, "DASHED");
  EXPECT_EQ(dashed->description, "mine");
  EXPECT_FALSE(dashed->standard);
}

TEST(LinetypeTable, DefiningTheCurrentLinetypeReplacesItUnderTheNewSpelling) {
  LinetypeTable table;
  ASSERT_TRUE(table.setCurrent("Center"));
  std::vector<LinetypeElement> elements(1);
  elements[0].flags = 2;
  elements[0].text = "GAS";
  const Linetype* defined = table.define("center", "gas line", {1, -0.5, 0, -0.5}, std::move(elements));
  // define takes the elements by move, leaving the caller's vector empty.
  EXPECT_TRUE(elements.empty());
  EXPECT_EQ(table.currentName, "center");
  EXPECT_EQ(table.current(), defined);
  // The record is replaced in place, and the current name follows the new spelling "center". The
  // length is 1 + 0.5 + 0 + 0.5 = 2.
  EXPECT_EQ(table.records.size(), 25u);
  EXPECT_EQ(defined->name, "center");
  EXPECT_FALSE(defined->standard);
  EXPECT_EQ(defined->patternLength, 2);
  ASSERT_EQ(defined->elements.size(), 1u);
  EXPECT_EQ(defined->elements[0].text, "GAS");
}

TEST(LinetypeTable, DefiningAnotherLinetypeLeavesTheCurrentName) {
  LinetypeTable table;
  table.define("Fence", "", {3, -1}, {});
  EXPECT_EQ(table.currentName, "ByLayer");
  // A new name adds a 26th record without touching the current name.
  EXPECT_EQ(table.records.size(), 26u);
}

TEST(LinetypeTable, ByLayerAndByBlockAreCurrentInAnyLetterCase) {
  LinetypeTable table;
  EXPECT_TRUE(table.setCurrent("byblock"));
  // ByBlock and ByLayer are stored in their own spelling. A named linetype takes the spelling of
  // its record, and an unknown name is refused and leaves the current one unchanged.
  EXPECT_EQ(table.currentName, "ByBlock");
  EXPECT_TRUE(table.setCurrent("BYLAYER"));
  EXPECT_EQ(table.currentName, "ByLayer");
  EXPECT_TRUE(table.setCurrent("hidden2"));
  EXPECT_EQ(table.currentName, "Hidden2");
  EXPECT_FALSE(table.setCurrent("Nope"));
  EXPECT_EQ(table.currentName, "Hidden2");
}

TEST(Linetype, SetPatternRecomputesTheLength) {
  Linetype linetype;
  linetype.setPattern({0.5, -0.25, 0, -0.25});
  // 0.5 + 0.25 + 0 + 0.25 = 1. An empty pattern resets the length to 0.
  EXPECT_EQ(linetype.patternLength, 1.0);
  linetype.setPattern({});
  EXPECT_EQ(linetype.patternLength, 0);
}

}  // namespace
}  // namespace torv::engine
