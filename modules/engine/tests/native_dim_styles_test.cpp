/*
 * Checks how dimension styles and the drawing's dimension overrides travel through the tables_test
 * Folder's save and load. Styles are compared variable by variable through dimVariableFields,
 * value and referenceValue. The tests pin which members a written record leaves out and what a
 * record read over an existing style keeps. They also cover case-insensitive record lookup, the
 * tolerance and limits exclusion, and how the current style and both override maps are settled.
 * The rest check how dimension system variables reach styles, and the type-error text for
 * malformed members.
 */
#include <gtest/gtest.h>

#include "native_tables_fixture.hpp"
#include "torv/engine/dim_variables.hpp"

namespace torv::engine {
namespace {

using tables_test::Folder;
using tables_test::Json;

// A style with every value away from its default.
DimStyle dimStylesChanged(const std::string& name) {
  DimStyle s;
  s.name = name;
  // Reals move by 0.75 and integers by 3, and flags flip, so every member differs from the
  // defaults whatever they are.
  for (double* real : {&s.arrowSize, &s.textHeight, &s.textGap, &s.extGap, &s.extExtension, &s.baselineSpacing,
                       &s.scaleFactor, &s.linearScale, &s.rounding, &s.tolerancePlus, &s.toleranceMinus,
                       &s.toleranceTextScale, &s.altFactor, &s.centerMark, &s.tickSize, &s.jogAngle, &s.dimLineGap})
    *real += 0.75;
  for (std::int32_t* whole : {&s.decimalPlaces, &s.dimLineColor, &s.extLineColor, &s.textColor, &s.textVertical,
                              &s.textJustify, &s.toleranceDecimals, &s.altDecimals, &s.altToleranceDecimals,
                              &s.altFormat, &s.fit, &s.textMovement, &s.linearUnitFormat, &s.fractionFormat,
                              &s.angularUnitFormat, &s.angularDecimals, &s.angularZeroSuppression, &s.arcSymbol})
    *whole += 3;
  for (bool* flag : {&s.suppressLeadingZeros, &s.suppressTrailingZeros, &s.suppressExtLine1, &s.suppressExtLine2,
                     &s.textInsideHorizontal, &s.altUnits, &s.textOutsideHorizontal, &s.forceDimLineInside,
                     &s.separateArrowBlocks, &s.userPositionedText, &s.textInsideForced, &s.suppressDimLine1,
                     &s.suppressDimLine2, &s.showTolerance})
    *flag = !*flag;
  s.textStyle = "Notes";
  s.arrowBlock = "_Open";
  s.arrowBlock1 = "_Dot";
  s.arrowBlock2 = "Mine";
  s.leaderArrowBlock = "_None";
  s.dimLineLinetype = "Dashed";
  s.extLine1Linetype = "Hidden";
  s.extLine2Linetype = "Center";
  return s;
}

TEST(NativeDimStyles, EveryMemberSurvivesSaveAndLoad) {
  Folder folder;
  Drawing d;
  const DimStyle changed = dimStylesChanged("Site");
  d.dimStyles.insert(std::make_unique<DimStyle>(changed));
  DimStyle withLimits = dimStylesChanged("Limits");
  // A second changed style, with limits switched on through setLimits, is compared alongside the
  // first.
  withLimits.setLimits(true);
  const DimStyle limits = withLimits;
  d.dimStyles.insert(std::make_unique<DimStyle>(limits));
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  // Three styles: the new drawing's Standard plus the two inserted.
  ASSERT_EQ(back.dimStyles.records.size(), 3u);
  for (const DimStyle* expected : {&changed, &limits}) {
    SCOPED_TRACE(expected->name);
    const DimStyle* read = back.dimStyles.findByName(expected->name);
    ASSERT_NE(read, nullptr);
    // Each numeric variable is compared by name, and the eight name-valued ones through
    // referenceValue.
    for (const auto& field : dimVariableFields())
      EXPECT_EQ(read->value(field.name), expected->value(field.name)) << field.name;
    for (const char* variable :
         {"DIMTXSTY", "DIMBLK", "DIMBLK1", "DIMBLK2", "DIMLDRBLK", "DIMLTYPE", "DIMLTEX1", "DIMLTEX2"})
      EXPECT_EQ(read->referenceValue(variable), expected->referenceValue(variable)) << variable;
  }
}

TEST(NativeDimStyles, DefaultFlagsAndEmptyNamesAreLeftOutOfTheRecord) {
  Folder folder;
  Drawing d;
  const Json standard = folder.save(d)["dimStyles"][0];
  for (const char* absent : {"separateArrowBlocks", "userPositionedText", "textInsideForced", "suppressDimLine1",
                             "suppressDimLine2", "arrowBlock", "arrowBlock1", "arrowBlock2", "leaderArrowBlock",
                             "dimLineLinetype", "extLine1Linetype", "extLine2Linetype"})
    EXPECT_FALSE(standard.contains(absent)) << absent;
  // The default Standard writes 47 members, the 59 of a full record less the 12 listed above.
  EXPECT_EQ(standard.size(), 59u - 12u);
  EXPECT_EQ(standard["textStyle"], "Standard");
  // forceDimLineInside is written, as its Standard value is true.
  EXPECT_EQ(standard["forceDimLineInside"], true);
  EXPECT_EQ(folder.save(d)["currentDimStyle"], "Standard");
}

TEST(NativeDimStyles, ARecordResetsAbsentMembersButTheDimensionLineGapAndTheFurtherZeroBits) {
  Folder folder;
  Drawing d;
  DimStyle& standard = *d.dimStyles.findByName("Standard");
  standard = dimStylesChanged("Standard");
  standard.feetInchSuppression = 3;
  // The record names only arrowSize. Every other member returns to its default, except dimLineGap
  // and feetInchSuppression 3, which keep their prior values.
  ASSERT_EQ(folder.load(d, {{"dimStyles", Json::array({{{"name", "Standard"}, {"arrowSize", 3.5}}})}}), "");
  DimStyle expected;
  expected.name = "Standard";
  expected.arrowSize = 3.5;
  expected.dimLineGap = dimStylesChanged("x").dimLineGap;
  expected.feetInchSuppression = 3;
  for (const auto& field : dimVariableFields())
    EXPECT_EQ(standard.value(field.name), expected.value(field.name)) << field.name;
  EXPECT_EQ(standard.textStyle, "Standard");
  EXPECT_EQ(standard.arrowBlock, "");
}

TEST(NativeDimStyles, OnlyTheLeadingAndTrailingZeroBitsTravel) {
  Folder folder;
  Drawing d;
  d.dimStyles.add("Zeros")->setValue("DIMZIN", 7);
  ASSERT_EQ(d.dimStyles.findByName("Zeros")->value("DIMZIN"), 7.0);
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  // Of DIMZIN 7 only 4 comes back, since just the leading and trailing zero flags are written.
  EXPECT_EQ(back.dimStyles.findByName("Zeros")->value("DIMZIN"), 4.0);
}

TEST(NativeDimStyles, RecordsFindTheirStyleWithoutRegardToLetterCase) {
  Folder folder;
  Drawing d;
  const Json styles = Json::array({{{"name", "ISO"}, {"arrowSize", 3}},
                                   {{"name", "iso"}, {"textHeight", 5}},
                                   {{"arrowSize", 7}},
                                   {{"name", "Big"}, {"decimalPlaces", 20}}});
  // Four records give three styles: iso is the same style as ISO and keeps the first spelling, and
  // the nameless record lands on Standard.
  ASSERT_EQ(folder.load(d, {{"dimStyles", styles}}), "");
  ASSERT_EQ(d.dimStyles.records.size(), 3u);
  const DimStyle& iso = *d.dimStyles.findByName("ISO");
  EXPECT_EQ(iso.name, "ISO");
  EXPECT_EQ(iso.arrowSize, 2.5);  // the second record read over the first
  EXPECT_EQ(iso.textHeight, 5.0);
  EXPECT_EQ(d.dimStyles.findByName("Standard")->arrowSize, 7.0);
  EXPECT_EQ(d.dimStyles.findByName("Big")->decimalPlaces, 20);  // no range test
}

TEST(NativeDimStyles, ToleranceAndLimitsExcludeEachOther) {
  Folder folder;
  const struct {
    bool tolerance, limits, readTolerance, readLimits;
  } cases[] = {{true, true, false, true}, {true, false, true, false}, {false, true, false, true},
               {false, false, false, false}};
  // When both flags are given, limits wins and tolerance is cleared; otherwise each is read as
  // given.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tolerance << c.limits);
    Drawing d;
    const Json record = {{"name", "Standard"}, {"showTolerance", c.tolerance}, {"showLimits", c.limits}};
    ASSERT_EQ(folder.load(d, {{"dimStyles", Json::array({record})}}), "");
    EXPECT_EQ(d.dimStyles.current()->showTolerance, c.readTolerance);
    EXPECT_EQ(d.dimStyles.current()->showLimits, c.readLimits);
  }
}

TEST(NativeDimStyles, TheCurrentStyleMustExistAndEmptiesTheOverrides) {
  Folder folder;
  Drawing d;
  d.dimStyles.add("Site");
  d.dimStyles.valueOverrides = {{"DIMASZ", 4.0}};
  // An unknown current name is ignored, leaving Standard current and the overrides kept. Naming an
  // existing style in any case selects it with the stored spelling and clears valueOverrides.
  ASSERT_EQ(folder.load(d, {{"currentDimStyle", "missing"}}), "");
  EXPECT_EQ(d.dimStyles.currentName, "Standard");
  EXPECT_EQ(d.dimStyles.valueOverrides.size(), 1u);
  ASSERT_EQ(folder.load(d, {{"currentDimStyle", "SITE"}}), "");
  EXPECT_EQ(d.dimStyles.currentName, "Site");
  EXPECT_TRUE(d.dimStyles.valueOverrides.empty());
}

TEST(NativeDimStyles, ValueOverridesKeepOnlyKnownNamesThatChangeTheCurrentStyle) {
  Folder folder;
  const struct {
    Json overrides;
    DimValueMap expected;
  } cases[] = {
      {{{"DIMASZ", 5}}, {{"DIMASZ", 5.0}}},
      {{{"DIMASZ", 2.5}}, {}},
      {{{"dimasz", 5}}, {}},
      {{{"DIMASZ", "5"}, {"DIMTXSTY", 1}, {"DIMGAP", 1.5}}, {{"DIMGAP", 1.5}}},
      {Json::array({1}), {{"DIMTXT", 9.0}}},  // not an object: ignored
  };
  // Each case starts from a DIMTXT 9 override, which an object replaces wholesale. Kept entries
  // are exactly spelled, numeric, and differ from the current style: DIMASZ 2.5 matches Standard
  // and is dropped. A non-object leaves the prior overrides.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    Drawing d;
    d.dimStyles.valueOverrides = {{"DIMTXT", 9.0}};
    ASSERT_EQ(folder.load(d, {{"dimStyleOverrides", c.overrides}}), "");
    EXPECT_EQ(d.dimStyles.valueOverrides, c.expected);
  }
}

