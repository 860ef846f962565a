/*
 * Tests the numeric side of dimension styles. A table of 49 variables gives each one a name, group
 * code and real-or-integer kind. DimStyle reads and writes its members through those names,
 * rounding, clamping or refusing values per variable. valueDifferences turns two styles into a
 * value map, withValueOverrides and withTextOverrides lay such maps over a copy, and
 * DimStyleTable's effectiveCurrent lays its two override maps over the current style. The last
 * test checks the multileader and table style defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "torv/engine/dim_style.hpp"
#include "torv/engine/dim_variables.hpp"
#include "torv/engine/mleader_style.hpp"
#include "torv/engine/table_style.hpp"

namespace torv::engine {
namespace {

TEST(DimVariables, TheTableHoldsFortyNineRowsInOrder) {
  const auto fields = dimVariableFields();
  ASSERT_EQ(fields.size(), 49u);
  EXPECT_EQ(fields[0].name, "DIMTXT");
  EXPECT_EQ(fields[0].groupCode, 140);
  EXPECT_TRUE(fields[0].isReal);
  EXPECT_EQ(fields[9].name, "DIMZIN");
  EXPECT_FALSE(fields[9].isReal);
  EXPECT_EQ(fields[44].name, "DIMJOGANG");
  EXPECT_EQ(fields[48].name, "DIMSD2");
  EXPECT_EQ(fields[48].groupCode, 282);
  // Lookup is case-sensitive and covers only the numeric variables; DIMBLK belongs to the
  // reference table.
  EXPECT_EQ(dimVariableField("DIMSCALE"), &fields[30]);
  EXPECT_EQ(dimVariableField("dimscale"), nullptr);
  EXPECT_EQ(dimVariableField("DIMBLK"), nullptr);
}

// A new style reads its defaults through every variable.
TEST(DimStyle, EveryVariableReadsItsDefault) {
  // NOTDIM is no variable at all and reads 0.
  const DimStyle style;
  const struct {
    const char* name;
    double value;
  } rows[] = {
      {"DIMTXT", 2.5},   {"DIMASZ", 2.5},  {"DIMEXO", 0.625}, {"DIMEXE", 1.25},   {"DIMGAP", 0.625},
      {"DIMDLI", 3.75},  {"DIMLFAC", 1},   {"DIMRND", 0},     {"DIMDEC", 2},      {"DIMZIN", 0},
      {"DIMSE1", 0},     {"DIMSE2", 0},    {"DIMCLRD", 0},    {"DIMCLRE", 0},     {"DIMCLRT", 0},
      {"DIMTAD", 1},     {"DIMTIH", 0},    {"DIMJUST", 0},    {"DIMTOL", 0},      {"DIMLIM", 0},
      {"DIMTP", 0},      {"DIMTM", 0},     {"DIMTDEC", 2},    {"DIMALT", 0},      {"DIMALTF", 25.4},
      {"DIMALTD", 2},    {"DIMALTTD", 2},  {"DIMALTU", 2},    {"DIMTFAC", 1},     {"DIMSAH", 0},
      {"DIMSCALE", 1},   {"DIMDLE", 0},    {"DIMCEN", 2.5},   {"DIMTSZ", 0},      {"DIMATFIT", 3},
      {"DIMTMOVE", 0},   {"DIMLUNIT", 2},  {"DIMFRAC", 0},    {"DIMAUNIT", 0},    {"DIMADEC", 0},
      {"DIMTOH", 0},     {"DIMTOFL", 1},   {"DIMAZIN", 0},    {"DIMARCSYM", 0},   {"DIMJOGANG", std::numbers::pi / 4},
      {"DIMUPT", 0},     {"DIMTIX", 0},    {"DIMSD1", 0},     {"DIMSD2", 0},      {"NOTDIM", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_DOUBLE_EQ(style.value(r.name), r.value);
  }
}

// Each row sets one value on a fresh style. Integers round half up (2.5 gives 3) and clamp into
// range (DIMDEC 11 gives 8). Flags round at one half, and -3 reads as 1. Refused values keep the
// default, e.g. DIMALTF 0, DIMTFAC -1 and DIMJOGANG 2.0, while DIMSCALE keeps 0. A jog angle 1e-9
// above π/2 is kept, and NaN leaves DIMDEC at 2.
TEST(DimStyle, SetRulesRoundClampAndRefuse) {
  const struct {
    const char* name;
    double set;
    double reads;
  } rows[] = {
      {"DIMSE1", 0.4, 0},     {"DIMSE1", 0.6, 1},       {"DIMSE2", -3, 1},      {"DIMDEC", 2.6, 3},
      {"DIMDEC", 11, 8},      {"DIMDEC", -1, 0},        {"DIMDEC", 2.5, 3},     {"DIMZIN", 12, 12},
      {"DIMZIN", 3, 3},       {"DIMZIN", 7, 7},         {"DIMRND", -1, 0},      {"DIMRND", 0.5, 0.5},
      {"DIMCLRD", 300, 256},  {"DIMCLRT", -5, 0},       {"DIMTAD", 9, 4},       {"DIMJUST", -1, 0},
      {"DIMALTF", 0, 25.4},   {"DIMALTF", 2, 2},        {"DIMTFAC", -1, 1},     {"DIMSCALE", -1, 1},
      {"DIMSCALE", 0, 0},     {"DIMTSZ", -0.5, 0},      {"DIMTSZ", 0.5, 0.5},   {"DIMCEN", -2, -2},
      {"DIMALTU", 0, 1},      {"DIMALTU", 12, 8},       {"DIMLUNIT", -4, 1},    {"DIMLUNIT", 9, 6},
      {"DIMATFIT", 5, 3},     {"DIMTMOVE", 3, 2},       {"DIMFRAC", 3, 2},      {"DIMAUNIT", 5, 4},
      {"DIMADEC", -4, -1},    {"DIMADEC", 10, 8},       {"DIMAZIN", 4, 3},      {"DIMARCSYM", 3, 2},
      {"DIMJOGANG", 2.0, std::numbers::pi / 4},         {"DIMJOGANG", 0, std::numbers::pi / 4},
      {"DIMJOGANG", 1.5707963277948966, 1.5707963277948966},
      {"DIMTXT", -3, -3},     {"DIMDEC", 1e12, 8},      {"DIMDEC", NAN, 2},     {"DIMTOFL", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.set));
    DimStyle style;
    style.setValue(r.name, r.set);
    EXPECT_DOUBLE_EQ(style.value(r.name), r.reads);
  }
}

// Reading DIMZIN recombines the two suppression flags with the remaining 3 into the 15 that was
// set.
TEST(DimStyle, ZeroSuppressionSplitsIntoFlagsAndTheRest) {
  DimStyle style;
  style.setValue("DIMZIN", 15);
  EXPECT_TRUE(style.suppressLeadingZeros);
  EXPECT_TRUE(style.suppressTrailingZeros);
  EXPECT_EQ(style.feetInchSuppression, 3);
  EXPECT_EQ(style.value("DIMZIN"), 15);
}

// Setting DIMTOL clears DIMLIM, but clearing DIMTOL leaves DIMLIM alone.
TEST(DimStyle, ToleranceAndLimitsExcludeEachOther) {
  DimStyle style;
  style.setValue("DIMLIM", 1);
  style.setValue("DIMTOL", 1);
  EXPECT_EQ(style.value("DIMTOL"), 1);
  EXPECT_EQ(style.value("DIMLIM"), 0);
  style.setValue("DIMLIM", 1);
  style.setValue("DIMTOL", 0);
  EXPECT_EQ(style.value("DIMLIM"), 1);
  EXPECT_EQ(style.value("DIMTOL"), 0);
}

// setText stores strings as given. Unknown or lower-case names change nothing, and referenceValue
// answers "" for them.
TEST(DimStyle, SetTextStoresTheEightTextVariablesAsGiven) {
  DimStyle style;
  const char* names[] = {"DIMTXSTY", "DIMBLK", "DIMBLK1", "DIMBLK2", "DIMLDRBLK", "DIMLTYPE", "DIMLTEX1", "DIMLTEX2"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(isDimTextVariable(name));
    style.setText(name, std::string("_Open ") + name);
    EXPECT_EQ(style.referenceValue(name), std::string("_Open ") + name);
  }
  EXPECT_EQ(style.arrowBlock1, "_Open DIMBLK1");
  EXPECT_EQ(style.extLine2Linetype, "_Open DIMLTEX2");
  const DimStyle before = style;
  style.setText("DIMSCALE", "x");
  style.setText("dimblk", "x");
  EXPECT_FALSE(isDimTextVariable("dimblk"));
  EXPECT_EQ(style.referenceValue("dimblk"), "");
  EXPECT_EQ(style.arrowBlock, before.arrowBlock);
  EXPECT_EQ(style.scaleFactor, before.scaleFactor);
}

// Adding 1e-13 to 2.5 counts as noise but 1e-11 does not. Differences carry the other style's
// values, with booleans as 1.
TEST(DimStyle, DifferencesIgnoreRoundingNoise) {
  const DimStyle base;
  DimStyle other;
  other.textHeight = 2.5 + 1e-13;
  EXPECT_TRUE(valueDifferences(base, other).empty());
  other.textHeight = 2.5 + 1e-11;
  other.decimalPlaces = 4;
  other.showTolerance = true;
  const DimValueMap expected = {{"DIMTXT", 2.5 + 1e-11}, {"DIMDEC", 4}, {"DIMTOL", 1}};
  EXPECT_EQ(valueDifferences(base, other), expected);
  // Near zero the threshold is absolute: 1e-12.
  DimStyle small;
  small.rounding = 2e-12;
  EXPECT_EQ(valueDifferences(base, small), (DimValueMap{{"DIMRND", 2e-12}}));
}

TEST(DimStyle, OverridesApplyInMapOrder) {
  // Overrides pass through setValue, so DIMJOGANG 9 is refused and stays π/4.
  const DimStyle style = withValueOverrides(DimStyle{}, {{"DIMTXT", 5}, {"DIMJOGANG", 9}, {"DIMDEC", 1}});
  EXPECT_EQ(style.textHeight, 5);
  EXPECT_EQ(style.decimalPlaces, 1);
  EXPECT_DOUBLE_EQ(style.jogAngle, std::numbers::pi / 4);
  // DIMLIM sorts before DIMTOL, so the tolerance wins.
  const DimStyle both = withValueOverrides(DimStyle{}, {{"DIMTOL", 1}, {"DIMLIM", 1}});
  EXPECT_TRUE(both.showTolerance);
  EXPECT_FALSE(both.showLimits);
  // OTHER is no text variable and is skipped.
  const DimStyle texts = withTextOverrides(DimStyle{}, {{"DIMBLK", "DOT"}, {"OTHER", "x"}});
  EXPECT_EQ(texts.arrowBlock, "DOT");
}

TEST(DimStyleTable, EffectiveCurrentAppliesBothOverrideMaps) {
  DimStyleTable table;
  ASSERT_EQ(table.currentName, "Standard");
  // DIMASZ 2.5 is already the default, and DIMDEC 2.4 rounds to the default 2, so only DIMTXT is
  // kept.
  table.setValueOverrides({{"DIMTXT", 3.5}, {"DIMASZ", 2.5}, {"DIMDEC", 2.4}});
  EXPECT_EQ(table.valueOverrides, (DimValueMap{{"DIMTXT", 3.5}}));
  table.textOverrides = {{"DIMBLK", "DOT"}};
  // effectiveCurrent works on a copy; the stored current style keeps 2.5 and an empty arrowBlock.
  const DimStyle effective = table.effectiveCurrent();
  EXPECT_EQ(effective.name, "Standard");
  EXPECT_EQ(effective.textHeight, 3.5);
  EXPECT_EQ(effective.arrowBlock, "DOT");
  EXPECT_EQ(table.current()->textHeight, 2.5);
  EXPECT_TRUE(table.current()->arrowBlock.empty());
}

// With no style under the current name, a default Standard is returned without the overrides, and
// ISO is not used. setValueOverrides then keeps nothing.
TEST(DimStyleTable, WithoutACurrentStyleTheEffectiveOneIsADefaultStandard) {
  DimStyleTable table;
  table.add("ISO")->textHeight = 7;
  table.valueOverrides = {{"DIMTXT", 9}};
  table.textOverrides = {{"DIMBLK", "DOT"}};
  table.setCurrentName("Nope");
  const DimStyle effective = table.effectiveCurrent();
  EXPECT_EQ(effective.name, "Standard");
  EXPECT_EQ(effective.textHeight, 2.5);
  EXPECT_TRUE(effective.arrowBlock.empty());
  table.setValueOverrides({{"DIMTXT", 3}});
  EXPECT_TRUE(table.valueOverrides.empty());
}

TEST(Styles, NewMultileaderAndTableStylesHaveTheirDefaults) {
  const MLeaderStyleTable mleaders;
  const MLeaderStyle* m = mleaders.current();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "Standard");
  EXPECT_EQ(m->contentType, 2);
  EXPECT_EQ(m->scaleFactor, 1.0);
  EXPECT_EQ(m->leaderColor, Color::byBlock());
  EXPECT_EQ(m->blockScale, (math::Vector3{1, 1, 1}));
  EXPECT_EQ(m->topTextAttachment, 9);
  const TableStyleTable tables;
  const TableStyle* t = tables.current();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->titleTextHeight, 3.5);
  // Every row style must carry the same cell defaults.
  for (const TableCellStyle& row : t->rows) {
    EXPECT_EQ(row.textStyle, "Standard");
    EXPECT_EQ(row.alignment, 5);
    EXPECT_EQ(row.textColor, Color::byBlock());
    EXPECT_EQ(row.fillColor, Color::fromIndex(7));
    EXPECT_FALSE(row.fillEnabled);
  }
}

}  // namespace
}  // namespace torv::engine