TEST(NativeDimStyles, NameOverridesCompareByTheVariablesOwnRules) {
  Folder folder;
  const struct {
    Json overrides;
    DimTextMap expected;
  } cases[] = {
      {{{"DIMBLK", "_Open"}}, {}},
      {{{"DIMLTYPE", "byblock"}}, {}},
      {{{"DIMTXSTY", "Other"}}, {{"DIMTXSTY", "Other"}}},
      {{{"dimtxsty", "Other"}, {"DIMBLK1", 3}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.overrides.dump());
    Drawing d;
    // With the arrow block set to OPEN, _Open counts as equal and byblock matches the current
    // linetype, so neither is kept. A lowercase key or a numeric value is dropped too.
    d.dimStyles.current()->setArrowBlock("OPEN");
    ASSERT_EQ(folder.load(d, {{"dimStyleNameOverrides", c.overrides}}), "");
    EXPECT_EQ(d.dimStyles.textOverrides, c.expected);
  }
}

TEST(NativeDimStyles, OverridesSurviveSaveAndLoad) {
  Folder folder;
  Drawing d;
  d.dimStyles.setValueOverrides({{"DIMASZ", 5}, {"DIMDEC", 4}});
  d.dimStyles.setTextOverrides({{"DIMTXSTY", "Other"}});
  const Json root = folder.save(d);
  // Value overrides are written as reals; a drawing without overrides writes neither member.
  EXPECT_EQ(root["dimStyleOverrides"], (Json{{"DIMASZ", 5.0}, {"DIMDEC", 4.0}}));
  EXPECT_EQ(root["dimStyleNameOverrides"], (Json{{"DIMTXSTY", "Other"}}));
  Drawing back;
  ASSERT_EQ(folder.roundTrip(d, back), "");
  EXPECT_EQ(back.dimStyles.valueOverrides, d.dimStyles.valueOverrides);
  EXPECT_EQ(back.dimStyles.textOverrides, d.dimStyles.textOverrides);
  const Drawing fresh;
  EXPECT_FALSE(folder.save(fresh).contains("dimStyleOverrides"));
  EXPECT_FALSE(folder.save(fresh).contains("dimStyleNameOverrides"));
}

TEST(NativeDimStyles, HeldBackVariablesReachEveryStyleIncludingThoseReadFromTheFile) {
  Folder folder;
  // Before loading, "Standard" has scale 1 and "Old" DIMTOH on; the file's
  // style "Read" has scale 7 and DIMTOH on.
  const struct {
    Json variables;
    double standardScale, oldScale, readScale;
    bool standardOutside, oldOutside, readOutside;
  } cases[] = {
      {{{"DIMSCALE", 2.5}}, 2.5, 2.5, 2.5, false, true, true},
      {{{"DIMSCALE", -1}}, 1, 1, 7, false, true, true},
      {{{"DIMSCALE", "2"}}, 1, 1, 7, false, true, true},
      {{{"DIMTOH", 0}}, 1, 1, 7, false, false, false},
      {{{"DIMTOH", 1}, {"DIMSCALE", 0}}, 0, 0, 0, true, true, true},
  };
  // Each case shows system variables reaching the styles present before the load and the one read
  // from the file. DIMSCALE 2.5 or 0 replaces every scale, while -1 or a string is ignored. DIMTOH
  // sets the flag on all three.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variables.dump());
    Drawing d;
    d.dimStyles.add("Old")->textOutsideHorizontal = true;
    const Json read = {{"name", "Read"}, {"scaleFactor", 7}, {"textOutsideHorizontal", true}};
    ASSERT_EQ(folder.load(d, {{"systemVariables", c.variables}, {"dimStyles", Json::array({read})}}), "");
    EXPECT_EQ(d.dimStyles.findByName("Standard")->scaleFactor, c.standardScale);
    EXPECT_EQ(d.dimStyles.findByName("Old")->scaleFactor, c.oldScale);
    EXPECT_EQ(d.dimStyles.findByName("Read")->scaleFactor, c.readScale);
    EXPECT_EQ(d.dimStyles.findByName("Standard")->textOutsideHorizontal, c.standardOutside);
    EXPECT_EQ(d.dimStyles.findByName("Old")->textOutsideHorizontal, c.oldOutside);
    EXPECT_EQ(d.dimStyles.findByName("Read")->textOutsideHorizontal, c.readOutside);
  }
}

TEST(NativeDimStyles, OtherDimensionVariablesAreOverridesThatTheCurrentStylesChoiceDrops) {
  Folder folder;
  Drawing kept;
  // DIMASZ given as a system variable becomes a value override, leaving arrowSize 2.5. Naming the
  // current style in the same load clears it.
  ASSERT_EQ(folder.load(kept, {{"systemVariables", {{"DIMASZ", 4.0}}}}), "");
  EXPECT_EQ(kept.dimStyles.valueOverrides, (DimValueMap{{"DIMASZ", 4.0}}));
  EXPECT_EQ(kept.dimStyles.current()->arrowSize, 2.5);
  Drawing dropped;
  ASSERT_EQ(folder.load(dropped, {{"systemVariables", {{"DIMASZ", 4.0}}}, {"currentDimStyle", "Standard"}}), "");
  EXPECT_TRUE(dropped.dimStyles.valueOverrides.empty());
  EXPECT_EQ(dropped.dimStyles.current()->arrowSize, 2.5);
}

TEST(NativeDimStyles, MembersOfTheWrongTypeFailTheLoad) {
  Folder folder;
  const struct {
    Json members;
    const char* says;
  } cases[] = {
      {{{"dimStyles", Json::array({{{"arrowSize", "big"}}})}}, "type must be number, but is string"},
      {{{"dimStyles", Json::array({{{"showLimits", 1}}})}}, "type must be boolean, but is number"},
      {{{"dimStyles", Json::array({{{"arrowBlock", 1}}})}}, "type must be string, but is number"},
      {{{"dimStyles", Json::array({5})}}, "cannot use value() with number"},
      {{{"currentDimStyle", true}}, "type must be string, but is boolean"},
  };
  // A style entry that is a bare number fails on the value() call made on it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members.dump());
    Drawing d;
    const std::string failure = folder.load(d, c.members);
    EXPECT_EQ(failure.rfind("JSON parse error: ", 0), 0u) << failure;
    EXPECT_NE(failure.find(c.says), std::string::npos) << failure;
  }
}

}  // namespace
}  // namespace torv::engine
